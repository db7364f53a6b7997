// Following a moving target and emitting along a path stay off the heap once
// the particle pools are warm.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleTestSupport.h"

namespace {

using namespace keld;
using EffectFollowAllocation = keld::testing::ParticleTest;

ParticleEmitter* addChild(Effect* parent, const char* name, bool trail) {
    auto* e = new ParticleEmitter();
    e->types.resize(kEmitterTypeCount);
    e->addKeyframe(0, kEmissionTrack, 0, 0.0f, 0.0f, 2.0f, 2.0f, 0.001f, 0.001f, 0.0f, 0.0f);
    e->addKeyframe(0, kAlphaTrack, 0, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    e->typeRecord(0)->tracks[size_t(kAlphaTrack)].back().hasEnd = true;
    e->activeTypes.push_back({0, nullptr});
    e->setName(name);
    e->trail = trail;
    parent->addChildEffect(e);
    return e;
}

TEST_F(EffectFollowAllocation, FollowingAndPathsWithoutTheHeap) {
    Effect::resetGlobals();
    auto* world = new DisplayObject();
    auto* target = new DisplayObject();
    world->addChild(target);
    std::vector<Effect*> effects;
    for (int i = 0; i < 50; ++i) {
        auto* e = new Effect(1.0f, 1.0f);
        world->addChild(e);
        e->trail = i % 2 == 0;
        addChild(e, "trail", true);
        addChild(e, "smoke", false);
        e->follow(target, "", true, false, 0.0f, 1.0f, 0.0f);
        effects.push_back(e);
    }
    Effect* path = effects[0];
    path->play(0.0f);
    auto frame = [&](int i) {
        target->setPosition(float(i), 0.0f, 0.0f);
        Effect::followPass();
        path->emitAlong("", 0.0f, 0.0f, 0.0f, 30.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        path->emitAlong("smoke", 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 2.0f, 0.0f);
        path->clearAllParticles();
    };
    for (int i = 0; i < 10; ++i) frame(i);
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 8; ++i) frame(i);
              }),
              0);
    delete world;
    delete target;
    deleteDeferredObjects();
    Effect::resetGlobals();
}

}  // namespace
