// The projectile's hits and impacts: bombs that hit only by their area,
// piercing bolts that end at buildings, the wall-target rule, kind 14's
// range, the explosions by kind, the fire field and poison cloud, Barrage's
// rain, and one volley giving the same checksums on two devices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/abilities/SVAbility.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "game/effects/explosions/SparkExplosionEffect.h"
#include "game/projectiles/Projectile.h"
#include "tests/game/projectiles/ProjectileTestKit.h"

namespace keld {
namespace {

using test::ProjectileKit;

class ProjectileImpactsTest : public ::testing::Test {
protected:
    ProjectileImpactsTest() { archer = kit.archer(1, -300.0f, -300.0f); }
    // A shot of the kind at the point, not yet moved.
    Projectile* at(int32_t kind, const Vector3& point, const Vector3& along = {1.0f, 0.0f, 0.0f}) {
        return kit.shoot(archer, kind, point, along);
    }
    ProjectileKit kit;
    test::CombatHarness& h = kit.h;
    test::ShotCombatant* archer = nullptr;
};

TEST_F(ProjectileImpactsTest, ABombWithoutShootThroughHitsOnlyByItsArea) {
    auto* d = kit.dummy(2, 50.0f, 0.0f);
    archer->weapon->aoe = 60.0f;
    Projectile* bomb = at(5, d->getCenterPosition());
    ASSERT_FLOAT_EQ(bomb->radius, 0.0f);
    bomb->testHits();
    EXPECT_FALSE(bomb->hasHit(d));
    EXPECT_TRUE(d->hits.empty());
    const int fires = kit.effects<ExplosionEffect>();
    bomb->finish(nullptr);
    ASSERT_EQ(d->hits.size(), 1u);
    // The area's explosion, untinted: the bomb has no colour.
    EXPECT_EQ(kit.effects<ExplosionEffect>(), fires + 1);
    EXPECT_EQ(bomb->explosionEffect, 1000);
    EXPECT_FLOAT_EQ(bomb->explosionSize, 0.3f);
}

TEST_F(ProjectileImpactsTest, APiercingBallistaBoltSoundsAtEachUnitAndEndsAtTheFirstBuilding) {
    archer->weapon->shootThrough = 1.0f;
    auto* first = kit.dummy(2, 50.0f, 0.0f);
    auto* second = kit.dummy(2, 100.0f, 0.0f);
    auto* wall = kit.dummy(2, 150.0f, 0.0f);
    wall->modelTypeId = 2;
    auto* behind = kit.dummy(2, 200.0f, 0.0f);
    // Level, a little above the ground it would land on.
    Projectile* bolt = kit.shoot(archer, 2, {0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 20.0f);
    TypedReference<Projectile> alive(bolt);
    h.step(25);
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_EQ(second->hits.size(), 1u);
    EXPECT_EQ(wall->hits.size(), 1u);
    EXPECT_TRUE(behind->hits.empty());
    EXPECT_TRUE(!alive.get() || alive.get()->finished);
    // Both units passed, and the building's blow before the bolt ends there.
    EXPECT_EQ(kit.sounds.count("ballista_hit.wav"), 3);
}

TEST_F(ProjectileImpactsTest, WhileTheShooterAimsAtAWallItsShotsPassTheWallsTargets) {
    auto* onWall = kit.dummy(2, 300.0f, 300.0f);
    onWall->targetTypeId = 3;
    auto* wallTarget = kit.dummy(2, 50.0f, 0.0f);
    wallTarget->targetTypeId = 5;
    auto* unit = kit.dummy(2, 50.0f, 100.0f);
    archer->target = onWall;
    Projectile* p = at(1, wallTarget->getCenterPosition());
    p->testHits();
    EXPECT_TRUE(wallTarget->hits.empty());
    Projectile* q = at(1, unit->getCenterPosition());
    q->testHits();
    EXPECT_EQ(unit->hits.size(), 1u);
    // With a target of its own the rule is off.
    Projectile* own = at(1, wallTarget->getCenterPosition());
    own->setTarget(static_cast<Game3DModel*>(unit));
    own->testHits();
    EXPECT_EQ(wallTarget->hits.size(), 1u);
    archer->target = nullptr;
}

TEST_F(ProjectileImpactsTest, AFastShotHitsWhatItPassedBetweenTwoSteps) {
    // A bodiless fighter: what the model's ray meets is a box 6 wide and 9 high.
    Game3DModel* d = h.place(new Game3DModel("", 0), 2, 0.0f, 0.0f);
    d->endStun();
    d->radius = 20.0f;
    d->setPickBox(-3.0f, 0.0f, -2.0f, 3.0f, 9.0f, 2.0f);
    auto* aside = kit.dummy(2, 0.0f, 80.0f);
    h.step(1);
    // Its spawn pop over: full size.
    d->setScale(1.0f, 1.0f, 1.0f);
    // One step of 100 over the fighter: neither end within the 32 of the
    // spheres, the ray from the start meets its body.
    const auto stepOver = [&](int32_t kind, float height, float z) {
        Projectile* p = at(kind, {40.0f, height, z});
        p->previousPosition[0] = -60.0f;
        p->previousPosition[1] = height;
        p->previousPosition[2] = z;
        p->hasPreviousPosition = true;
        p->direction[0] = 1.0f;
        p->testHits();
        return p;
    };
    EXPECT_TRUE(stepOver(1, 5.0f, 0.0f)->hasHit(d));
    // Over its head, and 40 off the line: out of reach.
    EXPECT_FALSE(stepOver(1, 20.0f, 0.0f)->hasHit(d));
    Projectile* wide = stepOver(1, 5.0f, 40.0f);
    EXPECT_FALSE(wide->hasHit(d));
    EXPECT_FALSE(wide->hasHit(aside));
    // A flat shot counts only the ground plane, whatever its height.
    EXPECT_TRUE(stepOver(10, 300.0f, 20.0f)->hasHit(d));
}

TEST_F(ProjectileImpactsTest, KindFourteenTakesItsRangeFromParam2OnAHit) {
    archer->weapon->setStat("param2", 77.0f);
    archer->weapon->shootThrough = 1.0f;
    auto* d = kit.dummy(2, 50.0f, 0.0f);
    Projectile* p = at(14, d->getCenterPosition());
    p->registerHit(d);
    EXPECT_FLOAT_EQ(p->range, 77.0f);
    EXPECT_FALSE(p->finished);
}

TEST_F(ProjectileImpactsTest, TheExplosionFollowsTheKindAndTheArea) {
    struct Row {
        int32_t kind;
        float aoe;
        bool onGround;
        int fire, energy, dirt, snow, sparks;
    };
    const Row rows[] = {
        // -2 shows nothing, whatever the area.
        {11, 50.0f, false, 0, 0, 0, 0, 0},
        // -1 without an area: nothing, but kind 6's own small burst.
        {6, 0.0f, false, 1, 0, 0, 0, 0},
        {1, 0.0f, false, 0, 0, 0, 0, 0},
        {6, 50.0f, false, 1, 0, 0, 0, 0},
        // An arrow without a colour explodes untinted.
        {1, 50.0f, false, 1, 0, 0, 0, 0},
        // An arrow into the ground throws up dirt.
        {4, 0.0f, true, 0, 0, 1, 0, 0},
        {3, 50.0f, false, 0, 1, 0, 0, 0},
        {15, 50.0f, false, 0, 0, 1, 0, 0},
        {8, 0.0f, false, 0, 0, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind) + " aoe " + std::to_string(int(row.aoe)));
        archer->weapon->aoe = row.aoe;
        Projectile* p = at(row.kind, {0.0f, 40.0f, 0.0f});
        p->hitGround = row.onGround;
        const int fire = kit.effects<ExplosionEffect>(), energy = kit.effects<EnergyExplosionEffect>(),
                  dirt = kit.effects<DirtExplosionEffect>(), snow = kit.effects<SnowExplosionEffect>(),
                  sparks = kit.effects<SparkExplosionEffect>();
        const int32_t draws = test::CombatHarness::syncDraws([&] { p->finish(nullptr); });
        // Nothing of the team 2 near: the area draws nothing either.
        EXPECT_EQ(draws, 0);
        EXPECT_EQ(kit.effects<ExplosionEffect>() - fire, row.fire);
        EXPECT_EQ(kit.effects<EnergyExplosionEffect>() - energy, row.energy);
        EXPECT_EQ(kit.effects<DirtExplosionEffect>() - dirt, row.dirt);
        EXPECT_EQ(kit.effects<SnowExplosionEffect>() - snow, row.snow);
        EXPECT_EQ(kit.effects<SparkExplosionEffect>() - sparks, row.sparks);
        if (row.kind == 1 && row.aoe > 0.0f) {
            EXPECT_EQ(p->tint(), -1);
        }
    }
}

TEST_F(ProjectileImpactsTest, AFireBombLeavesAFireFieldAndALocalSound) {
    test::WorldObjectRecorder objects(&h.services);
    archer->weapon->setStat("duration", 5.0f);
    Projectile* p = at(7, {20.0f, 0.0f, 10.0f});
    const int32_t local = test::CombatHarness::localDraws([&] {
        EXPECT_EQ(test::CombatHarness::syncDraws([&] { p->finish(nullptr); }), 0);
    });
    EXPECT_GE(local, 1);
    ASSERT_EQ(objects.made.size(), 1u);
    EXPECT_EQ(objects.made[0].kind, 10000);
    EXPECT_EQ(objects.made[0].weapon, p->weapon);
    EXPECT_FLOAT_EQ(objects.made[0].x, 20.0f);
    EXPECT_FLOAT_EQ(objects.made[0].z, 10.0f);
    ASSERT_EQ(kit.sounds.played.size(), 1u);
    EXPECT_TRUE(kit.sounds.played[0] == "magic_attack1.wav" || kit.sounds.played[0] == "magic_attack2.wav");

    // The poison bolt leaves its cloud.
    Projectile* poison = at(9, {30.0f, 0.0f, 10.0f});
    poison->finish(nullptr);
    ASSERT_EQ(objects.made.size(), 2u);
    EXPECT_EQ(objects.made[1].kind, 10001);

    // Without a duration, or with nobody wielding the weapon: none.
    archer->weapon->setStat("duration", 0.0f);
    at(7, {0.0f, 0.0f, 0.0f})->finish(nullptr);
    archer->weapon->setStat("duration", 5.0f);
    Projectile* orphan = at(7, {0.0f, 0.0f, 0.0f});
    orphan->weapon->setOwner(nullptr);
    orphan->finish(nullptr);
    EXPECT_EQ(objects.made.size(), 2u);
}

TEST_F(ProjectileImpactsTest, BarragesOwnArrowStartsTheRainWhereItLandsButTheRainsArrowsDoNot) {
    auto* barrage = new SVAbility(129, 1);
    barrage->setOwner(archer);
    barrage->projectileRef = 1;
    barrage->setStat("counter", 3.0f);
    auto* arrow = new Projectile(barrage);
    arrow->setPosition(40.0f, 0.0f, 25.0f);
    h.world().addChild(arrow);
    arrow->finish(nullptr);
    EXPECT_TRUE(barrage->effectPointSet);
    EXPECT_FLOAT_EQ(barrage->effectPoint[0], 40.0f);
    EXPECT_FLOAT_EQ(barrage->effectPoint[2], 25.0f);
    EXPECT_FLOAT_EQ(barrage->getStat("counter"), 2.0f);

    // A rain's arrow falls in flight mode 4.
    barrage->effectPointSet = false;
    auto* falling = new Projectile(barrage);
    h.world().addChild(falling);
    falling->flightMode = GameProjectile::kAnimated;
    falling->finish(nullptr);
    EXPECT_FALSE(barrage->effectPointSet);
    EXPECT_FLOAT_EQ(barrage->getStat("counter"), 2.0f);
    test::destroyLiveProjectiles();
    barrage->destroy();
}

// The checksums and trace of a volley of arrows, bombs and bolts, as the
// device of the local team with its hero and its own local stream sees it.
struct VolleyRecord {
    std::vector<int32_t> checksums;
    std::vector<std::string> lines;
};

VolleyRecord volley(int32_t localTeam, int32_t localSeed) {
    ProjectileKit kit(11);
    // Both devices number the match's projectiles from 1.
    GameProjectile::resetProjectileNumbers();
    test::CombatHarness& h = kit.h;
    std::vector<test::ShotCombatant*> archers;
    std::vector<test::ShotCombatant*> targets;
    const int32_t kinds[] = {1, 2, 5, 11, 18};
    for (int i = 0; i < 5; ++i) {
        auto* a = kit.archer(1, -100.0f + 50.0f * float(i), 100.0f);
        a->retryHitWithWiderReach = 0;
        a->weapon->projectileRef = kinds[i];
        a->weapon->aoe = i == 2 ? 40.0f : 0.0f;
        archers.push_back(a);
        targets.push_back(kit.dummy(2, -100.0f + 50.0f * float(i), -50.0f));
    }
    h.asDevice(localTeam, localTeam == 1 ? archers[0] : targets[0]);
    h.battle.budget = 0.75f;
    seedLocalRandom(localSeed);
    h.step(1);
    for (auto* a : archers) a->fireProjectile(a->weapon);
    h.step(40);
    return {h.checksums(), h.lines()};
}

TEST(ProjectileVolleyTest, OneVolleyGivesTheSameChecksumsOnBothDevices) {
    const VolleyRecord a = volley(1, 3);
    const VolleyRecord b = volley(2, 91);
    ASSERT_FALSE(a.checksums.empty());
    EXPECT_EQ(a.checksums, b.checksums);
    EXPECT_EQ(a.lines, b.lines);
}

}  // namespace
}  // namespace keld
