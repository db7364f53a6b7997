#pragma once
// The shader parser: pulls the tokens of a permutation from the
// preprocessor and fills the parse results. Top level: `struct` declarations,
// the entry functions "vertexFunction" and "fragmentFunction", helpers whose
// names begin with "func", and function-like #define lines; anything else is
// passed over. Malformed source gives incomplete results, never an error:
// the back end's compiler reports what is wrong.

#include <string>

#include "engine/graphics/shader/source/ShaderParseResults.h"
#include "engine/graphics/shader/source/ShaderPreprocessor.h"

namespace keld {

class ShaderSourceParser {
public:
    ShaderSourceParser(ShaderPreprocessor& preprocessor, ShaderParseResults& results)
        : pre_(preprocessor), out_(results) {}
    virtual ~ShaderSourceParser() = default;

    // Reads the chunks to their end and adds what it finds to the results;
    // drops the chunk list afterwards.
    void parse(const ShaderChunks& chunks);

protected:
    // Called before a function-body token that is not a macro name is
    // appended. The base rewrites "vin." before "instanceTransform" to four
    // blanks (the Metal vertex function declares a local of that name).
    virtual void filterBodyToken(int tokenCode, const char* tokenText, std::string& body);

private:
    int next();
    bool is(int code) const { return code_ == code; }
    void parseStruct();
    void parseFunction(const std::string& name, const std::string& returnType);
    void parseParameters(ShaderFunction& function);
    void parseBody(ShaderFunction& function);
    // A colour attribute name: 0-3 for "color0" to "color3", else -1.
    static int colorIndexOf(const char* name);

    ShaderPreprocessor& pre_;
    ShaderParseResults& out_;
    int code_ = kTokenEnd;
};

// The base body filter on its own.
void filterInstanceTransform(int tokenCode, const char* tokenText, std::string& body);

}  // namespace keld
