// Dialect text through the shader parser, then the Metal writer with each
// pair of its two inputs: no crash, no hang, and the text stays linear in
// what the parse kept (the parse itself may expand macros).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/metal/shader/MslSource.h"
#include "engine/graphics/shader/source/ShaderParser.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Bytes of every name, type, body and text the parse kept, with a share
// for each field's fixed attribute text.
size_t parseWeight(const keld::ShaderParseResults& parsed) {
    size_t n = parsed.globalText.size();
    const auto fields = [&](const std::vector<keld::ShaderField>& list) {
        for (const keld::ShaderField& f : list) n += f.type.size() + 4 * f.name.size() + 160;
    };
    for (const auto& [name, s] : parsed.parsedStructs) {
        n += name.size() + 32;
        fields(s.members);
    }
    for (const auto& [name, f] : parsed.parsedFunctions) {
        n += name.size() + f.returnType.size() + f.body.size() + 384;
        fields(f.parameters);
    }
    return n;
}

}  // namespace

KELD_FUZZ_TARGET(msl_generate)(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    keld::ShaderPreprocessor pre;
    keld::ShaderParseResults results;
    keld::ShaderSourceParser parser(pre, results);
    parser.parse(keld::ShaderChunks{bytes});

    const size_t bound = 4096 + parseWeight(results);
    for (const bool cascade : {false, true}) {
        for (const bool groups : {false, true}) {
            keld::MslSourceOptions options;
            options.cascadeViewports = cascade;
            options.rasterOrderGroups = groups;
            std::string out;
            keld::appendMslSource(out, results, options);
            if (out.size() > bound) __builtin_trap();
        }
    }
    return 0;
}
