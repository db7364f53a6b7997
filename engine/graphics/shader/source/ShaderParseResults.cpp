#include "engine/graphics/shader/source/ShaderParseResults.h"

#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

void ShaderParseResults::clear() {
    parsedStructs.clear();
    parsedFunctions.clear();
    for (std::string& type : fragmentOutputTypes) type.clear();
    globalText.clear();
}

const ShaderStruct* ShaderParseResults::findStruct(std::string_view name) const {
    const auto it = parsedStructs.find(name);
    return it != parsedStructs.end() ? &it->second : nullptr;
}

const ShaderFunction* ShaderParseResults::findFunction(std::string_view name) const {
    const auto it = parsedFunctions.find(name);
    return it != parsedFunctions.end() ? &it->second : nullptr;
}

bool ShaderParseResults::supportsColorFormat(int formatClass) const {
    const ShaderStruct* out = findStruct("FragmentOut");
    const size_t n = out ? out->members.size() : 0;
    if (formatClass >= 0 && formatClass <= 5 && n > 1) return false;
    if (formatClass >= 6 && formatClass <= 9 && n > 4) return false;
    if ((formatClass == 10 || formatClass == 11) && n > 3) return false;

    const std::string& first = fragmentOutputTypes[0];
    if (formatClass == 7 || formatClass == 9) return first.empty() || first == "uint4";
    if (first == "uint4") return false;
    if (formatClass == 6 || formatClass == 8) return true;
    // The remaining classes keep no attachment the shader could read back.
    if (const ShaderFunction* fragment = findFunction("fragmentFunction")) {
        for (const ShaderField& parameter : fragment->parameters) {
            if (parameter.colorIndex != -1) return false;
        }
    }
    return true;
}

uint8_t shaderBlockKind(std::string_view type) { return uint8_t(uniformBlockIndex(type)); }

}  // namespace keld
