#include "engine/graphics/shader/source/ShaderFiles.h"

#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"

namespace keld {

namespace {

using FileCache = std::map<std::string, std::string, std::less<>>;

FileCache& shaderFileCache() {
    static auto* cache = new FileCache();
    return *cache;
}

std::string& deferredLightName() {
    static auto* name = new std::string();
    return *name;
}

constexpr int32_t kLineBufferSize = 512;
constexpr std::string_view kLightingInclude = "[[INCLUDE_LIGHTING]]";

enum class IncludeLine { None, Named, Unterminated };

// Whether a line is `#include "name"` after leading blanks; the name is what
// stands between the quotes.
IncludeLine parseIncludeLine(std::string_view line, std::string_view& name) {
    if (line.size() < 12) return IncludeLine::None;
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    line.remove_prefix(i);
    if (line.size() < 10 || line.substr(0, 8) != "#include" || (line[8] != ' ' && line[8] != '\t') || line[9] != '"')
        return IncludeLine::None;
    line.remove_prefix(10);
    const size_t quote = line.find('"');
    if (quote == std::string_view::npos) return IncludeLine::Unterminated;
    name = line.substr(0, quote);
    return IncludeLine::Named;
}

}  // namespace

const std::string* findShaderFile(std::string_view name) {
    FileCache& cache = shaderFileCache();
    if (const auto it = cache.find(name); it != cache.end()) return &it->second;
    std::string fileName(name);
    fileName += ".vsh";
    KeldReadFile file(fileName, kLocationBundle);
    if (file.failed) return nullptr;
    const char* text = reinterpret_cast<const char*>(file.bytes);
    const size_t length = file.length > 0 ? size_t(file.length) : 0;
    const void* zero = length ? std::memchr(text, 0, length) : nullptr;
    const size_t used = zero ? size_t(static_cast<const char*>(zero) - text) : length;
    return &cache.emplace(std::string(name), std::string(text, used)).first->second;
}

const std::string& readShaderFile(std::string_view name) {
    const std::string* text = findShaderFile(name);
    if (!text) {
        KELD_LOG_ERROR("cannot read the shader file \"%.*s.vsh\"", int(name.size()), name.data());
        fatalAssert(false);
    }
    return *text;
}

std::vector<std::string_view> splitShaderIncludes(std::string_view shaderName) {
    const std::string& text = readShaderFile(shaderName);
    std::vector<std::string_view> pieces;
    ReadStream lines(text.data(), int32_t(text.size()));
    const auto offset = [&] { return size_t(lines.cursor - lines.bytes); };
    size_t literalStart = 0;
    char line[kLineBufferSize];
    while (lines.remaining() > 0) {
        const size_t lineStart = offset();
        const int32_t length = lines.readLine(line, kLineBufferSize);
        // The rest of an over-long line is not a line of its own.
        const size_t lineEnd = lineStart + size_t(length);
        if (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r') lines.skipLine();
        if (length == 0) continue;
        std::string_view name;
        const IncludeLine kind = parseIncludeLine(std::string_view(line, size_t(length)), name);
        if (kind == IncludeLine::None) continue;
        if (lineStart > literalStart) pieces.push_back(std::string_view(text).substr(literalStart, lineStart - literalStart));
        literalStart = offset();
        if (kind == IncludeLine::Unterminated) {
            logMessage("splitShaderIncludes: %.*s.vsh: include line without its closing quote dropped",
                       int(shaderName.size()), shaderName.data());
        } else if (name == kLightingInclude) {
            pieces.push_back(readShaderFile("_" + deferredLightShaderName()));
        } else if (name.substr(0, 2) != "[[") {
            pieces.push_back(readShaderFile(name));
        }
    }
    if (literalStart < text.size()) pieces.push_back(std::string_view(text).substr(literalStart));
    return pieces;
}

ShaderPieceCache& sourcePieceCache() {
    static auto* cache = new ShaderPieceCache();
    return *cache;
}

const std::vector<std::string_view>& shaderSourcePieces(std::string_view shaderName) {
    ShaderPieceCache& cache = sourcePieceCache();
    if (const auto it = cache.find(shaderName); it != cache.end()) return it->second;
    std::vector<std::string_view> pieces = splitShaderIncludes(shaderName);
    return cache.emplace(std::string(shaderName), std::move(pieces)).first->second;
}

void clearShaderFileCaches() {
    // Pieces first: they are views of the texts.
    sourcePieceCache().clear();
    shaderFileCache().clear();
}

const std::string& deferredLightShaderName() { return deferredLightName(); }

void setDeferredLightShaderName(std::string_view name) { deferredLightName() = name; }

}  // namespace keld
