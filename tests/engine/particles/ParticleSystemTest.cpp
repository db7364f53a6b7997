// The particle system: construction, creation, ordering, release, the update
// of both kinds and the per-frame walk over every system.
#include <gtest/gtest.h>

#include <functional>

#include "ParticleTestSupport.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/SharedQuadIndices.h"
#include "support/LogCapture.h"

namespace {

using namespace keld;
using ParticleSystemTest = keld::testing::ParticleTest;

TEST_F(ParticleSystemTest, NewSystemRecordAndMaterial) {
    Device device;
    Device::setInstance(&device);
    for (int ram : {600, 601}) {
        device.ramMB = ram;
        ParticleSystem* s = make();
        ASSERT_NE(s->primaryRecord, nullptr);
        const RenderRecord& r = *s->primaryRecord;
        EXPECT_EQ(r.drawState->requestedCount, ram > 600 ? 3 : 2) << ram;
        EXPECT_FALSE(r.geometry);
        EXPECT_EQ(r.customFill, 1);
        EXPECT_EQ(r.drawRange->indexBuffer, sharedQuadIndexBuffer());
        EXPECT_EQ(r.drawRange->elementCount, 0u);
        EXPECT_TRUE(r.material.drawBits & kDrawWorldSpace);
        EXPECT_TRUE(r.material.has(kMatVertexColors));
        EXPECT_TRUE(r.material.has(kMatVertexAlpha));
        EXPECT_EQ(s->getClassName(), "ParticleSystem");
        EXPECT_EQ(s->maxParticles, kDefaultMaxParticlesPerSystem);
        EXPECT_FALSE(drawable(*s));
    }
    Device::setInstance(nullptr);
}

int materialBlend(const ParticleSystem& s) { return s.primaryRecord->material.drawBits >> kDrawBlendModeShift; }

TEST_F(ParticleSystemTest, BlendModes) {
    setDefaultBlendMode(1);
    ParticleSystem* s = make();
    EXPECT_EQ(s->blendMode, 1);
    EXPECT_EQ(materialBlend(*s), 1);
    const int rows[][2] = {{2, 2}, {5, 0}, {1, 1}, {0, 0}};
    for (const auto& row : rows) {
        s->setBlendMode(row[0]);
        EXPECT_EQ(s->blendMode, row[0]);
        EXPECT_EQ(materialBlend(*s), row[1]) << "mode " << row[0];
    }
}

TEST_F(ParticleSystemTest, SystemsTakeTheSettingsOfTheirTime) {
    setMaxParticlesPerSystem(9000);
    ParticleSystem* s = make();
    EXPECT_EQ(s->maxParticles, 9000);
    EXPECT_EQ(sharedQuadCapacity(), 9000);
    keld::test::LogCapture log;
    setMaxParticlesPerSystem(70000);
    EXPECT_EQ(maxParticlesPerSystem(), kMaxParticlesPerSystemLimit);
    setMaxParticlesPerSystem(0);
    EXPECT_EQ(maxParticlesPerSystem(), 1);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ParticleSystemTest, CreationStopsAtTheCapWithOneLogLine) {
    keld::test::LogCapture log;
    ParticleSystem* s = make();
    const int32_t inUse = particlePool().inUse();
    Particle* last = static_cast<Particle*>(s->addParticles(kDefaultMaxParticlesPerSystem));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(s->lastParticle, last);
    EXPECT_EQ(s->newParticle(), nullptr);
    EXPECT_EQ(s->addParticle(3), nullptr);
    EXPECT_EQ(s->cloneParticle(last, false), nullptr);
    EXPECT_EQ(s->addParticles(4), nullptr);
    EXPECT_EQ(s->particleCount, kDefaultMaxParticlesPerSystem);
    EXPECT_EQ(particlePool().inUse(), inUse + kDefaultMaxParticlesPerSystem);
    EXPECT_EQ(log.matching("refused").size(), 1u);
    // Room again after a release.
    s->releaseParticle(last);
    EXPECT_NE(s->newParticle(), nullptr);

    ParticleSystem* a = make(true);
    a->maxParticles = 2;
    EXPECT_NE(a->addParticlesOfType(5, 7), nullptr);
    EXPECT_EQ(a->particleCount, 2);
    EXPECT_EQ(a->newAdvancedParticle(), nullptr);
    EXPECT_EQ(a->addAdvancedParticle(1), nullptr);
    EXPECT_EQ(a->cloneAdvancedParticle(static_cast<AdvancedParticle*>(a->firstParticle)), nullptr);
    EXPECT_EQ(a->particleCount, 2);
}

TEST_F(ParticleSystemTest, NewParticlesStartAtTheirInitialValues) {
    ParticleSystem* s = make();
    s->setBillboardMode(2);
    Particle* p = s->addParticle(9);
    EXPECT_EQ(p->type, 9);
    EXPECT_EQ(p->alpha, 1.0f);
    EXPECT_EQ(p->scaleZ, 1.0f);
    EXPECT_EQ(p->red, 255);
    EXPECT_EQ(p->billboardMode, 2);
    EXPECT_EQ(s->getBillboardMode(), 2);
    EXPECT_TRUE(drawable(*s));

    ParticleSystem* a = make(true);
    a->setBillboardMode(1);
    AdvancedParticle* q = a->addAdvancedParticle(4);
    EXPECT_EQ(q->flags, 1 << kParticleBillboardShift);
    EXPECT_EQ(q->blue, 255.0f);
    EXPECT_EQ(q->animations, nullptr);
}

TEST_F(ParticleSystemTest, IntegrationModes) {
    struct Row {
        uint8_t mode;
        float speed;
        float moved;
    };
    const Row rows[] = {
        {0, 1.0f, 1.0f}, {1, 1.0f, 1.0f / 60.0f}, {2, 1.0f, 0.5f}, {1, 2.0f, 2.0f / 60.0f}, {2, 2.0f, 1.0f},
    };
    for (const Row& row : rows) {
        ParticleSystem* s = make();
        s->integrationMode = row.mode;
        s->speed = row.speed;
        Particle* p = s->newParticle();
        p->x = 3.0f;
        p->velocityX = 1.0f;
        p->scaleRateZ = 1.0f;
        s->updateSystem();
        EXPECT_FLOAT_EQ(p->x, 3.0f + row.moved) << int(row.mode);
        EXPECT_FLOAT_EQ(p->scaleZ, 1.0f + row.moved) << int(row.mode);
        EXPECT_FLOAT_EQ(p->age, row.speed / 60.0f);
    }
}

TEST_F(ParticleSystemTest, AlphaIsClampedAndInvisibleOrDeadParticlesGo) {
    ParticleSystem* s = make();
    Particle* fading = s->newParticle();
    fading->alphaRate = -2.0f;
    Particle* bright = s->newParticle();
    bright->alphaRate = 2.0f;
    s->updateSystem();
    EXPECT_EQ(fading->alpha, 0.0f);
    EXPECT_EQ(bright->alpha, 1.0f);
    EXPECT_EQ(s->particleCount, 2);  // kept while clearInvisibleParticles is clear

    bright->dead = 1;
    s->updateSystem();
    EXPECT_EQ(s->particleCount, 1);
    EXPECT_EQ(s->firstParticle, fading);

    s->clearInvisibleParticles = 1;
    s->newParticle()->alphaRate = -2.0f;
    s->updateSystem();
    EXPECT_EQ(s->particleCount, 0);
    EXPECT_FALSE(drawable(*s));
}

TEST_F(ParticleSystemTest, StaticSystemUpdatesOncePerInvalidate) {
    ParticleSystem* s = make();
    s->setStaticGeometry(true);
    Particle* p = s->newParticle();  // invalidates
    p->velocityX = 1.0f;
    s->updateSystem();
    s->updateSystem();
    EXPECT_EQ(p->x, 1.0f);
    s->invalidate();
    s->updateSystem();
    s->updateSystem();
    EXPECT_EQ(p->x, 2.0f);
    s->uploadPending = 0;
    s->cloneParticle(p, true);
    EXPECT_EQ(s->updatePending, 1);
    EXPECT_EQ(s->uploadPending, 1);
}

TEST_F(ParticleSystemTest, ReadingAndOrdering) {
    ParticleSystem* s = make();
    ParticleLink* a = s->newParticle();
    ParticleLink* b = s->newParticle();
    ParticleLink* c = s->newParticle();
    EXPECT_EQ(s->getParticleAt(0), a);
    EXPECT_EQ(s->getParticleAt(2), c);
    EXPECT_EQ(s->getParticleAt(3), nullptr);
    EXPECT_EQ(s->getParticleAt(-1), nullptr);

    s->moveParticleToFront(c);
    EXPECT_EQ(s->getParticleAt(0), c);
    EXPECT_EQ(s->getParticleAt(1), a);
    EXPECT_EQ(s->getParticleAt(2), b);
    EXPECT_EQ(s->lastParticle, b);
    EXPECT_EQ(s->getParticleCount(), 3);

    s->moveParticleToBack(c);
    EXPECT_EQ(s->firstParticle, a);
    EXPECT_EQ(s->lastParticle, c);
    EXPECT_EQ(c->prev, b);
    EXPECT_EQ(s->getParticleCount(), 3);
    s->moveParticleToFront(nullptr);
    s->moveParticleToBack(c);
    EXPECT_EQ(s->getParticleCount(), 3);

    // A particle outside the list is linked in.
    Particle loose{};
    s->moveParticleToBack(&loose);
    EXPECT_EQ(s->getParticleCount(), 4);
    EXPECT_EQ(s->lastParticle, &loose);
    EXPECT_EQ(c->next, &loose);
    // Taken out again by hand: it is no pool block.
    s->lastParticle = c;
    c->next = nullptr;
    s->particleCount = 3;
}

TEST_F(ParticleSystemTest, RemoveParticlesOfTypeReleasesExactlyThatType) {
    ParticleSystem* a = make(true);
    const int32_t inUse = advancedParticlePool().inUse();
    const int32_t arrays = particleAnimationPool(8).inUse();
    for (int i = 0; i < 6; ++i) {
        AdvancedParticle* p = a->addAdvancedParticle(i % 2 ? 5 : 0x10005);  // 0x10005 is type 5 too
        p->x = float(i);
        addParticleAnimation(p, ParticleField::X, 0, 0, 0, 1.0f, 1.0f, 0.0f);
    }
    a->addAdvancedParticle(4);
    a->addAdvancedParticle(6);
    a->removeParticlesOfType(5);
    EXPECT_EQ(a->particleCount, 2);
    EXPECT_EQ(static_cast<AdvancedParticle*>(a->firstParticle)->type, 4);
    EXPECT_EQ(static_cast<AdvancedParticle*>(a->lastParticle)->type, 6);
    EXPECT_EQ(advancedParticlePool().inUse(), inUse + 2);
    EXPECT_EQ(particleAnimationPool(8).inUse(), arrays);

    ParticleSystem* s = make();
    s->addParticle(5);
    s->addParticle(2);
    s->addParticle(5);
    s->removeParticlesOfType(5);
    EXPECT_EQ(s->particleCount, 1);
    EXPECT_EQ(static_cast<Particle*>(s->firstParticle)->type, 2);
    s->removeParticlesOfType(2);
    EXPECT_FALSE(drawable(*s));
}

TEST_F(ParticleSystemTest, ClearParticles) {
    ParticleSystem* s = make();
    s->clearParticles();
    EXPECT_EQ(s->particleCount, 0);
    EXPECT_FALSE(drawable(*s));
    const int32_t inUse = particlePool().inUse();
    s->addParticles(3);
    EXPECT_TRUE(drawable(*s));
    s->clearParticles();
    EXPECT_EQ(s->particleCount, 0);
    EXPECT_EQ(s->firstParticle, nullptr);
    EXPECT_EQ(s->lastParticle, nullptr);
    EXPECT_FALSE(drawable(*s));
    EXPECT_EQ(particlePool().inUse(), inUse);
}

TEST_F(ParticleSystemTest, CloneParticleCopiesAllButLinksAndOptionallyRates) {
    ParticleSystem* s = make();
    Particle* p = s->addParticle(3);
    p->userShort = 11;
    p->frame = 4;
    p->userByte = 7;
    p->age = 1.5f;
    p->width = 8.0f;
    p->green = 9;
    p->dead = 0;
    p->pivotY = 2.0f;
    p->rotationZ = 45.0f;
    p->userData[2] = 6.0f;
    p->rotationOrder = 3;
    p->velocityY = 4.0f;
    p->scaleRateX = 0.5f;
    p->widthRate = 1.0f;
    for (bool reset : {false, true}) {
        Particle* c = s->cloneParticle(p, reset);
        EXPECT_EQ(s->lastParticle, c);
        EXPECT_EQ(c->type, 3);
        EXPECT_EQ(c->userShort, 11);
        EXPECT_EQ(c->frame, 4);
        EXPECT_EQ(c->userByte, 7);
        EXPECT_EQ(c->age, 1.5f);
        EXPECT_EQ(c->width, 8.0f);
        EXPECT_EQ(c->green, 9);
        EXPECT_EQ(c->pivotY, 2.0f);
        EXPECT_EQ(c->rotationZ, 45.0f);
        EXPECT_EQ(c->userData[2], 6.0f);
        EXPECT_EQ(c->rotationOrder, 3);
        EXPECT_EQ(c->velocityY, reset ? 0.0f : 4.0f);
        EXPECT_EQ(c->scaleRateX, reset ? 0.0f : 0.5f);
        EXPECT_EQ(c->widthRate, reset ? 0.0f : 1.0f);
        EXPECT_EQ(c->scaleRateZ, 0.0f);
    }
    EXPECT_EQ(s->particleCount, 3);
}

TEST_F(ParticleSystemTest, CloneAdvancedParticleHasNoAnimations) {
    ParticleSystem* a = make(true);
    AdvancedParticle* p = a->addAdvancedParticle(2);
    p->flags = kParticleDeadBit | 3;
    p->trailType = 4;
    p->alignToMotion = 1.0f;
    addParticleAnimation(p, ParticleField::X, 0, 0, 0, 1.0f, 1.0f, 1.0f);
    AdvancedParticle* c = a->cloneAdvancedParticle(p);
    EXPECT_EQ(c->flags, kParticleDeadBit | 3);
    EXPECT_EQ(c->trailType, 4);
    EXPECT_EQ(c->alignToMotion, 1.0f);
    EXPECT_EQ(c->animations, nullptr);
    EXPECT_EQ(c->animationCount, 0);
    EXPECT_EQ(c->pendingCount, 0);
    EXPECT_EQ(c->animationCapacity, 0);
}

TEST_F(ParticleSystemTest, AdvancedUpdateEvaluatesAndReleasesTheDead) {
    ParticleSystem* a = make(true);
    a->speed = 2.0f;
    AdvancedParticle* fading = a->newAdvancedParticle();
    addParticleAnimationFrom(fading, ParticleField::Alpha, 0, 0, 0, 1.0f, 0.0f, 0.05f, 0.0f);
    AdvancedParticle* dying = a->newAdvancedParticle();
    dying->flags |= kParticleDeadBit;
    AdvancedParticle* looping = a->newAdvancedParticle();
    addParticleAnimationFrom(looping, ParticleField::X, 0, kParticleRepeatLoop, 0, 0.0f, 1.0f, 1.0f, 0.0f);
    const int32_t arrays = particleAnimationPool(8).inUse();
    a->updateSystem();
    EXPECT_EQ(a->particleCount, 2);  // the dead one went
    EXPECT_FLOAT_EQ(looping->age, 2.0f / 60.0f);
    a->clearInvisibleParticles = 1;
    a->repeatingAnimations = 1;
    for (int i = 0; i < 60; ++i) a->updateSystem();
    EXPECT_EQ(a->particleCount, 1);  // faded out, its array back
    EXPECT_EQ(particleAnimationPool(8).inUse(), arrays - 1);
    EXPECT_NEAR(looping->x, 2.0f / 60.0f, 0.002f);  // 61 steps of 2/60 s: two loops and a step
    EXPECT_TRUE(drawable(*a));
    EXPECT_EQ(a->quadCount, 0);
    EXPECT_EQ(a->visibleCount, 0);
}

TEST_F(ParticleSystemTest, ReleasedParticleLosesItsGlobalAnimations) {
    ParticleSystem* s = make();
    Particle* p = s->newParticle();
    auto* anim = AnimationTemplated<FloatValue>::allocate();
    anim->setOwner(p);
    anim->setValueAddress(&p->x);
    globalAnimator().addAnimation(anim, 0, 0, 1.0f, 10.0f, 0.5f);
    EXPECT_TRUE(hasRunningAnimation(p));
    s->releaseParticle(p);
    EXPECT_FALSE(hasRunningAnimation(p));
}

TEST_F(ParticleSystemTest, GlobalListAndTheAfterUpdateSceneWalk) {
    const int32_t before = ParticleSystem::systemCount();
    ParticleSystem* a = make();
    ParticleSystem* b = make();
    ParticleSystem* c = make();
    EXPECT_EQ(ParticleSystem::systemCount(), before + 3);
    EXPECT_EQ(a->nextSystem, b);
    for (ParticleSystem* s : {a, b, c}) s->newParticle()->velocityX = 1.0f;
    GlobalEvents::dispatchEvent(GlobalEvents::AFTER_UPDATE_SCENE);
    for (ParticleSystem* s : {a, b, c}) EXPECT_EQ(static_cast<Particle*>(s->firstParticle)->x, 1.0f);
    destroy(b);
    EXPECT_EQ(a->nextSystem, c);
    EXPECT_EQ(c->prevSystem, a);
    EXPECT_EQ(ParticleSystem::systemCount(), before + 2);
}

// A system whose update deletes another system, as a finished effect's
// listener may.
class DeletingSystem : public ParticleSystem {
public:
    std::function<void()> onUpdate;
    bool deleteSelf = false;
    void updateSystem() override {
        ParticleSystem::updateSystem();
        if (deleteSelf) {
            delete this;
            return;
        }
        if (onUpdate) onUpdate();
    }
};

TEST_F(ParticleSystemTest, DeletingTheNextSystemDuringTheWalkIsSafe) {
    auto* first = new DeletingSystem();
    ParticleSystem* second = make();
    ParticleSystem* third = make();
    second->newParticle()->velocityX = 1.0f;
    third->newParticle()->velocityX = 1.0f;
    first->onUpdate = [&] {
        destroy(second);
        second = nullptr;
    };
    ParticleSystem::updateAllSystems();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(static_cast<Particle*>(third->firstParticle)->x, 1.0f);
    // And a system that deletes itself.
    first->deleteSelf = true;
    ParticleSystem::updateAllSystems();
    EXPECT_EQ(static_cast<Particle*>(third->firstParticle)->x, 2.0f);
}

}  // namespace
