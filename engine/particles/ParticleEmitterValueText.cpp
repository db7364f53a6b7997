// Keyframe value texts: numbers, ranges, variable references and terms.
#include <algorithm>
#include <cstdlib>

#include "engine/core/string/Strings.h"
#include "engine/core/string/Utf8.h"
#include "engine/particles/ParticleEmitter.h"

namespace keld {

namespace {

bool isVariableReference(std::string_view piece) { return piece.size() >= 3 && piece.starts_with("var"); }

// A decimal number, 0 for anything else ("nan" and "inf" words included).
float readNumber(const std::string& piece) {
    size_t i = 0;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) ++i;
    if (i >= piece.size() || !((piece[i] >= '0' && piece[i] <= '9') || piece[i] == '.')) return 0.0f;
    return std::strtof(piece.c_str(), nullptr);
}

Term makeTerm(std::string_view word) {
    Term term;
    parseTerm(term, word);
    return term;
}

}  // namespace

void ParticleEmitter::parseValueText(std::string_view text, float& minimum, float& maximum, TermList& terms) {
    const std::string value = removeCharacters(text, " ");
    if (value.find(',') == std::string::npos) {
        if (currentTrack == kSoundTrack || lookupTermId(value) != -1) {
            terms.push_back(makeTerm(value));
            maximum = minimum;
        } else if (isVariableReference(value)) {
            terms.push_front(makeTerm("m" + value));
            terms.push_front(makeTerm("M" + value));
            minimum = maximum = 1.0f;
        } else {
            minimum = maximum = readNumber(value);
        }
        return;
    }

    int32_t component = 0;  // held at 2: later components set nothing
    bool variableSeen = false;
    std::string firstVariable;
    for (const std::string& piece : splitString(value, ",")) {
        if (currentTrack == kSoundTrack) {
            terms.push_back(makeTerm(piece));
            continue;
        }
        if (lookupTermId(piece) != -1) {
            terms.push_back(makeTerm(piece));
            const int32_t id = terms.back().id;
            auto it = std::find(trackOrder.begin(), trackOrder.end(), id);
            if (id < kFirstTermId && it != trackOrder.end()) std::rotate(trackOrder.begin(), it, it + 1);
            continue;
        }
        float number;
        if (isVariableReference(piece)) {
            terms.push_front(makeTerm((component == 0 ? "m" : "M") + piece));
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
    if (component < 2) {
        maximum = minimum;
        if (!firstVariable.empty()) terms.push_front(makeTerm("M" + firstVariable));
    } else if (!variableSeen && maximum < minimum) {
        maximum = minimum;
    }
}

}  // namespace keld
