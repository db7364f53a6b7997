#pragma once
// What the Metal shader text tests share: a permutation parsed as the Metal
// back end parses it (the common header's METAL line) and written out.

#include <string>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/shader/MslSource.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld::test {

// A shader that only prepares its source: no back end builds it.
class ParsedShader final : public KdShader {
public:
    using KdShader::KdShader;
    void warmUp() override {}
    void build(int) override {}
};

// The Metal text of a permutation from the current bundle.
inline std::string mslText(const std::string& name, const ShaderStateKey& key, const MslSourceOptions& options) {
    setGraphicsApi(kGraphicsApiMetal, 10);
    ParsedShader shader(name, key);
    shader.prepareSource();
    std::string out;
    appendMslSource(out, shader.parsed, options);
    return out;
}

}  // namespace keld::test
