#pragma once
// The preprocessor over the source chunks of one shader permutation: it pulls
// tokens from one chunk after another and applies the dialect's directives
// (#define, #undef, #ifdef, #ifndef, #if, #elif, #else, #endif) and comments,
// so its caller sees only the tokens of active code. Object-like macros go
// into the macro table and are not substituted here; a function-like
// definition passes on as one identifier token holding the whole line.
// #include lines were resolved when the chunks were made and pass on as
// tokens. A KdShader holds one; it works on its own for the fuzz targets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/shader/source/ShaderStream.h"

namespace keld {

// The texts a permutation is read from, in order. The texts must outlive the
// read.
using ShaderChunks = std::vector<std::string_view>;

class ShaderPreprocessor {
public:
    struct ConditionalLevel {
        uint8_t active;
        uint8_t taken;
    };

    ShaderPreprocessor() { clearBuffers(); }
    ShaderPreprocessor(const ShaderPreprocessor&) = delete;
    ShaderPreprocessor& operator=(const ShaderPreprocessor&) = delete;

    // Reads `chunks` from the first one on. The list must outlive the read
    // (until end()).
    void begin(const ShaderChunks& chunks);
    // Drops the chunk list.
    void end();
    // Empties the macro table and the open levels, and drops the chunks.
    void reset();

    // The next token of active code: its code is returned, its text is in
    // `tokenText` and the blanks before it in `leadingWhitespace`. kTokenEnd
    // once every chunk is read.
    int nextToken();

    // Named in the log line written the first time a text is cut.
    std::string sourceName;

    char tokenText[kShaderTextSize];
    char valueText[kShaderTextSize];
    char leadingWhitespace[kShaderTextSize];
    ShaderMacroTable macroTable;
    // Open #if levels, innermost last.
    std::vector<ConditionalLevel> conditionalLevels;
    const ShaderChunks* sourceChunks = nullptr;
    int32_t nextChunk = 0;
    ShaderStream reader;

private:
    bool allActive() const { return conditionalLevels.empty() || conditionalLevels.back().active; }
    void clearBuffers();
    // Handles a directive or comment token; returns true when the token
    // (a function-like definition) passes on.
    bool handleDirective(int code);
    // True for a function-like definition, left in tokenText.
    bool handleDefine();
    float evaluateValue();
    void noteOverflow();

    bool overflowLogged_ = false;
};

}  // namespace keld
