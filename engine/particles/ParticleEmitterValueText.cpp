// Keyframe value texts: numbers, ranges, variable references and terms.
// Definition sets hold thousands of these, so the pieces stay views into one
// space-free copy (none when the text has no space) and only terms allocate.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/particles/ParticleEmitter.h"

namespace keld {

namespace {

bool isVariableReference(std::string_view piece) { return piece.size() >= 3 && piece.starts_with("var"); }

bool isContinuationByte(char c) { return (uint8_t(c) & 0xC0u) == 0x80u; }

// The text without its spaces. A space followed by continuation bytes is one
// malformed character, not a space, and stays.
std::string_view removeSpaces(std::string_view text, std::string& scratch) {
    if (text.find(' ') == std::string_view::npos) return text;
    scratch.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && (i + 1 == text.size() || !isContinuationByte(text[i + 1]))) continue;
        scratch.push_back(text[i]);
    }
    return scratch;
}

// A decimal number, 0 for anything else ("nan" and "inf" words included).
float readNumber(std::string_view piece) {
    size_t i = 0;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) ++i;
    if (i >= piece.size() || !((piece[i] >= '0' && piece[i] <= '9') || piece[i] == '.')) return 0.0f;
    // strtof needs a terminated text; short pieces are copied to the stack.
    char buffer[64];
    if (piece.size() < sizeof buffer) {
        std::memcpy(buffer, piece.data(), piece.size());
        buffer[piece.size()] = '\0';
        return std::strtof(buffer, nullptr);
    }
    return std::strtof(std::string(piece).c_str(), nullptr);
}

Term makeTerm(std::string_view word) {
    Term term;
    parseTerm(term, word);
    return term;
}

// The variable term of `name` with its "m" or "M" in front.
Term makeVariableTerm(char prefix, std::string_view name) {
    std::string word;
    word.reserve(name.size() + 1);
    word.push_back(prefix);
    word.append(name);
    return makeTerm(word);
}

}  // namespace

void ParticleEmitter::parseValueText(std::string_view text, float& minimum, float& maximum, TermList& terms) {
    std::string scratch;
    const std::string_view value = removeSpaces(text, scratch);
    if (value.find(',') == std::string_view::npos) {
        if (currentTrack == kSoundTrack || lookupTermId(value) != -1) {
            terms.push_back(makeTerm(value));
            maximum = minimum;
        } else if (isVariableReference(value)) {
            terms.push_front(makeVariableTerm('m', value));
            terms.push_front(makeVariableTerm('M', value));
            minimum = maximum = 1.0f;
        } else {
            minimum = maximum = readNumber(value);
        }
        return;
    }

    int32_t component = 0;  // held at 2: later components set nothing
    bool variableSeen = false;
    std::string_view firstVariable;
    for (size_t from = 0;;) {
        const size_t comma = value.find(',', from);
        const std::string_view piece = value.substr(from, comma == std::string_view::npos ? value.npos : comma - from);
        if (currentTrack == kSoundTrack) {
            terms.push_back(makeTerm(piece));
        } else if (lookupTermId(piece) != -1) {
            terms.push_back(makeTerm(piece));
            const int32_t id = terms.back().id;
            auto it = std::find(trackOrder.begin(), trackOrder.end(), id);
            if (id < kFirstTermId && it != trackOrder.end()) std::rotate(trackOrder.begin(), it, it + 1);
        } else {
            float number;
            if (isVariableReference(piece)) {
                terms.push_front(makeVariableTerm(component == 0 ? 'm' : 'M', piece));
                if (component == 0) firstVariable = piece;
                variableSeen = true;
                number = 1.0f;
            } else {
                number = readNumber(piece);
            }
            if (component == 0) minimum = number;
            if (component == 1) maximum = number;
            if (component < 2) ++component;
        }
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (component < 2) {
        maximum = minimum;
        if (!firstVariable.empty()) terms.push_front(makeVariableTerm('M', firstVariable));
    } else if (!variableSeen && maximum < minimum) {
        maximum = minimum;
    }
}

}  // namespace keld
