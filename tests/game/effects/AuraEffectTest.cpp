// The aura in the kit (30 frames a second, size 1 at the origin): its named
// records (reference counts, timed and permanent merges, replacing, ids and
// default intervals), the per-frame walk (one visit a frame, the colours
// given back, one-shot types), the recipes' counts, cells and facings, the
// ground layer, the energy rings, the halos' pulse that ends with the
// particle, the placement under a turning parent, the stop when its target
// goes, bad numbers and the census that one seed repeats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/scene/primitive/Tube.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/EnergyRings.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class AuraEffectTest : public EffectKitTest {
protected:
    AuraEffect* aura(float size = 1.0f) {
        auto* e = kit().add(new AuraEffect(size));
        effect_.reset(e);
        return e;
    }
    AuraEffect* started(float size = 1.0f) {
        AuraEffect* e = aura(size);
        e->play(0.0f);
        return e;
    }
    static int stampedWith(const ParticleSystem& s, int32_t id) {
        int n = 0;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) n += static_cast<Particle*>(l)->userShort == uint16_t(id);
        return n;
    }
    // Particles made by this frame's walk (not yet stepped).
    static int fresh(const ParticleSystem& s) {
        int n = 0;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) n += static_cast<Particle*>(l)->age == 0.0f;
        return n;
    }
    static std::vector<Tube*> rings(const AuraEffect& e) {
        std::vector<Tube*> out;
        for (DisplayObject* c : e.children()) {
            if (auto* t = dynamic_cast<Tube*>(c); t && c->getName() == kEnergyRingName) out.push_back(t);
        }
        return out;
    }
    static constexpr float kStep = 1.0f / 30.0f;
    TypedReference<AuraEffect> effect_;
};

TEST_F(AuraEffectTest, ConstructionIsNotAStartAndSetsTheExtentAndColours) {
    AuraEffect* e = aura(2.0f);
    EXPECT_EQ(e->getClassName(), "AuraEffect");
    EXPECT_FALSE(e->started);
    EXPECT_FALSE(e->releaseOnFinish);
    EXPECT_EQ(e->width, 100.0f);
    EXPECT_EQ(e->height, 160.0f);
    EXPECT_EQ(e->depthSize, 100.0f);
    EXPECT_EQ(e->color1, (Vector3{109.0f, 255.0f, 240.0f}));
    EXPECT_EQ(e->color2, (Vector3{255.0f, 255.0f, 255.0f}));
    EXPECT_EQ(e->integrationMode, 2);
    EXPECT_EQ(e->keepUpright + e->countReferences + e->replaceExisting + e->groundLayer, 4);
    e->addAura("a", 9, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(3);
    EXPECT_EQ(e->getParticleCount(), 0) << "emits only once started";
}

TEST_F(AuraEffectTest, ReferenceCountsMergesAndReplacing) {
    AuraEffect* e = started();
    // Permanent twice, removed once: still there and emitting.
    e->addAura("a", 9, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    e->addAura("a", 9, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(e->findAura("a")->refCount, 2);
    e->removeAura("a");
    ASSERT_TRUE(e->hasAura("a"));
    const int32_t id = e->findAura("a")->id;
    kit().stepFrames(3);
    EXPECT_GT(stampedWith(*e, id), 0);
    e->removeAura("a");
    EXPECT_FALSE(e->hasAura("a"));
    e->removeAura("a");  // absent: nothing
    EXPECT_EQ(e->findAura("a"), nullptr);

    // Timed 2 s, again for 5 s: the longer; then permanently: permanent.
    e->addAura("t", 9, 255, 255, 255, 1.0f, 2.0f, -1.0f, 0.0f);
    AuraRecord* t = e->addAura("t", 9, 255, 255, 255, 1.0f, 5.0f, -1.0f, 0.0f);
    EXPECT_EQ(t->duration, 5.0f);
    e->addAura("t", 9, 255, 255, 255, 1.0f, 3.0f, -1.0f, 0.0f);
    EXPECT_EQ(t->duration, 5.0f);
    e->addAura("t", 9, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_LE(t->duration, 0.0f);
    EXPECT_EQ(t->refCount, 1);
    e->addAura("t", 9, 255, 255, 255, 1.0f, 4.0f, -1.0f, 0.0f);
    EXPECT_LE(t->duration, 0.0f) << "a timed addition leaves a permanent aura";
    EXPECT_EQ(t->refCount, 1);

    // Without reference counts: kept unchanged, or replaced by a new record.
    e->countReferences = 0;
    e->replaceExisting = 0;
    AuraRecord* r = e->addAura("r", 9, 10, 20, 30, 1.0f, 0.0f, -1.0f, 0.0f);
    const int32_t first = r->id;
    AuraRecord* kept = e->addAura("r", 15, 40, 50, 60, 2.0f, 1.0f, -1.0f, 0.0f);
    EXPECT_EQ(kept->id, first);
    EXPECT_EQ(kept->type, 9u);
    EXPECT_EQ(kept->color, (Vector3{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(kept->refCount, 1);
    e->replaceExisting = 1;
    AuraRecord* fresh = e->addAura("r", 15, 40, 50, 60, 2.0f, 1.0f, -1.0f, 0.0f);
    EXPECT_NE(fresh->id, first);
    EXPECT_EQ(fresh->type, 15u);
    EXPECT_EQ(fresh->size, 2.0f);
    e->removeAllAuras();
    EXPECT_EQ(e->auraCount(), 0);
}

TEST_F(AuraEffectTest, ANegativeIntervalIsTheTypesDefault) {
    AuraEffect* e = aura();
    const struct {
        int type;
        float interval;
    } rows[] = {{0, 0.1f}, {6, 0.1f}, {38, 0.1f}, {7, 0.15f}, {33, 0.15f}, {9, 0.06f}, {11, 0.06f}, {14, 0.03f},
                {28, 0.25f}, {35, 0.25f}, {39, 0.25f}, {36, 0.5f}, {37, 0.5f}, {34, 0.0f}, {4, 0.0f}, {40, 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const std::string name = "n" + std::to_string(row.type);
        EXPECT_EQ(e->addAura(name, row.type, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f)->interval, row.interval);
    }
    EXPECT_EQ(e->addAura("given", 9, 255, 255, 255, 1.0f, 0.0f, 0.5f, 0.0f)->interval, 0.5f);
}

TEST_F(AuraEffectTest, IdsWrapAt32000AndAreStampedOnTheParticles) {
    AuraEffect* e = started();
    e->nextAuraId = 31999;
    EXPECT_EQ(e->addAura("x", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f)->id, 32000);
    EXPECT_EQ(e->addAura("y", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f)->id, -32000);
    kit().stepFrames(1);
    EXPECT_EQ(stampedWith(*e, 32000), 1);
    EXPECT_EQ(stampedWith(*e, -32000), 1);
}

TEST_F(AuraEffectTest, AOneShotRingEmitsOnceAndFadesWhenRemoved) {
    AuraEffect* e = started();
    e->addAura("ring", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(40);
    ASSERT_EQ(e->getParticleCount(), 1) << "one particle, ever";
    const auto* ring = static_cast<const Particle*>(e->firstParticle);
    EXPECT_NEAR(ring->alpha, 1.0f, 1e-6f);
    EXPECT_EQ(ring->frame, 12);
    EXPECT_EQ(ring->billboardMode, 0);
    // It follows the extent: max(W, D) x 1.5 x S.
    EXPECT_NEAR(ring->width, 75.0f, 1e-4f);
    e->removeAura("ring");
    EXPECT_EQ(ring->userShort, AuraEffect::kFadingId);
    EXPECT_EQ(ring->alphaRate, -0.1f);
    kit().stepFrames(9);
    ASSERT_EQ(e->getParticleCount(), 1);
    EXPECT_NEAR(ring->alpha, 0.1f, 1e-4f);
    kit().stepFrames(1);
    EXPECT_EQ(e->getParticleCount(), 0) << "gone within ten ticks";
}

TEST_F(AuraEffectTest, ATypeOutsideTheRecipesShowsNothing) {
    AuraEffect* e = started();
    EXPECT_EQ(e->addParticle(40), nullptr);
    EXPECT_EQ(e->addParticle(-1), nullptr);
    EXPECT_EQ(e->getParticleCount(), 0);
    e->addAura("none", 40, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    e->addAura("negative", -3, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(5);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_EQ(e->getNumChildren(), 0);
}

// The fault: after a record ran out the walk began again, so the records
// before it emitted a second time and lost a second step.
TEST_F(AuraEffectTest, ARecordThatRunsOutGoesAndTheOthersAreVisitedOnce) {
    AuraEffect* e = started();
    AuraRecord* a = e->addAura("a", 9, 255, 255, 255, 1.0f, 10.0f, 0.0f, 0.0f);
    e->addAura("b", 9, 255, 255, 255, 1.0f, kStep, 0.0f, 0.0f);
    AuraRecord* c = e->addAura("c", 9, 255, 255, 255, 1.0f, 10.0f, 0.0f, 0.0f);
    const int32_t idA = a->id, idC = c->id;
    kit().stepFrames(1);
    EXPECT_FALSE(e->hasAura("b")) << "removed that frame";
    EXPECT_EQ(stampedWith(*e, idA), 1);
    EXPECT_EQ(stampedWith(*e, idC), 1);
    EXPECT_FLOAT_EQ(a->duration, 10.0f - kStep);
    EXPECT_FLOAT_EQ(c->duration, 10.0f - kStep);
    kit().stepFrames(1);
    EXPECT_EQ(stampedWith(*e, idA), 2) << "interval 0: once a frame";
}

TEST_F(AuraEffectTest, TheWalkGivesTheEffectsSizeAndColoursBack) {
    AuraEffect* e = started();
    AuraRecord* a = e->addAura("a", 9, 10, 20, 30, 3.0f, 0.0f, -1.0f, 2.0f);
    e->setColor2(1, 2, 3, 1.0f);
    kit().stepFrames(2);
    AuraRecord* b = e->addAura("b", 9, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(a->secondColor, (Vector3{255.0f, 255.0f, 255.0f}));
    EXPECT_EQ(a->thirdColor, (Vector3{255.0f, 255.0f, 255.0f}));
    EXPECT_EQ(b->secondColor, (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(b->thirdColor, a->thirdColor);
    EXPECT_EQ(e->color1, (Vector3{109.0f, 255.0f, 240.0f}));
    EXPECT_EQ(e->color2, (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(e->size, 1.0f);
    EXPECT_EQ(e->emitStrength, 0.0f);
    // Emitted with the aura's own colour and size.
    const ParticleCensus census = particleCensus(*e);
    const TypeCensus& sparks = census.of(9);
    EXPECT_LE(sparks.red.max, 10.0f);
    EXPECT_GE(sparks.width.min, 12.0f * 3.0f * 0.8f - 1e-3f);
}

// One addParticle of every type: its recipe's cell, facing and height (types
// 0 to 3 also make the ground layer's flat mote).
TEST_F(AuraEffectTest, EveryTypesFirstEmission) {
    struct Row {
        int type;
        int count;
        int frame;
        int facingMin, facingMax;
        float yMin, yMax;  // in units of H (80)
    };
    const Row rows[] = {
        {0, 2, 3, 0, 2, 0.05f, 0.6f},    {1, 2, 4, 0, 2, 0.05f, 0.6f},   {2, 2, 3, 0, 2, 0.05f, 0.6f},
        {3, 2, 4, 0, 2, 0.05f, 0.6f},    {4, 1, 10, 2, 2, 0.5f, 0.5f},   {5, 1, 11, 2, 2, 0.5f, 0.5f},
        {6, 1, 6, 0, 0, 0.4f, 0.6f},     {7, 1, 4, 2, 2, -0.1f, 0.3f},   {8, 1, 4, 2, 2, -0.1f, 0.6f},
        {9, 1, 4, 2, 2, 0.25f, 0.75f},   {10, 1, 4, 2, 2, 0.7f, 1.1f},   {11, 1, 4, 2, 2, -1.0f, 2.0f},
        {12, 1, 10, 0, 0, 0.05f, 0.05f}, {13, 1, 11, 0, 0, 0.05f, 0.05f}, {14, 1, 9, 0, 0, 0.0f, 0.05f},
        {15, 1, 12, 0, 0, 0.1f, 0.1f},   {16, 1, 13, 0, 0, 0.1f, 0.1f},  {17, 1, 14, 0, 0, 0.1f, 0.1f},
        {18, 1, 13, 0, 0, 0.1f, 0.1f},   {19, 1, 13, 0, 0, 0.1f, 0.1f},  {20, 1, 13, 0, 0, 0.1f, 0.1f},
        {21, 1, 15, 0, 0, 0.05f, 0.05f}, {22, 1, 12, 0, 0, 0.1f, 0.1f},  {23, 1, 13, 0, 0, 0.1f, 0.1f},
        {24, 1, 14, 0, 0, 0.1f, 0.1f},   {25, 1, 12, 0, 0, 0.1f, 0.1f},  {26, 1, 13, 0, 0, 0.1f, 0.1f},
        {27, 1, 14, 0, 0, 0.1f, 0.1f},   {28, 1, 10, 0, 0, 0.5f, 0.5f},  {29, 1, 12, 0, 0, 1.0f, 1.0f},
        {30, 1, 13, 0, 0, 1.0f, 1.0f},   {31, 1, 14, 0, 0, 1.0f, 1.0f},  {32, 1, 15, 2, 2, 0.5f, 0.5f},
        {33, 1, 1, 0, 2, 0.05f, 0.6f},   {34, 1, 3, 2, 2, -0.1f, 0.3f},  {35, 1, 12, 0, 0, 0.01f, 0.01f},
        {39, 1, 4, 2, 2, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto* e = kit().add(new AuraEffect(1.0f));
        e->addParticle(row.type);
        const ParticleCensus c = particleCensus(*e);
        EXPECT_EQ(c.total, row.count);
        const TypeCensus& t = c.of(row.type);
        EXPECT_EQ(t.frame.min, float(row.frame));
        EXPECT_EQ(t.frame.max, float(row.frame));
        EXPECT_GE(t.facing.min, float(row.facingMin));
        EXPECT_LE(t.facing.max, float(row.facingMax));
        EXPECT_GE(t.y.min, row.yMin * 80.0f - 1e-3f);
        EXPECT_LE(t.y.max, row.yMax * 80.0f + 1e-3f);
        e->destroy();
    }
    kit().stepFrames(1);
}

TEST_F(AuraEffectTest, OneShotTypesEmitOnceAndSomeTwice) {
    AuraEffect* e = started();
    for (int type : {4, 5, 12, 13, 15, 21}) e->addAura("t" + std::to_string(type), type, 255, 255, 255, 1.0f, 0.0f, 0.0f, 0.0f);
    kit().stepFrames(20);
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.count(4), 2);
    EXPECT_EQ(c.count(5), 2);
    EXPECT_EQ(c.count(13), 2);
    EXPECT_EQ(c.count(12), 1);
    EXPECT_EQ(c.count(15), 1);
    EXPECT_EQ(c.count(21), 1);
    // The halos rose to their peak and hold it.
    EXPECT_GE(c.of(4).alpha.min, 0.6f - 1e-4f);
    EXPECT_LE(c.of(4).alpha.max, 0.75f);
    EXPECT_EQ(c.of(4).alphaRate.max, 0.0f);
}

TEST_F(AuraEffectTest, WithoutTheGroundLayerNoMoteLiesFlat) {
    for (int type : {0, 1, 2, 3, 33}) {
        SCOPED_TRACE(type);
        AuraEffect* e = started();
        e->groundLayer = 0;
        e->addAura("m", type, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
        int made = 0, emissions = 0;
        for (int frame = 0; frame < 45; ++frame) {
            kit().stepFrames(1);
            const int n = fresh(*e);
            made += n;
            emissions += n > 0;
        }
        EXPECT_EQ(particleCensus(*e).of(type).facing.min, 2.0f);
        if (type != 33) EXPECT_EQ(made, emissions) << "one camera-facing mote per interval";
        e->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(AuraEffectTest, EnergyRingsAreTubesThatFadeAndRelease) {
    AuraEffect* e = started();
    e->addAura("e", 36, 255, 128, 0, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(1);
    EXPECT_EQ(e->getParticleCount(), 0);
    std::vector<Tube*> made = rings(*e);
    ASSERT_EQ(made.size(), 1u);
    Tube* ring = made[0];
    // Type 36: r = max(W, D, H) x S, raised by 0.5 H, its height 0.25 r.
    EXPECT_EQ(ring->topRadius, 80.0f);
    EXPECT_EQ(ring->height, 20.0f);
    EXPECT_EQ(ring->y, 40.0f);
    EXPECT_EQ(ring->pivotY, 10.0f);
    EXPECT_EQ(ring->rotationOrder, 1);
    EXPECT_EQ(ring->getColor() & 0xFFFFFF, 0xFF8000u);
    EXPECT_NEAR(ring->alpha, 0.2f, 0.05f);
    TypedReference<Tube> first(ring);
    e->removeAura("e");
    // L = max(0.2, 0.5) x rand(0.9, 1.1): shrinking, gone after 2 L.
    kit().stepFrames(20);
    ASSERT_NE(first.get(), nullptr);
    EXPECT_LT(ring->scaleX, 0.75f);
    kit().stepFrames(15);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_TRUE(rings(*e).empty());
}

// The fault: the halos' endless pulse wrote into the particle after it went
// back to the pool. The pulse has the particle as its target and ends with it.
TEST_F(AuraEffectTest, AHalosPulseEndsWithTheParticle) {
    AuraEffect* e = started();
    e->addAura("halo", 4, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(5);
    ASSERT_EQ(e->getParticleCount(), 2);
    Particle* halo = static_cast<Particle*>(e->firstParticle);
    EXPECT_TRUE(globalAnimator().isAnimating(halo, &halo->scaleX));
    EXPECT_TRUE(globalAnimator().isAnimating(halo, &halo->scaleZ));
    e->removeAura("halo");
    kit().stepFrames(12);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(halo));
    // The pool hands the block on: nothing writes into it any more.
    e->addAura("next", 9, 255, 255, 255, 1.0f, 0.0f, 1000.0f, 0.0f);
    kit().stepFrames(1);
    ASSERT_EQ(e->getParticleCount(), 1);
    auto* next = static_cast<Particle*>(e->firstParticle);
    next->scaleX = 5.0f;
    next->scaleRateX = 0.0f;
    kit().stepFrames(10);
    EXPECT_EQ(next->scaleX, 5.0f);
}

TEST_F(AuraEffectTest, AStoppedAuraEmitsNothingAndItsParticlesFade) {
    AuraEffect* e = started();
    e->addAura("a", 0, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    e->addAura("ring", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(3);
    e->stop();
    const int before = e->getParticleCount();
    kit().stepFrames(1);
    EXPECT_LE(e->getParticleCount(), before);
    for (ParticleLink* l = e->firstParticle; l; l = l->next) {
        const auto* p = static_cast<const Particle*>(l);
        EXPECT_EQ(p->alphaRate, -0.1f) << "type " << p->type;
    }
    kit().stepFrames(12);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_TRUE(e->isFinished());
    EXPECT_NE(effect_.get(), nullptr) << "kept: release-when-finished is off";
}

// A stand-in fighter that the aura follows.
class FollowedFighter : public Game3DModel {
public:
    FollowedFighter() : Game3DModel("", 0) {}
};

TEST_F(AuraEffectTest, TheAuraOfAFighterThatIsDeletedStopsFadesAndGoes) {
    auto* fighter = kit().add(new FollowedFighter(), 30.0f, 0.0f, 20.0f);
    AuraEffect* e = started();
    e->follow(static_cast<DisplayObject*>(fighter), std::string(), true, false, 0.0f, 0.0f, 0.0f);
    e->addAura("glow", 0, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    e->addAura("ring", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    kit().stepFrames(4);
    EXPECT_EQ(e->x, 30.0f);
    EXPECT_EQ(e->z, 20.0f);
    ASSERT_GT(e->getParticleCount(), 0);
    fighter->destroy();
    kit().stepFrames(1);
    EXPECT_TRUE(e->isStopping(false));
    for (ParticleLink* l = e->firstParticle; l; l = l->next) EXPECT_EQ(static_cast<Particle*>(l)->alphaRate, -0.1f);
    kit().stepFrames(12);
    EXPECT_EQ(effect_.get(), nullptr) << "finished and released";
}

TEST_F(AuraEffectTest, AFreeStandingAuraWithReleaseOnGoesWithItsLastAura) {
    AuraEffect* e = started();
    e->releaseOnFinish = true;
    e->addAura("burst", 9, 255, 255, 255, 1.0f, 0.2f, -1.0f, 0.0f);
    kit().stepFrames(8);
    EXPECT_FALSE(e->hasAura("burst"));
    ASSERT_NE(effect_.get(), nullptr) << "its sparks still fade";
    kit().stepFrames(40);
    EXPECT_EQ(effect_.get(), nullptr);
}

TEST_F(AuraEffectTest, KeepUprightCancelsTheParentsTurn) {
    auto* holder = kit().add(new FollowedFighter());
    holder->setRotation(10.0f, 30.0f, -5.0f);
    auto* e = new AuraEffect(1.0f);
    holder->addChild(e);
    effect_.reset(e);
    e->play(0.0f);
    kit().stepFrames(1);
    EXPECT_EQ(e->rotationOrder, 1);
    EXPECT_EQ(e->rotationX, -10.0f);
    EXPECT_EQ(e->rotationY, -30.0f);
    EXPECT_EQ(e->rotationZ, 5.0f);
    e->keepUpright = 0;
    holder->setRotation(0.0f, 90.0f, 0.0f);
    kit().stepFrames(1);
    EXPECT_EQ(e->rotationY, -30.0f);
}

TEST_F(AuraEffectTest, NumbersThatAreNotFiniteCountAsZero) {
    AuraEffect* e = started();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    AuraRecord* r = e->addAura("bad", 9, 255, 255, 255, nan, inf, nan, 0.0f);
    EXPECT_EQ(r->size, 0.0f);
    EXPECT_EQ(r->duration, 0.0f);
    EXPECT_EQ(r->interval, 0.0f);
    kit().stepFrames(3);
    EXPECT_EQ(particleCensus(*e).count(9), 3) << "interval 0: once a frame, permanent";
    EXPECT_EQ(particleCensus(*e).of(9).width.max, 0.0f);
}

// A scripted sequence of adds and removes over 5 s: the same seed gives the
// same particles; the kit checks the synchronised stream stayed untouched.
TEST_F(AuraEffectTest, TheSameSeedGivesTheSameCensus) {
    auto script = [&](int32_t seed) {
        EffectKit& k = useKit(30.0f, seed);
        auto* e = k.add(new AuraEffect(1.0f));
        e->play(0.0f);
        std::vector<float> fingerprint;
        for (int frame = 0; frame < 150; ++frame) {
            if (frame % 20 == 0) {
                e->addAura("s" + std::to_string(frame % 60), frame / 20 * 6 % 40, 200, 100, 50, 1.0f, 1.5f, -1.0f, 0.0f);
            }
            if (frame == 75) e->removeAura("s0");
            k.stepFrames(1);
        }
        const ParticleCensus c = particleCensus(*e);
        for (const auto& [type, t] : c.types) {
            fingerprint.insert(fingerprint.end(), {float(type), float(t.count), t.x.min, t.y.max, t.width.max, t.alpha.min});
        }
        fingerprint.push_back(float(e->getNumChildren()));
        e->destroy();
        k.stepFrames(1);
        return fingerprint;
    };
    const std::vector<float> first = script(77);
    EXPECT_GT(first.size(), 6u);
    EXPECT_EQ(script(77), first);
}

}  // namespace
}  // namespace keld::testing
