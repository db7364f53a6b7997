#include "engine/graphics/shader/source/ShaderStream.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/graphics/shader/source/ShaderNumbers.h"

namespace keld {

namespace {

constexpr int32_t kShaderStreamTextLimit = kShaderTextSize - 1;

bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Directive words after "#", matched as prefixes in this order.
struct Directive {
    const char* word;
    int code;
};
constexpr Directive kDirectives[] = {
    {"ifdef", kTokenIfdef}, {"ifndef", kTokenIfndef}, {"endif", kTokenEndif},   {"if", kTokenIf},
    {"define", kTokenDefine}, {"undef", kTokenUndef}, {"include", kTokenInclude}, {"else", kTokenElse},
    {"elif", kTokenElif},
};

}  // namespace

bool isMacroDefined(const ShaderMacroTable& macros, std::string_view name) { return macros.find(name) != macros.end(); }

std::optional<std::string_view> macroValue(const ShaderMacroTable& macros, std::string_view name) {
    // A chain longer than the table has visited some name twice: a cycle.
    for (size_t steps = 0; steps <= macros.size(); ++steps) {
        const auto it = macros.find(name);
        if (it == macros.end()) return std::nullopt;
        const std::string& value = it->second;
        if (value.empty() || !isLetter(uint8_t(value[0]))) return std::string_view(value);
        name = value;
    }
    return std::nullopt;
}

void ShaderStream::open(std::string_view text) {
    bytes = reinterpret_cast<const uint8_t*>(text.data());
    length = text.size() > size_t(INT32_MAX) ? INT32_MAX : int32_t(text.size());
    if (!bytes) length = 0;
    allocatedSize = 0;
    cursor = bytes;
    failed = false;
}

int ShaderStream::readToken(char* token, char* blanks) {
    const uint8_t* const last = end();
    int32_t kept = 0;
    while (cursor < last && isBlank(*cursor)) {
        if (kept < kShaderStreamTextLimit) blanks[kept++] = char(*cursor);
        else overflowed = true;
        ++cursor;
    }
    blanks[kept] = '\0';
    token[0] = '\0';
    if (!cursor || cursor >= last) return kTokenEnd;

    const uint8_t c = *cursor;
    if (isLetter(c) || isDigit(c)) {
        const bool number = isDigit(c);
        kept = 0;
        while (cursor < last && (number ? (isDigit(*cursor) || *cursor == '.') : (isLetter(*cursor) || isDigit(*cursor)))) {
            if (kept < kShaderStreamTextLimit) token[kept++] = char(*cursor);
            else overflowed = true;
            ++cursor;
        }
        token[kept] = '\0';
        return number ? kTokenNumber : kTokenIdentifier;
    }

    const int32_t left = int32_t(last - cursor);
    const uint8_t next = left > 1 ? cursor[1] : 0;
    auto take = [&](int count, int code) {
        std::memcpy(token, cursor, size_t(count));
        token[count] = '\0';
        cursor += count;
        return code;
    };

    if (c == '#') {
        for (const Directive& d : kDirectives) {
            const size_t n = std::strlen(d.word);
            if (size_t(left) > n && std::memcmp(cursor + 1, d.word, n) == 0) return take(int(n + 1), d.code);
        }
        return take(1, kTokenOther);
    }
    switch (c) {
        case '(': return take(1, kTokenOpenParen);
        case ')': return take(1, kTokenCloseParen);
        case '[': return take(1, kTokenOpenBracket);
        case ']': return take(1, kTokenCloseBracket);
        case '{': return take(1, kTokenOpenBrace);
        case '}': return take(1, kTokenCloseBrace);
        case '/':
            if (next == '*') return take(2, kTokenCommentStart);
            if (next == '=') return take(2, kTokenSlashAssign);
            if (next == '/') return take(2, kTokenLineComment);
            return take(1, kTokenSlash);
        case '*':
            if (next == '/') return take(2, kTokenCommentEnd);
            if (next == '=') return take(2, kTokenStarAssign);
            return take(1, kTokenStar);
        case '=': return next == '=' ? take(2, kTokenEqual) : take(1, kTokenAssign);
        case '!': return next == '=' ? take(2, kTokenNotEqual) : take(1, kTokenNot);
        case '>':
            if (next == '=') return take(2, kTokenGreaterEqual);
            if (next == '>') return take(2, kTokenShiftRight);
            return take(1, kTokenGreater);
        case '<':
            if (next == '=') return take(2, kTokenLessEqual);
            if (next == '<') return take(2, kTokenShiftLeft);
            return take(1, kTokenLess);
        case '&': return next == '&' ? take(2, kTokenLogicalAnd) : take(1, kTokenBitAnd);
        case '|': return next == '|' ? take(2, kTokenLogicalOr) : take(1, kTokenBitOr);
        case '+': return next == '=' ? take(2, kTokenPlusAssign) : take(1, kTokenPlus);
        case '-': return next == '=' ? take(2, kTokenMinusAssign) : take(1, kTokenMinus);
        case '%': return take(1, kTokenPercent);
        case '.': return take(1, kTokenDot);
        case '^': return take(1, kTokenCaret);
        case ';': return take(1, kTokenSemicolon);
        case ',': return take(1, kTokenComma);
        default: return take(1, kTokenOther);
    }
}

int32_t ShaderStream::readValue(char* value) {
    const uint8_t* const last = end();
    int32_t kept = 0;
    while (cursor < last && (*cursor == ' ' || *cursor == '\t')) ++cursor;
    while (cursor < last) {
        const uint8_t c = *cursor;
        if (c == '\n') {
            ++cursor;
            break;
        }
        if (c == '\\') {
            const int32_t left = int32_t(last - cursor);
            if (left > 1 && cursor[1] == '\n') {
                cursor += 2;
                continue;
            }
            if (left > 2 && cursor[1] == '\r' && cursor[2] == '\n') {
                cursor += 3;
                continue;
            }
        }
        if (kept < kShaderStreamTextLimit) value[kept++] = char(c);
        else overflowed = true;
        ++cursor;
    }
    value[kept] = '\0';
    return kept;
}

void ShaderStream::skipDirectiveLine() {
    const uint8_t* const last = end();
    while (cursor < last && *cursor != '\n' && *cursor != '\r') {
        if (*cursor == '/' && last - cursor > 1 && cursor[1] == '/') break;
        ++cursor;
    }
}

void ShaderStream::skipLineComment() {
    const uint8_t* const last = end();
    while (cursor < last && *cursor != '\n' && *cursor != '\r') ++cursor;
}

void ShaderStream::skipBlockComment() {
    const uint8_t* const last = end();
    while (cursor < last) {
        if (*cursor == '*' && last - cursor > 1 && cursor[1] == '/') {
            cursor += 2;
            return;
        }
        ++cursor;
    }
}

// --- #if expressions -----------------------------------------------------------

namespace {

bool isShaderStreamTrue(float v) { return std::fabs(v) >= 0.001f; }

float divide(float a, float b) {
    if (b != 0.0f) return a / b;
    // IEEE's answer, written out so no sanitizer counts it as undefined.
    if (a == 0.0f || std::isnan(a)) return std::numeric_limits<float>::quiet_NaN();
    return (std::signbit(a) != std::signbit(b)) ? -std::numeric_limits<float>::infinity()
                                                : std::numeric_limits<float>::infinity();
}

float apply(int op, float a, float b) {
    switch (op) {
        case kTokenPlus: return a + b;
        case kTokenMinus: return a - b;
        case kTokenStar: return a * b;
        case kTokenSlash: return divide(a, b);
        case kTokenEqual: return std::fabs(a - b) < 0.001f ? 1.0f : 0.0f;
        case kTokenNotEqual: return std::fabs(a - b) < 0.001f ? 0.0f : 1.0f;
        case kTokenGreaterEqual: return a >= b ? 1.0f : 0.0f;
        case kTokenGreater: return a > b ? 1.0f : 0.0f;
        case kTokenLessEqual: return a <= b ? 1.0f : 0.0f;
        case kTokenLess: return a < b ? 1.0f : 0.0f;
        case kTokenLogicalAnd: return isShaderStreamTrue(a) && isShaderStreamTrue(b) ? 1.0f : 0.0f;
        case kTokenLogicalOr: return isShaderStreamTrue(a) || isShaderStreamTrue(b) ? 1.0f : 0.0f;
        default: return a;
    }
}

// The reduction pass an operator belongs to (0-3), or -1 for a token that
// is passed over.
int passOf(int code) {
    switch (code) {
        case kTokenPlus:
        case kTokenMinus: return 0;
        case kTokenStar:
        case kTokenSlash: return 1;
        case kTokenEqual:
        case kTokenNotEqual:
        case kTokenGreaterEqual:
        case kTokenGreater:
        case kTokenLessEqual:
        case kTokenLess: return 2;
        case kTokenLogicalAnd:
        case kTokenLogicalOr: return 3;
        default: return -1;
    }
}

class ConditionReader {
public:
    ConditionReader(ShaderStream& stream, const ShaderMacroTable& macros) : stream_(stream), macros_(macros) {}

    // One parenthesis level: operands and operators alternate, reduced in
    // four passes from left to right.
    float level(int depth) {
        std::vector<float> values;
        std::vector<int> ops;
        std::vector<int> prefixes;  // pending - and !, outermost first
        while (!stopped_) {
            const int code = read();
            if (code == kTokenEnd || code == kTokenLineComment) {
                stopped_ = true;
                break;
            }
            if (code == kTokenCloseParen) break;
            const bool operandExpected = values.size() == ops.size();
            if (operandExpected && (code == kTokenMinus || code == kTokenNot)) {
                // A repeated sign cancels the one before it.
                if (!prefixes.empty() && prefixes.back() == code) prefixes.pop_back();
                else prefixes.push_back(code);
                continue;
            }
            float operand = 0.0f;
            if (code == kTokenNumber) {
                operand = shaderDecimalFloat(token_);
            } else if (code == kTokenOpenParen) {
                if (depth + 1 < ShaderStream::kMaxConditionDepth) operand = level(depth + 1);
                else skipLevel();
            } else if (code == kTokenIdentifier) {
                operand = identifierValue();
            } else {
                const int pass = passOf(code);
                if (pass < 0) continue;
                if (operandExpected) values.push_back(0.0f);  // a missing operand counts 0
                ops.push_back(code);
                continue;
            }
            if (!operandExpected) continue;  // two operands in a row: the second is passed over
            for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it)
                operand = *it == kTokenMinus ? -operand : (isShaderStreamTrue(operand) ? 0.0f : 1.0f);
            prefixes.clear();
            values.push_back(operand);
        }
        if (values.empty()) return 0.0f;
        if (values.size() == ops.size()) values.push_back(0.0f);
        for (int pass = 0; pass < 4; ++pass) reduce(values, ops, pass);
        return values[0];
    }

private:
    int read() { return stream_.readToken(token_, blanks_); }

    // `defined(name)` or a macro's value; undefined names count 0.
    float identifierValue() {
        if (std::strcmp(token_, "defined") != 0) {
            const auto value = macroValue(macros_, token_);
            return value ? shaderDecimalFloat(*value) : 0.0f;
        }
        std::string name;
        for (int i = 0; i < 3 && !stopped_; ++i) {
            const int code = read();
            if (code == kTokenEnd) stopped_ = true;
            if (i == 1) name = token_;
        }
        return isMacroDefined(macros_, name) ? 1.0f : 0.0f;
    }

    // Passes over a level too deep to evaluate, up to its closing parenthesis.
    void skipLevel() {
        int open = 0;
        for (;;) {
            const int code = read();
            if (code == kTokenEnd || code == kTokenLineComment) {
                stopped_ = true;
                return;
            }
            if (code == kTokenOpenParen) ++open;
            if (code == kTokenCloseParen && open-- == 0) return;
        }
    }

    static void reduce(std::vector<float>& values, std::vector<int>& ops, int pass) {
        size_t kept = 0;  // operators kept so far; values[kept] is the running operand
        for (size_t i = 0; i < ops.size(); ++i) {
            if (passOf(ops[i]) == pass) {
                values[kept] = apply(ops[i], values[kept], values[i + 1]);
            } else {
                ops[kept] = ops[i];
                values[++kept] = values[i + 1];
            }
        }
        ops.resize(kept);
        values.resize(kept + 1);
    }

    ShaderStream& stream_;
    const ShaderMacroTable& macros_;
    bool stopped_ = false;
    char token_[kShaderTextSize];
    char blanks_[kShaderTextSize];
};

}  // namespace

float ShaderStream::evaluateCondition(const ShaderMacroTable& macros) {
    ConditionReader reader(*this, macros);
    return reader.level(0);
}

}  // namespace keld
