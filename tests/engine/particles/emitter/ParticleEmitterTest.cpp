// The emitter object: construction, per-type state tables, keyframe records.
#include <set>

#include "EmitterTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"

namespace keld::testing {
namespace {

class EmitterObjectTest : public EmitterTest {};

TEST_F(EmitterObjectTest, ConstructionSetsTheEmittersDefaults) {
    clearTrackTable();
    ParticleEmitter* parent = emitter();
    ParticleEmitter* e = emitter(parent);
    EXPECT_EQ(e->getClassName(), "ParticleEmitter");
    EXPECT_EQ(e->parentEffect.get(), parent);
    EXPECT_EQ(trackTable().size(), 24u);
    EXPECT_EQ(e->size, 1.0f);
    EXPECT_EQ(e->durationScale, 1.0f);
    EXPECT_EQ(e->clearInvisibleParticles, 1);
    EXPECT_EQ(e->advanced, 1);
    EXPECT_TRUE(e->playOnce);
    EXPECT_FALSE(e->releaseOnFinish);
    EXPECT_TRUE(e->autoFinish);
    EXPECT_FALSE(e->trail);
    EXPECT_EQ(e->getBillboardMode(), 0);
    EXPECT_EQ(e->blendMode, 0);
    EXPECT_EQ(e->ignoreLighting, 1);
    EXPECT_EQ(e->seedOffset, e->getId());
    EXPECT_TRUE(e->isRegistered());
    ASSERT_NE(e->animator, nullptr);
    EXPECT_EQ(e->shapeKind, -1);
    EXPECT_EQ(e->alignPitchMode, 3);
    EXPECT_EQ(e->currentTrack, -1);
    EXPECT_EQ(e->currentKeyframe, -1);
    EXPECT_TRUE(e->emitting);
    EXPECT_TRUE(e->animateSelf);
    EXPECT_TRUE(e->types.empty() || e->types.size() == size_t(kEmitterTypeCount));
    EXPECT_EQ(e->pathTransform.scale, 1.0f);
    EXPECT_TRUE(e->drawsOnlyQuads());
    // Serial ids differ, so do the seed offsets.
    ParticleEmitter* other = emitter();
    EXPECT_NE(other->seedOffset, e->seedOffset);
    EXPECT_EQ(other->parentEffect.get(), nullptr);
    e->delay = 0.25f;
    EXPECT_EQ(e->startDelay(), 0.25f);
}

TEST_F(EmitterObjectTest, PathTransformIsSetAndCleared) {
    ParticleEmitter* e = emitter();
    e->setPathTransform(10.0f, 20.0f, 30.0f, 2.0f);
    EXPECT_TRUE(e->pathTransformSet);
    EXPECT_EQ(e->pathTransform.rx, 10.0f);
    EXPECT_EQ(e->pathTransform.ry, 20.0f);
    EXPECT_EQ(e->pathTransform.rz, 30.0f);
    EXPECT_EQ(e->pathTransform.scale, 2.0f);
    e->clearPathTransform();
    EXPECT_FALSE(e->pathTransformSet);
    EXPECT_EQ(e->pathTransform.rx, 0.0f);
    EXPECT_EQ(e->pathTransform.rz, 0.0f);
    EXPECT_EQ(e->pathTransform.scale, 1.0f);
}

TEST_F(EmitterObjectTest, EveryTypeSlotAndPositionHasItsOwnState) {
    ParticleEmitter* e = emitter();
    for (int i = 0; i < kKeyframePositions; ++i) addValueKeyframe(e, 21, kEmissionTrack, 1.0f, 1.0f);
    const Keyframe* last = e->getKeyframe(21, kEmissionTrack, 5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->index, 5);
    EXPECT_EQ(last->typeIndex, 21);

    std::set<const void*> seen;
    for (int32_t type = 0; type < kEmitterTypeCount; ++type) {
        for (int32_t position = 0; position < kKeyframePositions; ++position) {
            EmissionProgress* progress = e->emissionProgressOf(type, position);
            ASSERT_NE(progress, nullptr);
            EXPECT_TRUE(seen.insert(progress).second);
            for (int32_t track = 0; track < kTrackCount; ++track) {
                RandomState* state = e->randomStateOf(type, track, position);
                ASSERT_NE(state, nullptr);
                EXPECT_TRUE(seen.insert(state).second);
            }
        }
    }
    // Writing the last slot leaves its neighbours alone.
    *e->randomStateOf(21, 24, 5) = RandomState{3, 4};
    e->emissionProgressOf(21, 5)->total = 9.0f;
    EXPECT_EQ(*e->randomStateOf(21, 24, 4), RandomState{});
    EXPECT_EQ(*e->randomStateOf(21, 23, 5), RandomState{});
    EXPECT_EQ(e->emissionProgressOf(21, 4)->total, 0.0f);
    EXPECT_EQ(e->emissionProgressOf(20, 5)->total, 0.0f);
    EXPECT_EQ(e->seedOffset, e->getId());  // the member after the tables is untouched

    // Outside the tables: no state.
    const struct {
        int32_t type, track, position;
    } outside[] = {{22, 0, 0}, {-1, 0, 0}, {0, 25, 0}, {0, -1, 0}, {0, 0, 6}, {0, 0, -1}};
    for (const auto& o : outside) {
        EXPECT_EQ(e->randomStateOf(o.type, o.track, o.position), nullptr) << o.type << "/" << o.track << "/" << o.position;
    }
    EXPECT_EQ(e->emissionProgressOf(22, 0), nullptr);
    EXPECT_EQ(e->emissionProgressOf(0, 6), nullptr);
    EXPECT_EQ(e->emissionProgressOf(0, -1), nullptr);
}

TEST_F(EmitterObjectTest, KeyframesDrawTheirOwnSeedsAndCopiesKeepThem) {
    seedLocalRandom(42);
    const int32_t first = localRandomInt(0, 999999);
    const int32_t second = localRandomInt(0, 999999);
    seedLocalRandom(42);
    Keyframe a;
    Keyframe b;
    EXPECT_EQ(a.seed, first);
    EXPECT_EQ(b.seed, second);
    EXPECT_NE(a.seed, b.seed);
    a.seeded = true;
    a.randomState = {0, 77};
    const Keyframe copy = a;
    EXPECT_EQ(copy.seed, a.seed);
    EXPECT_TRUE(copy.seeded);
    EXPECT_EQ(copy.randomState, a.randomState);

    const Keyframe placeholder = Keyframe::makePlaceholder();
    EXPECT_TRUE(placeholder.placeholder);
    EXPECT_FALSE(isRealKeyframe(&placeholder));
    EXPECT_FALSE(isRealKeyframe(nullptr));
    EXPECT_TRUE(isRealKeyframe(&b));
    EXPECT_FALSE(placeholder.seeded);
    EXPECT_FALSE(placeholder.hasEnd);
    EXPECT_EQ(placeholder.startMax, 0.0f);
    EXPECT_EQ(placeholder.delayMax, 0.0f);
    EXPECT_EQ(placeholder.cur, 0.0f);
    EXPECT_EQ(placeholder.ease, 0);
    EXPECT_TRUE(placeholder.lod.empty());
    EXPECT_TRUE(placeholder.startTerms.empty());
    EXPECT_EQ(placeholder.randomState, RandomState{});
}

TEST_F(EmitterObjectTest, CancelSoundsEmptiesThePendingList) {
    ParticleEmitter* e = emitter();
    e->activeSounds = {1001, 1002};
    e->cancelSounds();
    EXPECT_TRUE(e->activeSounds.empty());
    EXPECT_FALSE(e->hasEmissionAnimations());
    e->stopEmissionAnimations();
}

}  // namespace
}  // namespace keld::testing
