#include "engine/particles/ParticleTerms.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleRecords.h"

namespace keld {

namespace {

constexpr KeywordEntry kKeywords[] = {
    {"+", false},  {"*", false}, {"L", true},  {"+-", false},  {"-", false},    {"u", false},    {"R", false},
    {"i", false},  {"Y", false}, {"sv", true}, {"li", false},  {"mvar", true},  {"Mvar", true},  {"rnd", true},
};
static_assert(std::size(kKeywords) == size_t(kLastTermId - kFirstTermId + 1));
// The same words with their lengths, for lookups.
constexpr auto kKeywordWords = [] {
    std::array<std::string_view, std::size(kKeywords)> words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = kKeywords[i].keyword;
    return words;
}();

std::array<int8_t, kTrackCount> fieldOfTrack = [] {
    std::array<int8_t, kTrackCount> fields{};
    fields.fill(kNoParticleField);
    return fields;
}();

// A decimal integer with an optional leading "-", up to the first other
// character; 0 when there is none. Held to the int32 range.
int64_t readInteger(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(1) << 32) value = int64_t(1) << 32;  // saturated well past int32
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return value;
}

int32_t clampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

void onInitializeStatics(Event*) { fillTrackParticleFields(); }

void addParticleTermsListeners() {
    GlobalEvents::addEventListener(GlobalEvents::INITIALIZE_STATICS, FunctionFunctor<Event*>(&onInitializeStatics));
}

void removeParticleTermsListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::INITIALIZE_STATICS,
                                      FunctionFunctor<Event*>(&onInitializeStatics));
}

INITIALIZER(addParticleTermsListeners, removeParticleTermsListeners);

}  // namespace

const KeywordEntry* keywordEntry(int32_t id) {
    if (id < kFirstTermId || id > kLastTermId) return nullptr;
    return &kKeywords[id - kFirstTermId];
}

namespace {

struct TrackNames {
    std::map<int32_t, std::string> byId;
    // The names in id order as one flat walk for lookups; views into byId,
    // whose nodes stay put until cleared.
    std::vector<std::pair<int32_t, std::string_view>> list;
};

TrackNames& trackNames() {
    static TrackNames names;
    return names;
}

}  // namespace

const std::map<int32_t, std::string>& trackTable() { return trackNames().byId; }

void clearTrackTable() {
    trackNames().list.clear();
    trackNames().byId.clear();
}

void fillTrackTable() {
    auto& table = trackNames().byId;
    if (!table.empty()) return;
    static constexpr const char* kNames[kTrackCount] = {
        "emission", "x",  "y",  "z",     "color", "r",    "g",    "b",     "alpha",     "rx",   "ry",    "rz",   "sx",
        "sy",       nullptr, "frame", "regx", "regy", "regz", "shape", "billboard", "rdir", "trail", "sound", "sort",
    };
    for (int32_t id = 0; id < kTrackCount; ++id) {
        if (kNames[id]) table.emplace(id, kNames[id]);
    }
    for (const auto& [id, name] : table) trackNames().list.emplace_back(id, name);
}

const std::array<int8_t, kTrackCount>& trackParticleFields() { return fieldOfTrack; }

void fillTrackParticleFields() {
    using F = ParticleField;
    const auto f = [](F field) { return int8_t(field); };
    fieldOfTrack = {
        kNoParticleField, f(F::X),         f(F::Y),         f(F::Z),      kNoParticleField, f(F::Red),
        f(F::Green),      f(F::Blue),      f(F::Alpha),     f(F::RotationX), f(F::RotationY), f(F::RotationZ),
        f(F::ScaleX),     f(F::ScaleY),    f(F::ScaleZ),    f(F::Frame),  f(F::PivotX),     f(F::PivotY),
        f(F::PivotZ),     kNoParticleField, kNoParticleField, kNoParticleField, f(F::TrailCounter), kNoParticleField,
        kNoParticleField,
    };
}

int32_t lookupTermId(std::string_view word) {
    // Value texts are mostly numbers: lengths and first bytes are compared
    // before any whole word, so a miss costs no library call per entry.
    const char first = word.empty() ? '\0' : word[0];
    for (int32_t id = kFirstTermId; id <= kLastTermId; ++id) {
        const std::string_view keyword = kKeywordWords[id - kFirstTermId];
        if (first != keyword[0]) continue;
        if (kKeywords[id - kFirstTermId].prefix ? word.starts_with(keyword) : word == keyword) return id;
    }
    for (const auto& [id, name] : trackNames().list) {
        if (name.size() == word.size() && name[0] == first && name == word) return id;
    }
    return -1;
}

bool parseTerm(Term& term, std::string_view word) {
    term.text = std::string(word);
    term.id = lookupTermId(word);
    term.argument = std::monostate{};
    switch (term.id) {
        case TERM_LOOP:
            term.argument = word.size() == 1 ? int32_t(-1) : clampToInt32(readInteger(word.substr(1)) - 1);
            break;
        case TERM_START_VALUE:
            if (word.size() > 2) term.argument = std::strtof(term.text.c_str() + 2, nullptr);
            break;
        case TERM_MIN_VARIABLE:
        case TERM_MAX_VARIABLE:
            term.argument = std::string(word.substr(1));
            break;
        case TERM_SNAP:
            term.argument = word.size() < 4 ? int32_t(1) : int32_t(readInteger(word.substr(3)));
            break;
        default:
            break;
    }
    return term.id != -1;
}

void applyTerm(const Term& term, ParticleEmitter& emitter, float& value, bool scaled, float operand) {
    if (applyPlainTerm(term, emitter.size, value, scaled, operand)) return;
    switch (term.id) {
        case TERM_RANDOM_SIGN:
            // Without a keyframe being evaluated there is no stream to draw from.
            if (RandomState* state = emitter.currentRandomState) value *= drawRandom(*state) < 0.5f ? -1.0f : 1.0f;
            break;
        case TERM_MIN_VARIABLE:
        case TERM_MAX_VARIABLE:
            if (const std::string* name = std::get_if<std::string>(&term.argument)) value *= emitter.getVariable(*name);
            break;
        case TERM_SNAP: {
            const int32_t* n = std::get_if<int32_t>(&term.argument);
            // A step of 0 has no multiples: the value stays.
            if (!n || *n == 0) break;
            const double quotient = double(value / float(*n));
            value = float(std::round(quotient) * double(*n));
            break;
        }
        default:
            break;
    }
}

// Dynamic initialisation of the library: filled before any draw.
const std::array<float, kRandomTableSize> randomTableValues = [] {
    std::array<float, kRandomTableSize> values{};
    RandomGenerator generator(100);
    for (float& v : values) v = float(generator.next());
    return values;
}();

const SinCos* randomTurnTable() {
    static const std::array<SinCos, kRandomTableSize> turns = [] {
        std::array<SinCos, kRandomTableSize> t{};
        for (int32_t i = 0; i < kRandomTableSize; ++i) t[size_t(i)] = sinCosDegrees(randomTableValues[size_t(i)] * 360.0f);
        return t;
    }();
    return turns.data();
}

}  // namespace keld
