// The fire explosion in the kit (30 frames a second, on the ground, additive,
// size 1 unless a test says otherwise): the split into a normal-blended host
// and an additive copy with the burst, free-air and normal-blended bursts,
// colours and their shift rate, the fireballs' smoke and the fade end, smoke
// with its host gone, a full particle pool, and one census per local seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/particles/ParticleModule.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using X = ExplosionEffect;

class ExplosionEffectTest : public EffectKitTest {
protected:
    ExplosionEffect* explosion(float size = 1.0f) {
        auto* e = kit().add(new ExplosionEffect(0, size));
        host_.reset(e);
        return e;
    }
    ExplosionEffect* copyOf(ExplosionEffect* host) const {
        return host->getNumChildren() > 0 ? dynamic_cast<ExplosionEffect*>(host->getChildAt(0)) : nullptr;
    }
    static std::vector<Particle*> particles(const ParticleSystem& s, int type) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (p->type == type) out.push_back(p);
        }
        return out;
    }

    TypedReference<ExplosionEffect> host_;
};

TEST_F(ExplosionEffectTest, ConstructedWithItsDefaults) {
    ExplosionEffect* e = explosion();
    EXPECT_EQ(e->getClassName(), "ExplosionEffect");
    EXPECT_EQ(e->integrationMode, 2);
    EXPECT_EQ(e->getBillboardMode(), 2);
    EXPECT_EQ(e->fireballCount, 10);
    EXPECT_TRUE(e->onGround && e->withGroundDisc && e->withScorch && e->withEmbers && e->withFlash &&
                e->additiveSplit);
    EXPECT_EQ(e->blendMode, 1) << "the game's default";
    ExplosionEffect* other = kit().add(new ExplosionEffect(7, 1.0f));
    EXPECT_EQ(other->variant, 7) << "kept, though every variant builds the same recipe";
}

TEST_F(ExplosionEffectTest, AdditiveTriggerSplitsIntoAHostAndACopyWithTheBurst) {
    ExplosionEffect* host = explosion();
    host->play(0.0f);
    EXPECT_EQ(host->getParticleCount(), 0);
    EXPECT_EQ(host->blendMode, 0);
    EXPECT_TRUE(host->hasAdditiveCopy);
    ASSERT_EQ(host->getNumChildren(), 1);
    ExplosionEffect* copy = copyOf(host);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->host(), host);
    EXPECT_EQ(copy->blendMode, 1);
    EXPECT_EQ(copy->rotationY, 0.0f) << "it turns with the host";
    EXPECT_FALSE(copy->hasAdditiveCopy);
    EXPECT_EQ(copy->fireballIndex, 10);
    const ParticleCensus c = particleCensus(*copy);
    EXPECT_EQ(c.total, 45);
    EXPECT_EQ(c.count(X::kFireball), 10);
    EXPECT_EQ(c.count(X::kDebris), 10);
    EXPECT_EQ(c.count(X::kEmber), 20);
    EXPECT_EQ(c.count(X::kShockRing), 1);
    EXPECT_EQ(c.count(X::kGlowDisc), 1);
    EXPECT_EQ(c.count(X::kFlash), 1);
    EXPECT_EQ(c.count(X::kScorchMark), 2);
    EXPECT_EQ(c.count(X::kSmoke), 0);
    // The burst's order: scorch, ring, fireballs, debris, embers, disc, flash.
    std::vector<int> order;
    for (ParticleLink* l = copy->firstParticle; l; l = l->next) {
        const int type = static_cast<Particle*>(l)->type;
        if (order.empty() || order.back() != type) order.push_back(type);
    }
    EXPECT_EQ(order, (std::vector<int>{5, 2, 3, 6, 7, 8, 0}));
    // The on-ground look.
    EXPECT_EQ(c.of(X::kShockRing).facing.max, 0.0f);
    EXPECT_FLOAT_EQ(c.of(X::kShockRing).alpha.max, 0.7f);
    EXPECT_EQ(c.of(X::kScorchMark).facing.max, 0.0f);
    EXPECT_EQ(c.of(X::kScorchMark).red.max, 0.0f);
    EXPECT_GE(c.of(X::kFireball).y.min, 0.0f);
    EXPECT_GE(c.of(X::kDebris).y.min, 0.0f);
    EXPECT_EQ(c.of(X::kFireball).frame.max, 0.0f);
    EXPECT_EQ(c.of(X::kDebris).frame.max, 2.0f);
    EXPECT_EQ(c.of(X::kEmber).frame.max, 4.0f);
    EXPECT_EQ(c.of(X::kGlowDisc).frame.max, 13.0f);
    EXPECT_EQ(c.of(X::kShockRing).frame.max, 15.0f);
    EXPECT_EQ(c.of(X::kDebris).alpha.max, 0.0f) << "debris fades in";
    // The copy's fireballs shift colour at half the rate and fade faster.
    EXPECT_FLOAT_EQ(c.of(X::kFireball).alphaRate.max, -0.045f);
}

TEST_F(ExplosionEffectTest, FreeAirBurstHasNoScorchAndAFaintUprightRing) {
    ExplosionEffect* host = explosion();
    host->onGround = false;
    host->play(0.0f);
    ExplosionEffect* copy = copyOf(host);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->onGround);
    const ParticleCensus c = particleCensus(*copy);
    EXPECT_EQ(c.count(X::kScorchMark), 0);
    EXPECT_EQ(c.total, 43);
    EXPECT_EQ(c.of(X::kShockRing).facing.min, 2.0f);
    EXPECT_FLOAT_EQ(c.of(X::kShockRing).alpha.max, 0.2f);
    int up = 0, down = 0;
    for (const Particle* p : particles(*copy, X::kEmber)) (p->velocityY > 0.0f ? up : down) += 1;
    EXPECT_GT(up, 0) << "thrown up and down";
    EXPECT_GT(down, 0);
}

TEST_F(ExplosionEffectTest, OptionsLeaveOutTheirGroups) {
    struct Row {
        const char* name;
        bool disc, scorch, embers, flash;
        int fireballs;
        int total;
    };
    for (const Row& r : {Row{"defaults", true, true, true, true, 10, 45}, Row{"no disc", false, true, true, true, 10, 44},
                         Row{"no scorch", true, false, true, true, 10, 43}, Row{"no embers", true, true, false, true, 10, 25},
                         Row{"no flash", true, true, true, false, 10, 44}, Row{"four fireballs", true, true, true, true, 4, 21},
                         Row{"none", false, false, false, false, 0, 1}}) {
        SCOPED_TRACE(r.name);
        ExplosionEffect* host = explosion();
        host->withGroundDisc = r.disc;
        host->withScorch = r.scorch;
        host->withEmbers = r.embers;
        host->withFlash = r.flash;
        host->fireballCount = r.fireballs;
        host->play(0.0f);
        ExplosionEffect* copy = copyOf(host);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getParticleCount(), r.total);
        EXPECT_EQ(particleCensus(*copy).count(X::kFireball), r.fireballs);
    }
}

TEST_F(ExplosionEffectTest, NormalBlendedItBurstsItselfAndNudgesFireballsWhenSheddingSmoke) {
    ExplosionEffect* e = explosion();
    e->setBlendMode(0);
    e->play(0.0f);
    EXPECT_EQ(e->getNumChildren(), 0);
    EXPECT_FALSE(e->hasAdditiveCopy);
    EXPECT_EQ(e->getParticleCount(), 45);
    EXPECT_EQ(particleCensus(*e).of(X::kFireball).alphaRate.max, -0.03f) << "a host's own fireballs";

    Particle* fireball = particles(*e, X::kFireball).front();
    fireball->velocityY = 5.0f;
    const float x = fireball->x, y = fireball->y, z = fireball->z;
    Particle* smoke = e->spawnSmoke(fireball);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->type, X::kSmoke);
    EXPECT_EQ(smoke->frame, 0);
    EXPECT_EQ(smoke->x, x) << "the smoke starts where the fireball was";
    EXPECT_FLOAT_EQ(fireball->velocityY, 5.0f - 0.1f);
    EXPECT_TRUE(fireball->x != x || fireball->y != y || fireball->z != z) << "the fireball was nudged";
    EXPECT_EQ(smoke->alphaRate, 0.0f);
    EXPECT_EQ(smoke->scaleRateX, 0.01f);
    EXPECT_EQ(smoke->velocityX, 0.0f);
    EXPECT_GE(smoke->velocityY, 0.3f);
    EXPECT_LT(smoke->velocityY, 0.5f);
    EXPECT_GE(smoke->width, smoke->height * 0.8f);
    EXPECT_LE(smoke->width, smoke->height * 1.2f);
}

TEST_F(ExplosionEffectTest, ScorchMarksLieJustAboveTheGroundWhereverTheEffectStands) {
    for (float height : {0.0f, 30.0f}) {
        SCOPED_TRACE(height);
        auto* e = kit().add(new ExplosionEffect(0, 2.0f), 5.0f, height, 0.0f);
        e->setBlendMode(0);
        e->play(0.0f);
        const std::vector<Particle*> marks = particles(*e, X::kScorchMark);
        ASSERT_EQ(marks.size(), 2u);
        for (const Particle* p : marks) {
            EXPECT_FLOAT_EQ(p->y + height, 4.0f) << "2 S above the ground";
            EXPECT_FLOAT_EQ(p->width, 400.0f);
            EXPECT_FLOAT_EQ(p->scaleX, 0.4f);
            EXPECT_EQ(p->rotationX, 90.0f);
        }
    }
}

TEST_F(ExplosionEffectTest, AdditiveWithAChildAlreadyItEmitsNothing) {
    ExplosionEffect* e = explosion();
    auto* other = new Effect(1.0f, 1.0f);
    e->addChild(other);
    e->play(0.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_EQ(e->getNumChildren(), 1);
    EXPECT_FALSE(e->hasAdditiveCopy);
    EXPECT_EQ(e->blendMode, 1);
}

TEST_F(ExplosionEffectTest, PrimaryColourDrawnOnceAndTakenExactlyByTheCopy) {
    for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        useKit(30.0f, seed);
        ExplosionEffect* host = explosion();
        const float d = host->color1.x - 204.0f;
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 51.0f);
        EXPECT_EQ(d, std::floor(d));
        EXPECT_EQ(host->color1, (Vector3{204.0f + d, 102.0f + d, 0.0f}));
        EXPECT_EQ(host->color2, (Vector3{51.0f, 51.0f, 51.0f}));
        EXPECT_EQ(host->color3, (Vector3{255.0f, 204.0f, 0.0f}));
        // A darkened spawn colour keeps its fractions in the copy.
        host->setColor1(200, 100, 10, 0.5f);
        host->play(0.0f);
        ExplosionEffect* copy = copyOf(host);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->color1, host->color1);
        EXPECT_EQ(copy->color2, host->color2);
        EXPECT_EQ(copy->color3, host->color3);
        for (const Particle* p : particles(*copy, X::kFireball)) {
            EXPECT_EQ(p->red, uint8_t(copy->color1.x));
            EXPECT_EQ(p->green, uint8_t(copy->color1.y));
        }
    }
}

TEST_F(ExplosionEffectTest, ColourShiftRateFollowsEachPrimaryOrSecondChange) {
    ExplosionEffect* e = explosion();
    const auto ratio = [&](int channel) {
        const float from = channel == 0 ? e->color1.x : channel == 1 ? e->color1.y : e->color1.z;
        const float to = channel == 0 ? e->color2.x : channel == 1 ? e->color2.y : e->color2.z;
        const float rate = channel == 0 ? e->colorShiftRate.x : channel == 1 ? e->colorShiftRate.y : e->colorShiftRate.z;
        return rate / (to - from);
    };
    const auto expectOneDraw = [&](const char* when) {
        const float r = ratio(0);
        EXPECT_GE(r, 0.1f) << when;
        EXPECT_LT(r, 0.16f) << when;
        EXPECT_NEAR(ratio(1), r, 1e-5f) << when;
        EXPECT_NEAR(ratio(2), r, 1e-5f) << when;
        return r;
    };
    const float built = expectOneDraw("built");
    e->setColor1Packed(0x4080FF, 1.0f);
    const float primary = expectOneDraw("primary");
    EXPECT_NE(primary, built);
    e->setColor2(10, 200, 30, 1.0f);
    const float second = expectOneDraw("second");
    EXPECT_NE(second, primary);
    const Vector3 before = e->colorShiftRate;
    e->setColor3(1, 2, 3, 1.0f);
    EXPECT_EQ(e->colorShiftRate, before) << "the third colour does not count";
}

TEST_F(ExplosionEffectTest, FireballsShedSmokeByScaleAndTheEndBeginsWhenNoneIsLarge) {
    ExplosionEffect* e = explosion();
    e->setBlendMode(0);
    e->withFlash = false;
    e->play(0.0f);
    std::vector<Particle*> balls = particles(*e, X::kFireball);
    ASSERT_EQ(balls.size(), 10u);
    // Held still for one frame: their scale is what the rows say after it.
    struct Row {
        float scale;
        bool always, sometimes, alive;
    };
    const Row rows[] = {{0.45f, true, false, true}, {0.6f, false, true, true}, {0.4f, false, false, true},
                        {0.25f, false, false, false}};
    int alwaysSmoke = 0, sometimesChances = 0;
    for (size_t i = 0; i < balls.size(); ++i) {
        const Row& r = rows[i % 4];
        balls[i]->scaleX = r.scale;
        balls[i]->scaleRateX = 0.0f;
        balls[i]->scaleRateY = 0.0f;
        alwaysSmoke += r.always;
        sometimesChances += r.sometimes;
    }
    // Each frame re-slows the rate; hold the scale by resetting it.
    const int before = particleCensus(*e).count(X::kSmoke);
    EXPECT_EQ(before, 0);
    // 0.003 x k is taken off the rate before the step after this one; the
    // scale here moves by 0 this frame.
    kit().stepFrames(1);
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.count(X::kFireball), 10 - 2) << "two at 0.25 died";
    EXPECT_GE(c.count(X::kSmoke), alwaysSmoke);
    EXPECT_LE(c.count(X::kSmoke), alwaysSmoke + sometimesChances);
    EXPECT_TRUE(e->triggered) << "a large fireball holds the end";

    // None above 0.4: the end begins.
    for (ParticleLink* l = e->firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        if (p->type == X::kFireball) p->scaleX = 0.39f;
    }
    kit().stepFrames(1);
    EXPECT_FALSE(e->triggered);
    const ParticleCensus end = particleCensus(*e);
    EXPECT_EQ(end.count(X::kFireball), 0) << "a lone explosion's fireballs became smoke";
    for (const auto& [type, t] : end.types) {
        SCOPED_TRACE(type);
        if (type == X::kScorchMark || type == X::kDebris || type == X::kFlash) continue;  // their own rules
        EXPECT_GE(t.alphaRate.min, -0.1f - 1e-6f);
        EXPECT_LE(t.alphaRate.max, -0.02f + 1e-6f);
    }
}

TEST_F(ExplosionEffectTest, CopyAndHostFadeOutAndEachFinishesWithNothingVisible) {
    ExplosionEffect* host = explosion();
    host->play(0.0f);
    TypedReference<ExplosionEffect> copy(copyOf(host));
    ASSERT_NE(copy.get(), nullptr);
    bool copyEnded = false, hostEnded = false, smokeOnlyInHost = true;
    int frames = 0;
    for (; frames < 150 && host_.get(); ++frames) {
        kit().stepFrames(1);
        if (ExplosionEffect* c = copy.get()) {
            smokeOnlyInHost = smokeOnlyInHost && particleCensus(*c).count(X::kSmoke) == 0;
            if (!c->triggered && !copyEnded) {
                copyEnded = true;
                ASSERT_NE(host_.get(), nullptr);
                EXPECT_FALSE(host_.get()->triggered) << "the copy began the host's end too";
            }
        }
        if (ExplosionEffect* h = host_.get()) {
            const ParticleCensus c = particleCensus(*h);
            EXPECT_EQ(c.total, c.count(X::kSmoke)) << "the host holds smoke only";
        } else {
            hostEnded = true;
        }
    }
    EXPECT_TRUE(smokeOnlyInHost);
    EXPECT_TRUE(copyEnded);
    EXPECT_EQ(host_.get(), nullptr) << "finished within 5 s";
    EXPECT_EQ(copy.get(), nullptr);
    (void)hostEnded;
}

TEST_F(ExplosionEffectTest, AFadeEndFinishesOnTheFirstFrameWithNoAlphaAboveZero) {
    ExplosionEffect* e = explosion();
    e->setBlendMode(0);
    e->play(0.0f);
    int frames = 0;
    while (host_.get() && e->triggered && frames < 90) {
        kit().stepFrames(1);
        ++frames;
    }
    ASSERT_NE(host_.get(), nullptr);
    ASSERT_FALSE(e->triggered);
    while (host_.get() && frames < 300) {
        bool visible = false;
        for (ParticleLink* l = e->firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            // Alpha after the next step (rates per tick at k = 1).
            visible = visible || p->alpha + p->alphaRate > 0.0f;
        }
        kit().stepFrames(1);
        ++frames;
        EXPECT_EQ(host_.get() == nullptr, !visible) << "frame " << frames;
        if (visible) ASSERT_NE(host_.get(), nullptr);
    }
    EXPECT_EQ(host_.get(), nullptr);
}

TEST_F(ExplosionEffectTest, SmokeGoesToTheHostAndNowhereOnceTheHostIsGone) {
    ExplosionEffect* host = explosion();
    host->play(0.0f);
    ExplosionEffect* copy = copyOf(host);
    ASSERT_NE(copy, nullptr);
    Particle* fireball = particles(*copy, X::kFireball).front();
    const float x = fireball->x;
    EXPECT_EQ(copy->spawnSmoke(fireball), nullptr) << "forwarded";
    EXPECT_EQ(particleCensus(*host).count(X::kSmoke), 1);
    EXPECT_EQ(fireball->x, x) << "a host with a copy does not nudge";
    EXPECT_EQ(particleCensus(*copy).count(X::kSmoke), 0);

    // A copy kept past its host (taken out before the host went).
    host->removeChild(copy);
    kit().layer3D().addChild(copy);
    TypedReference<ExplosionEffect> kept(copy);
    host->destroy();
    deleteDeferredObjects();
    ASSERT_EQ(host_.get(), nullptr);
    ASSERT_NE(kept.get(), nullptr);
    EXPECT_EQ(copy->host(), nullptr);
    const int before = copy->getParticleCount();
    EXPECT_EQ(copy->spawnSmoke(fireball), nullptr);
    EXPECT_EQ(copy->getParticleCount(), before) << "no smoke in the additive copy";
    // Its frames run on and end without a host.
    kit().stepFrames(150);
    EXPECT_EQ(kept.get(), nullptr);
}

TEST_F(ExplosionEffectTest, AFullPoolStopsTheEmissionAndItsCounters) {
    setMaxParticlesPerSystem(20);
    ExplosionEffect* e = explosion();
    e->setBlendMode(0);
    e->play(0.0f);
    // 2 scorch, 1 ring, 10 fireballs, then 7 of the debris.
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.total, 20);
    EXPECT_EQ(c.count(X::kFireball), 10);
    EXPECT_EQ(c.count(X::kDebris), 7);
    EXPECT_EQ(c.count(X::kEmber), 0);
    EXPECT_EQ(e->fireballIndex, 10);
    // Smoke refused: the fireball is left as it was.
    Particle* fireball = particles(*e, X::kFireball).front();
    const float y = fireball->y;
    EXPECT_EQ(e->spawnSmoke(fireball), nullptr);
    EXPECT_EQ(fireball->y, y);

    setMaxParticlesPerSystem(5);
    ExplosionEffect* small = explosion();
    small->setBlendMode(0);
    small->play(0.0f);
    EXPECT_EQ(small->getParticleCount(), 5);
    EXPECT_EQ(small->fireballIndex, 2) << "only the fireballs made count";
    kit().stepFrames(90);
    resetParticleSettings();
    setDefaultBlendMode(1);
}

TEST_F(ExplosionEffectTest, ThreeSecondsAtBothRatesStayOffTheSynchronisedStream) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        EffectKit& k = useKit(fps);
        const int32_t before = syncRandomDrawCount();
        for (bool ground : {true, false}) {
            ExplosionEffect* e = explosion(1.5f);
            e->onGround = ground;
            e->play(0.0f);
            ExplosionEffect* plain = explosion();
            plain->setBlendMode(0);
            plain->play(0.25f);
        }
        k.stepFrames(int(3.0f * fps));
        EXPECT_EQ(syncRandomDrawCount(), before);
    }
}

TEST_F(ExplosionEffectTest, OneSeedOneCensusAnotherSeedAnother) {
    struct Result {
        std::vector<int> counts;
        float vx = 0.0f, vy = 0.0f;
    };
    const auto run = [&](int32_t seed) {
        useKit(30.0f, seed);
        ExplosionEffect* host = explosion();
        host->play(0.0f);
        ExplosionEffect* copy = copyOf(host);
        Result r;
        r.vx = particles(*copy, X::kFireball).front()->velocityX;
        r.vy = particles(*copy, X::kFireball).front()->velocityY;
        kit().stepFrames(8);
        for (const ParticleSystem* s : {static_cast<ParticleSystem*>(host), static_cast<ParticleSystem*>(copy)}) {
            const ParticleCensus c = particleCensus(*s);
            for (int t = 0; t < X::kTypeCount; ++t) r.counts.push_back(c.count(t));
        }
        return r;
    };
    const Result a = run(11), again = run(11), b = run(12);
    EXPECT_EQ(a.counts, again.counts);
    EXPECT_EQ(a.vx, again.vx);
    EXPECT_EQ(a.vy, again.vy);
    EXPECT_TRUE(a.vx != b.vx || a.vy != b.vy);
    EXPECT_GE(a.vy, 13.0f);
    EXPECT_LT(a.vy, 16.0f);
}

TEST_F(ExplosionEffectTest, FireballsLeaveInARingOfHeadings) {
    ExplosionEffect* host = explosion();
    host->play(0.0f);
    ExplosionEffect* copy = copyOf(host);
    std::vector<Particle*> balls = particles(*copy, X::kFireball);
    ASSERT_EQ(balls.size(), 10u);
    for (size_t i = 1; i < balls.size(); ++i) {
        const Particle* p = balls[i];
        const float speed = std::sqrt(p->velocityX * p->velocityX + p->velocityY * p->velocityY + p->velocityZ * p->velocityZ);
        EXPECT_GE(speed, 14.0f - 1e-3f) << i;
        EXPECT_LT(speed, 20.0f + 1e-3f) << i;
        const float fromVertical = std::acos(p->velocityY / speed) * 180.0f / 3.14159265f;
        EXPECT_GE(fromVertical, 40.0f - 0.1f) << i;
        EXPECT_LE(fromVertical, 85.0f + 0.1f) << i;
    }
    // Headings are spaced 36 degrees apart give or take 30 per cent.
    const auto heading = [](const Particle* p) { return std::atan2(p->velocityX, p->velocityZ) * 180.0f / 3.14159265f; };
    for (size_t i = 2; i < balls.size(); ++i) {
        float step = heading(balls[i]) - heading(balls[i - 1]);
        step = std::fmod(step + 720.0f, 360.0f);
        if (step > 180.0f) step = 360.0f - step;
        EXPECT_GE(step, 36.0f * 0.4f - 0.5f) << i;
        EXPECT_LE(step, 36.0f * 1.6f + 0.5f) << i;
    }
}

}  // namespace
}  // namespace keld::testing
