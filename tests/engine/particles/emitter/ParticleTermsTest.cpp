// The words of keyframe values: lookup, arguments, arithmetic and the seeded
// draws over the fixed table.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <variant>

#include "EmitterTestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/HapticController.h"

namespace keld::testing {
namespace {

// FNV-1a of the table's float bits: the table must never change.
constexpr uint32_t kGoldenTableChecksum = 1569751540u;

class TermsTest : public EmitterTest {};

TEST_F(TermsTest, WordsGetTheirIdsAndArguments) {
    emitter();  // fills the track names
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* word;
        int32_t id;
        Term::Argument argument;
    };
    const Case cases[] = {
        {"+", TERM_ADD, {}},
        {"*", TERM_MULTIPLY, {}},
        {"+-", TERM_RANDOM_SIGN, {}},
        {"-", TERM_SUBTRACT_FROM, {}},
        {"u", TERM_UP, {}},
        {"R", TERM_RANDOM, {}},
        {"i", TERM_INDEX, {}},
        {"Y", TERM_YOYO, {}},
        {"li", TERM_LOOP_INDEX, {}},
        {"L", TERM_LOOP, int32_t(-1)},
        {"L1", TERM_LOOP, int32_t(0)},
        {"L12", TERM_LOOP, int32_t(11)},
        {"Lx", TERM_LOOP, int32_t(-1)},
        {"L-3", TERM_LOOP, int32_t(-4)},
        {"L99999999999", TERM_LOOP, kMax - 1},
        {"L-2147483648", TERM_LOOP, kMin},
        {"sv", TERM_START_VALUE, {}},
        {"sv2", TERM_START_VALUE, 2.0f},
        {"sv-0.5", TERM_START_VALUE, -0.5f},
        {"svx", TERM_START_VALUE, 0.0f},
        {"mvarspeed", TERM_MIN_VARIABLE, std::string("varspeed")},
        {"Mvarspeed", TERM_MAX_VARIABLE, std::string("varspeed")},
        {"rnd", TERM_SNAP, int32_t(1)},
        {"rnd5", TERM_SNAP, int32_t(5)},
        {"rndx", TERM_SNAP, int32_t(0)},
        {"rnd-5", TERM_SNAP, int32_t(-5)},
        {"rnd99999999999", TERM_SNAP, kMax},
        {"emission", 0, {}},
        {"x", 1, {}},
        {"sx", 12, {}},
        {"frame", 15, {}},
        {"trail", 22, {}},
        {"sound", 23, {}},
        {"sort", 24, {}},
        {"foo", -1, {}},
        {"", -1, {}},
        {"Sv", -1, {}},
        {"xx", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Term term;
        term.argument = int32_t(99);  // a previous argument never survives
        EXPECT_EQ(lookupTermId(c.word), c.id);
        EXPECT_EQ(parseTerm(term, c.word), c.id != -1);
        EXPECT_EQ(term.id, c.id);
        EXPECT_EQ(term.text, c.word);
        EXPECT_EQ(term.argument, c.argument);
    }
}

TEST_F(TermsTest, TrackTableHasTwentyFourNamesAndNoneForFourteen) {
    clearTrackTable();
    emitter();
    const auto& table = trackTable();
    EXPECT_EQ(table.size(), 24u);
    EXPECT_EQ(table.count(14), 0u);
    EXPECT_EQ(table.at(0), "emission");
    EXPECT_EQ(table.at(8), "alpha");
    EXPECT_EQ(table.at(13), "sy");
    EXPECT_EQ(table.at(15), "frame");
    EXPECT_EQ(table.at(24), "sort");
    // Every keyword id stands above every track id.
    for (const auto& [id, name] : table) EXPECT_EQ(lookupTermId(name), id) << name;
}

TEST_F(TermsTest, TrackFieldsAreFilledAtStartUp) {
    // Start-up's statics event fills the table; its other listeners are
    // undone afterwards.
    GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_STATICS);
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_SHADERS);
    HapticController::destroyInstance();
    const auto& fields = trackParticleFields();
    const auto f = [](ParticleField field) { return int8_t(field); };
    const std::pair<int, int8_t> expected[] = {
        {0, kNoParticleField}, {1, f(ParticleField::X)},       {2, f(ParticleField::Y)},
        {3, f(ParticleField::Z)}, {4, kNoParticleField},       {5, f(ParticleField::Red)},
        {6, f(ParticleField::Green)}, {7, f(ParticleField::Blue)}, {8, f(ParticleField::Alpha)},
        {9, f(ParticleField::RotationX)}, {10, f(ParticleField::RotationY)}, {11, f(ParticleField::RotationZ)},
        {12, f(ParticleField::ScaleX)}, {13, f(ParticleField::ScaleY)}, {14, f(ParticleField::ScaleZ)},
        {15, f(ParticleField::Frame)}, {16, f(ParticleField::PivotX)}, {17, f(ParticleField::PivotY)},
        {18, f(ParticleField::PivotZ)}, {19, kNoParticleField}, {20, kNoParticleField},
        {21, kNoParticleField}, {22, f(ParticleField::TrailCounter)}, {23, kNoParticleField},
        {24, kNoParticleField},
    };
    for (const auto& [track, field] : expected) EXPECT_EQ(fields[size_t(track)], field) << "track " << track;
}

TEST_F(TermsTest, ApplyingATermChangesTheValueByTheOperandTable) {
    ParticleEmitter* e = emitter();
    e->setVariable("speed", 3.0f);
    struct Case {
        const char* word;
        float value;
        bool scaled;
        float operand;
        float size;
        float expected;
    };
    const Case cases[] = {
        {"+", 3.0f, false, 2.0f, 1.0f, 5.0f},
        {"+", 3.0f, true, 2.0f, 2.0f, 7.0f},
        {"*", 3.0f, true, 2.0f, 2.0f, 6.0f},
        {"i", 3.0f, false, 4.0f, 1.0f, 12.0f},
        {"li", 3.0f, false, 4.0f, 1.0f, 12.0f},
        {"-", 3.0f, false, 10.0f, 1.0f, 7.0f},
        {"-", 3.0f, true, 10.0f, 2.0f, 17.0f},
        {"L3", 9.0f, false, 0.0f, 1.0f, 2.0f},
        {"L", 9.0f, false, 0.0f, 1.0f, -1.0f},
        {"Y", 9.0f, false, 0.0f, 1.0f, 2.0f},
        {"u", 9.0f, false, 5.0f, 1.0f, 9.0f},
        {"R", 9.0f, false, 5.0f, 1.0f, 9.0f},
        {"sv2", 9.0f, false, 0.0f, 1.0f, 2.0f},
        {"sv2", 9.0f, true, 0.0f, 2.0f, 4.0f},
        {"sv2", 9.0f, false, -1.0f, 1.0f, 11.0f},
        {"sv2", 9.0f, true, -1.0f, 2.0f, 22.0f},
        {"sv2", 9.0f, false, 3.0f, 1.0f, 9.0f},
        {"sv", 9.0f, false, 0.0f, 1.0f, 9.0f},
        {"sv", 9.0f, true, -1.0f, 2.0f, 9.0f},
        {"mvarspeed", 2.0f, false, 0.0f, 1.0f, 6.0f},
        {"Mvarspeed", 2.0f, false, 0.0f, 1.0f, 6.0f},
        {"mvarother", 2.0f, false, 0.0f, 1.0f, 2.0f},
        {"rnd5", 12.4f, false, 0.0f, 1.0f, 10.0f},
        {"rnd5", 12.5f, false, 0.0f, 1.0f, 15.0f},
        {"rnd5", -12.5f, false, 0.0f, 1.0f, -15.0f},
        {"rnd", 2.5f, false, 0.0f, 1.0f, 3.0f},
        {"rnd", 2.4f, false, 0.0f, 1.0f, 2.0f},
        {"rnd-5", 12.5f, false, 0.0f, 1.0f, 15.0f},
        {"rnd0", 7.3f, false, 0.0f, 1.0f, 7.3f},
        {"rndx", 7.3f, false, 0.0f, 1.0f, 7.3f},
        {"x", 7.3f, true, 4.0f, 2.0f, 7.3f},
        {"sx", 7.3f, true, 4.0f, 2.0f, 7.3f},
        {"emission", 7.3f, true, 4.0f, 2.0f, 7.3f},
        {"foo", 7.3f, true, 4.0f, 2.0f, 7.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " on " + std::to_string(c.value) + " operand " + std::to_string(c.operand));
        Term term;
        parseTerm(term, c.word);
        e->size = c.size;
        float value = c.value;
        applyTerm(term, *e, value, c.scaled, c.operand);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(TermsTest, RandomSignFlipsExactlyBelowOneHalfAndAdvancesTheCounter) {
    ParticleEmitter* e = emitter();
    Term term;
    parseTerm(term, "+-");
    int flipped = 0;
    for (int32_t seed = 0; seed < 64; ++seed) {
        RandomState state{seed * 7, seed * 131};
        e->currentRandomState = &state;
        RandomState probe = state;
        const float drawn = drawRandom(probe);
        float value = 4.0f;
        applyTerm(term, *e, value, false, 0.0f);
        EXPECT_EQ(value, drawn < 0.5f ? -4.0f : 4.0f) << "seed " << seed;
        EXPECT_EQ(state.counter, seed * 7 + 1);
        flipped += value < 0.0f;
    }
    EXPECT_GT(flipped, 0);
    EXPECT_LT(flipped, 64);
    // Without a keyframe being evaluated there is nothing to draw from.
    e->currentRandomState = nullptr;
    float value = 4.0f;
    applyTerm(term, *e, value, false, 0.0f);
    EXPECT_EQ(value, 4.0f);
}

TEST_F(TermsTest, DrawsIndexTheTableByCounterSeedAndFrameSalt) {
    const auto& table = randomTable();
    countFrame();
    countFrame();
    countFrame();
    const uint32_t salt = frameCounter();
    ASSERT_EQ(randomFrameSalt(), int32_t(salt));
    struct Case {
        int32_t counter;
        int32_t seed;
    };
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {0, 0}, {5, 999999}, {kMax, 0}, {kMax, kMax}, {-1, 1}, {std::numeric_limits<int32_t>::min(), -7}, {2047, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.counter) + "/" + std::to_string(c.seed));
        RandomState state{c.counter, c.seed};
        const uint32_t index = (uint32_t(c.counter) + uint32_t(c.seed) + salt) & 2047u;
        EXPECT_EQ(drawRandom(state), table[index]);
        EXPECT_EQ(state.counter, int32_t(uint32_t(c.counter) + 1u));
        EXPECT_EQ(state.seed, c.seed);
    }
    // The next frame draws another entry from the same state.
    RandomState a{10, 20};
    RandomState b = a;
    const float before = drawRandom(a);
    countFrame();
    EXPECT_EQ(drawRandom(b), table[(10 + 20 + salt + 1) & 2047]);
    EXPECT_EQ(before, table[(10 + 20 + salt) & 2047]);
}

TEST_F(TermsTest, EqualStatesInTwoEmittersDrawTheSameValues) {
    ParticleEmitter* a = emitter();
    ParticleEmitter* b = emitter();
    RandomState* sa = a->randomStateOf(3, 8, 2);
    RandomState* sb = b->randomStateOf(3, 8, 2);
    *sa = *sb = RandomState{17, 123456};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(drawRandom(*sa), drawRandom(*sb));
    EXPECT_EQ(*sa, *sb);
}

TEST_F(TermsTest, RandomTableHoldsTheSeededGeneratorsFirstValues) {
    const auto& table = randomTable();
    RandomGenerator generator(100);
    uint32_t checksum = 2166136261u;  // FNV-1a over the float bits
    for (float v : table) {
        ASSERT_EQ(v, float(generator.next()));
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) checksum = (checksum ^ ((bits >> (8 * i)) & 0xffu)) * 16777619u;
    }
    EXPECT_EQ(checksum, kGoldenTableChecksum);
}

}  // namespace
}  // namespace keld::testing
