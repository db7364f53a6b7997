// The generic projectile: straight and homing flight with the time scale,
// the direction offsets, the weapon's settings, hits and the single finish,
// the shadow's size over the ground, trail and beam defaults, and launches
// that are not finite.
#include <array>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ProjectileTestSupport.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SingleParticleEffects.h"
#include "support/FighterEffectsDouble.h"

namespace keld {
namespace {

using test::LoggingFighter;

class GameProjectileTest : public ::testing::Test, public test::ProjectileFixture {};

TEST_F(GameProjectileTest, StraightFlightEndsOnceAtItsRange) {
    struct Case {
        float timeScale;
        float perStep;
        int steps;
    };
    for (const Case c : {Case{1.0f, 2.5f, 40}, Case{0.5f, 1.25f, 80}}) {
        SCOPED_TRACE(c.timeScale);
        sounds.played.clear();
        Game3DWeapon* w = weapon(false);
        w->range = 100.0f;
        Game3DProjectile* p = shot(w);
        p->impactSound = "impact.wav";
        p->setTimeScale(c.timeScale);
        p->fireInDirection(1.0f, 0.0f, 0.0f, 5.0f);
        EXPECT_EQ(p->range, 100.0f);
        for (int i = 1; i < c.steps; ++i) {
            p->update();
            ASSERT_FALSE(p->finished) << "step " << i;
        }
        EXPECT_FLOAT_EQ(p->x, c.perStep * float(c.steps - 1));
        p->update();
        EXPECT_TRUE(p->finished);
        EXPECT_FALSE(p->finish(nullptr)) << "a second finish changes nothing";
        EXPECT_EQ(sounds.played, std::vector<std::string>{"impact.wav"});
        EXPECT_TRUE(p->isReleased()) << "destroyed, deferred";
        const float x = p->x;
        p->update();
        EXPECT_EQ(p->x, x) << "a finished projectile no longer moves";
    }
}

TEST_F(GameProjectileTest, ZeroDirectionStartsMovingThroughItsOffsets) {
    Game3DProjectile* p = shot(false);
    p->fireInDirection(0.0f, 0.0f, 0.0f, 5.0f);
    p->directionOffsets["gravity"] = {0.0f, -0.01f, 0.0f};
    p->update();
    EXPECT_EQ(p->y, 10.0f) << "still after step 1";
    p->update();
    EXPECT_FLOAT_EQ(p->y, 10.0f - 0.0125f);
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(p->z, 0.0f);
}

TEST_F(GameProjectileTest, HomingShotWhoseTargetIsDeletedEndsWithoutMoving) {
    LoggingFighter* f = enemy("a", 100.0f, 0.0f);
    Game3DProjectile* p = shot(false);
    p->impactSound = "impact.wav";
    p->fireAtTarget(f, 5.0f, 0.0f, 10.0f, 0.0f);
    p->update();
    EXPECT_FLOAT_EQ(p->x, 2.5f);
    f->destroy(true);
    deleteDeferredObjects();
    EXPECT_EQ(p->target, nullptr) << "the watched pointer is cleared";
    p->update();
    EXPECT_TRUE(p->finished);
    EXPECT_FLOAT_EQ(p->x, 2.5f);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"impact.wav"});
}

TEST_F(GameProjectileTest, WeaponSettingsGiveRangeAndHitLimit) {
    struct Case {
        float range, maxRange, shootThrough;
        float wantRange;
        int32_t wantHits;
    };
    for (const Case c : {Case{300.0f, 999999.0f, 0.0f, 300.0f, 1}, Case{300.0f, 200.0f, 0.0f, 200.0f, 1},
                         Case{300.0f, 999999.0f, 1.0f, 300.0f, -1}}) {
        Game3DWeapon* w = weapon();
        w->range = c.range;
        w->maxRange = c.maxRange;
        w->shootThrough = c.shootThrough;
        Game3DProjectile* p = shot(w);
        EXPECT_EQ(p->range, c.wantRange);
        EXPECT_EQ(p->hitsLeft, c.wantHits);
        EXPECT_EQ(p->typeId, 3);
        EXPECT_EQ(p->team, 1) << "the shooter's team";
        EXPECT_NE(p->weapon, w) << "its own copy";
    }
    Game3DWeapon* piercing = weapon();
    piercing->shootThrough = 1.0f;
    Game3DProjectile* p = shot(piercing);
    LoggingFighter* f = enemy("a", 100.0f, 0.0f);
    for (int i = 0; i < 3; ++i) p->registerHit(f);
    EXPECT_EQ(p->hitsLeft, -4) << "never reaches 0";
    EXPECT_FALSE(p->finished);
    DataCollection chain;
    p->setChain(&chain, 2, false, 1.0f);
    EXPECT_EQ(p->hitsLeft, 3);
    EXPECT_EQ(p->chainHopsLeft, 3);
}

TEST_F(GameProjectileTest, LastAllowedHitFinishesAfterHitSounds) {
    LoggingFighter* f = enemy("a", 100.0f, 0.0f);
    Game3DProjectile* p = shot();
    p->hitsLeft = 2;
    p->hitSounds = {"hit.wav"};
    p->impactSound = "impact.wav";
    p->registerHit(f);
    EXPECT_TRUE(p->hasHit(f));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"hit.wav"});
    EXPECT_FALSE(p->finished);
    p->registerHit(f);
    EXPECT_TRUE(p->finished);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"hit.wav", "impact.wav"}));
    EXPECT_EQ(p->hitCounts[f->getId()], 2);
}

TEST_F(GameProjectileTest, ShadowShrinksWithHeightAndVanishesBelowGround) {
    ParticleSystem shadows;
    GameProjectile::shadowParticles = &shadows;
    Game3DProjectile* p = shot(false);
    p->update();
    ASSERT_NE(p->shadow, nullptr);
    EXPECT_EQ(p->shadow->rotationX, 90.0f);
    EXPECT_EQ(p->shadow->alpha, 0.75f);
    struct Case {
        float height, size;
    };
    for (const Case c : {Case{18.0f, 18.0f}, Case{90.0f, 9.0f}, Case{133.2f, 3.6f}, Case{300.0f, 3.6f},
                         Case{-1.0f, 0.0f}}) {
        p->setPosition(0.0f, c.height, 0.0f);
        p->updateAttachments();
        EXPECT_NEAR(p->shadow->width, c.size, 1e-4f) << c.height;
        EXPECT_NEAR(p->shadow->height, c.size, 1e-4f) << c.height;
        EXPECT_FLOAT_EQ(p->shadow->y, 0.03f);
    }
    p->finish(nullptr);
    EXPECT_EQ(p->shadow, nullptr) << "marked dead and let go by destroy";
}

TEST_F(GameProjectileTest, TrailAndBeamDefaults) {
    Game3DProjectile* p = shot(false);
    const GameProjectileTrail* line = p->addTrail(7, -1, -1, -1, -1.0f);
    EXPECT_EQ(line->width, 1.0f);
    EXPECT_EQ(line->spacing, 40.0f);
    EXPECT_EQ(line->color[0], 255.0f);
    EXPECT_EQ(line->color[1], 255.0f);
    EXPECT_EQ(line->color[2], 0.0f);
    EXPECT_EQ(p->addTrail(3, 1, 2, -1, -1.0f)->width, 20.0f);
    EXPECT_EQ(p->addTrail(3, 1, 2, -1, -1.0f)->color[0], 255.0f) << "one -1 takes the whole default";
    EXPECT_EQ(p->addTrail(3, 1, 2, 3, -1.0f)->color[0], 1.0f);

    SingleParticleEffects effects;
    GameProjectile::trailEffects = &effects;
    struct Fire {
        int32_t blend;
        float colour[3], second[3];
    };
    for (const Fire f : {Fire{1, {255, 43, 13}, {255, 106, 0}}, Fire{0, {255, 139, 13}, {255, 175, 0}}}) {
        effects.blendMode = f.blend;
        const GameProjectileTrail* t = p->addTrail(2, -1, -1, -1, -1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t->color[k], f.colour[k]) << f.blend;
            EXPECT_EQ(t->secondaryColor[k], f.second[k]) << f.blend;
        }
    }
    struct Beam {
        int32_t type;
        float width;
        uint32_t c1, c2;
    };
    for (const Beam b : {Beam{101, 12.0f, 0x3DD8EF, 0xFFFFFF}, Beam{100, 30.0f, 0x0074FF, 0xAEFFFF}}) {
        const GameProjectileTrail* beam = p->setBeam(b.type, -1, -1, -1.0f);
        EXPECT_EQ(beam->kind, b.type);
        EXPECT_EQ(beam->width, b.width);
        EXPECT_EQ(beam->color[0], float(b.c1 >> 16));
        EXPECT_EQ(beam->color[1], float((b.c1 >> 8) & 0xFF));
        EXPECT_EQ(beam->color[2], float(b.c1 & 0xFF));
        EXPECT_EQ(beam->secondaryColor[0], float(b.c2 >> 16));
        EXPECT_EQ(beam->secondaryColor[2], float(b.c2 & 0xFF));
    }
    EXPECT_TRUE(p->usesAltTrailEffects(15));
    EXPECT_FALSE(p->usesAltTrailEffects(16));
    EXPECT_FALSE(p->usesAltTrailEffects(-1));
}

// A particle trail's colour of -1 is its particle type's own colour, not black.
TEST_F(GameProjectileTest, AParticleTrailOfTheDefaultColourLeavesItToTheParticleType) {
    struct Recording : SingleParticleEffects {
        std::vector<std::array<int32_t, 3>> colours;
        Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                                float z, float ex, float ey, float ez) override {
            colours.push_back({r, g, b});
            return SingleParticleEffects::spawnParticle(type, r, g, b, size, x, y, z, ex, ey, ez);
        }
    } effects;
    GameProjectile::trailEffects = &effects;
    Game3DProjectile* p = shot(false);
    p->addParticleTrail(10, -1, -1, -1, 4.0f, 8.0f, 0.0f);
    p->addParticleTrail(10, 68, 300, 0, 4.0f, 8.0f, 0.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, 100.0f);
    p->update();
    p->update();
    ASSERT_GE(effects.colours.size(), 2u);
    bool sawDefault = false, sawOwn = false;
    for (const auto& c : effects.colours) {
        if (c == std::array<int32_t, 3>{-1, -1, -1}) sawDefault = true;
        if (c == std::array<int32_t, 3>{68, 255, 0}) sawOwn = true;
        EXPECT_NE(c, (std::array<int32_t, 3>{0, 0, 0})) << "a default trail drawn black";
    }
    EXPECT_TRUE(sawDefault);
    EXPECT_TRUE(sawOwn) << "a colour of its own is still clamped to a byte";
    effects.clearParticles();
    GameProjectile::trailEffects = nullptr;
}

TEST_F(GameProjectileTest, SparksOfALongStepStopAtTheLimit) {
    SingleParticleEffects effects;
    GameProjectile::trailEffects = &effects;
    Game3DProjectile* p = shot(false);
    p->addTrail(0, -1, -1, -1, -1.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, 2000.0f);
    p->update();
    EXPECT_LE(effects.getParticleCount(), GameProjectile::kMaxTrailParticles);
    EXPECT_GT(effects.getParticleCount(), 20) << "one pass of a long step is more than one spark";
    effects.clearParticles();
}

// The lightning beam's three flashes hold for 0.2 s, and take frame 15
// while the effects' shared option is on; a lightning trail's first flashes
// hold as long but keep their frame.
TEST_F(GameProjectileTest, BeamFlashesHoldAndTakeTheSharedFrame) {
    struct Case {
        int32_t kind;  // beam 100, or a kind-6 trail
        bool option;
        float frame;
    };
    const Case cases[] = {{100, false, 6.0f}, {100, true, 15.0f}, {6, true, 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.option);
        SingleParticleEffects effects;
        GameProjectile::trailEffects = &effects;
        SingleParticleEffects::sharedOptionFlag = c.option;
        Game3DProjectile* p = shot(false);
        if (c.kind == 100) p->setBeam(100, -1, -1, -1.0f);
        else p->addTrail(6, -1, -1, -1, 10.0f);
        p->range = 300.0f;
        p->fireInDirection(1.0f, 0.0f, 0.0f, 50.0f);
        p->update();
        if (c.kind == 6) p->update();
        SingleParticleEffects::sharedOptionFlag = false;
        int flashes = 0;
        for (ParticleLink* l = effects.firstParticle; l; l = l->next) {
            const Particle* q = static_cast<const Particle*>(l);
            if (q->type != 21) continue;
            ++flashes;
            EXPECT_FLOAT_EQ(q->userData[0], 0.2f);
            EXPECT_EQ(float(q->frame), c.frame);
        }
        EXPECT_EQ(flashes, 3);
        effects.clearParticles();
        p->destroy(true);
        GameProjectile::trailEffects = nullptr;
    }
}

TEST_F(GameProjectileTest, BeamsLinesAndPuffsGoThroughTheEffectsSeam) {
    test::RecordingFighterEffects effects;
    effects.makeEffects = true;
    Game3DProjectile* p = shot(false);
    p->setBeam(101, -1, -1, -1.0f);
    p->addTrail(7, -1, -1, -1, 3.0f);
    // A fast puff trail would make 1000 / 6 puffs a step.
    p->addTrail(3, -1, -1, -1, -1.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, 1000.0f);
    p->update();
    const auto looks = effects.callsNamed("setLightningLook");
    ASSERT_EQ(looks.size(), 3u) << "two beam bolts and the line";
    EXPECT_EQ(looks[0].args[0], float(0x3DD8EF));
    EXPECT_EQ(looks[0].args[1], float(0xFFFFFF));
    EXPECT_EQ(looks[0].args[4], 12.0f * 0.45f);
    EXPECT_EQ(looks[2].args[0], float(0xFFFF00));
    EXPECT_EQ(looks[2].args[3], 120.0f) << "the line's size value is its spacing";
    const auto energy = effects.callsNamed("spawnEnergyExplosion");
    ASSERT_EQ(energy.size(), 1u);
    EXPECT_FLOAT_EQ(energy[0].args[5], 0.12f);
    EXPECT_EQ(effects.callsNamed("makeSwirlingEnergyEffect").size(), size_t(GameProjectile::kMaxTrailParticles));
    EXPECT_FLOAT_EQ(effects.callsNamed("fadeOutAfter")[0].args[0], 50.0f / 1000.0f * 0.08f);
    p->update();
    EXPECT_EQ(effects.callsNamed("makeLightningEffect").size(), 4u) << "the beam's bolts once, a line each step";
}

// The ribbon: one point every `spacing` along the step, two crossed
// segments a point (four with a second colour), each growing, then shrinking
// and fading on the animator's clock, and freed only once nothing writes it.
TEST_F(GameProjectileTest, RibbonSegmentsGrowFadeAndAreFreedAfterTheirAnimations) {
    Game3DProjectile* p = shot(false);
    GameProjectileTrail* trail = p->addTrail(5, -1, -1, -1, -1.0f);
    ASSERT_EQ(trail->spacing, 16.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, 40.0f);
    p->update();
    auto* ribbon = dynamic_cast<Effect*>(p->ribbonEffect.get());
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->parent, &h.world());
    const int first = ribbon->getParticleCount();
    EXPECT_TRUE(first >= 2 && first % 2 == 0) << first;
    const float x0 = p->x;
    p->update();
    const float step = p->x - x0;
    const int points = int(std::ceil(step / 16.0f));
    ASSERT_GT(points, 1);
    EXPECT_EQ(ribbon->getParticleCount(), first + 2 * points);

    auto* last = static_cast<Particle*>(ribbon->lastParticle);
    auto* before = last->prevParticle();
    EXPECT_EQ(last->frame, 8);
    EXPECT_EQ(last->width, 128.0f);
    EXPECT_FLOAT_EQ(last->scaleX, 0.05f * 20.0f);
    EXPECT_EQ(last->scaleY, 0.0f) << "grows from nothing";
    EXPECT_EQ(last->userData[1], 64.0f);
    EXPECT_EQ(last->rotationY, 90.0f);
    EXPECT_EQ(before->rotationY, 0.0f);
    EXPECT_EQ(last->rotationZ, last->rotationX + 180.0f);
    EXPECT_EQ(last->rotationX, before->rotationX) << "one angle a point";
    EXPECT_LT(std::fabs(last->rotationX), 5.0f);
    EXPECT_FLOAT_EQ(last->x, x0 + 16.0f * float(points - 1) + 40.0f * 6.0f) << "ahead by speed x 6";

    globalAnimator().advanceBy(0.2f);
    EXPECT_FLOAT_EQ(last->scaleY, 0.075f * 20.0f);
    EXPECT_EQ(last->alpha, 1.0f);
    // Paused with the projectile: nothing fades, nothing is freed.
    p->pause();
    globalAnimator().advanceBy(2.0f);
    ribbon->updateSystem();
    EXPECT_EQ(last->alpha, 1.0f);
    EXPECT_EQ(ribbon->getParticleCount(), first + 2 * points);
    p->resume();
    globalAnimator().advanceBy(0.79f);
    ribbon->updateSystem();
    EXPECT_EQ(ribbon->getParticleCount(), first + 2 * points) << "still fading";
    EXPECT_LT(last->alpha, 0.1f);
    globalAnimator().advanceBy(0.1f);
    ribbon->updateSystem();
    EXPECT_EQ(ribbon->getParticleCount(), 0);

    // The projectile gone, its ribbon leaves the world once its last segment has.
    p->update();
    Reference watch(ribbon);
    p->destroy(false);
    EXPECT_TRUE(watch) << "segments still fading";
    globalAnimator().advanceBy(1.2f);
    ribbon->updateSystem();
    ribbon->updateSystem();
    deleteDeferredObjects();
    EXPECT_FALSE(watch);
}

TEST_F(GameProjectileTest, RibbonOfASecondColourOrABrokenSpacingStaysBounded) {
    struct Case {
        float spacing;
        bool secondColour;
        int perPoint;
    };
    for (const Case c : {Case{16.0f, true, 4}, Case{0.0f, false, 2},
                         Case{std::numeric_limits<float>::quiet_NaN(), false, 2}, Case{0.001f, false, 2}}) {
        Game3DProjectile* p = shot(false);
        GameProjectileTrail* trail = p->addTrail(5, 10, 20, 30, 10.0f);
        trail->spacing = c.spacing;
        if (c.secondColour) trail->secondaryColor[0] = trail->secondaryColor[1] = trail->secondaryColor[2] = 200.0f;
        if (!c.secondColour) EXPECT_FALSE(trail->hasSecondaryColor());
        p->fireInDirection(0.0f, 0.0f, 1.0f, 50.0f);
        p->update();
        p->update();
        auto* ribbon = dynamic_cast<Effect*>(p->ribbonEffect.get());
        ASSERT_NE(ribbon, nullptr);
        EXPECT_LE(ribbon->getParticleCount(), 2 * GameProjectile::kMaxTrailParticles) << "two steps";
        EXPECT_EQ(ribbon->getParticleCount() % c.perPoint, 0) << c.spacing;
        auto* last = static_cast<Particle*>(ribbon->lastParticle);
        EXPECT_EQ(last->red, c.secondColour ? 200 : 10) << c.spacing;
        p->destroy(false);
        deleteDeferredObjects();
    }
}

TEST_F(GameProjectileTest, LaunchesThatAreNotFiniteChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LoggingFighter* f = enemy("a", 100.0f, 0.0f);
    Game3DProjectile* p = shot(false);
    p->fireInDirection(nan, 0.0f, 0.0f, 5.0f);
    p->fireInDirection(1.0f, 0.0f, 0.0f, inf);
    p->fireAtTarget(f, 5.0f, nan, 0.0f, 0.0f);
    EXPECT_EQ(p->flyTo(f, 0, inf, 0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(p->flightMode, GameProjectile::kNone);
    EXPECT_EQ(p->target, nullptr);
    EXPECT_EQ(p->moveSpeed, 5.0f);
    const int32_t draws = syncRandomDrawCount();
    EXPECT_EQ(Game3DProjectile::animateFlight(p, 240, 240, 0, 0, 1.0f, nan, 0.0f, 0.0f, 50.0f, 1.0f), nullptr);
    EXPECT_EQ(syncRandomDrawCount(), draws) << "nothing drawn";
    p->update();
    EXPECT_EQ(p->x, 0.0f);
}

TEST_F(GameProjectileTest, TimedFlightUsesTheFramesOwnStep) {
    Game3DWeapon* w = weapon(false);
    w->range = 120.0f;
    Game3DProjectile* p = shot(w);
    p->fireInDirectionTimed(1.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(p->moveSpeed, 120.0f / (2.0f * 60.0f));
    p->fireInDirectionTimed(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(p->moveSpeed, 0.0f);
    // Unpaced frames: no set rate, the frame's own step still counts.
    setFrameRate(0.0f);
    p->fireInDirectionTimed(1.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_TRUE(std::isfinite(p->moveSpeed));
    EXPECT_FLOAT_EQ(p->moveSpeed, 120.0f * frameStep() / 2.0f);
    setFrameRate(60.0f);
}

}  // namespace
}  // namespace keld
