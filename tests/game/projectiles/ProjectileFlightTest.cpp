// The projectile's steps around the flight: the fly-by sound near the
// controlled hero and its budget, castle walls (blocked zones, a castle's
// wall zone, the exceptions, the battle's queued changes), the magic kinds'
// launch bursts and bolts, the flames of kind 12 and the slash wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/display/sprite/Sprite.h"
#include "framework/teams/GameTeam.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/projectiles/Projectile.h"
#include "tests/game/projectiles/ProjectileTestKit.h"

namespace keld {
namespace {

using test::ProjectileKit;

int flyBySounds(const test::CombatHarness& h) {
    int n = 0;
    for (const std::string& name : h.playingSounds()) {
        for (const std::string& flyBy : test::flyBySoundNames()) n += name == flyBy;
    }
    return n;
}

class ProjectileFlightTest : public ::testing::Test {
protected:
    ProjectileKit kit;
    test::CombatHarness& h = kit.h;
};

TEST_F(ProjectileFlightTest, AnArrowPassingTheControlledHeroWhizzesOnceAndSpendsHalfTheBudget) {
    auto* hero = kit.dummy(1, 0.0f, 0.0f);
    auto* enemy = kit.archer(2, -300.0f, 60.0f);
    h.asDevice(1, hero);
    h.battle.budget = 0.75f;
    // 60 to the side of the hero, along +x.
    // 5 a frame from the frame after it joins.
    Projectile* p = kit.shoot(enemy, 1, {-150.0f, 20.0f, 60.0f}, {1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(p->flyBy);
    h.step(20);
    // Still coming: within 100 but not past 60 degrees yet.
    EXPECT_EQ(flyBySounds(h), 0);
    EXPECT_TRUE(p->flyBy);
    h.step(10);
    EXPECT_EQ(flyBySounds(h), 1);
    EXPECT_FLOAT_EQ(h.battle.budget, 0.25f);
    EXPECT_FALSE(p->flyBy);
    h.step(10);
    EXPECT_EQ(std::count(h.battle.calls.begin(), h.battle.calls.end(), "spendFlyBy 0.5"), 1);
}

TEST_F(ProjectileFlightTest, ALobbedArrowWhizzesOnlyOncePastTheHero) {
    auto* hero = kit.dummy(1, 0.0f, 0.0f);
    auto* enemy = kit.archer(2, -300.0f, 60.0f);
    h.asDevice(1, hero);
    h.battle.budget = 0.75f;
    // A lob has no direction of its own: its last step tells where it goes.
    Projectile* p = kit.shoot(enemy, 1, {-90.0f, 20.0f, 60.0f}, {1.0f, 0.0f, 0.0f});
    p->flyArc(1.5f, {150.0f, 20.0f, 60.0f}, 20.0f);
    p->direction[0] = 0.0f;
    ASSERT_EQ(p->flightMode, GameProjectile::kAnimated);
    // 240 over 90 frames: about x -55 after 13 updates.
    h.step(14);
    ASSERT_LT(std::hypot(p->x - hero->x, p->z - hero->z), 100.0f);
    ASSERT_LT(p->x, -35.0f);
    // Within 100 and coming: not yet.
    EXPECT_EQ(flyBySounds(h), 0);
    EXPECT_TRUE(p->flyBy);
    h.step(30);
    EXPECT_EQ(flyBySounds(h), 1);
    EXPECT_FALSE(p->flyBy);
}

TEST_F(ProjectileFlightTest, TheHerosOwnArrowNeverWhizzes) {
    auto* hero = kit.archer(1, 0.0f, 0.0f);
    h.asDevice(1, hero);
    h.battle.budget = 0.75f;
    Projectile* p = kit.shoot(hero, 1, {-60.0f, 20.0f, 30.0f}, {1.0f, 0.0f, 0.0f});
    h.step(16);
    EXPECT_EQ(flyBySounds(h), 0);
    EXPECT_TRUE(p->flyBy);
    EXPECT_FLOAT_EQ(h.battle.budget, 0.75f);
}

TEST_F(ProjectileFlightTest, TwoShotsPassingTogetherPlayOneSoundAndBothStopAsking) {
    auto* hero = kit.dummy(1, 0.0f, 0.0f);
    auto* enemy = kit.archer(2, -300.0f, 60.0f);
    h.asDevice(1, hero);
    // Half a second of the battle's refill.
    h.battle.budget = 0.5f;
    Projectile* bullet = kit.shoot(enemy, 18, {-60.0f, 20.0f, 40.0f}, {1.0f, 0.0f, 0.0f});
    Projectile* arrow = kit.shoot(enemy, 1, {-60.0f, 20.0f, -40.0f}, {1.0f, 0.0f, 0.0f});
    const int32_t draws = test::CombatHarness::syncDraws([&] { h.step(12); });
    EXPECT_EQ(flyBySounds(h), 1);
    EXPECT_FALSE(bullet->flyBy);
    EXPECT_FALSE(arrow->flyBy);
    EXPECT_LE(h.battle.budget, 0.0f);
    // The sound's variant is a look: nothing synchronised.
    EXPECT_EQ(draws, 0);
}

TEST_F(ProjectileFlightTest, ShotsEndAtWallsBelow160UnlessFromAWallOrByAShooterOnOne) {
    struct Row {
        const char* name;
        float startX, height;
        bool blockStartZone;
        int32_t shooterTargetType;
        float shooterX;
        bool queuedUnblock;
        bool castleZone;
        bool ends;
    };
    // The wall zone is x 80 to 120 around z 0; the shot starts at startX
    // flying +x at 5 a frame.
    const Row rows[] = {
        {"into a blocked zone", 0.0f, 20.0f, false, 0, -100.0f, false, false, true},
        {"over the wall", 0.0f, 170.0f, false, 0, -100.0f, false, false, false},
        {"fired from a blocked zone", 60.0f, 20.0f, true, 0, -100.0f, false, false, false},
        {"by a shooter on a wall within 300", 0.0f, 20.0f, false, 3, -100.0f, false, false, false},
        {"by a shooter on a wall farther off", 0.0f, 20.0f, false, 3, -400.0f, false, false, true},
        {"the battle opened the zone", 0.0f, 20.0f, false, 0, -100.0f, true, false, false},
        {"into a castle's wall zone", 0.0f, 20.0f, false, 0, -100.0f, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::LevelMeshScope level;
        NavMeshZone* wall = level.zoneAt(100.0f, 0.0f);
        ASSERT_NE(wall, nullptr);
        level.mesh().blockZone(wall);
        if (row.blockStartZone) level.mesh().blockZone(level.zoneAt(row.startX, 0.0f));
        if (row.queuedUnblock) h.battle.pendingZones = {wall->index};
        GameTeam side(3, false);
        if (row.castleZone) {
            side.gatePosition = {100.0f, 0.0f, 0.0f};
            h.state.teams[3] = &side;
            h.battle.castles[3] = {};
        }
        auto* shooter = kit.archer(1, row.shooterX, -150.0f);
        shooter->targetTypeId = row.shooterTargetType;
        shooter->setPosition(row.shooterX, 0.0f, 0.0f);
        Projectile* p = kit.shoot(shooter, 1, {row.startX, row.height, 0.0f}, {1.0f, 0.0f, 0.0f});
        p->collideWithGround = false;
        TypedReference<Projectile> alive(p);
        h.step(30);
        Projectile* still = alive.get();
        const bool ended = !still || still->finished;
        EXPECT_EQ(ended, row.ends);
        if (row.ends && still) {
            EXPECT_LT(still->x, 130.0f);
        }
        if (row.queuedUnblock) {
            EXPECT_TRUE(h.battle.pendingZones.empty());
            EXPECT_FALSE(wall->blocked);
        }
        h.state.teams.erase(3);
        h.battle.castles.clear();
        test::destroyLiveProjectiles();
        shooter->destroy(true);
        h.step(1);
    }
}

TEST_F(ProjectileFlightTest, LightningKindsBurstAtLaunchAndDrawABoltEachUpdate) {
    auto* mage = kit.archer(1, -300.0f, -300.0f);
    for (int32_t kind : {11, 13, 14, 17}) {
        SCOPED_TRACE(kind);
        const int bursts = kit.effects<EnergyExplosionEffect>();
        Projectile* p = kit.shoot(mage, kind, {0.0f, 30.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        // It joins the behaviours' pass on the next frame.
        h.step(1);
        LightningEffect* last = nullptr;
        for (int i = 0; i < 3; ++i) {
            const int32_t draws = test::CombatHarness::syncDraws([&] { h.step(1); });
            EXPECT_EQ(draws, 0);
            LightningEffect* bolt = kit.lastEffect<LightningEffect>();
            ASSERT_NE(bolt, nullptr);
            EXPECT_NE(bolt, last);
            last = bolt;
            EXPECT_EQ(bolt->kind, kind == 14 ? 1 : 0);
            // Steps of 5: the least displacement, 20, but 160 for 17.
            EXPECT_FLOAT_EQ(bolt->displacement, kind == 17 ? 160.0f : 20.0f);
            EXPECT_FLOAT_EQ(bolt->segmentLength, 4.0f);
        }
        // The launch's burst, and each bolt's own at its end.
        EXPECT_EQ(kit.effects<EnergyExplosionEffect>(), bursts + 1 + 3);
        p->finish(nullptr);
    }
}

TEST_F(ProjectileFlightTest, AFireStreakLeavesShortFlamesOnlyInTheWorld) {
    auto* mage = kit.archer(1, -300.0f, -300.0f);
    kit.shoot(mage, 12, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    h.step(1);
    FlameEffect* last = nullptr;
    for (int i = 0; i < 3; ++i) {
        h.step(1);
        FlameEffect* flame = kit.lastEffect<FlameEffect>();
        ASSERT_NE(flame, nullptr);
        EXPECT_NE(flame, last);
        last = flame;
        EXPECT_FLOAT_EQ(flame->flameSize, 18.0f);
        EXPECT_TRUE(flame->autoFinish);
    }
    // Outside the world: no parent to leave them in.
    mage->weapon->projectileRef = 12;
    auto* loose = new Projectile(mage->weapon);
    loose->fireInDirection(1.0f, 0.0f, 0.0f, 10.0f);
    const int32_t before = h.world().getNumChildren();
    loose->update();
    EXPECT_EQ(h.world().getNumChildren(), before);
    loose->destroy(false);
}

TEST_F(ProjectileFlightTest, TheSlashWaveScorchesKeepsToThirtyAboveGroundAndFadesAtItsEnd) {
    auto* hero = kit.archer(1, -300.0f, -300.0f);
    hero->weapon->range = 200.0f;
    hero->weapon->maxRange = 200.0f;
    // The marks lie straight in the battle's layer.
    const auto scorches = [&] { return kit.effects<Sprite>(); };
    Projectile* wave = kit.shoot(hero, 20, {0.0f, 50.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(wave->faceDirection);
    h.step(2);
    const int marks = scorches();
    EXPECT_GE(marks, 1);
    h.step(1);
    EXPECT_EQ(scorches(), marks + 1);
    EXPECT_FALSE(wave->faceDirection);
    EXPECT_NEAR(wave->y, h.groundHeight(wave->x, wave->z) + 30.0f, 0.01f);
    EXPECT_FLOAT_EQ(wave->alpha, 1.0f);
    // Steps of 5 to 180 of 200, half way through the fade.
    while (wave->distanceTravelled < 179.0f) h.step(1);
    EXPECT_NEAR(wave->distanceTravelled, 180.0f, 0.01f);
    EXPECT_NEAR(wave->alpha, 0.5f, 1e-4f);
    // The kit's battle has no shadow system: the wave fades without one.
    if (wave->shadow) {
        EXPECT_NEAR(wave->shadow->alpha, 0.2f, 1e-4f);
    }
}

}  // namespace
}  // namespace keld
