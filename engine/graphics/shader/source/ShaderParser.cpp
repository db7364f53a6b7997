#include "engine/graphics/shader/source/ShaderParser.h"

#include <cstring>
#include <string_view>

#include "engine/graphics/shader/source/ShaderNumbers.h"

namespace keld {

namespace {

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool isFunctionName(const char* text) {
    return std::strcmp(text, "vertexFunction") == 0 || std::strcmp(text, "fragmentFunction") == 0 ||
           startsWith(text, "func");
}

bool isFunctionLikeDefine(int code, const char* text) { return code == kTokenIdentifier && startsWith(text, "#define"); }

}  // namespace

void filterInstanceTransform(int tokenCode, const char* tokenText, std::string& body) {
    if (tokenCode != kTokenIdentifier || std::strcmp(tokenText, "instanceTransform") != 0) return;
    if (body.size() > 4 && std::string_view(body).substr(body.size() - 4) == "vin.") body.replace(body.size() - 4, 4, 4, ' ');
}

void ShaderSourceParser::filterBodyToken(int tokenCode, const char* tokenText, std::string& body) {
    filterInstanceTransform(tokenCode, tokenText, body);
}

int ShaderSourceParser::next() {
    code_ = pre_.nextToken();
    return code_;
}

int ShaderSourceParser::colorIndexOf(const char* name) {
    static constexpr const char* kNames[] = {"color0", "color1", "color2", "color3"};
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(name, kNames[i]) == 0) return i;
    }
    return -1;
}

void ShaderSourceParser::parse(const ShaderChunks& chunks) {
    pre_.begin(chunks);
    std::string previous;
    next();
    while (!is(kTokenEnd)) {
        const char* text = pre_.tokenText;
        if (std::strcmp(text, "struct") == 0) {
            parseStruct();
        } else if (isFunctionName(text)) {
            const std::string name = text;
            parseFunction(name, previous);
        } else if (startsWith(text, "#define")) {
            out_.globalText += text;
            out_.globalText += '\n';
        }
        // The return type of a function is the one token before its name.
        previous = pre_.tokenText;
        next();
    }
    pre_.end();
}

void ShaderSourceParser::parseStruct() {
    next();
    const std::string structName = pre_.tokenText;
    next();  // "{"
    next();
    while (!is(kTokenCloseBrace) && !is(kTokenEnd)) {
        ShaderField field;
        field.type = pre_.tokenText;
        next();
        field.name = pre_.tokenText;
        next();
        if (is(kTokenOpenBracket)) {
            next();
            if (is(kTokenNumber)) {
                field.arraySize = shaderDecimalInteger(pre_.tokenText);
                next();  // "]"
                next();  // ";"
            } else {
                // Anything else in brackets is a colour attribute.
                next();
                field.colorIndex = colorIndexOf(pre_.tokenText);
                next();  // "]"
                next();  // "]"
                next();  // ";"
                if (field.colorIndex >= 0) out_.fragmentOutputTypes[size_t(field.colorIndex)] = field.type;
            }
        }
        next();  // the next member's type, or "}"
        if (const auto it = pre_.macroTable.find(field.type); it != pre_.macroTable.end()) field.type = it->second;
        out_.parsedStructs[structName].members.push_back(std::move(field));
    }
    next();  // ";"
}

void ShaderSourceParser::parseFunction(const std::string& name, const std::string& returnType) {
    // A second definition of a name adds to the first.
    ShaderFunction& function = out_.parsedFunctions[name];
    function.returnType = returnType;
    next();  // "("
    next();
    if (!is(kTokenCloseParen) && !is(kTokenEnd)) parseParameters(function);
    next();  // "{"
    parseBody(function);
}

void ShaderSourceParser::parseParameters(ShaderFunction& function) {
    for (;;) {
        ShaderField parameter;
        parameter.type = pre_.tokenText;
        next();
        parameter.name = pre_.tokenText;
        next();
        if (is(kTokenOpenBracket)) {
            next();
            if (is(kTokenNumber)) {
                parameter.arraySize = shaderDecimalInteger(pre_.tokenText);
                next();  // "]"
            } else if (is(kTokenOpenBracket)) {
                next();
                const int color = colorIndexOf(pre_.tokenText);
                if (color >= 0) {
                    parameter.colorIndex = color;
                    out_.fragmentOutputTypes[size_t(color)] = parameter.type;
                }
                next();
                if (color >= 0) {
                    while (!is(kTokenCloseBracket) && !is(kTokenEnd)) next();
                }
                next();  // the second "]"
            } else {
                if (const auto it = pre_.macroTable.find(std::string_view(pre_.tokenText)); it != pre_.macroTable.end())
                    parameter.arraySize = shaderDecimalInteger(it->second);
                next();  // "]"
            }
            next();
        }
        parameter.blockKind = shaderBlockKind(parameter.type);
        function.parameters.push_back(std::move(parameter));
        if (!is(kTokenComma)) return;
        next();
    }
}

void ShaderSourceParser::parseBody(ShaderFunction& function) {
    std::string& body = function.body;
    int depth = 1;
    for (;;) {
        next();
        if (is(kTokenEnd)) return;
        if (is(kTokenCloseBrace)) {
            if (depth == 1) return;
            --depth;
        } else if (is(kTokenOpenBrace)) {
            ++depth;
        }
        body += pre_.leadingWhitespace;
        // Object-like macros are replaced one level deep.
        if (const auto it = pre_.macroTable.find(std::string_view(pre_.tokenText)); it != pre_.macroTable.end()) {
            body += it->second;
            continue;
        }
        filterBodyToken(code_, pre_.tokenText, body);
        body += pre_.tokenText;
        // A definition line ends at its line feed, which the preprocessor
        // consumed: without it the next line would join the definition.
        if (isFunctionLikeDefine(code_, pre_.tokenText)) body += '\n';
    }
}

}  // namespace keld
