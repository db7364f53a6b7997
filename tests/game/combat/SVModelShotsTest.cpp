// A combatant's shots: the start point, the count and fan, each delivery
// kind's flight, the aimed shot's deferral to action 115, the trace line
// and its checksum, the shot trail; and projectiles reaching a combatant
// (misses, raised shields, the kept guard break, stuck arrows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "framework/projectiles/GameProjectile.h"
#include "game/equipment/Equipment.h"
#include "support/CombatShotKit.h"
#include "support/RecordingFighterProjectile.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::ShotCombatant;
using test::StandIn;

// The yaw of a direction from the facing -z, in (-180, 180].
float shotYaw(const Vector3& d) {
    float a = float(std::atan2(-double(d.x), -double(d.z)) * 180.0 / 3.14159265358979);
    if (a <= -179.99f) a += 360.0f;
    return a;
}

float shotPitch(const Vector3& d) {
    const double flat = std::sqrt(double(d.x) * d.x + double(d.z) * d.z);
    return float(std::atan2(double(d.y), flat) * 180.0 / 3.14159265358979);
}

class SVModelShotsTest : public ::testing::Test {
protected:
    SVModelShotsTest() { test::writeShotBundle(); }
    ~SVModelShotsTest() override { test::destroyLiveProjectiles(); }

    // A bow stand-in facing -z, its spawn stun over, no point-blank check.
    ShotCombatant* archer(int32_t team, float x, float z, int32_t kind = 801,
                          const std::string& body = "human.rkm2") {
        auto* a = h.place(new ShotCombatant(StandIn::Bow, body), team, x, z);
        a->endStun();
        a->retryHitWithWiderReach = 0;
        a->weapon->projectileType = kind;
        return a;
    }
    ShotCombatant* dummy(int32_t team, float x, float z, const std::string& body = "human.rkm2") {
        auto* d = h.place(new ShotCombatant(StandIn::Melee, body), team, x, z);
        d->endStun();
        return d;
    }

    CombatHarness h{7, 60.0f};
};

// --- Count and fan ---------------------------------------------------------------

TEST_F(SVModelShotsTest, ProjectilesFanOutByTheirCountAndTheTripleShotStep) {
    struct Row {
        const char* name;
        float numProjectiles;
        bool ownItem;
        float tripleShot;
        std::vector<float> yaws;
    };
    const Row rows[] = {
        {"four, no skill: a full ring", 4.0f, false, -1.0f, {0.0f, 90.0f, 180.0f, -90.0f}},
        {"one own shot the skill makes three", 1.0f, true, 3.0f, {0.0f, -15.0f, 15.0f}},
        {"five by the skill", 1.0f, true, 5.0f, {0.0f, -15.0f, 15.0f, -30.0f, 30.0f}},
        {"the skill asked of a weapon not its own: none", 3.0f, false, 9.0f, {0.0f, 120.0f, -120.0f}},
    };
    Equipment bow;
    bow.baseType = 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotCombatant* a = archer(1, 0.0f, 0.0f);
        a->weapon->numProjectiles = row.numProjectiles;
        a->weapon->item = &bow;
        a->ownWeapon = row.ownItem;
        a->tripleShot = row.tripleShot;
        test::RecordingProjectileFactory made;
        a->fireProjectile(a->weapon);
        ASSERT_EQ(made.shots.size(), row.yaws.size());
        for (size_t i = 0; i < row.yaws.size(); ++i) {
            // The engine's sine table: steps of 1/32768 of a turn.
            EXPECT_NEAR(shotYaw(made.shots[i]->direction), row.yaws[i], 0.02f) << i;
            EXPECT_EQ(made.shots[i]->launch, "direction");
            EXPECT_EQ(made.shots[i]->addedToWorld, 1);
        }
        if (row.ownItem) {
            ASSERT_FALSE(a->skillsAsked.empty());
            EXPECT_EQ(a->skillsAsked[0].id, 707);
            EXPECT_EQ(a->skillsAsked[0].value, 1.0f);
            EXPECT_EQ(a->skillsAsked[0].context, 5);
        } else {
            EXPECT_TRUE(a->skillsAsked.empty());
        }
        a->weapon->item = nullptr;
        a->destroy(false);
    }
}

TEST_F(SVModelShotsTest, TheSpreadTurnsEachShotByItsOwnSynchronisedDraw) {
    ShotCombatant* a = archer(1, 0.0f, 0.0f);
    a->weapon->numProjectiles = 3.0f;
    a->weapon->spread = 10.0f;
    test::RecordingProjectileFactory made;
    EXPECT_EQ(CombatHarness::syncDraws([&] { a->fireProjectile(a->weapon); }), 3);
    ASSERT_EQ(made.shots.size(), 3u);
    float turned = 0.0f;
    const float ring[] = {0.0f, 120.0f, -120.0f};
    for (size_t i = 0; i < 3; ++i) {
        float off = shotYaw(made.shots[i]->direction) - ring[i];
        if (off > 180.0f) off -= 360.0f;
        if (off < -180.0f) off += 360.0f;
        EXPECT_LE(std::fabs(off), 10.02f) << i;
        turned = std::max(turned, std::fabs(off));
    }
    EXPECT_GT(turned, 0.05f);
}

TEST_F(SVModelShotsTest, NoProjectilesMakeNothingYetTheTrailIsDrawnInTheWeaponsKind) {
    // The trail kind's drawing, by the particle type it leaves.
    const std::pair<int32_t, int> rows[] = {
        {0, ShootingEffects::kFlashLayer},      {1, ShootingEffects::kTracer},
        {2, ShootingEffects::kBoltBody},        {3, ShootingEffects::kOrb},
        {4, ShootingEffects::kFadingBeam},      {5, ShootingEffects::kBeam},
        {6, ShootingEffects::kSlowFadeBeam},    {7, ShootingEffects::kTravellingBolt},
        {8, ShootingEffects::kSegment},         {9, ShootingEffects::kSmokePuff},
        {42, ShootingEffects::kFlashLayer},
    };
    ShotCombatant* a = archer(1, 0.0f, 0.0f);
    a->weapon->numProjectiles = 0.0f;
    test::BattleShotEffects trails(h.world());
    test::RecordingProjectileFactory made;
    for (const auto& [kind, type] : rows) {
        SCOPED_TRACE(kind);
        a->weapon->shotTrailKind = kind;
        EXPECT_EQ(a->fireProjectile(a->weapon), nullptr);
        EXPECT_GT(trails.count(type), 0);
        trails.clear();
    }
    EXPECT_TRUE(made.shots.empty());
    // Without the flag, no trail.
    a->weapon->showShotEffect = false;
    a->fireProjectile(a->weapon);
    EXPECT_EQ(trails.shots->getParticleCount(), 0);
}

// --- Flights ---------------------------------------------------------------------

TEST_F(SVModelShotsTest, AnArcedShotFliesStraightAtATargetNearerThan300) {
    struct Row {
        float distance;
        bool arced;
    };
    for (const Row row : {Row{299.0f, false}, Row{300.0f, true}}) {
        SCOPED_TRACE(row.distance);
        ShotCombatant* a = archer(1, 0.0f, 100.0f, 805);
        a->weapon->range = 300.0f;
        ShotCombatant* t = dummy(2, 0.0f, 100.0f - row.distance);
        a->setTarget(t);
        test::RecordingProjectileFactory made;
        a->fireProjectile(a->weapon);
        ASSERT_EQ(made.shots.size(), 1u);
        const test::RecordingFighterProjectile& shot = *made.shots[0];
        EXPECT_EQ(shot.launch, "direction");
        if (row.arced) {
            EXPECT_NEAR(shotPitch(shot.direction), 5.0f, 1e-3f);
            EXPECT_NEAR(shotYaw(shot.direction), 0.0f, 1e-3f);
            EXPECT_EQ(shot.offsetName, "gravity");
            EXPECT_NEAR(shot.offset.y, -0.01f, 1e-7f);
            EXPECT_EQ(shot.offset.x, 0.0f);
        } else {
            // At the target's centre from the start point.
            const Vector3 s = made.made[0].muzzle;
            const Vector3 c = t->getCenterPosition();
            const float length = distance3D(s, c);
            EXPECT_NEAR(shot.direction.x, (c.x - s.x) / length, 1e-5f);
            EXPECT_NEAR(shot.direction.y, (c.y - s.y) / length, 1e-5f);
            EXPECT_NEAR(shot.direction.z, (c.z - s.z) / length, 1e-5f);
            EXPECT_TRUE(shot.offsetName.empty());
        }
        a->destroy(false);
        t->destroy(false);
    }
}

TEST_F(SVModelShotsTest, ALobRisesByItsKindsHeightScaledByTheDistanceOverTheRange) {
    struct Row {
        const char* name;
        int32_t shooterType;
        float rangeOverDistance;
        float height;
    };
    const Row rows[] = {{"at the full range", 0, 1.0f, 132.0f},
                        {"at half the range", 0, 2.0f, 66.0f},
                        {"a shooter of type 1101", 1101, 1.0f, 532.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotCombatant* a = archer(1, 0.0f, 0.0f, 802);
        a->typeId = row.shooterType;
        const Vector3 s = a->getProjectileStartPoint(a->weapon);
        h.world().hasAimPoint = true;
        h.world().aimPoint = {s.x, s.y, s.z - 250.0f};
        const Vector3 end{s.x, h.groundHeight(s.x, s.z - 250.0f), s.z - 250.0f};
        a->weapon->range = distance3D(s, end) * row.rangeOverDistance;
        test::RecordingProjectileFactory made;
        EXPECT_EQ(CombatHarness::syncDraws([&] { a->fireProjectile(a->weapon); }), 2);
        ASSERT_EQ(made.shots.size(), 1u);
        const test::RecordingFighterProjectile& shot = *made.shots[0];
        EXPECT_EQ(shot.launch, "arc");
        EXPECT_NEAR(shot.apexHeight - s.y, row.height, 1e-2f);
        EXPECT_NEAR(shot.aim.y, end.y, 1e-4f);
        const float dist = distance3D(s, end);
        EXPECT_NEAR(shot.flightSeconds, (dist * 0.0005f + row.height * 0.01f) * a->weapon->projectileSpeed, 1e-3f);
        h.world().hasAimPoint = false;
        a->destroy(false);
    }
}

TEST_F(SVModelShotsTest, ArcedShotsOfACombatantWithAbility127FlyStraightAndThrough) {
    for (const bool ability : {false, true}) {
        SCOPED_TRACE(ability);
        ShotCombatant* a = archer(1, 0.0f, 200.0f, 806);
        if (ability) {
            auto* piercing = new SVWeapon;
            piercing->typeId = 127;
            a->addWeapon(piercing, false);
        }
        ShotCombatant* t = dummy(2, 0.0f, -200.0f);
        a->setTarget(t);
        // The kit's projectiles: the framework's.
        auto* shot = a->fireProjectile(a->weapon);
        ASSERT_NE(shot, nullptr);
        auto* projectile = dynamic_cast<GameProjectile*>(shot->projectileObject());
        ASSERT_NE(projectile, nullptr);
        EXPECT_EQ(projectile->flightMode, GameProjectile::kStraight);
        EXPECT_EQ(projectile->hitsLeft, ability ? -1 : 1);
        EXPECT_EQ(projectile->directionOffsets.count("gravity"), ability ? 0u : 1u);
        projectile->destroy(false);
        a->destroy(false);
        t->destroy(false);
    }
}

TEST_F(SVModelShotsTest, ASeekingShotSeeksParam1TargetsUnlessACrystalTowersChanceFails) {
    struct Row {
        const char* name;
        int32_t type;
        float chance;
        int32_t seeks;
    };
    const Row rows[] = {{"a unit", 0, 0.0f, 3}, {"a crystal tower whose chance fails", 2005, 0.0f, 0},
                        {"a crystal tower whose chance holds", 2005, 1.0f, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotCombatant* a = archer(1, 0.0f, 0.0f, 808);
        a->typeId = row.type;
        a->weapon->param1 = 3.0f;
        a->weapon->chance = row.chance;
        test::RecordingProjectileFactory made;
        a->fireProjectile(a->weapon);
        ASSERT_EQ(made.shots.size(), 1u);
        EXPECT_EQ(made.shots[0]->launch, "seek");
        EXPECT_EQ(made.shots[0]->seekCount, row.seeks);
        EXPECT_NE(made.shots[0]->seekCandidates, nullptr);
        a->destroy(false);
    }
}

TEST_F(SVModelShotsTest, AShotOfKind809FliesToTheFirstStruckModelElseStraight) {
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead);
        ShotCombatant* a = archer(1, 0.0f, 0.0f, 809);
        a->weapon->range = 200.0f;
        ShotCombatant* t = dummy(2, ahead ? 0.0f : 300.0f, ahead ? -120.0f : 0.0f);
        t->centerOffset[1] = 7.0f;
        test::RecordingProjectileFactory made;
        a->fireProjectile(a->weapon);
        ASSERT_EQ(made.shots.size(), 1u);
        if (ahead) {
            EXPECT_EQ(made.shots[0]->launch, "target");
            EXPECT_EQ(made.shots[0]->launchTarget, t);
            EXPECT_EQ(made.shots[0]->aim.y, 7.0f);
            EXPECT_EQ(made.shots[0]->launchSpeed, a->weapon->projectileSpeed);
        } else {
            EXPECT_EQ(made.shots[0]->launch, "direction");
        }
        a->destroy(false);
        t->destroy(false);
    }
}

TEST_F(SVModelShotsTest, PointBlankTargetsAreStruckByTheNewProjectileAtOnce) {
    ShotCombatant* a = archer(1, 0.0f, 0.0f);
    a->retryHitWithWiderReach = 1;
    a->radius = 10.0f;
    const float range = a->weapon->maxRange;
    ShotCombatant* close = dummy(2, 0.0f, -12.0f);
    ShotCombatant* far = dummy(2, 0.0f, -150.0f);
    test::RecordingProjectileFactory made;
    a->fireProjectile(a->weapon);
    ASSERT_EQ(made.shots.size(), 1u);
    EXPECT_EQ(made.shots[0]->hitPointsOn, std::vector<Game3DModel*>{close});
    ASSERT_EQ(close->hits.size(), 1u);
    EXPECT_EQ(close->hits[0].weapon, a->weapon);
    EXPECT_TRUE(far->hits.empty());
    // The search's reach and arc are the weapon's again.
    EXPECT_EQ(a->weapon->maxRange, range);
    // A building makes no point-blank check.
    a->modelTypeId = 2;
    a->fireProjectile(a->weapon);
    EXPECT_EQ(close->hits.size(), 1u);
}

TEST_F(SVModelShotsTest, NothingIsFiredOutsideTheWorldOrUnderAnOrderWithoutATarget) {
    struct Row {
        const char* name;
        bool inWorld;
        int32_t order;
        bool target;
        size_t shots;
    };
    const Row rows[] = {{"in the world", true, Game3DModel::ORDER_NONE, false, 1},
                        {"outside the display list", false, Game3DModel::ORDER_NONE, false, 0},
                        {"moving on an order, no target", true, Game3DModel::ORDER_MOVE_TO, false, 0},
                        {"on an order with a target", true, Game3DModel::ORDER_ATTACK_MOVE, true, 1},
                        {"holding its place, no target", true, Game3DModel::ORDER_HOLD_POSITION, false, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotCombatant* a = archer(1, 0.0f, 0.0f);
        ShotCombatant* t = dummy(2, 0.0f, -300.0f);
        if (row.target) a->setTarget(t);
        a->order = row.order;
        if (!row.inWorld) a->parent->removeChild(a);
        test::RecordingProjectileFactory made;
        a->fireProjectile(a->weapon);
        EXPECT_EQ(made.shots.size(), row.shots);
        a->order = Game3DModel::ORDER_NONE;
        if (!a->parent) h.world().addChild(a);
        a->destroy(false);
        t->destroy(false);
    }
}

TEST_F(SVModelShotsTest, ACombatantSteeredTowardAModelFacesItBeforeItShoots) {
    for (const bool canTurn : {true, false}) {
        SCOPED_TRACE(canTurn);
        ShotCombatant* a = archer(1, 0.0f, 0.0f);
        ShotCombatant* followed = dummy(2, 150.0f, 0.0f);
        ASSERT_NE(a->movement, nullptr);
        a->movement->setFollowedModel(followed);
        a->movement->turningEnabled = canTurn ? 1 : 0;
        test::RecordingProjectileFactory made;
        a->fireProjectile(a->weapon);
        if (canTurn) {
            ASSERT_EQ(made.shots.size(), 1u);
            EXPECT_NEAR(a->getForwardVector().x, 1.0f, 1e-3f);
            EXPECT_NEAR(made.shots[0]->direction.x, 1.0f, 1e-3f);
        } else {
            EXPECT_TRUE(made.shots.empty());
        }
        a->movement->setFollowedModel(nullptr);
        a->destroy(false);
        followed->destroy(false);
    }
}

// --- Aimed shots and the trace -------------------------------------------------------

TEST_F(SVModelShotsTest, AnAimedShotOfAPlayersHeroWaitsOnEveryDeviceForAction115) {
    const auto executed115 = [&] {
        int n = 0;
        for (const LockstepAction& a : h.actions().executed) n += a.actionId == 115;
        return n;
    };
    h.world().aimedByPlayers = true;
    // Player 1's hero on its own device, then player 2's hero seen from it.
    for (const int32_t player : {1, 2}) {
        SCOPED_TRACE(player);
        ShotCombatant* a = archer(player, 0.0f, 0.0f);
        a->playerNumber = player;
        test::RecordingProjectileFactory made;
        const int before = executed115();
        EXPECT_EQ(a->fireProjectile(a->weapon), nullptr);
        EXPECT_TRUE(made.shots.empty());
        EXPECT_EQ(a->pendingAimedAttacks.size(), 1u);
        h.step(4);
        if (player == 1) {
            ASSERT_EQ(executed115(), before + 1);
            EXPECT_EQ(h.actions().executed.back().intParam, a->unitNumber);
        } else {
            // Nothing is sent from here: the peer's action comes in.
            EXPECT_EQ(executed115(), before);
            EXPECT_TRUE(made.shots.empty());
            h.actions().script(std::to_string(h.turns().currentTurn()) + " 2 115 " + std::to_string(a->unitNumber) +
                               " 0 30 40 0 0");
            h.step(2);
            EXPECT_EQ(executed115(), before + 1);
            // Fired from the sent pose, a little right of its centre line.
            ASSERT_EQ(made.shots.size(), 1u);
            EXPECT_NEAR(shotYaw(made.shots[0]->direction), 1.5f, 0.02f);
        }
        ASSERT_EQ(made.shots.size(), 1u);
        EXPECT_TRUE(a->pendingAimedAttacks.empty());
        a->destroy(false);
    }
}

TEST_F(SVModelShotsTest, EachProjectileWritesItsLineAndAddsItsStartPointTruncated) {
    ShotCombatant* a = archer(1, 10.7f, -3.4f);
    a->weapon->numProjectiles = 2.0f;
    const Vector3 s = a->getProjectileStartPoint(a->weapon);
    const int32_t before = lockstepChecksum();
    const size_t lines = h.lines().size();
    a->fireProjectile(a->weapon);
    const int64_t once = int64_t(std::trunc(s.x)) + int64_t(std::trunc(s.y)) + int64_t(std::trunc(s.z));
    EXPECT_EQ(uint32_t(lockstepChecksum()) - uint32_t(before), uint32_t(2 * once));
    std::vector<std::string> created;
    for (size_t i = lines; i < h.lines().size(); ++i) {
        if (h.lines()[i].rfind(">> create projectile ", 0) == 0) created.push_back(h.lines()[i]);
    }
    ASSERT_EQ(created.size(), 2u);
    char at[96];
    std::snprintf(at, sizeof at, " at %f, %f, %f ... shoot dummy = shoot", double(s.x), double(s.y), double(s.z));
    EXPECT_NE(created[0].find(at), std::string::npos) << created[0];
    // The kit's projectiles are numbered in creation order.
    const int first = std::atoi(created[0].c_str() + 21);
    EXPECT_EQ(std::atoi(created[1].c_str() + 21), first + 1);
}

TEST_F(SVModelShotsTest, TheStartPointIsTheHandTheShootDummyOrBeforeTheBody) {
    ShotCombatant* hero = archer(1, 0.0f, 0.0f, 801, test::kShotHeroBody);
    const auto bone = [&](const char* name) {
        const std::array<float, 3> p = hero->getAttachPointPosition(name, true);
        return Vector3{p[0], p[1], p[2]};
    };
    const size_t lines = h.lines().size();
    const Vector3 dummyPoint = hero->getProjectileStartPoint(hero->weapon);
    EXPECT_EQ(distance3D(dummyPoint, bone("shoot")), 0.0f);
    ASSERT_EQ(h.lines().size(), lines + 1);
    EXPECT_EQ(h.lines().back().rfind(">> " + std::to_string(hero->unitId) + ": get projectile start point: dummy = shoot", 0),
              0u)
        << h.lines().back();
    hero->weapon->typeId = 641;
    EXPECT_EQ(distance3D(hero->getProjectileStartPoint(hero->weapon), bone("r_hand")), 0.0f);
    // A body without the dummy: the centre, a radius ahead.
    ShotCombatant* plain = archer(1, 50.0f, 0.0f);
    plain->radius = 6.0f;
    const Vector3 c = plain->getCenterPosition();
    const Vector3 s = plain->getProjectileStartPoint(plain->weapon);
    EXPECT_NEAR(s.x, c.x, 1e-4f);
    EXPECT_NEAR(s.z, c.z - 6.0f, 1e-4f);
}

TEST_F(SVModelShotsTest, AHandItemsShootBoneIsTheStartPointOfItsWeapon) {
    struct Row {
        const char* name;
        const char* slot;
        int32_t weaponType;
        int32_t baseType;
        bool ownItem;  // the weapon was made from the item
        bool onThisUnit;
        bool fromBow;
    };
    const Row rows[] = {
        {"the weapon's item in the right hand", "rhand", 0, 1, true, true, true},
        {"its item in the left hand", "lhand", 0, 1, true, true, true},
        {"a bow ability: a bow of base type 6 in either hand", "lhand", 128, 6, false, true, true},
        {"a bow ability, the hand's item no bow", "rhand", 129, 1, false, true, false},
        {"another weapon's item", "rhand", 0, 1, false, true, false},
        {"an item last worn by another unit", "rhand", 0, 1, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotCombatant* hero = archer(1, 0.0f, 0.0f, 801, test::kShotHeroBody);
        Equipment item;
        item.baseType = row.baseType;
        item.modelName = test::kShotBowPart;
        item.equippedOnUnitId = row.onThisUnit ? hero->unitId : hero->unitId + 1;
        hero->equippedObjects[row.slot] = &item;
        Model* bow = hero->addPart(test::kShotBowPart, true);
        ASSERT_NE(bow, nullptr);
        bow->setPosition(4.0f, 6.0f, 0.0f);
        hero->weapon->item = row.ownItem ? &item : nullptr;
        auto* other = new Equipment();
        if (!row.ownItem && row.weaponType == 0) hero->weapon->item = other;
        hero->weapon->typeId = row.weaponType;
        const std::array<float, 3> shoot = bow->getAttachPointPosition("shoot", true);
        const std::array<float, 3> dummy = hero->getAttachPointPosition("shoot", true);
        const std::array<float, 3> want = row.fromBow ? shoot : dummy;
        const Vector3 s = hero->getProjectileStartPoint(hero->weapon);
        EXPECT_EQ(distance3D(s, Vector3{want[0], want[1], want[2]}), 0.0f);
        hero->weapon->item = nullptr;
        hero->equippedObjects.clear();
        other->destroy();
        hero->destroy(false);
    }
}

// --- Projectiles reaching a combatant ------------------------------------------------

TEST_F(SVModelShotsTest, ARaisedShieldStopsAProjectileWithinHalfItsBlockAngle) {
    struct Row {
        const char* name;
        float angle;  // of the projectile from the facing
        bool guarding;
        bool breaks;
        bool melee;
        bool misses;
        bool hit;
    };
    const Row rows[] = {
        {"within the angle: stopped", 60.0f, true, false, false, false, false},
        {"outside it", 80.0f, true, false, false, false, true},
        {"shield down", 10.0f, false, false, false, false, true},
        {"the guard broken: hit, the break kept", 10.0f, true, true, false, false, true},
        {"a melee weapon is not stopped", 10.0f, true, false, true, false, true},
        {"a ranged miss: nothing", 10.0f, true, false, false, true, false},
    };
    ShotCombatant* shooter = archer(2, 0.0f, -200.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShotCombatant* d = dummy(1, 0.0f, 0.0f);
        d->hasShield = 1;
        d->blockAngleStat = 140.0f;
        d->guarding = row.guarding;
        d->guardBreaks = row.breaks;
        d->missesRanged = row.misses;
        d->armorBreak = 1;
        shooter->weapon->coneStrike = row.melee;
        test::RecordingFighterProjectile shot;
        shot.weapon = shooter->weapon;
        shot.shooter = shooter;
        const float radians = row.angle * 3.14159265f / 180.0f;
        shot.x = -std::sin(radians) * 10.0f;
        shot.z = -std::cos(radians) * 10.0f;
        shot.y = 8.0f;
        d->onHitByProjectile(&shot);
        ASSERT_EQ(d->hits.size(), row.hit ? 1u : 0u);
        const bool stopped = !row.hit && !row.misses;
        EXPECT_EQ(d->deflections, stopped ? 1 : 0);
        const std::vector<std::string> sounds = h.playingSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "bullet_armor_impact.wav"), stopped ? 1 : 0);
        const bool asked732 = std::any_of(d->skillsAsked.begin(), d->skillsAsked.end(),
                                          [](const ShotCombatant::SkillAsked& s) { return s.id == 732; });
        EXPECT_EQ(asked732, stopped);
        if (row.hit) {
            EXPECT_EQ(d->hits[0].attacker, shooter);
            EXPECT_EQ(d->hits[0].at.z, shot.z);
            // A break this projectile made counts on its own hit (+100
            // armour piercing); one left from before does not.
            EXPECT_EQ(d->hits[0].armorBreak, row.breaks ? 1 : 0);
            EXPECT_EQ(d->hits[0].keepArmorBreak, 1);
        }
        EXPECT_EQ(d->keepArmorBreak, 0);
        SoundManager::stopAll(-1, true, true);
        d->destroy(false);
    }
    shooter->weapon->coneStrike = false;
}

TEST_F(SVModelShotsTest, TwentyStuckArrowsLeaveAtMostOneOnEachArrowBone) {
    ShotCombatant* hero = dummy(1, 0.0f, 0.0f, test::kShotHeroBody);
    hero->modelSubTypeId = 2;
    ShotCombatant* shooter = archer(2, 0.0f, -200.0f);
    test::RecordingFighterProjectile shot;
    shot.weapon = shooter->weapon;
    shot.shooter = shooter;
    shot.z = -5.0f;
    shot.y = 8.0f;
    const auto arrowModels = [&] {
        int n = 0;
        for (int32_t i = 0; i < hero->getNumChildren(); ++i) {
            DisplayObject* holder = hero->getChildAt(i);
            for (int32_t j = 0; holder && j < holder->getNumChildren(); ++j) {
                auto* m = dynamic_cast<Model*>(holder->getChildAt(j));
                n += m && m->modelName == "projectile_arrow.rkm2";
            }
        }
        return n;
    };
    int stuck = 0;
    const int32_t syncBefore = syncRandomDrawCount();
    for (int i = 0; i < 2000 && stuck < 20; ++i) {
        DisplayObject* was[SVModel::kArrowBones];
        for (int b = 0; b < SVModel::kArrowBones; ++b) was[b] = hero->stuckArrows[b].get();
        hero->onHitByProjectile(&shot);
        for (int b = 0; b < SVModel::kArrowBones; ++b) stuck += hero->stuckArrows[b].get() != was[b];
        deleteDeferredObjects();
        ASSERT_LE(arrowModels(), 4);
    }
    EXPECT_EQ(stuck, 20);
    EXPECT_GE(arrowModels(), 1);
    EXPECT_EQ(syncRandomDrawCount(), syncBefore);
    // A unit keeps none.
    ShotCombatant* unit = dummy(1, 40.0f, 0.0f, test::kShotHeroBody);
    for (int i = 0; i < 200; ++i) unit->onHitByProjectile(&shot);
    for (int b = 0; b < SVModel::kArrowBones; ++b) EXPECT_EQ(unit->stuckArrows[b].get(), nullptr);
}

// --- Either device -----------------------------------------------------------------

// A scripted exchange: the trace lines and checksums the device computes.
std::string shotExchange(int32_t localTeam) {
    CombatHarness h(31, 60.0f);
    test::writeShotBundle();
    // As the battle world's start does: the trace numbers shots from 1.
    GameProjectile::resetProjectileNumbers();
    auto* a = h.place(new ShotCombatant(StandIn::Bow, test::kShotHeroBody), 1, 0.0f, 100.0f);
    auto* b = h.place(new ShotCombatant(StandIn::Bow), 2, 0.0f, -100.0f);
    for (ShotCombatant* c : {a, b}) {
        c->endStun();
        c->takesHits = true;
        c->modelSubTypeId = 2;
    }
    b->setRotation(0.0f, 180.0f, 0.0f);
    a->weapon->spread = 4.0f;
    a->weapon->numProjectiles = 3.0f;
    b->weapon->projectileType = 802;
    b->weapon->spread = 6.0f;
    b->weapon->range = 300.0f;
    a->setTarget(b);
    b->setTarget(a);
    // No aim point: a lob falls at its target.
    h.world().hasAimPoint = true;
    h.world().aimPoint = {};
    h.asDevice(localTeam, localTeam == 1 ? a : b);
    seedLocalRandom(localTeam * 977);
    std::string trace;
    for (int round = 0; round < 3; ++round) {
        a->fireProjectile(a->weapon);
        b->fireProjectile(b->weapon);
        h.step(20);
    }
    h.step(60);
    for (const std::string& line : h.lines()) trace += line + "\n";
    for (int32_t c : h.checksums()) trace += std::to_string(c) + " ";
    trace += "\n" + h.digest();
    test::destroyLiveProjectiles();
    return trace;
}

TEST(SVModelShotsExchange, EitherDeviceComputesTheSameShotExchange) {
    const std::string first = shotExchange(1);
    EXPECT_EQ(first, shotExchange(2));
    EXPECT_NE(first.find(">> create projectile"), std::string::npos);
    EXPECT_NE(first.find(">> lob projectile"), std::string::npos);
    EXPECT_NE(first.find(" hit by "), std::string::npos);
}

}  // namespace
}  // namespace keld
