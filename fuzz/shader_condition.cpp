// #if expression bytes against a small macro table with chains and cycles:
// the evaluation ends, whatever the nesting, and reads nothing outside the
// text.
#include <cstdint>
#include <string_view>

#include "engine/graphics/shader/source/ShaderStream.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(shader_condition)(const uint8_t* data, size_t size) {
    static const keld::ShaderMacroTable macros = {
        {"A", "B"},   {"B", "3"},     {"C", "C"},  {"D", "E"},       {"E", "D"},     {"F", "2.5"},
        {"G", ""},    {"H", "-1e38"}, {"N", "4"},  {"X", "defined"}, {"Z", "0.0005"}, {"_u", "(1)"},
        {"BIG", "999999999999999999999999999999999999999999"},
    };
    keld::ShaderStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    stream.evaluateCondition(macros);
    return 0;
}
