#pragma once
// What the parser keeps of one shader permutation: its structures with their
// members, its functions with return type, parameters and body text, the
// types of the colour outputs and the function-like macro lines. The back
// ends write their program text from this and from nothing else of the
// source. Maps are ordered by name, byte-wise, so emitters see
// "fragmentFunction" before the "func..." helpers and "vertexFunction".

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// One structure member or one function parameter.
struct ShaderField {
    std::string type;
    std::string name;
    // 0-3 for a field marked [[color0]] to [[color3]], else -1.
    int32_t colorIndex = -1;
    // The count in brackets after the name; 0 when none.
    int32_t arraySize = 0;
    // Parameters: the uniform block id of the type (0-8, else 9).
    // Structure members: always 9.
    uint8_t blockKind = 9;
};

struct ShaderStruct {
    std::vector<ShaderField> members;
};

struct ShaderFunction {
    std::string returnType;
    std::vector<ShaderField> parameters;
    std::string body;
    // The array length of parameter i as written (0 when none).
    int32_t arrayLength(size_t i) const { return i < parameters.size() ? parameters[i].arraySize : 0; }
};

struct ShaderParseResults {
    std::map<std::string, ShaderStruct, std::less<>> parsedStructs;
    std::map<std::string, ShaderFunction, std::less<>> parsedFunctions;
    // Entry N: the type, as written, of the last field marked as colour N.
    std::array<std::string, 4> fragmentOutputTypes;
    // The function-like #define lines met outside structures and functions,
    // each followed by a line feed.
    std::string globalText;

    void clear();
    // Null when not parsed; never creates an entry.
    const ShaderStruct* findStruct(std::string_view name) const;
    const ShaderFunction* findFunction(std::string_view name) const;

    // Whether a framebuffer of the format class can take the fragment
    // stage's outputs: the number of "FragmentOut" members against the
    // class's colour attachments, an unsigned output only for classes 7 and
    // 9, and attachment reads only where the class keeps them.
    bool supportsColorFormat(int formatClass) const;
};

// The uniform block id of a type: the text up to the first "[" compared with
// the nine block names; 9 for any other type.
uint8_t shaderBlockKind(std::string_view type);

}  // namespace keld
