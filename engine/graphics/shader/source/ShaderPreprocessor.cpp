#include "engine/graphics/shader/source/ShaderPreprocessor.h"

#include <cmath>
#include <cstring>

#include "engine/core/os/Log.h"

namespace keld {

namespace {

constexpr int32_t kTextLimit = kShaderTextSize - 1;

bool isTrue(float v) { return std::fabs(v) >= 0.001f; }

}  // namespace

void ShaderPreprocessor::clearBuffers() {
    tokenText[0] = '\0';
    valueText[0] = '\0';
    leadingWhitespace[0] = '\0';
}

void ShaderPreprocessor::begin(const ShaderChunks& chunks) {
    sourceChunks = &chunks;
    nextChunk = 0;
    reader.close();
}

void ShaderPreprocessor::end() {
    sourceChunks = nullptr;
    nextChunk = 0;
    reader.close();
}

void ShaderPreprocessor::reset() {
    end();
    macroTable.clear();
    conditionalLevels.clear();
    clearBuffers();
}

void ShaderPreprocessor::noteOverflow() {
    if (!reader.overflowed) return;
    reader.overflowed = false;
    if (overflowLogged_) return;
    overflowLogged_ = true;
    KELD_LOG_ERROR("shader %s: text over %d characters cut (a token, a run of blanks or a directive value)",
                   sourceName.c_str(), kTextLimit);
}

int ShaderPreprocessor::nextToken() {
    for (;;) {
        if (reader.remaining() == 0) {
            if (!sourceChunks || nextChunk >= int32_t(sourceChunks->size())) {
                reader.close();
                tokenText[0] = '\0';
                leadingWhitespace[0] = '\0';
                return kTokenEnd;
            }
            reader.open((*sourceChunks)[size_t(nextChunk++)]);
            continue;
        }
        const int code = reader.readToken(tokenText, leadingWhitespace);
        noteOverflow();
        switch (code) {
            case kTokenDefine:
            case kTokenUndef:
            case kTokenIfdef:
            case kTokenIfndef:
            case kTokenIf:
            case kTokenElif:
            case kTokenElse:
            case kTokenEndif:
            case kTokenLineComment:
            case kTokenCommentStart:
                if (handleDirective(code)) return kTokenIdentifier;
                continue;
            case kTokenEnd: continue;  // the chunk ended in blanks
            default:
                if (allActive()) return code;
                continue;
        }
    }
}

bool ShaderPreprocessor::handleDirective(int code) {
    switch (code) {
        case kTokenDefine:
            if (allActive()) return handleDefine();
            reader.readValue(valueText);
            noteOverflow();
            return false;
        case kTokenUndef:
            // Under an inactive level the name is read later as a dropped token.
            if (allActive()) {
                reader.readToken(tokenText, leadingWhitespace);
                noteOverflow();
                if (auto it = macroTable.find(std::string_view(tokenText)); it != macroTable.end()) macroTable.erase(it);
                reader.skipDirectiveLine();
            }
            return false;
        case kTokenIfdef:
        case kTokenIfndef:
            if (allActive()) {
                reader.readToken(tokenText, leadingWhitespace);
                noteOverflow();
                const bool holds = isMacroDefined(macroTable, tokenText) == (code == kTokenIfdef);
                conditionalLevels.push_back({uint8_t(holds), uint8_t(holds)});
                reader.skipDirectiveLine();
            } else {
                conditionalLevels.push_back({0, 1});
            }
            return false;
        case kTokenIf:
            if (allActive()) {
                const bool holds = isTrue(evaluateValue());
                conditionalLevels.push_back({uint8_t(holds), uint8_t(holds)});
            } else {
                conditionalLevels.push_back({0, 1});
            }
            return false;
        case kTokenElif: {
            // With no open level there is nothing to choose between: dropped.
            if (conditionalLevels.empty() || conditionalLevels.back().active || conditionalLevels.back().taken) {
                if (!conditionalLevels.empty() && conditionalLevels.back().active) conditionalLevels.back() = {0, 1};
                reader.readValue(valueText);
                noteOverflow();
                return false;
            }
            if (isTrue(evaluateValue())) conditionalLevels.back().active = 1;
            return false;
        }
        case kTokenElse:
            reader.skipDirectiveLine();
            if (conditionalLevels.empty()) return false;  // stray: ignored
            if (conditionalLevels.back().active) conditionalLevels.back() = {0, 1};
            else if (!conditionalLevels.back().taken) conditionalLevels.back().active = 1;
            return false;
        case kTokenEndif:
            reader.skipDirectiveLine();
            if (!conditionalLevels.empty()) conditionalLevels.pop_back();
            return false;
        case kTokenLineComment: reader.skipLineComment(); return false;
        case kTokenCommentStart: reader.skipBlockComment(); return false;
        default: return false;
    }
}

bool ShaderPreprocessor::handleDefine() {
    reader.readToken(tokenText, leadingWhitespace);
    const std::string name = tokenText;
    const int32_t length = reader.readValue(valueText);
    noteOverflow();
    if (length > 0 && valueText[0] == '(') {
        // Function-like: passed on whole, as one line of text.
        std::string line = "#define ";
        line += name;
        line.append(valueText, size_t(length));
        if (line.size() > size_t(kTextLimit)) {
            line.resize(size_t(kTextLimit));
            reader.overflowed = true;
            noteOverflow();
        }
        std::memcpy(tokenText, line.data(), line.size());
        tokenText[line.size()] = '\0';
        std::strcpy(leadingWhitespace, "\n");
        return true;
    }
    macroTable.insert_or_assign(name, std::string(valueText, size_t(length)));
    return false;
}

float ShaderPreprocessor::evaluateValue() {
    const int32_t length = reader.readValue(valueText);
    noteOverflow();
    ShaderStream condition(std::string_view(valueText, size_t(length)));
    return condition.evaluateCondition(macroTable);
}

}  // namespace keld
