#pragma once
// The shader dialect's tokenizer: a read stream over one chunk of source
// text that reads one token at a time, the pieces of a preprocessor line
// (a directive's value, the rest of a line, comments), and the value of an
// #if expression. Text buffers are kShaderTextSize bytes: longer tokens,
// blank runs and values keep their first 1023 characters, the rest is
// consumed and `overflowed` is set, so nothing runs past a buffer and no
// read stops in the middle of a token.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/ReadStream.h"

namespace keld {

// Size of every token, blank and value buffer, terminating zero included.
inline constexpr int kShaderTextSize = 1024;

// Token codes of readToken and of the preprocessor's nextToken.
enum ShaderToken : int {
    kTokenOpenParen = 0,
    kTokenCloseParen = 1,
    kTokenOpenBracket = 2,
    kTokenCloseBracket = 3,
    kTokenOpenBrace = 4,
    kTokenCloseBrace = 5,
    kTokenDefine = 6,
    kTokenUndef = 7,
    kTokenIfdef = 8,
    kTokenIfndef = 9,
    kTokenIf = 10,
    kTokenEndif = 11,
    kTokenInclude = 12,
    kTokenElse = 13,
    kTokenElif = 14,
    kTokenLineComment = 15,    // //
    kTokenCommentStart = 16,   // /*
    kTokenCommentEnd = 17,     // */
    kTokenEqual = 18,          // ==
    kTokenNotEqual = 19,       // !=
    kTokenGreaterEqual = 20,   // >=
    kTokenGreater = 21,        // >
    kTokenLessEqual = 22,      // <=
    kTokenLess = 23,           // <
    kTokenLogicalAnd = 24,     // &&
    kTokenLogicalOr = 25,      // ||
    kTokenShiftLeft = 26,      // <<
    kTokenShiftRight = 27,     // >>
    kTokenAssign = 28,         // =
    kTokenPlus = 29,           // +
    kTokenPlusAssign = 30,     // +=
    kTokenMinus = 31,          // -
    kTokenMinusAssign = 32,    // -=
    kTokenPercent = 33,        // %
    kTokenStar = 34,           // *
    kTokenStarAssign = 35,     // *=
    kTokenSlash = 36,          // /
    kTokenSlashAssign = 37,    // /=
    kTokenDot = 38,            // .
    kTokenNot = 39,            // !
    kTokenBitOr = 40,          // |
    kTokenBitAnd = 41,         // &
    kTokenCaret = 42,          // ^
    kTokenSemicolon = 43,
    kTokenComma = 44,
    kTokenIdentifier = 45,
    kTokenNumber = 46,
    kTokenEnd = 47,
    // One character outside the dialect (a quote, "?", ":", a "#" before no
    // directive word, a byte above 127 ...), consumed and passed on so the
    // back end's compiler reports it.
    kTokenOther = 48,
};

// Object-like macros: name -> value text.
using ShaderMacroTable = std::map<std::string, std::string, std::less<>>;

// Whether the name is in the table.
bool isMacroDefined(const ShaderMacroTable& macros, std::string_view name);
// The value of a name, following values that begin with a letter or "_" as
// names of further macros; none for a name not in the table, a value naming
// no macro, or a chain that returns to a name already visited.
std::optional<std::string_view> macroValue(const ShaderMacroTable& macros, std::string_view name);

class ShaderStream : public ReadStream {
public:
    ShaderStream() = default;
    explicit ShaderStream(std::string_view text) { open(text); }

    // Reads `text` from its start; the text must outlive the reads.
    void open(std::string_view text);
    // Reads nothing (remaining() is 0).
    void close() { open({}); }

    // Copies the blanks (space, tab, LF, CR) before the next token into
    // `blanks` and the token into `token` (both kShaderTextSize bytes,
    // zero-terminated) and returns its code; kTokenEnd with an empty token
    // at the end of the stream. Always consumes what it returns.
    int readToken(char* token, char* blanks);

    // A directive's value: blanks and tabs passed over, then everything up
    // to a line feed, which is consumed and not copied; a backslash before
    // LF or CR LF joins the next line. Returns the length copied.
    int32_t readValue(char* value);
    // Passes over the rest of a directive line up to, not including, a line
    // feed, a carriage return or "//".
    void skipDirectiveLine();
    // After "//": up to, not including, the next LF or CR.
    void skipLineComment();
    // After "/*": up to and including the next "*/", or to the end.
    void skipBlockComment();

    // The value of an #if expression read from here to the end of the
    // stream, a "//" or a closing parenthesis at the top level, in 32-bit
    // floats.
    float evaluateCondition(const ShaderMacroTable& macros);

    // Parentheses nested deeper than this in an expression count 0.
    static constexpr int kMaxConditionDepth = 64;

    // A token, blank run or value was cut to fit its buffer since the flag
    // was last cleared.
    bool overflowed = false;
};

}  // namespace keld
