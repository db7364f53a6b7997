// After warm-up, particles are made, updated and released from the pools
// without touching the heap.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/ParticleTestSupport.h"

namespace {

using namespace keld;
using ParticleAllocation = keld::testing::ParticleTest;

TEST_F(ParticleAllocation, SimpleParticlesCycleWithoutTheHeap) {
    ParticleSystem* s = make();
    s->clearInvisibleParticles = 1;
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 600; ++i) {
                      Particle* p = s->addParticle(i % 3);
                      p->velocityX = 1.0f;
                      p->alphaRate = i % 2 ? -0.5f : 0.0f;
                  }
                  s->cloneParticle(static_cast<Particle*>(s->firstParticle), true);
                  s->moveParticleToFront(s->lastParticle);
                  s->updateSystem();
                  s->updateSystem();  // the fading half goes
                  s->removeParticlesOfType(1);
                  static_cast<Particle*>(s->firstParticle)->dead = 1;
                  s->updateSystem();
                  s->clearParticles();
              }),
              0);
}

TEST_F(ParticleAllocation, AdvancedParticlesCycleWithoutTheHeap) {
    ParticleSystem* s = make(true);
    s->clearInvisibleParticles = 1;
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 400; ++i) {
                      AdvancedParticle* p = s->addAdvancedParticle(i % 2);
                      // Enough records to move the array through 8, 16 and 32.
                      for (int k = 0; k < 3 + (i % 20); ++k) {
                          addParticleAnimation(p, ParticleField(k % kParticleFieldCount), 0, 0, 0, 1.0f, 0.5f,
                                               0.01f * float(k));
                      }
                      addParticleAnimation(p, ParticleField::Alpha, 0, 0, 0, 0.0f, 0.02f, 0.0f);
                  }
                  for (int frame = 0; frame < 3; ++frame) s->updateSystem();
                  s->removeParticlesOfType(1);
                  s->clearParticles();
              }),
              0);
}

}  // namespace
