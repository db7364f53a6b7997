#include "engine/graphics/shader/source/KdShaderSource.h"

#include <cstdio>

#include "engine/graphics/shader/keys/ShaderDefines.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "engine/graphics/shader/source/ShaderParser.h"

namespace keld {

namespace {

constexpr int kEngineVersion = 300;
constexpr int kMaxBones = 68;

// Parses for one shader, whose own filter sees the body tokens.
class KdShaderParser final : public ShaderSourceParser {
public:
    explicit KdShaderParser(KdShader& shader) : ShaderSourceParser(shader.preprocessor, shader.parsed), shader_(shader) {}

protected:
    void filterBodyToken(int tokenCode, const char* tokenText, std::string& body) override {
        shader_.filterBodyToken(tokenCode, tokenText, body);
    }

private:
    KdShader& shader_;
};

}  // namespace

std::string shaderCommonHeader() {
    const bool metal = graphicsApi() == kGraphicsApiMetal;
    std::string header = "#define ENGINE_VERSION " + std::to_string(kEngineVersion) + "\n";
    header += metal ? "#define METAL 1\n" : "#define OPENGL 1\n";
    header += "#define BINORMAL_ATT 1\n";
    if (metal || (graphicsApi() == kGraphicsApiOpenGlEs && !graphicsCapabilities.hasRgTextures)) {
        header += "#define SAMPLE_ALPHA_TEX_WITH_A 1\n";
        header += "#define ALPHA_TEXTURE_COMPONENT a\n";
    } else {
        header += "#define ALPHA_TEXTURE_COMPONENT r\n";
    }
    const KdGraphicsDriver* driver = graphicsDriver();
    if (driver && driver->flags[0] && driver->hasMultipleViewports)
        header += "#define SUPPORTS_CCSM_WITH_MULTIPLE_VIEWPORTS 1\n";
    char bones[40];
    std::snprintf(bones, sizeof bones, "#define MAX_NUMBER_OF_BONES %d", kMaxBones);
    header += bones;
    return header;
}

void KdShader::prepareSource() { prepareSourceFor(name, stateKey); }

void KdShader::prepareSourceFor(std::string_view shaderName, const ShaderStateKey& key) {
    // Every preparation starts afresh: a second one (a rebuild) gives the
    // same results instead of merging into the first one's.
    preprocessor.reset();
    parsed.clear();
    const std::string common = shaderCommonHeader();
    const std::string defines = shaderDefineHeader(key);
    ShaderChunks chunks{common, defines};
    const std::vector<std::string_view>& pieces = shaderSourcePieces(shaderName);
    chunks.insert(chunks.end(), pieces.begin(), pieces.end());
    parseSource(chunks);
}

void KdShader::parseSource(const ShaderChunks& chunks) {
    preprocessor.sourceName = name;
    KdShaderParser parser(*this);
    parser.parse(chunks);
}

void KdShader::appendSourcePieces(ShaderChunks& chunks) const {
    const std::vector<std::string_view>& pieces = shaderSourcePieces(name);
    chunks.insert(chunks.end(), pieces.begin(), pieces.end());
}

void KdShader::filterBodyToken(int tokenCode, const char* tokenText, std::string& body) {
    filterInstanceTransform(tokenCode, tokenText, body);
}

}  // namespace keld
