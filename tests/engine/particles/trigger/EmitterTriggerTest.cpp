// The trigger's emission scheduling on emitters built by hand: counts,
// times and delays, detail levels, random bursts, the fallback, and the
// limits of the progress and random tables.
#include <cmath>
#include <limits>
#include <set>

#include "TriggerTestSupport.h"

namespace keld::testing {
namespace {

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

using EmitterTriggerTest = TriggerTest;

TEST_F(EmitterTriggerTest, TriggerRecordsItsPositionAndParsesTheShapeOnce) {
    ParticleEmitter* e = emitter();
    emission(e, 0, 1.0f, 1.0f);
    e->setPosition(1.0f, 2.0f, 3.0f);
    e->cameraOffset = {0.5f, 0.0f, -1.0f};
    e->lastParticleByType.push_back({0, nullptr});
    e->trigger();
    EXPECT_EQ(e->triggerCount, 1);
    EXPECT_FLOAT_EQ(e->triggerPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(e->triggerPosition.z, 4.0f);
    EXPECT_TRUE(e->lastParticleByType.empty());
    EXPECT_EQ(e->shapeKind, 15) << "no shape text: flat quads";

    e->shapeText = "sphere,1,2";
    e->trigger();
    EXPECT_EQ(e->triggerCount, 2);
    EXPECT_EQ(e->shapeKind, 15) << "parsed at the first trigger only";
}

TEST_F(EmitterTriggerTest, CountsAreDrawnBetweenTheEndBoundsAndAddUp) {
    std::set<int32_t> seen;
    for (int32_t seed = 0; seed < 48; ++seed) {
        ParticleEmitter* e = emitter();
        emission(e, 0, 3.0f, 5.0f);
        e->randomStates[0][0][0].seed = seed * 37;
        e->trigger();
        const float total = e->emissionProgress[0][0].total;
        EXPECT_EQ(e->scheduledCount, int32_t(total));
        seen.insert(int32_t(total));
        e->animator->advanceBy(2.0f);
        EXPECT_FLOAT_EQ(e->emissionProgress[0][0].scheduled, total) << "the animation ends at the count";
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4, 5}));

    ParticleEmitter* e = emitter();
    emission(e, 0, 4.0f, 4.0f);
    emission(e, 0, 2.0f, 2.0f);
    emission(e, 1, 7.0f, 7.0f);
    e->trigger();
    EXPECT_FLOAT_EQ(e->emissionProgress[0][0].total, 4.0f);
    EXPECT_FLOAT_EQ(e->emissionProgress[0][1].total, 2.0f);
    EXPECT_FLOAT_EQ(e->emissionProgress[1][0].total, 7.0f);
    EXPECT_EQ(e->scheduledCount, 13);
    EXPECT_EQ(e->getParticleCount(), 0) << "the spawn makes them, not the trigger";
}

TEST_F(EmitterTriggerTest, KeyframesOfATypePlayOneAfterAnother) {
    struct Case {
        float delay;
        float starts[3];
    };
    for (const Case& c : {Case{0.0f, {0.0f, 1.0f, 3.0f}}, Case{0.5f, {0.5f, 2.0f, 4.5f}}}) {
        ParticleEmitter* e = emitter();
        for (int32_t i = 0; i < 3; ++i) {
            Keyframe& k = emission(e, 0, 2.0f, 2.0f, float(i + 1), c.delay);
            k.ease = 2;
        }
        e->trigger();
        for (int32_t i = 0; i < 3; ++i) {
            Animation* a = slotAnimation(e, 0, i);
            ASSERT_NE(a, nullptr) << "delay " << c.delay << " keyframe " << i;
            EXPECT_FLOAT_EQ(a->delay(), c.starts[i]) << "delay " << c.delay << " keyframe " << i;
            EXPECT_FLOAT_EQ(a->duration(), float(i + 1));
            EXPECT_EQ(a->easing(), 2) << "the keyframe's own easing";
            EXPECT_EQ(a->kind(), kEmissionAnimationKind);
        }
        EXPECT_TRUE(e->hasEmissionAnimations());
    }
}

TEST_F(EmitterTriggerTest, DetailLevelsScaleTheCount) {
    struct Case {
        int32_t level;
        float total;
    };
    for (const Case& c : {Case{0, 8.0f}, Case{1, 4.0f}, Case{2, 2.0f}, Case{5, 2.0f}}) {
        ParticleEmitter* e = emitter();
        emission(e, 0, 8.0f, 8.0f).lod = {0.5f, 0.25f};
        e->lodLevel = c.level;
        e->trigger();
        EXPECT_FLOAT_EQ(e->emissionProgress[0][0].total, c.total) << "level " << c.level;
        EXPECT_EQ(e->scheduledCount, int32_t(c.total)) << "level " << c.level;
    }
}

TEST_F(EmitterTriggerTest, DroppedKeyframeTakesNoSlotButAnEmptyOneKeepsItsPlace) {
    // Dropped by its factor: the next keyframe counts its delay from the
    // last one scheduled.
    ParticleEmitter* e = emitter();
    emission(e, 0, 2.0f, 2.0f, 1.0f).lod = {0.25f};
    emission(e, 0, 8.0f, 8.0f, 2.0f, 0.5f);
    emission(e, 0, 4.0f, 4.0f, 1.0f);
    e->emissionProgress[0][2] = {9.0f, 9.0f, 9.0f};
    e->lodLevel = 1;
    e->trigger();
    EXPECT_FLOAT_EQ(e->emissionProgress[0][0].total, 8.0f);
    EXPECT_FLOAT_EQ(slotAnimation(e, 0, 0)->delay(), 0.5f);
    EXPECT_FLOAT_EQ(e->emissionProgress[0][1].total, 4.0f);
    EXPECT_FLOAT_EQ(slotAnimation(e, 0, 1)->delay(), 2.5f);
    EXPECT_FLOAT_EQ(e->emissionProgress[0][2].total, 9.0f) << "a slot not scheduled is left alone";
    EXPECT_EQ(e->scheduledCount, 12);

    // End 0 to 0 with no factor in force: schedules nothing, still takes its time.
    for (int32_t level : {0, 1}) {
        ParticleEmitter* f = emitter();
        emission(f, 0, 0.0f, 0.0f, 1.0f);
        emission(f, 0, 3.0f, 3.0f, 1.0f);
        f->lodLevel = level;
        f->trigger();
        EXPECT_FLOAT_EQ(f->emissionProgress[0][0].total, 0.0f);
        EXPECT_FLOAT_EQ(f->emissionProgress[0][1].total, 3.0f) << "level " << level;
        ASSERT_NE(slotAnimation(f, 0, 1), nullptr);
        EXPECT_FLOAT_EQ(slotAnimation(f, 0, 1)->delay(), 1.0f) << "level " << level;
        EXPECT_EQ(f->scheduledCount, 3);
    }
}

// The ten slices of a random burst: each slice's easing and the running
// total it ends at, read while it runs.
struct Slices {
    int32_t easings[10];
    float ends[10];
};

Slices runBurst(ParticleEmitter* e, float time, float delay) {
    Slices out{};
    e->animator->advanceBy(delay + time / 20.0f);
    for (int32_t j = 0; j < 10; ++j) {
        Animation* a = e->animator->findAnimation(e, &e->emissionProgress[0][0].scheduled);
        if (!a) {
            ADD_FAILURE() << "no slice " << j;
            return out;
        }
        EXPECT_NEAR(a->delay(), delay + time / 10.0f * float(j), 1e-5f);
        EXPECT_FLOAT_EQ(a->duration(), time / 10.0f);
        out.easings[j] = a->easing();
        out.ends[j] = a->endValue();
        e->animator->advanceBy(time / 10.0f);
    }
    return out;
}

TEST_F(EmitterTriggerTest, RandomBurstDealsTheCountIntoTenSlices) {
    std::set<int32_t> easings, filled;
    bool uneven = false;
    for (int32_t seed = 0; seed < 8; ++seed) {
        ParticleEmitter* e = emitter();
        Keyframe& k = emission(e, 0, 100.0f, 100.0f, 2.0f, 0.5f);
        k.timeTerms.emplace_back().text = "R";
        e->randomStates[0][0][0].seed = seed * 101;
        e->trigger();
        EXPECT_EQ(e->animator->animationCount(), 10);
        EXPECT_EQ(e->scheduledCount, 100);
        const Slices s = runBurst(e, 2.0f, 0.5f);
        float previous = 0.0f, smallest = 100.0f, largest = 0.0f;
        for (int32_t j = 0; j < 10; ++j) {
            EXPECT_GE(s.easings[j], 0);
            EXPECT_LE(s.easings[j], 12);
            easings.insert(s.easings[j]);
            EXPECT_GE(s.ends[j], previous);
            smallest = std::min(smallest, s.ends[j] - previous);
            largest = std::max(largest, s.ends[j] - previous);
            if (s.ends[j] > previous) filled.insert(j);
            previous = s.ends[j];
        }
        EXPECT_FLOAT_EQ(previous, 100.0f);
        EXPECT_FLOAT_EQ(e->emissionProgress[0][0].scheduled, 100.0f);
        uneven = uneven || largest > smallest;
    }
    EXPECT_TRUE(uneven) << "slice sizes are drawn";
    EXPECT_GE(easings.size(), 5u);
    EXPECT_EQ(filled.size(), 10u) << "every slice can be dealt to";

    // One particle lands in exactly one slice.
    std::set<int32_t> slicesHit;
    for (int32_t seed = 0; seed < 12; ++seed) {
        ParticleEmitter* e = emitter();
        Keyframe& k = emission(e, 0, 1.0f, 1.0f, 1.0f);
        k.timeTerms.emplace_back().text = "R";
        e->randomStates[0][0][0].seed = seed * 53;
        e->trigger();
        const Slices s = runBurst(e, 1.0f, 0.0f);
        int32_t rises = 0;
        for (int32_t j = 0; j < 10; ++j) {
            if (s.ends[j] != (j == 0 ? 0.0f : s.ends[j - 1])) {
                ++rises;
                slicesHit.insert(j);
            }
        }
        EXPECT_EQ(rises, 1);
        EXPECT_FLOAT_EQ(s.ends[9], 1.0f);
    }
    EXPECT_GE(slicesHit.size(), 3u);
}

TEST_F(EmitterTriggerTest, WithoutEmissionKeyframesEveryTypeInUseShowsOnce) {
    for (bool enabled : {true, false}) {
        ParticleEmitter* e = emitter();
        addValueKeyframe(e, 0, kAlphaTrack, 1.0f, 1.0f);
        addValueKeyframe(e, 2, kAlphaTrack, 1.0f, 1.0f);
        addValueKeyframe(e, kEmitterSelfType, 1, 7.0f, 7.0f);
        e->emissionEnabled = enabled;
        e->trigger();
        e->trigger();
        const int32_t each = enabled ? 2 : 0;
        EXPECT_EQ(particlesOfType(e, 0), each) << enabled;
        EXPECT_EQ(particlesOfType(e, 2), each) << enabled;
        EXPECT_EQ(particlesOfType(e, kEmitterSelfType), 0) << "type 13 is the emitter itself";
        EXPECT_EQ(e->scheduledCount, enabled ? 2 : 0);
        EXPECT_EQ(e->emitTotal, enabled ? 1 : 0);
        EXPECT_FLOAT_EQ(e->x, 7.0f) << "type 13 is built either way";
    }
}

TEST_F(EmitterTriggerTest, StoppedOrHiddenTypesScheduleNothingButTypeThirteenIsBuilt) {
    enum class Off { Emitting, Hidden };
    for (Off off : {Off::Emitting, Off::Hidden}) {
        ParticleEmitter* e = emitter();
        emission(e, 0, 5.0f, 5.0f);
        emission(e, 1, 3.0f, 3.0f);
        addValueKeyframe(e, kEmitterSelfType, 1, 7.0f, 7.0f);
        e->emissionProgress[0][0] = {9.0f, 9.0f, 9.0f};
        if (off == Off::Emitting) e->emitting = false;
        else e->setVisibleTypes(~1u);
        e->trigger();
        EXPECT_FLOAT_EQ(e->emissionProgress[0][0].total, 9.0f);
        EXPECT_EQ(slotAnimation(e, 0, 0), nullptr);
        EXPECT_FLOAT_EQ(e->x, 7.0f);
        EXPECT_EQ(e->getParticleCount(), 0);
        if (off == Off::Hidden) {
            EXPECT_FLOAT_EQ(e->emissionProgress[1][0].total, 3.0f);
            EXPECT_EQ(e->scheduledCount, 3);
        } else {
            EXPECT_FALSE(e->hasEmissionAnimations());
        }
    }
}

TEST_F(EmitterTriggerTest, ASecondTriggerContinuesTheRandomStreams) {
    ParticleEmitter* e = emitter();
    e->addKeyframe(0, kEmissionTrack, 0, 0.0f, 0.0f, 3.0f, 5.0f, 1.0f, 2.0f, 0.0f, 1.0f);
    e->randomStates[0][0][0].seed = 77;
    e->trigger();
    EXPECT_EQ(e->randomStates[0][0][0].counter, 3) << "count, time and delay";
    e->trigger();
    EXPECT_EQ(e->randomStates[0][0][0].counter, 6);
    EXPECT_EQ(e->randomStates[0][0][0].seed, 77);
}

TEST_F(EmitterTriggerTest, CountsFromDataStayWithinTheInt32Range) {
    struct Case {
        float lo, hi;
        std::vector<float> lod;
        int32_t total;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {1e12f, 1e12f, {}, kMaxCount},  {-5.0f, -5.0f, {}, 0},        {nan, nan, {}, 0},
        {10.0f, 10.0f, {1e30f}, kMaxCount}, {10.0f, 10.0f, {-2.0f}, 0}, {10.0f, 10.0f, {nan}, 0},
    };
    for (const Case& c : cases) {
        ParticleEmitter* e = emitter();
        emission(e, 0, c.lo, c.hi).lod = c.lod;
        e->lodLevel = 1;
        e->emissionEnabled = false;
        e->trigger();
        EXPECT_EQ(e->emissionProgress[0][0].total, float(c.total)) << c.lo;
        EXPECT_EQ(e->scheduledCount, c.total) << c.lo;
    }

    ParticleEmitter* e = emitter();
    emission(e, 0, 2e9f, 2e9f);
    emission(e, 1, 2e9f, 2e9f);
    e->trigger();
    EXPECT_EQ(e->scheduledCount, kMaxCount) << "the sum saturates";
}

TEST_F(EmitterTriggerTest, AHugeBurstEndsAtTheCapWithinOneFrame) {
    ParticleEmitter* e = emitter();
    emission(e, 0, 1e9f, 1e9f, 0.0f);
    e->maxParticles = 40;
    e->activeTypes.push_back({0, nullptr});
    e->trigger();
    e->animator->advanceBy(0.1f);
    e->spawnScheduled();
    EXPECT_EQ(e->getParticleCount(), 40);
    EXPECT_FLOAT_EQ(e->emissionProgress[0][0].emitted, 1e9f) << "the refused rest counts as emitted";
}

TEST_F(EmitterTriggerTest, LastTypeSlotsAndTheSixthKeyframeUseTheirOwnEntries) {
    ParticleEmitter* e = emitter();
    for (int32_t i = 0; i < 5; ++i) emission(e, 21, float(i + 1), float(i + 1), 0.5f);
    emission(e, 21, 3.0f, 5.0f, 0.5f);
    emission(e, 21, 100.0f, 100.0f, 0.5f);  // no slot left: never played
    emission(e, 20, 2.0f, 2.0f);
    e->trigger();
    const float sixth = e->emissionProgress[21][5].total;
    EXPECT_GE(sixth, 3.0f);
    EXPECT_LE(sixth, 5.0f);
    EXPECT_EQ(e->randomStates[21][0][5].counter, 1);
    EXPECT_FLOAT_EQ(e->emissionProgress[20][0].total, 2.0f);
    EXPECT_EQ(e->scheduledCount, 1 + 2 + 3 + 4 + 5 + int32_t(sixth) + 2);
    ASSERT_NE(slotAnimation(e, 21, 5), nullptr);
    EXPECT_FLOAT_EQ(slotAnimation(e, 21, 5)->delay(), 2.5f);
}

}  // namespace
}  // namespace keld::testing
