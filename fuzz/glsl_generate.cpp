// Dialect text through the shader parser, then the GLSL writer at both
// versions and both API versions, and the prefix rewrite over the raw bytes:
// no crash, no hang, the text stays bounded by the input, and the rewrite
// gives the bytes of the plain every-pattern pass. The writer
// repeats a block structure's members once per block parameter, so the bound
// is quadratic in the worst case.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/gl/shader/GlslSource.h"
#include "engine/graphics/shader/source/ShaderParser.h"
#include "tests/engine/graphics/gl/GlslPrefixReference.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(glsl_generate)(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    keld::ShaderPreprocessor pre;
    keld::ShaderParseResults results;
    keld::ShaderSourceParser parser(pre, results);
    parser.parse(keld::ShaderChunks{bytes});

    const size_t bound = 8192 + 32 * size + 2 * size * size;
    for (const int glsl : {200, 300}) {
        for (const int api : {20, 30}) {
            keld::GlslSourceOptions options;
            options.name = "FL_PBR";
            options.key.word0 = ~uint64_t(0);
            options.key.word1 = ~uint64_t(0);
            options.glslVersion = glsl;
            options.apiVersion = api;
            options.multipleViewports = api >= 30;
            options.shadowSamplers = options.textureLod = true;
            std::string out;
            keld::appendGlslSource(out, results, options);
            if (out.size() > bound) __builtin_trap();
        }
        std::string copy(bytes);
        keld::stripDialectPrefixes(copy.data(), copy.data() + copy.size(), glsl);
        if (copy.size() != size) __builtin_trap();
        std::string plain(bytes);
        keld::test::referenceStripDialectPrefixes(plain.data(), plain.data() + plain.size(), glsl);
        if (copy != plain) __builtin_trap();
    }
    return 0;
}
