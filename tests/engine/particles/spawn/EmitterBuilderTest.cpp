// The keyframe animation builder: values, terms, offsets, repeat modes,
// copies, spawn-point distributions, the path transform and the emitter
// object's own animations.
#include <algorithm>
#include <cmath>

#include "SpawnTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Vector.h"

namespace keld::testing {
namespace {

class EmitterBuilderTest : public SpawnTest {};

TEST_F(EmitterBuilderTest, PositionScalesBySizeAndStartsAtTheSpawnPoint) {
    ParticleEmitter* e = emitter();
    key(e, 0, 1, 0.0f, 10.0f, 1.0f);
    e->spawnPoint = {5.0f, 0.0f, 0.0f};
    e->size = 2.0f;
    AdvancedParticle* p = e->addAdvancedParticle(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->x, 5.0f);
    evaluateParticleAnimations(p, 1.0f);
    EXPECT_FLOAT_EQ(p->x, 25.0f);
}

// The one-keyframe entry builds the keyframe the current track and position
// name on the current particle, as a spawn builds it.
TEST_F(EmitterBuilderTest, OneKeyframeBuildsAsTheSpawnDoes) {
    ParticleEmitter* e = emitter();
    key(e, 0, kXTrack, 0.0f, 10.0f, 2.0f, 0.5f);
    AdvancedParticle* spawned = e->addAdvancedParticle(0);
    ASSERT_NE(spawned, nullptr);
    AdvancedParticle* p = e->ParticleSystem::addAdvancedParticle(0);
    ASSERT_NE(p, nullptr);
    e->currentParticle = p;
    e->currentTrack = kXTrack;
    e->currentKeyframe = 0;
    float start = 0.0f, lastEnd = 0.0f, timeSum = 0.0f, delaySum = 0.0f;
    e->buildKeyframeAnimation(start, lastEnd, timeSum, delaySum);
    e->currentParticle = nullptr;
    const auto built = records(p, ParticleField::X);
    const auto expected = records(spawned, ParticleField::X);
    ASSERT_EQ(built.size(), 1u);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(endOf(built[0]), endOf(expected[0]));
    EXPECT_EQ(built[0].duration, expected[0].duration);
    EXPECT_EQ(built[0].start, expected[0].start);
    // A position with no keyframe builds nothing.
    e->currentParticle = p;
    e->currentKeyframe = 1;
    e->buildKeyframeAnimation(start, lastEnd, timeSum, delaySum);
    e->currentParticle = nullptr;
    EXPECT_EQ(records(p, ParticleField::X).size(), 1u);
}

TEST_F(EmitterBuilderTest, RangesDrawInOrderFromTheKeyframesStreamWithTheFrameSalt) {
    ParticleEmitter* e = emitter();
    for (int i = 0; i < 5; ++i) countFrame();
    const uint32_t salt = frameCounter();
    e->addKeyframe(0, kAlphaTrack, 0, 0.0f, 10.0f, 20.0f, 40.0f, 1.0f, 3.0f, 0.5f, 1.5f);
    Keyframe& k = e->typeRecord(0)->tracks[size_t(kAlphaTrack)].back();
    k.hasEnd = true;
    // "+-" draws after the four ranges, from the same stream.
    words(k.startTerms, {"+-"});
    const RandomState before = e->randomStates[0][kAlphaTrack][0];
    const auto draw = [&](uint32_t i) {
        return randomTable()[(uint32_t(before.counter) + i + uint32_t(before.seed) + salt) & 2047u];
    };
    float start = 0.0f + draw(0) * 10.0f;
    const float end = 20.0f + draw(1) * 20.0f;
    const float time = 1.0f + draw(2) * 2.0f;
    const float delay = 0.5f + draw(3) * 1.0f;
    start *= draw(4) < 0.5f ? -1.0f : 1.0f;

    AdvancedParticle* p = e->addAdvancedParticle(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->alpha, start);
    const auto alpha = records(p, ParticleField::Alpha);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(endOf(alpha[0]), end);
    EXPECT_EQ(alpha[0].duration, time);
    EXPECT_EQ(alpha[0].start, delay);
    EXPECT_EQ(e->randomStates[0][kAlphaTrack][0].counter, int32_t(uint32_t(before.counter) + 5u));
    EXPECT_EQ(e->currentRandomState, nullptr);
}

TEST_F(EmitterBuilderTest, TheKeyframeBuiltIsTheOneAtTheCountOfRealOnesSoFar) {
    ParticleEmitter* e = emitter();
    // Alpha: a placeholder first, so the real keyframe's turn finds the
    // placeholder and builds nothing. Red: real, placeholder, real builds the first.
    e->addPlaceholderKeyframe(0, kAlphaTrack);
    key(e, 0, kAlphaTrack, 0.5f, 1.0f);
    key(e, 0, kRedTrack, 10.0f, 20.0f);
    e->addPlaceholderKeyframe(0, kRedTrack);
    key(e, 0, kRedTrack, 30.0f, 40.0f);
    AdvancedParticle* p = e->addAdvancedParticle(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(records(p, ParticleField::Alpha).empty());
    EXPECT_EQ(p->alpha, 1.0f);  // as spawned: nothing wrote it
    const auto red = records(p, ParticleField::Red);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(endOf(red[0]), 20.0f);
    EXPECT_EQ(p->red, 10.0f);
}

TEST_F(EmitterBuilderTest, LaterKeyframesStartAfterTheEarlierOnesOrTheirDelay) {
    const struct {
        float secondDelay;
        float expectedStart;
    } rows[] = {{0.0f, 1.0f}, {5.0f, 5.0f}};
    for (const auto& row : rows) {
        ParticleEmitter* e = emitter();
        key(e, 0, 1, 0.0f, 1.0f, 1.0f);
        key(e, 0, 1, 1.0f, 2.0f, 2.0f, row.secondDelay);
        AdvancedParticle* p = e->addAdvancedParticle(0);
        const auto x = records(p, ParticleField::X);
        ASSERT_EQ(x.size(), 2u);
        EXPECT_FLOAT_EQ(x[0].start, 0.0f);
        EXPECT_FLOAT_EQ(x[1].start, row.expectedStart) << "delay " << row.secondDelay;
    }
}

TEST_F(EmitterBuilderTest, RelativeEndsFollowTheStartThenThePreviousEnd) {
    ParticleEmitter* e = emitter();
    e->size = 2.0f;
    words(key(e, 0, 1, 3.0f, 4.0f).endTerms, {"+"});
    words(key(e, 0, 1, 0.0f, 2.0f).endTerms, {"+"});
    AdvancedParticle* p = e->addAdvancedParticle(0);
    const auto x = records(p, ParticleField::X);
    ASSERT_EQ(x.size(), 2u);
    // Keyframe 0: 4 x 2 on top of the start 3 x 2; keyframe 1: 2 on top of 14.
    EXPECT_FLOAT_EQ(endOf(x[0]), 14.0f);
    EXPECT_FLOAT_EQ(endOf(x[1]), 16.0f);
    EXPECT_FLOAT_EQ(p->x, 6.0f);
}

TEST_F(EmitterBuilderTest, RelativeStartsChainOnThePreviousParticleOfTheType) {
    ParticleEmitter* e = emitter();
    words(key(e, 0, 1, 2.0f, 2.0f).startTerms, {"+"});
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 2.0f) << "no previous particle: the term is not applied";
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 4.0f);
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 6.0f);
    e->setLastParticle(0, nullptr);  // the emission keyframe finished
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 2.0f);
}

TEST_F(EmitterBuilderTest, StartValueTermGivesTheBurstsFirstParticleItsValue) {
    ParticleEmitter* e = emitter();
    words(key(e, 0, 1, 7.0f, 7.0f).startTerms, {"sv2"});
    const float expected[] = {2.0f, 7.0f, 7.0f};
    for (int i = 0; i < 3; ++i) {
        e->emitIndex = i;
        EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, expected[i]) << "index " << i;
    }
}

TEST_F(EmitterBuilderTest, LeadingVariablesScaleAWorkingCopy) {
    ParticleEmitter* e = emitter();
    e->setVariable("speed", 3.0f);
    Keyframe& k = key(e, 0, 1, 2.0f, 2.0f);
    words(k.startTerms, {"mvarspeed"});
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 6.0f);
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 6.0f);
    EXPECT_FLOAT_EQ(k.startMin, 2.0f);
}

// A type's keyframes are compiled once and compiled again after a change:
// each row changes the emitter after a first spawn, and the next spawn must
// build as a fresh emitter with the change made before any spawn does.
TEST_F(EmitterBuilderTest, CompiledKeyframesFollowChangesMadeAfterASpawn) {
    const auto setUp = [](ParticleEmitter* e) {
        e->trackOrder = {1, 2, 8};
        key(e, 0, 1, 2.0f, 4.0f);
        Keyframe& y = key(e, 0, 2, 1.0f, 3.0f);
        words(y.startTerms, {"mvarlift"});
        e->setVariable("speed", 3.0f);
    };
    const struct {
        const char* name;
        void (*change)(ParticleEmitter*);
    } rows[] = {
        {"keyframe added to a new track", [](ParticleEmitter* e) { key(e, 0, 8, 0.5f, 0.25f); }},
        {"keyframe added behind one", [](ParticleEmitter* e) { key(e, 0, 1, 7.0f, 9.0f, 2.0f); }},
        {"variable added", [](ParticleEmitter* e) { e->setVariable("lift", 5.0f); }},
        {"variable changed", [](ParticleEmitter* e) { e->setVariable("speed", 0.5f); }},
        {"track order changed", [](ParticleEmitter* e) { e->trackOrder = {2, 8}; }},
        {"keyframe pushed straight into a track",
         [](ParticleEmitter* e) {
             Keyframe k;
             k.typeIndex = 0;
             k.track = 8;
             k.startMin = k.startMax = 0.75f;
             e->typeRecord(0)->tracks[8].push_back(k);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleEmitter* changed = emitter();
        setUp(changed);
        ASSERT_NE(changed->addAdvancedParticle(0), nullptr);
        row.change(changed);
        AdvancedParticle* p = changed->addAdvancedParticle(0);
        ParticleEmitter* fresh = emitter();
        setUp(fresh);
        row.change(fresh);
        AdvancedParticle* q = fresh->addAdvancedParticle(0);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(p->animationCount, q->animationCount);
        for (ParticleField field : {ParticleField::X, ParticleField::Y, ParticleField::Alpha}) {
            EXPECT_EQ(*particleField(p, field), *particleField(q, field));
        }
        for (int i = 0; i < p->animationCount; ++i) {
            EXPECT_EQ(p->animations[i].field, q->animations[i].field);
            EXPECT_EQ(endOf(p->animations[i]), endOf(q->animations[i]));
            EXPECT_EQ(p->animations[i].start, q->animations[i].start);
        }
    }
}

TEST_F(EmitterBuilderTest, YoyoAndBareLoopChooseTheRepeatMode) {
    const struct {
        const char* word;
        uint8_t mode;
    } rows[] = {{"Y", kParticleRepeatPingPong}, {"L", kParticleRepeatLoop}, {"L3", kParticleRepeatClamp}};
    for (const auto& row : rows) {
        ParticleEmitter* e = emitter();
        words(key(e, 0, 2, 0.0f, 1.0f).endTerms, {row.word});
        AdvancedParticle* p = e->addAdvancedParticle(0);
        const auto y = records(p, ParticleField::Y);
        ASSERT_EQ(y.size(), 1u) << row.word;
        EXPECT_EQ(y[0].repeatMode, row.mode) << row.word;
        EXPECT_EQ(e->repeatingAnimations, row.mode != kParticleRepeatClamp ? 1 : 0) << row.word;
    }
}

TEST_F(EmitterBuilderTest, LoopCountRepeatsFramesAndStretchesTrails) {
    ParticleEmitter* e = emitter();
    words(key(e, 0, 15, 0.0f, 4.0f, 1.0f).endTerms, {"L3"});
    Keyframe& trail = key(e, 0, 22, 0.0f, 5.0f, 1.0f);
    words(trail.endTerms, {"L3"});
    trail.cur = 2.0f;
    AdvancedParticle* p = e->addAdvancedParticle(0);

    const auto frames = records(p, ParticleField::Frame);
    ASSERT_EQ(frames.size(), 3u) << "played three times in a row";
    std::vector<float> starts;
    for (const auto& a : frames) {
        starts.push_back(a.start);
        EXPECT_FLOAT_EQ(endOf(a), 4.0f);
        EXPECT_FLOAT_EQ(a.duration, 1.0f);
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<float>{0.0f, 1.0f, 2.0f}));

    const auto counter = records(p, ParticleField::TrailCounter);
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_FLOAT_EQ(endOf(counter[0]), 10.0f);
    EXPECT_FLOAT_EQ(counter[0].duration, 2.0f);
    EXPECT_EQ(counter[0].easing, 0);
    EXPECT_EQ(p->trailType, 3);
}

TEST_F(EmitterBuilderTest, DiscreteTracksSetTheParticlesFlags) {
    ParticleEmitter* e = emitter();
    key(e, 0, 24, 0.0f, 0.0f).cur = 2.0f;
    Keyframe& align = key(e, 0, 21, 0.5f, 0.5f);
    words(align.startTerms, {"u"});
    key(e, 0, 20, 0.0f, 0.0f).cur = 1.0f;
    AdvancedParticle* p = e->addAdvancedParticle(0);
    EXPECT_EQ(p->sortGroup, 3);
    EXPECT_FLOAT_EQ(p->alignToMotion, 0.5f);
    EXPECT_EQ(e->alignPitchMode, 0);
    EXPECT_EQ((p->flags & kParticleBillboardMask) >> kParticleBillboardShift, 1);
    EXPECT_EQ(p->animationCount, 0) << "discrete tracks add no animation";
}

// A shape-track keyframe with the distribution code on both ends, and x, y
// and z keyframes that place particles at distance v.
ParticleEmitter* distributed(ParticleEmitter* e, int32_t code, float v, float minimum, float maximum) {
    e->addKeyframe(0, 19, 0, minimum, maximum, minimum, maximum, 0.0f, 0.0f, 0.0f, 0.0f);
    Keyframe& shape = e->typeRecord(0)->tracks[19].back();
    shape.prev = shape.cur = float(code);
    for (int32_t track = 1; track <= 3; ++track) {
        e->addKeyframe(0, track, 0, v, v, v, v, 1.0f, 1.0f, 0.0f, 0.0f);
    }
    return e;
}

TEST_F(EmitterBuilderTest, CircleCodeSpacesABurstEvenly) {
    ParticleEmitter* e = distributed(emitter(), 201, 10.0f, 0.0f, 0.0f);
    e->emitTotal = 4;
    const struct {
        float x, z;
    } expected[] = {{10.0f, 0.0f}, {0.0f, -10.0f}, {-10.0f, 0.0f}, {0.0f, 10.0f}};  // 90, 180, 270, 360
    for (int i = 0; i < 4; ++i) {
        e->emitIndex = i;
        AdvancedParticle* p = e->addAdvancedParticle(0);
        EXPECT_NEAR(p->x, expected[i].x, 1e-3f) << "index " << i;
        EXPECT_NEAR(p->z, expected[i].z, 1e-3f) << "index " << i;
        EXPECT_FLOAT_EQ(p->y, 10.0f) << "the circle leaves y alone";
    }
    e->emitTotal = 0;
    e->emitIndex = 1;
    EXPECT_FLOAT_EQ(e->addAdvancedParticle(0)->x, 10.0f) << "without a burst nothing is distributed";
}

TEST_F(EmitterBuilderTest, SphereAndCubeCodesGiveOnePointPerParticle) {
    for (int32_t code : {202, 204}) {
        ParticleEmitter* e = distributed(emitter(), code, 10.0f, 0.0f, 0.0f);
        e->emitTotal = 8;
        float spread = 0.0f;
        float firstX = 0.0f;
        for (int i = 0; i < 8; ++i) {
            e->emitIndex = i;
            AdvancedParticle* p = e->addAdvancedParticle(0);
            if (code == 202) {
                EXPECT_NEAR(std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z), 10.0f, 1e-3f) << "index " << i;
            } else {
                EXPECT_NEAR(std::max({std::fabs(p->x), std::fabs(p->y), std::fabs(p->z)}), 10.0f, 1e-4f)
                    << "index " << i;
            }
            if (i == 0) firstX = p->x;
            spread = std::max(spread, std::fabs(p->x - firstX));
        }
        EXPECT_GT(spread, 0.1f) << "code " << code << ": the points differ between particles";
    }
}

TEST_F(EmitterBuilderTest, SpherePointIsDrawnFromTheParticlesStreamWithTheFrameSalt) {
    for (int i = 0; i < 7; ++i) countFrame();
    const uint32_t salt = frameCounter();
    ParticleEmitter* e = distributed(emitter(), 202, 10.0f, 0.0f, 0.0f);
    e->emitTotal = 8;
    e->emitIndex = 3;
    e->loopCount = 2;
    e->seedOffset = 5;
    const uint32_t seed = 5u + 3u * 1289746u + 2u * 23678u;
    Vector3 expected{0.0f, 0.0f, 10.0f};
    rotateAboutY(expected, randomTable()[(1u + seed + salt) & 2047u] * 360.0f);
    rotateAboutX(expected, randomTable()[(2u + seed + salt) & 2047u] * 360.0f);
    AdvancedParticle* p = e->addAdvancedParticle(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, expected.x);
    EXPECT_EQ(p->y, expected.y);
    EXPECT_EQ(p->z, expected.z);
}

TEST_F(EmitterBuilderTest, PathTransformTurnsAndScalesTheMotion) {
    ParticleEmitter* e = emitter();
    key(e, 0, 1, 0.0f, 10.0f, 1.0f);
    e->spawnPoint = {1.0f, 0.0f, 0.0f};
    e->setPathTransform(0.0f, 90.0f, 0.0f, 2.0f);
    AdvancedParticle* p = e->addAdvancedParticle(0);
    EXPECT_FLOAT_EQ(p->x, 1.0f);
    const auto x = records(p, ParticleField::X), z = records(p, ParticleField::Z);
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(endOf(x[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(endOf(z[0])), 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(z[0].duration, 1.0f) << "z follows the moving x entry's time";
}

// All three turns with angles that are not quarter turns: the bits of the
// engine's rotations, in their order (x, then y, then z), signs included.
TEST_F(EmitterBuilderTest, PathTransformGivesTheBitsOfTheEnginesRotations) {
    ParticleEmitter* e = emitter();
    key(e, 0, kXTrack, 1.0f, 4.0f);
    key(e, 0, kYTrack, 2.0f, -3.0f);
    key(e, 0, kZTrack, -1.5f, 2.5f);
    const Vector3 at{0.5f, -0.25f, 2.0f};
    e->spawnPoint = at;
    e->setPathTransform(30.0f, 75.0f, -40.0f, 1.5f);
    const Vector3 start{1.0f + at.x, 2.0f + at.y, -1.5f + at.z}, end{4.0f + at.x, -3.0f + at.y, 2.5f + at.z};
    Vector3 s{start.x - at.x, start.y - at.y, start.z - at.z};
    Vector3 d{end.x - start.x, end.y - start.y, end.z - start.z};
    rotateAboutX(s, 30.0f);
    rotateAboutX(d, 30.0f);
    rotateAboutY(s, 75.0f);
    rotateAboutY(d, 75.0f);
    float sv[2] = {s.x, s.y}, dv[2] = {d.x, d.y};
    rotateVector2(sv, -40.0f);
    rotateVector2(dv, -40.0f);
    s = {sv[0], sv[1], s.z};
    d = {dv[0] * 1.5f, dv[1] * 1.5f, d.z * 1.5f};

    AdvancedParticle* p = e->addAdvancedParticle(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, s.x + at.x);
    EXPECT_EQ(p->y, s.y + at.y);
    EXPECT_EQ(p->z, s.z + at.z);
    const ParticleField fields[3] = {ParticleField::X, ParticleField::Y, ParticleField::Z};
    for (int axis = 0; axis < 3; ++axis) {
        const auto r = records(p, fields[axis]);
        ASSERT_EQ(r.size(), 1u) << axis;
        EXPECT_EQ(endOf(r[0]), (&s.x)[axis] + (&d.x)[axis] + (&at.x)[axis]) << axis;
    }
}

TEST_F(EmitterBuilderTest, UprightRotationIsReorderedWithoutEmission) {
    for (bool emission : {false, true}) {
        ParticleEmitter* e = emitter();
        e->emissionEnabled = emission;
        e->spawnRotation = {10.0f, 20.0f, 30.0f};
        key(e, 0, 9, 90.0f, 90.0f);
        AdvancedParticle* p = e->addAdvancedParticle(0);
        if (emission) {
            EXPECT_EQ(p->flags & kParticleRotationOrderMask, 0);
            EXPECT_FLOAT_EQ(p->rotationX, 100.0f);
        } else {
            EXPECT_EQ(p->flags & kParticleRotationOrderMask, 1);
            EXPECT_FLOAT_EQ(p->rotationX, -100.0f);
            EXPECT_FLOAT_EQ(p->rotationY, -30.0f);
            EXPECT_FLOAT_EQ(p->rotationZ, 20.0f);
        }
    }
}

TEST_F(EmitterBuilderTest, AnimationArraysAreSizedFromTheKeyframeCount) {
    ParticleEmitter* e = emitter();
    key(e, 0, 1, 0.0f, 1.0f);
    e->typeKeyframeCounts[0] = 20;
    EXPECT_EQ(e->addAdvancedParticle(0)->animationCapacity, 32);

    // More keyframes than the largest array: 128 records, the rest dropped.
    ParticleEmitter* big = emitter();
    for (int i = 0; i < 130; ++i) key(big, 1, 15, 0.0f, 1.0f, 0.1f);
    big->typeKeyframeCounts[1] = 300;
    AdvancedParticle* p = big->addAdvancedParticle(1);
    EXPECT_EQ(p->animationCapacity, 128);
    EXPECT_EQ(p->animationCount, 128);
}

TEST_F(EmitterBuilderTest, TypeThirteenAnimatesTheEmitterAndFadesInOnce) {
    for (int32_t triggers : {1, 2}) {
        ParticleEmitter* e = emitter();
        e->triggerCount = triggers;
        key(e, 13, 8, 0.0f, 1.0f, 1.0f);
        key(e, 13, 1, 3.0f, 4.0f, 1.0f);
        key(e, 13, 5, 10.0f, 200.0f, 1.0f);
        e->alpha = 0.5f;
        e->buildTypeAnimations(13);
        EXPECT_FLOAT_EQ(e->x, 3.0f);
        EXPECT_EQ(e->color[2], 10) << "red";
        EXPECT_FLOAT_EQ(e->alpha, triggers == 1 ? 0.0f : 0.5f) << triggers;
        e->animator->advanceBy(1.5f);
        EXPECT_FLOAT_EQ(e->x, 4.0f);
        EXPECT_EQ(e->color[2], 200) << "red";
        EXPECT_EQ(e->color[0], 255) << "blue";
        EXPECT_FLOAT_EQ(e->alpha, triggers == 1 ? 1.0f : 0.5f) << triggers;
    }
}

TEST_F(EmitterBuilderTest, FadingTheEmitterOutEndsAOneShotEmitter) {
    for (bool oneShot : {true, false}) {
        ParticleEmitter* e = emitter();
        e->playOnce = oneShot;
        e->triggerCount = 1;
        key(e, 0, 1, 0.0f, 0.0f, 10.0f);
        key(e, 13, 8, 1.0f, 0.0f, 1.0f);
        e->addAdvancedParticle(0);
        e->buildTypeAnimations(13);
        EXPECT_EQ(e->fadeOutPending, oneShot);
        e->animator->advanceBy(0.5f);
        EXPECT_EQ(e->getParticleCount(), 1);
        e->animator->advanceBy(0.6f);
        EXPECT_EQ(e->getParticleCount(), oneShot ? 0 : 1);
        EXPECT_EQ(e->isFinished(), oneShot);
    }
}

}  // namespace
}  // namespace keld::testing
