// Buildings in a headless battle: kinds and records, towers, approach and
// stand points, gates, notifications and deaths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Functor.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/FighterTable.h"
#include "framework/movement/Game3DMovement.h"
#include "game/weapons/SVWeapon.h"
#include "support/TeamDoubles.h"
#include "tests/game/buildings/BuildingKit.h"

namespace keld {
namespace {

using test::BuildingKit;

float groundLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// A stand-in of the units' model type (the gates scan units only).
test::StandInCombatant* gateUnit(BuildingKit& k, int32_t team, float x, float z) {
    auto* u = k.h.spawn(test::StandIn::Melee, team, x, z);
    u->setIntProperty("modelType", 1);
    return u;
}

TEST(BuildingModels, WallSectionsByLevel) {
    struct Row {
        int32_t level;
        bool gate;
        const char* file;
    };
    const Row rows[] = {{12, false, "wall9.rkm2"}, {12, true, "gate4.rkm2"}, {0, false, "wall0.rkm2"},
                        {-3, false, "wall0.rkm2"}, {1, false, "wall0.rkm2"}, {10, false, "wall9.rkm2"},
                        {4, true, "gate1.rkm2"},   {5, true, "gate2.rkm2"},  {7, true, "gate2.rkm2"},
                        {8, true, "gate3.rkm2"},   {9, true, "gate3.rkm2"},  {0, true, "gate4.rkm2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + (row.gate ? " gate" : " plain"));
        EXPECT_EQ(Building::wallModelFor(row.level, row.gate), row.file);
    }
}

TEST(BuildingSetUp, AWallTakesItsSectionFromTheRecord) {
    BuildingKit k;
    auto* plain = k.build(Building::kWall, 1, -300, 0, k.record(2001, 12, 2));
    auto* gate = k.build(Building::kWall, 1, 300, 0, k.record(2001, 12, 0));
    EXPECT_EQ(plain->bodyModelName(), "wall9.rkm2");
    EXPECT_FALSE(plain->gate);
    EXPECT_EQ(plain->radius, 110.0f);
    EXPECT_EQ(gate->bodyModelName(), "gate4.rkm2");
    EXPECT_TRUE(gate->gate);
    EXPECT_EQ(gate->radius, 130.0f);
    EXPECT_EQ(gate->idleAnimationName, "closed");
    EXPECT_EQ(gate->hitSounds, (std::vector<std::string>{"hit_wood1.wav", "hit_wood2.wav", "hit_wood3.wav"}));
    EXPECT_EQ(gate->deathSounds, (std::vector<std::string>{"building_collapse.wav"}));
    EXPECT_EQ(gate->targetTypeId, 5);
    EXPECT_EQ(gate->modelSubTypeId, 3);
    EXPECT_EQ(gate->buildingIndex(), 0);
    EXPECT_EQ(plain->buildingIndex(), 2);
    // Walls carry the building AI whatever their team.
    EXPECT_TRUE(plain->hasAI(11));
    // A record that is no building record leaves the kind's set-up.
    SVData other(2001);
    other.level = 12;
    Building loose(&other, 1);
    EXPECT_EQ(loose.bodyModelName(), "wall0.rkm2");
    EXPECT_FALSE(loose.gate);
}

TEST(BuildingSetUp, TowersArmFromTheTable) {
    BuildingKit k;
    auto* cannon = k.build(Building::kCannonTower, 2, 0, 0, k.record(2003, 2, 1, -1, {12, 0, 0, 0}));
    SVWeapon* w = cannon->towerWeapon.get();
    ASSERT_NE(w, nullptr);
    // No damage of its own: only the building's "damageStat" through the link.
    EXPECT_FLOAT_EQ(w->minDamage, 0.95f * cannon->damageStat);
    EXPECT_FLOAT_EQ(w->maxDamage, 1.05f * cannon->damageStat);
    EXPECT_EQ(w->getDamageType(), 10);
    EXPECT_EQ(w->coolDownDuration, 12.0f);  // the record's first parameter
    EXPECT_EQ(w->range, 0.0f);
    EXPECT_EQ(w->minRange, 750.0f);
    EXPECT_EQ(w->maxRange, 9000.0f);
    EXPECT_EQ(w->force, 300.0f);
    EXPECT_EQ(w->aoe, 180.0f);
    EXPECT_EQ(w->projectileRef, 15);
    EXPECT_EQ(w->projectileType, 804);
    EXPECT_EQ(w->projectileSpeed, 1.0f);
    EXPECT_EQ(w->useSound, "cannon.wav");
    EXPECT_EQ(cannon->targetingMode, 9);
    EXPECT_EQ(cannon->isArtillery, 1);
    EXPECT_NE(cannon->invulnerableCount, 0);
    EXPECT_EQ(cannon->extraTargetTypes, (std::vector<int32_t>{1, 2}));
    ASSERT_NE(cannon->turretBase.get(), nullptr);
    ASSERT_NE(cannon->weaponPart.get(), nullptr);
    // The turret sits on the base's swivel.
    EXPECT_EQ(cannon->weaponPart.get()->y, combatmodels::kTowerBaseHeight);
    // A computer team's buildings get the AI; a player's tower does not.
    EXPECT_FALSE(cannon->hasAI(11));

    // The crystal tower's chance follows the level at construction, then the record.
    k.h.state.teamData.clear();
    Building bare(Building::kCrystalTower, 2);
    ASSERT_NE(bare.towerWeapon.get(), nullptr);
    EXPECT_FLOAT_EQ(bare.towerWeapon.get()->chance, 0.05f + 0.05f * float(bare.level));
    auto* crystal = k.build(Building::kCrystalTower, 2, 200, 0, k.record(2005, 3, 1, -1, {8, 0.4f, 250, 6}));
    SVWeapon* cw = crystal->towerWeapon.get();
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->getDamageType(), 11);
    EXPECT_EQ(cw->coolDownDuration, 8.0f);
    EXPECT_FLOAT_EQ(cw->chance, 0.4f);
    EXPECT_EQ(cw->param1, 6.0f);    // fourth parameter: further targets
    EXPECT_EQ(cw->param2, 250.0f);  // third parameter
    EXPECT_EQ(cw->effectArc, 360.0f);
    EXPECT_EQ(cw->projectileType, 808);
    EXPECT_EQ(crystal->bodyModelName(), "crystal_tower.rkm2");
}

// --- Approach and stand points ---------------------------------------------------------

TEST(BuildingApproach, PointsInFrontOfTheFace) {
    BuildingKit k;
    k.teamA.facing = {1.0f, 0.0f, 0.0f};
    auto* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
    const Vector3 f = wall->forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    auto* a = k.h.spawn(test::StandIn::Melee, 2, 300, 0);

    // Free: the facing times the distance, no draw.
    Vector3 p;
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { p = wall->findApproachDirection(a, 300, 0, 0, 50); }), 0);
    EXPECT_NEAR(p.x, 50.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_EQ(wall->approachReservations.size(), 1u);

    // Exactly at the centre: the unit facing turned by one draw, not scaled.
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { p = wall->findApproachDirection(a, 0, 0, 0, 50); }), 1);
    EXPECT_NEAR(groundLength(p), 1.0f, 1e-5f);
    EXPECT_GT(p.x, 0.49f);  // within 60 degrees of the face

    // The base spot and all eight turns taken: the facing times the
    // distance turned by one draw, reserved even so.
    wall->approachReservations.clear();
    const float d = 50.0f;
    const float turns[] = {0, 15, -15, 30, -30, 45, -45, 60, -60};
    for (float t : turns) {
        Game3DModel::ApproachReservation r;
        const double rad = double(t) * 3.14159265358979323846 / 180.0;
        r.x = float(d * std::cos(rad));
        r.z = float(d * std::sin(rad));
        r.radius = a->radius;
        wall->approachReservations.push_back(r);
    }
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { p = wall->findApproachDirection(a, 300, 0, 0, d); }), 1);
    EXPECT_NEAR(groundLength(p), d, 1e-3f);
    EXPECT_EQ(wall->approachReservations.size(), 10u);
    // A turned spot is checked against every entry again, earlier ones too:
    // the 15-degree spot is taken by the first entry, so -15 it is.
    wall->approachReservations.clear();
    a->radius = 4.0f;
    for (float t : {15.0f, 0.0f}) {
        Game3DModel::ApproachReservation r;
        const double rad = double(t) * 3.14159265358979323846 / 180.0;
        r.x = float(d * std::cos(rad));
        r.z = float(d * std::sin(rad));
        r.radius = a->radius;
        wall->approachReservations.push_back(r);
    }
    p = wall->findApproachDirection(a, 300, 0, 0, d);
    EXPECT_NEAR(p.x, float(d * std::cos(0.2617993877991494)), 1e-3f);
    EXPECT_NEAR(p.z, float(-d * std::sin(0.2617993877991494)), 1e-3f);
    wall->approachReservations.resize(2);
    // Asking only reserves nothing.
    EXPECT_TRUE(wall->canApproach(a, 300, 0, 0, d));
    EXPECT_EQ(wall->approachReservations.size(), 2u);
}

TEST(BuildingApproach, StandPointsEmptyTheBagBeforeRefilling) {
    BuildingKit k;
    auto* wall = k.build(Building::kWall, 1, 100, 50, k.record(2001, 3, 1));
    const Vector3 f = wall->forward(), r = wall->right();
    std::multiset<int> sides;
    std::vector<int32_t> draws;
    for (int call = 0; call < 8; ++call) {
        Vector3 p;
        draws.push_back(test::CombatHarness::syncDraws([&] { p = wall->getWallStandPoint(); }));
        const float dx = p.x - wall->x, dz = p.z - wall->z;
        const float back = -(dx * f.x + dz * f.z);
        EXPECT_GE(back, 24.0f - 1e-3f);
        EXPECT_LE(back, 40.0f + 1e-3f);
        EXPECT_FLOAT_EQ(p.y, wall->y + 162.0f);
        if (call < 7) sides.insert(int(std::lround(dx * r.x + dz * r.z)));
    }
    EXPECT_EQ(sides, (std::multiset<int>{-90, -60, -30, 0, 30, 60, 90}));
    EXPECT_EQ(draws, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 1, 2}));
    EXPECT_EQ(wall->standPointBag.size(), 6u);
}

// --- Hits and deaths -------------------------------------------------------------------

TEST(BuildingHits, NoticesForTheLocalTeam) {
    struct Row {
        const char* name;
        int32_t kind;
        int32_t landSide;
        float before, after;  // shares of the maximum
        const char* notice;   // empty: none
        const char* throttle;  // empty: none
    };
    const Row rows[] = {
        {"wall 30% to 5%", Building::kWall, 0, 0.30f, 0.05f, "A wall is about to be destroyed! 101 4.0", ""},
        {"wall hit again", Building::kWall, 0, 0.05f, 0.04f, "Our walls are under attack! 100 4.0", "underAttack"},
        {"wall 11% to 10%", Building::kWall, 0, 0.11f, 0.10f, "A wall is about to be destroyed! 101 4.0", ""},
        {"heart on a stronghold", Building::kHeart, 1, 0.30f, 0.05f, "", "underAttack"},
        {"heart without land", Building::kHeart, -1, 0.80f, 0.70f, "", "underAttack"},
        {"heart at home, crossing", Building::kHeart, 0, 0.30f, 0.20f,
         "The Fell Crystal is about to be destroyed! 101 4.0", ""},
        {"heart at home", Building::kHeart, 0, 0.80f, 0.70f, "The Fell Crystal is under attack! 100 4.0",
         "crystalAttacked"},
        {"forge", Building::kForge, 0, 0.80f, 0.70f, "We are under attack! 100 4.0", "underAttack"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BuildingKit k;
        k.h.state.landSide = row.landSide;
        auto* b = k.build(row.kind, 1, 0, 0, k.record(row.kind, 3, 1));
        b->maxHp = 100.0f;
        b->hp = row.after * 100.0f;
        k.shown.calls.clear();
        SoundManager::throttleTable.clear();
        b->notifyHit(row.before * 100.0f);
        if (*row.notice) {
            EXPECT_EQ(k.shown.calls, (std::vector<std::string>{std::string("message ") + row.notice}));
        } else {
            EXPECT_TRUE(k.shown.calls.empty());
        }
        if (*row.throttle) {
            EXPECT_EQ(SoundManager::throttleTable.count(row.throttle), 1u);
        } else {
            EXPECT_TRUE(SoundManager::throttleTable.empty());
        }
        if (std::string(row.throttle) == "underAttack") EXPECT_EQ(SoundManager::throttleTable["underAttack"], 15.0f);
    }
}

struct BuildingBattleEnd : Object {
    std::vector<int32_t> seen;
    void on(Event* e) { seen.push_back(e ? e->type : -1); }
};

TEST(BuildingDeath, TheHeartEndsTheBattleForItsSides) {
    struct Row {
        const char* name;
        int32_t team;
        int32_t mode;
        std::vector<int32_t> events;
    };
    const Row rows[] = {
        {"opposing keep", 2, 0, {Game3DEnvironment::kBattleWon}},
        {"opposing obelisk", 2, 4, {Game3DEnvironment::kBattleWon}},
        {"local heart", 1, 0, {Game3DEnvironment::kBattleLost}},
        {"third team's heart", 3, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BuildingKit k;
        k.h.state.gameMode = row.mode;
        auto* heart = k.build(Building::kHeart, row.team, 0, 0, k.record(2000, 1, 1));
        if (row.mode == 4) EXPECT_EQ(heart->bodyModelName(), "obelisk.rkm2");
        BuildingBattleEnd end;
        for (int32_t type : {Game3DEnvironment::kBattleWon, Game3DEnvironment::kBattleLost})
            applicationEvents().addEventListener(type, SpecificFunctor<BuildingBattleEnd, Event*>(&end, &BuildingBattleEnd::on));
        heart->die();
        applicationEvents().removeEventListenersOf(&end);
        EXPECT_NE(heart->dead, 0);
        EXPECT_EQ(end.seen, row.events);
    }
}

TEST(BuildingDeath, AFallingWallLeavesItsTeamAndBlastsWithTheTech) {
  {
    BuildingKit k;
    auto* tech = new test::TeamRecordDouble(Building::kWallBlastTech);
    tech->unlocked = true;
    auto* blast = new SVWeapon;
    blast->setDamage(30.0f, 30.0f);
    blast->aoe = 200.0f;
    tech->setObjectProperty("weapon", blast);
    k.teamA.techs[Building::kWallBlastTech] = tech;
    auto* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
    auto* near = k.h.spawn(test::StandIn::Melee, 2, 120, 0);
    auto* far = k.h.spawn(test::StandIn::Melee, 2, 600, 0);
    auto* friendly = k.h.spawn(test::StandIn::Melee, 1, 100, 0);
    const float nearHp = near->hp, farHp = far->hp, ownHp = friendly->hp;
    ASSERT_EQ(k.teamA.wallCount, 1);
    wall->die();
    EXPECT_NE(wall->dead, 0);
    EXPECT_EQ(k.teamA.wallCount, 0);
    EXPECT_LT(near->hp, nearHp);
    EXPECT_EQ(far->hp, farHp);
    EXPECT_EQ(friendly->hp, ownHp);
    const auto playing = k.h.playingSounds();
    EXPECT_NE(std::find(playing.begin(), playing.end(), "warhorn.wav"), playing.end());
    blast->destroy();
  }
    // Without the tech unlocked, a wall just falls.
    BuildingKit plain;
    auto* locked = new test::TeamRecordDouble(Building::kWallBlastTech);
    plain.teamA.techs[Building::kWallBlastTech] = locked;
    auto* other = plain.build(Building::kWall, 1, 0, 0, plain.record(2001, 3, 1));
    auto* victim = plain.h.spawn(test::StandIn::Melee, 2, 120, 0);
    const float before = victim->hp;
    other->die();
    EXPECT_EQ(victim->hp, before);
}

// --- Spawn -------------------------------------------------------------------------------

TEST(BuildingSpawn, RisesAtItsSpeedInARunningBattle) {
    BuildingKit k;
    auto* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
    float lo[3], hi[3];
    wall->getBounds(lo, hi);
    const float h = hi[1] - lo[1];
    ASSERT_GT(h, 100.0f);
    EXPECT_FLOAT_EQ(wall->pivotY, h);
    EXPECT_FLOAT_EQ(wall->sinkDepth, h);
    const int frames = int(std::lround(h / Building::kRiseSpeed * 60.0f));
    k.h.step(frames / 2);
    EXPECT_NEAR(wall->pivotY, h * 0.5f, h * 0.05f);
    k.h.step(frames - frames / 2 + 2);
    EXPECT_EQ(wall->pivotY, 0.0f);

    // Outside a battle it stands at once.
    k.h.state.inBattle = false;
    auto* standing = k.build(Building::kWall, 1, 400, 0, k.record(2001, 3, 1));
    EXPECT_EQ(standing->pivotY, 0.0f);
}

TEST(BuildingSpawn, NewGamePlusBuffsTheBuffTeamOnly) {
    struct Row {
        const char* name;
        bool network;
        std::vector<std::string> buffs;
    };
    const Row rows[] = {
        {"on the profile", false, {"buff 2001 team 1"}},
        {"network battle", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BuildingKit k;
        k.h.state.newGamePlusBuff = true;
        k.h.state.networkBattle = row.network;
        k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
        k.build(Building::kWall, 2, 400, 0, k.record(2001, 3, 1));
        EXPECT_EQ(k.h.state.buffs, row.buffs);
    }
}

// --- Gates -------------------------------------------------------------------------------

TEST(BuildingGates, OpenForTheirUnitsAndLockedSideGatesStayShut) {
    BuildingKit k;
    auto* gate = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 0));
    k.h.step(120);  // risen
    ASSERT_TRUE(gate->hasAnimation());
    // An enemy near does not open it; an own unit does, once.
    auto* enemy = gateUnit(k, 2, 150, 0);
    k.h.step(2);
    EXPECT_EQ(gate->idleAnimationName, "closed");
    auto* own = gateUnit(k, 1, 0, 150);
    // A wall guard standing there does not open it.
    auto* guard = gateUnit(k, 1, 0, 120);
    guard->setIntProperty("targetType", 3);
    FighterTable::current().refresh();
    EXPECT_EQ(gate->findUnitAtGate(), own);
    guard->setPosition(900.0f, guard->y, 0.0f);
    FighterTable::current().refresh();
    EXPECT_EQ(gate->findUnitAtGate(), own);
    k.h.step(2);
    EXPECT_EQ(gate->idleAnimationName, "opened");
    // An enemy behind the team's wall counts as the gate's own.
    own->setPosition(900.0f, own->y, 900.0f);
    enemy->behindWall = 1;
    FighterTable::current().refresh();
    EXPECT_EQ(gate->findUnitAtGate(), enemy);
    enemy->setPosition(900.0f, enemy->y, -900.0f);
    k.h.step(2);
    EXPECT_EQ(gate->idleAnimationName, "closed");

    // A side gate locks through the battle's flag and stays shut for its own unit.
    gate->sideGate = true;
    k.h.state.gatesLocked = true;
    own->setPosition(0.0f, own->y, 60.0f);
    auto* hero = k.h.spawn(test::StandIn::Melee, 1, 0, -100);
    k.h.asDevice(1, hero);
    k.shown.calls.clear();
    k.h.step(3);
    EXPECT_TRUE(gate->locked);
    EXPECT_TRUE(gate->hasWideGate());
    EXPECT_EQ(gate->idleAnimationName, "closed");
    EXPECT_EQ(k.teamA.wallCount, 1);  // in the team's list once
    ASSERT_FALSE(k.shown.calls.empty());
    EXPECT_EQ(k.shown.calls.back().rfind("message The enemy isn't approaching from this direction!", 0), 0u);
    EXPECT_NE(k.shown.calls.back().find(" 102 0.5"), std::string::npos);
    // Unflagging the battle does not unlock it; a hero further off is not told.
    k.h.state.gatesLocked = false;
    hero->setPosition(0.0f, hero->y, -300.0f);
    k.shown.calls.clear();
    k.h.step(2);
    EXPECT_TRUE(gate->locked);
    EXPECT_TRUE(k.shown.calls.empty());
}

}  // namespace
}  // namespace keld
