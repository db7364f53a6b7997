#pragma once
// The words of an emitter's keyframe values: the keyword table (ids 100 to
// 113), the track names (ids 0 to 24), the particle field each track drives,
// one parsed word (Term) with its argument, the arithmetic that applies a
// word to a value, and the seeded draws over one fixed table of 2,048 floats.

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/math/TrigTables.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

class ParticleEmitter;

enum TermId : int32_t {
    TERM_ADD = 100,
    TERM_MULTIPLY = 101,
    TERM_LOOP = 102,
    TERM_RANDOM_SIGN = 103,
    TERM_SUBTRACT_FROM = 104,
    TERM_UP = 105,
    TERM_RANDOM = 106,
    TERM_INDEX = 107,
    TERM_YOYO = 108,
    TERM_START_VALUE = 109,
    TERM_LOOP_INDEX = 110,
    TERM_MIN_VARIABLE = 111,
    TERM_MAX_VARIABLE = 112,
    TERM_SNAP = 113,
};
inline constexpr int32_t kFirstTermId = TERM_ADD;
inline constexpr int32_t kLastTermId = TERM_SNAP;

// Track ids 0 to 24; 14 has no name (its field is scaleZ).
inline constexpr int32_t kTrackCount = 25;
inline constexpr int32_t kEmissionTrack = 0;
inline constexpr int32_t kXTrack = 1, kYTrack = 2, kZTrack = 3;
// Definitions name the colour channels as one triplet; read into 5, 6 and 7.
inline constexpr int32_t kColorTrack = 4;
inline constexpr int32_t kRedTrack = 5;
inline constexpr int32_t kGreenTrack = 6;
inline constexpr int32_t kBlueTrack = 7;
inline constexpr int32_t kAlphaTrack = 8;
inline constexpr int32_t kRotationXTrack = 9, kRotationYTrack = 10, kRotationZTrack = 11;
inline constexpr int32_t kScaleXTrack = 12, kScaleYTrack = 13, kScaleZTrack = 14;
inline constexpr int32_t kFrameTrack = 15;
inline constexpr int32_t kPivotXTrack = 16, kPivotYTrack = 17, kPivotZTrack = 18;
inline constexpr int32_t kShapeTrack = 19;
inline constexpr int32_t kBillboardTrack = 20;
inline constexpr int32_t kRdirTrack = 21;  // motion alignment
inline constexpr int32_t kTrailTrack = 22;
inline constexpr int32_t kSoundTrack = 23;
inline constexpr int32_t kSortTrack = 24;

struct KeywordEntry {
    const char* keyword;
    bool prefix;  // the rest of the word is the term's argument
};
// The entry of a keyword id; null outside 100 .. 113.
const KeywordEntry* keywordEntry(int32_t id);

// Track id -> name, 24 entries. Empty until the first emitter fills it.
const std::map<int32_t, std::string>& trackTable();
// Fills the table when it is empty.
void fillTrackTable();
// Empties the table (a new application run, tests).
void clearTrackTable();

// The particle field a track animates, as a ParticleField value, or
// kNoParticleField for a track handled by its owner's code.
inline constexpr int8_t kNoParticleField = -1;
const std::array<int8_t, kTrackCount>& trackParticleFields();
// Fills trackParticleFields (run on INITIALIZE_STATICS).
void fillTrackParticleFields();

// One parsed word of a keyframe value.
struct Term {
    using Argument = std::variant<std::monostate, std::string, int32_t, float>;
    int32_t id = -1;  // keyword id, track id, or -1
    std::string text;
    Argument argument;

    bool operator==(const Term&) const = default;
};
// Variable terms go to the front of a list, every other term to its back.
using TermList = std::deque<Term>;

// The id of a word: keywords first (prefix keywords by their beginning),
// then exact track names; -1 for neither. Case-sensitive.
int32_t lookupTermId(std::string_view word);
// Replaces the term by the word with its id and argument; false when the
// word has no id.
bool parseTerm(Term& term, std::string_view word);
// Applies the term to `value`. The emitter gives the size factor (`size`),
// the random state for "+-" and the variables.
void applyTerm(const Term& term, ParticleEmitter& emitter, float& value, bool scaled, float operand);
// The terms that need nothing of the emitter but its size, inline for the
// spawn's per-keyframe loop; false for "+-" and the variables (applyTerm).
inline bool applyPlainTerm(const Term& term, float size, float& value, bool scaled, float operand) {
    switch (term.id) {
        case TERM_ADD:
            value = value + (scaled ? operand * size : operand);
            return true;
        case TERM_MULTIPLY:
        case TERM_INDEX:
        case TERM_LOOP_INDEX:
            value = operand * value;
            return true;
        case TERM_LOOP:
            if (const int32_t* n = std::get_if<int32_t>(&term.argument)) value = float(*n);
            return true;
        case TERM_SUBTRACT_FROM:
            value = (scaled ? operand * size : operand) - value;
            return true;
        case TERM_YOYO:
            value = 2.0f;
            return true;
        case TERM_START_VALUE: {
            const float* start = std::get_if<float>(&term.argument);
            if (!start || operand > 0.0f) return true;
            const float w = operand < 0.0f ? value + *start : *start;
            value = scaled ? w * size : w;
            return true;
        }
        case TERM_RANDOM_SIGN:
        case TERM_MIN_VARIABLE:
        case TERM_MAX_VARIABLE:
        case TERM_SNAP:
            return false;
        default:  // "u", "R", track names and unknown words
            return true;
    }
}

// State of one seeded stream over randomTable.
struct RandomState {
    int32_t counter = 0;
    int32_t seed = 0;

    bool operator==(const RandomState&) const = default;
};

inline constexpr int32_t kRandomTableSize = 2048;
// The first 2,048 values of RandomGenerator(100), as floats, filled when the
// library loads. Draws read it directly, so a draw is one table read.
extern const std::array<float, kRandomTableSize> randomTableValues;
inline const std::array<float, kRandomTableSize>& randomTable() { return randomTableValues; }
// Added to every draw so equal states differ from frame to frame: the frame
// counter, read as int32.
inline int32_t randomFrameSalt() { return int32_t(frameCounter()); }
// The position (counter + seed + salt) mod 2048, wrapping at 32 bits, of
// the next draw; then counter + 1 (wrapping the same way).
inline uint32_t drawRandomIndex(RandomState& state, uint32_t salt) {
    const uint32_t index = uint32_t(state.counter) + uint32_t(state.seed) + salt;
    state.counter = int32_t(uint32_t(state.counter) + 1u);
    return index & uint32_t(kRandomTableSize - 1);
}
// The entry at the next draw's position.
// With the salt read once, for loops that draw many times in one frame.
inline float drawRandom(RandomState& state, uint32_t salt) { return randomTableValues[drawRandomIndex(state, salt)]; }
inline float drawRandom(RandomState& state) { return drawRandom(state, frameCounter()); }
// sinCosDegrees(entry i x 360) for every entry of the random table: a turn
// by a random whole-circle angle without reducing the angle each time.
// Built on first use.
const SinCos* randomTurnTable();

// Truncation toward zero, held to the int32 range (NaN gives 0). Inline:
// the particle update calls it per particle.
inline int32_t truncateToInt32(double value) {
    if (!(value > -2147483649.0)) return value < 0.0 ? std::numeric_limits<int32_t>::min() : 0;
    if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

}  // namespace keld
