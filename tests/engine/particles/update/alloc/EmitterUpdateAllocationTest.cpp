// After warm-up the emitter's update takes nothing from the heap: records
// and animation arrays come from the pools, the sort-group table keeps its
// block, and trails are spawned into the pools too.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/particles/update/UpdateTestSupport.h"

namespace {

using namespace keld;
using EmitterUpdateAllocation = keld::testing::UpdateTest;

TEST_F(EmitterUpdateAllocation, UpdatesWithoutTheHeap) {
    keld::testing::UpdateEmitter* e = updateEmitter();
    e->spawns.reserve(1 << 16);
    e->frameCount = 4;
    e->addKeyframe(1, kAlphaTrack, 0, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    int round = 0;
    EXPECT_EQ(countAllocations([&] {
                  e->stopping = false;
                  for (int i = 0; i < 300; ++i) {
                      AdvancedParticle* p = e->newAdvancedParticle();
                      p->type = uint16_t(i % 3);
                      p->sortGroup = uint8_t(i % 7);
                      p->trailType = uint8_t(i % 2);
                      p->alignToMotion = i % 4 ? 0.5f : 0.0f;
                      // Eight records fill the 8-block: the fade-out moves it to a 16-block.
                      for (int k = 0; k < 8; ++k) {
                          addParticleAnimation(p, ParticleField(4 + k % 6), 0, 0, 0, float(k), 0.5f, 0.05f * k);
                      }
                      if (i % 5 == 0) addParticleAnimation(p, ParticleField::TrailCounter, 0, 0, 0, 3.0f, 0.3f, 0.0f);
                  }
                  for (int frame = 0; frame < 4; ++frame) {
                      e->stopping = frame >= 2;
                      e->sortGroupHeads.clear();
                      e->updateParticles();
                  }
                  e->clearParticles();
                  e->spawns.clear();
                  ++round;
              }),
              0);
    EXPECT_EQ(round, 101);
}

}  // namespace
