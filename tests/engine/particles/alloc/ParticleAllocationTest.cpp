// After warm-up, particles are made, updated and released from the pools
// without touching the heap.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/ParticleTestSupport.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/scene/Camera.h"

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

// A steady frame of culling, preparing and writing the vertex data: the
// visible list grows only, the ring's buffers are made once.
TEST_F(ParticleAllocation, SteadyDrawingFrameWithoutTheHeap) {
    auto layer = std::make_unique<Layer3D>();
    layer->camera->setPosition(0.0f, 0.0f, 0.0f);
    layer->camera->setRotation(0.0f, 0.0f, 0.0f);
    layer->camera->updateMatrices();
    ParticleSystem* s = make();
    s->layer = layer.get();
    s->farDistance = 1000.0f;
    for (int i = 0; i < 500; ++i) {
        Particle* p = s->newParticle();
        p->x = float(i % 20) - 10.0f;
        p->z = i % 3 ? -100.0f : 100.0f;
        p->width = p->height = 2.0f;
        p->billboardMode = uint8_t(i % 3);
    }
    RenderRecord& record = *s->primaryRecord;
    auto frame = [&] {
        s->isCulled();
        s->prepareRenderRecord(&record);
        s->loneGeometryReady(record, nullptr);
        s->prepareDirectDraw();
    };
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 6; ++i) frame();
              }),
              0);
    clearSystems();
}

}  // namespace
