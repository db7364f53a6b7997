// Battle techs: the table after every set-up, the texts, the research time
// and price by the hero's discount, the refusal, what researching does to
// the team and what each tech does to a combatant that joins it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/currency/GameCurrency.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/combat/UnitAI.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/buildings/BuildingKit.h"
#include "tests/support/CombatHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

constexpr int32_t kUnit = 1;
constexpr int32_t kHero = 2;

// --- The record alone --------------------------------------------------------------------

struct TechRecordTest : ::testing::Test {
    test::TestGameState state;
};

TEST_F(TechRecordTest, EveryIdIsTierOneCategoryOneAndFreeAfterAnySetUp) {
    for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
        SCOPED_TRACE(id);
        BattleTech t(id);
        const BattleTechRow* row = BattleTech::row(id);
        ASSERT_EQ(row == nullptr, id == 3010);
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_EQ(t.tier, 1);
            EXPECT_EQ(t.category, 1);
            EXPECT_EQ(t.cost.getAmount("gold"), 0);
            EXPECT_EQ(t.maxLevel, 1);
            EXPECT_EQ(t.color, 0xECEEFF);
            EXPECT_EQ(t.recordKind, SVData::RecordKind::kBattleTech);
            EXPECT_FLOAT_EQ(t.buildTime, row ? row->researchSeconds : 40.0f);
            if (pass == 0) t.upgrade();
            if (pass == 1) t.reset();
        }
        EXPECT_EQ(t.unlocked, 0) << "reset puts it back";
        EXPECT_EQ(t.researchIndex, -1);
        EXPECT_EQ(t.researchPlayer, -1);
        EXPECT_EQ(t.explosionWeapon != nullptr, id == BattleTech::kTnt);
    }
    // Outside the table: the reset values alone.
    BattleTech none(3010);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.description, "");
    EXPECT_EQ(none.requiredLandId, -1);
    EXPECT_EQ(none.requiredBuildingId, -1.0f);
    EXPECT_EQ(none.value1 + none.value2 + none.value3 + none.value4 + none.value5, 0.0f);
}

TEST_F(TechRecordTest, TheTableGivesNamesIconsAvailabilityAndValues) {
    BattleTech walls(3000), magic(3003), veterans(3017), mages(3024);
    EXPECT_EQ(walls.name, "Reinforced Walls I");
    EXPECT_EQ(walls.icon, "walls1");
    EXPECT_EQ(walls.requiredLandId, 6009);
    EXPECT_FLOAT_EQ(walls.value1, 0.2f);
    EXPECT_EQ(magic.requiredLandId, -1);
    EXPECT_EQ(magic.requiredBuildingId, 2000.0f);
    EXPECT_EQ(magic.requiredBuildingLevel, 3.0f);
    EXPECT_EQ(veterans.icon, "veterancy");
    EXPECT_FLOAT_EQ(veterans.value4, 1.0f);
    EXPECT_FLOAT_EQ(mages.value3, 0.1f);
    BattleTech tnt(BattleTech::kTnt);
    ASSERT_NE(tnt.explosionWeapon, nullptr);
    EXPECT_EQ(tnt.explosionWeapon->minDamage, 190.0f);
    EXPECT_EQ(tnt.explosionWeapon->maxDamage, 210.0f);
    EXPECT_EQ(tnt.explosionWeapon->force, 300.0f);
    EXPECT_EQ(tnt.explosionWeapon->aoe, 200.0f);
    EXPECT_EQ(tnt.explosionWeapon->stunChance, 1.0f);
    EXPECT_EQ(tnt.explosionWeapon->stunTime, 15.0f);
}

TEST_F(TechRecordTest, Descriptions) {
    const std::pair<int32_t, const char*> rows[] = {
        {3000, "Increase health of walls by +20% and instantly repair all standing walls to full health."},
        {3001, "Walls explode when they are destroyed, dealing 200 damage to nearby enemies and stunning them for 15 "
               "seconds."},
        {3002, "Makes your hero immune to knockback and knockdown. In addition, while standing still, your hero gets "
               "+15 Defense."},
        {3003, "Heroes' attacks deal magic damage, ignoring enemy Defense."},
        {3004, "Heroes' attacks have a +5% chance to stun enemies for +5s."},
        {3005, "Heroes heal 1 HP every 1s."},
        {3006, "Increase health of walls by +35% and instantly repair all standing walls to full health."},
        {3007, "Instantly receive +200 Command Points."},
        {3008, "Instantly summon 5 Archers."},
        {3009, "Heroes deal +10 bonus damage to enemy walls with +15 armor piercing and take 50% less damage from "
               "enemy wall units."},
        {3011, "Footmen cost 10 more Command Points, but deal +100% damage and randomly block with their shields."},
        {3012, "Human Archers cost 5 more Command Points, but get +750 range."},
        {3019, "Increase health of heroes by +125."},
        {3020, "Increase damage of team heroes by +10."},
        {3016, "Ranged elves get a +25% chance to instantly reload after each shot."},
        {3017, "Every dwarf has a 25% chance to spawn as a graybearded veteran, giving +50% health, +100% damage, and "
               "+100% defense."},
        {3018, "Captains, Gray Beards, and Paladins get +100% health and +100% damage."},
        {3021, "Elven units get +50% health and +50% damage. In addition, all close combat elves will run into "
               "battle."},
        {3024, "Fire and Ice Mages get +50% health and +50% damage. They will also randomly cast Firestorm and Ice "
               "Rain, respectively."},
    };
    for (const auto& [id, text] : rows) {
        BattleTech t(id);
        EXPECT_EQ(t.description, text) << id;
    }
}

TEST_F(TechRecordTest, ABlockedTechRefusesAndAnAllowedOneLeavesTheRefusal) {
    GameTeam side(1, false);
    state.teams[1] = &side;
    side.blockedTechs.insert(3001);
    BattleTech blocked(3001), allowed(3000);
    EXPECT_FALSE(blocked.canBuild(1, 1));
    EXPECT_EQ(blocked.refusalCode, 1);
    EXPECT_EQ(blocked.refusalMessage, "Can't research this here!");
    allowed.refusalCode = 7;
    EXPECT_TRUE(allowed.canBuild(1, 1));
    EXPECT_EQ(allowed.refusalCode, 7);
    EXPECT_TRUE(blocked.canBuild(2, 1)) << "another team";
    state.teams.clear();
}

// --- In a battle ---------------------------------------------------------------------------------

class TechBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        k.h.asDevice(1, nullptr);
    }
    void TearDown() override { GameCurrency::resetModule(); }

    // The team's copy of the tech, researched unless told.
    BattleTech& tech(GameTeam& team, int32_t id, bool researched = true) {
        ITeamRecord*& slot = team.techs[id];
        if (slot) slot->destroy();
        auto* record = new TeamTechRecord(new BattleTech(id));
        slot = record;
        if (researched) record->tech()->upgrade();
        return *record->tech();
    }
    // A stand-in of the kind on the team, spawned.
    StandInCombatant* model(int32_t team, int32_t kind, int32_t race, int32_t subType, StandIn weapon = StandIn::Melee,
                            float x = 0.0f) {
        StandInCombatant* m = k.h.spawn(weapon, team, x, 0.0f);
        m->typeId = kind;
        m->raceTypeId = race;
        m->modelSubTypeId = subType;
        return m;
    }
    static int32_t countFrom(SVModel& m, const std::string& source) { return m.countStatModificationsFrom(source); }

    test::BuildingKit k;
};

TEST_F(TechBattleTest, ResearchTimeAndPriceFollowTheResearchersDiscountHeldToOneAndZero) {
    BattleTech& regen = tech(k.teamA, BattleTech::kRegeneration);
    regen.cost.setAmount("gold", 100);
    StandInCombatant* hero = model(1, 200, 0, kHero);
    StandInCombatant* playerHero = model(1, 201, 0, kHero);
    k.teamA.hero = hero;
    k.teamA.addPlayer(2);
    k.teamA.addPlayer(3);
    k.teamA.players[2].hero = playerHero;
    struct Row {
        float teamDiscount, playerDiscount;
        int32_t player;
        float seconds;
        int64_t price;
    };
    const Row rows[] = {
        {0.25f, 0.0f, -1, 37.5f, 75},  // the team's hero
        {-0.1f, 0.0f, -1, 50.0f, 100},
        {1.5f, 0.0f, -1, 0.0f, 0},     // never negative
        {0.0f, 0.5f, 2, 25.0f, 50},    // the player's own hero
        {0.5f, 0.0f, 7, 25.0f, 50},    // no such player: the team's hero
        {0.5f, 0.0f, 3, 50.0f, 100},   // a player without a hero has no discount
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.player);
        hero->setStat("techDiscount", row.teamDiscount);
        playerHero->setStat("techDiscount", row.playerDiscount);
        EXPECT_FLOAT_EQ(regen.getBuildTime(1, row.player), row.seconds);
        EXPECT_EQ(regen.getCost(1, row.player).getAmount("gold"), row.price);
    }
    EXPECT_EQ(regen.cost.getAmount("gold"), 100) << "a copy";
    EXPECT_FLOAT_EQ(regen.getBuildTime(9, 1), 50.0f) << "no such team";
}

TEST_F(TechBattleTest, WallsGetOneModificationNotTwoAndAreHealedToFull) {
    BattleTech& walls = tech(k.teamA, BattleTech::kReinforcedWalls1);
    auto* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
    StandInCombatant* unit = model(1, 1000, 0, kUnit, StandIn::Melee, 200.0f);
    // Researched before the wall stood: it got the tech as it joined.
    EXPECT_EQ(countFrom(*wall, "bt3000"), 1);
    const float base = wall->getStatWithoutSource("hpStat", "bt3000");
    wall->hp = 1.0f;
    walls.applyToTeam(k.teamA);
    walls.applyToModel(*wall);
    EXPECT_EQ(countFrom(*wall, "bt3000"), 1);
    EXPECT_NEAR(wall->getStat("hpStat"), base * 1.2f, 0.01f);
    EXPECT_EQ(wall->maxHp, std::round(base * 1.2f));
    EXPECT_EQ(wall->hp, wall->maxHp);
    EXPECT_EQ(countFrom(*unit, "bt3000"), 0) << "only walls";
    // New values replace the old modification.
    walls.value1 = 0.5f;
    walls.applyToModel(*wall);
    EXPECT_EQ(countFrom(*wall, "bt3000"), 1);
    EXPECT_NEAR(wall->getStat("hpStat"), base * 1.5f, 0.01f);

    // Not researched: nothing.
    BattleTech& second = tech(k.teamA, BattleTech::kReinforcedWalls2, false);
    second.applyToTeam(k.teamA);
    EXPECT_EQ(countFrom(*wall, "bt3006"), 0);
}

TEST_F(TechBattleTest, TheRallyPaysTheTeamAndEachPlayer) {
    BattleTech& rally = tech(k.teamA, BattleTech::kGeneralsRally);
    k.teamA.addPlayer(1);
    k.teamA.addPlayer(2);
    const int64_t team = k.teamA.getGold(-1), one = k.teamA.getGold(1), two = k.teamA.getGold(2);
    rally.applyToTeam(k.teamA);
    EXPECT_EQ(k.teamA.getGold(-1), team + 200);
    EXPECT_EQ(k.teamA.getGold(1), one + 200);
    EXPECT_EQ(k.teamA.getGold(2), two + 200);
}

TEST_F(TechBattleTest, BolsteredDefenseBuildsExactlyItsArchersFree) {
    struct Row {
        float value;
        size_t builds;
    };
    for (const Row& row : {Row{5.0f, 5}, Row{2.2f, 3}, Row{0.0f, 0}, Row{-3.0f, 0}}) {
        k.h.teamGame.calls.clear();
        BattleTech& bolster = tech(k.teamB, BattleTech::kBolsteredDefense);
        bolster.value1 = row.value;
        bolster.applyToTeam(k.teamB);
        EXPECT_EQ(k.h.teamGame.calls, std::vector<std::string>(row.builds, "buildUnit 2 1057 -1")) << row.value;
    }
}

TEST_F(TechBattleTest, FootmanTrainingDoublesDamageGivesTheGuardAndRefreshesTheLocalBar) {
    BattleTech& training = tech(k.teamA, BattleTech::kFootmanTraining);
    StandInCombatant* footman = model(1, 1055, 0, kUnit);
    StandInCombatant* archer = model(1, 1057, 0, kUnit, StandIn::Bow, 50.0f);
    const float damage = footman->getStat("damageStat");
    training.applyToTeam(k.teamA);
    training.applyToModel(*footman);
    EXPECT_FLOAT_EQ(footman->getStat("damageStat"), damage * 2.0f);
    EXPECT_EQ(countFrom(*footman, "bt3011"), 1);
    ASSERT_TRUE(footman->hasAI(2));
    const UnitAI* guard = footman->getAI(2);
    const std::vector<float> params(guard->params, guard->params + 5);
    EXPECT_EQ(params, (std::vector<float>{300, 4, 8, 2, 3}));
    int32_t guards = 0;
    for (UnitAI* ai : footman->ais) guards += ai->type == 2;
    EXPECT_EQ(guards, 1) << "given once";
    EXPECT_EQ(countFrom(*archer, "bt3011"), 0);
    EXPECT_EQ(k.h.hud.quickBuildRefreshed, std::vector<int32_t>{1055});

    // Another team's research leaves the local bar alone.
    BattleTech& theirs = tech(k.teamB, BattleTech::kLongbows);
    theirs.applyToTeam(k.teamB);
    EXPECT_EQ(k.h.hud.quickBuildRefreshed.size(), 1u);
    BattleTech& longbows = tech(k.teamA, BattleTech::kLongbows);
    const float range = archer->getStat("rangeStat"), flight = archer->projectileFlightTime();
    longbows.applyToTeam(k.teamA);
    EXPECT_FLOAT_EQ(archer->getStat("rangeStat"), range + 750.0f);
    EXPECT_FLOAT_EQ(archer->projectileFlightTime(), flight + 30.0f);
    EXPECT_EQ(k.h.hud.quickBuildRefreshed.back(), 1057);
}

TEST_F(TechBattleTest, DwarvenVeterancyDrawsOncePerDwarf) {
    std::vector<StandInCombatant*> dwarves;
    for (int i = 0; i < 3; ++i) dwarves.push_back(model(1, 1040 + i, 1, kUnit, StandIn::Melee, 60.0f * float(i)));
    StandInCombatant* grayBeard = model(1, 1076, 1, kUnit, StandIn::Melee, 300.0f);
    StandInCombatant* human = model(1, 1000, 0, kUnit, StandIn::Melee, 400.0f);
    BattleTech& veterancy = tech(k.teamA, BattleTech::kDwarvenVeterancy);
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { veterancy.applyToTeam(k.teamA); }), 0) << "nothing when researched";
    const int32_t draws = test::CombatHarness::syncDraws([&] {
        for (SVModel* m : {static_cast<SVModel*>(dwarves[0]), static_cast<SVModel*>(grayBeard),
                           static_cast<SVModel*>(human), static_cast<SVModel*>(dwarves[1]),
                           static_cast<SVModel*>(dwarves[2])})
            k.teamA.applyTechs(m);
    });
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(countFrom(*grayBeard, "bt3017"), 0);

    // Each dwarf rolls once: applying again draws nothing and keeps the outcome.
    std::vector<int32_t> modifications;
    for (StandInCombatant* d : dwarves) modifications.push_back(countFrom(*d, "bt3017"));
    EXPECT_EQ(test::CombatHarness::syncDraws([&] {
        for (StandInCombatant* d : dwarves) veterancy.applyToModel(*d);
    }), 0);
    for (size_t i = 0; i < dwarves.size(); ++i) EXPECT_EQ(countFrom(*dwarves[i], "bt3017"), modifications[i]);

    // A sure roll makes a veteran with the three multipliers.
    veterancy.value1 = 1.0f;
    StandInCombatant* dwarf = model(1, 1043, 1, kUnit, StandIn::Melee, 500.0f);
    const float hp = dwarf->getStatWithoutSource("hpStat", "bt3017");
    const float damage = dwarf->getStatWithoutSource("damageStat", "bt3017");
    const float defense = dwarf->getStatWithoutSource("defenseStat", "bt3017");
    veterancy.applyToModel(*dwarf);
    EXPECT_EQ(dwarf->veteranRoll, 1);
    EXPECT_EQ(countFrom(*dwarf, "bt3017"), 3);
    EXPECT_FLOAT_EQ(dwarf->getStat("hpStat"), hp * 1.5f);
    EXPECT_FLOAT_EQ(dwarf->getStat("damageStat"), damage * 2.0f);
    EXPECT_FLOAT_EQ(dwarf->getStat("defenseStat"), defense * 2.0f);
    veterancy.applyToModel(*dwarf);
    EXPECT_EQ(countFrom(*dwarf, "bt3017"), 3) << "replaced, not stacked";
    // A sure miss leaves the next dwarf plain.
    veterancy.value1 = 0.0f;
    StandInCombatant* plain = model(1, 1044, 1, kUnit, StandIn::Melee, 560.0f);
    veterancy.applyToModel(*plain);
    EXPECT_EQ(plain->veteranRoll, 0);
    EXPECT_EQ(countFrom(*plain, "bt3017"), 0);
}

TEST_F(TechBattleTest, MagesFortuneGivesTheFireMageOneFirestorm) {
    BattleTech& fortune = tech(k.teamA, BattleTech::kMagesFortune);
    StandInCombatant* fire = model(1, 1068, 0, kUnit, StandIn::Bow);
    StandInCombatant* ice = model(1, 1069, 0, kUnit, StandIn::Bow, 60.0f);
    fire->setStat("rangeStat", 450.0f);
    fortune.applyToModel(*fire);
    fortune.applyToModel(*fire);
    fortune.applyToModel(*ice);
    int32_t firestorms = 0;
    SVAbility* ability = nullptr;
    for (GameWeapon* w : fire->weapons) {
        if (auto* a = dynamic_cast<SVAbility*>(w)) {
            firestorms += a->typeId == 100;
            ability = a;
        }
    }
    EXPECT_EQ(firestorms, 1) << "applied twice, held once";
    ASSERT_NE(ability, nullptr);
    EXPECT_EQ(ability->typeId, 100);
    EXPECT_EQ(ability->minDamage, 80.0f);
    EXPECT_EQ(ability->maxDamage, 120.0f);
    EXPECT_EQ(ability->aoe, 80.0f);
    EXPECT_EQ(ability->range, 450.0f);
    EXPECT_EQ(ability->param1, 6.0f);
    EXPECT_EQ(ability->param2, 200.0f);
    EXPECT_EQ(ability->attackAnimation, "heavyattack");
    EXPECT_EQ(countFrom(*fire, "bt3024"), 2);
    ASSERT_TRUE(ice->abilityTable.count(101));
    auto* rain = ice->abilityTable[101].get();
    EXPECT_EQ(rain->minDamage, 40.0f);
    EXPECT_EQ(rain->stunTime, 5.0f);
}

TEST_F(TechBattleTest, UnitTechsPickByKindRaceAndWeapon) {
    struct Row {
        int32_t tech;
        int32_t kind, race, subType;
        StandIn weapon;
        int32_t modifications;
    };
    const Row rows[] = {
        {3015, 1059, 0, kUnit, StandIn::Melee, 1}, {3015, 1055, 0, kUnit, StandIn::Melee, 0},
        {3016, 1090, 2, kUnit, StandIn::Bow, 1},   {3016, 1091, 2, kUnit, StandIn::Melee, 0},
        {3016, 1092, 1, kUnit, StandIn::Bow, 0},   {3018, 1060, 0, kUnit, StandIn::Melee, 2},
        {3018, 1064, 0, kUnit, StandIn::Melee, 2}, {3018, 1076, 1, kUnit, StandIn::Melee, 2},
        {3018, 1061, 0, kUnit, StandIn::Melee, 0}, {3021, 1093, 2, kUnit, StandIn::Bow, 2},
        {3021, 1093, 2, kHero, StandIn::Bow, 0},   {3022, 1000, 0, kUnit, StandIn::Melee, 2},
        {3022, 1000, 1, kUnit, StandIn::Melee, 0}, {3023, 1040, 1, kUnit, StandIn::Melee, 2},
        {3013, 200, 0, kHero, StandIn::Melee, 1},  {3013, 1000, 0, kUnit, StandIn::Melee, 0},
        {3014, 200, 0, kHero, StandIn::Melee, 1},  {3002, 200, 0, kHero, StandIn::Melee, 1},
        {3005, 200, 0, kHero, StandIn::Melee, 1},  {3005, 1000, 0, kUnit, StandIn::Melee, 0},
    };
    float x = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tech) + " on " + std::to_string(row.kind));
        BattleTech& t = tech(k.teamA, row.tech);
        StandInCombatant* m = model(1, row.kind, row.race, row.subType, row.weapon, x += 40.0f);
        k.teamA.applyTechs(m);
        EXPECT_EQ(countFrom(*m, "bt" + std::to_string(row.tech)), row.modifications);
        t.applyToModel(*m);
        EXPECT_EQ(countFrom(*m, "bt" + std::to_string(row.tech)), row.modifications) << "again: replaced";
    }
}

TEST_F(TechBattleTest, WarriorPathSendsMeleeElvesCharging) {
    BattleTech& path = tech(k.teamA, BattleTech::kWarriorPath);
    StandInCombatant* blade = model(1, 1091, 2, kUnit);
    StandInCombatant* bow = model(1, 1090, 2, kUnit, StandIn::Bow, 50.0f);
    blade->addAI(1, 300, 0, 0, 0, 0);
    blade->addAI(19, 300, 0, 0, 0, 0);
    bow->addAI(1, 300, 0, 0, 0, 0);
    path.applyToModel(*blade);
    path.applyToModel(*bow);
    EXPECT_TRUE(blade->hasAI(0));
    EXPECT_FALSE(blade->hasAI(1));
    EXPECT_FALSE(blade->hasAI(19));
    EXPECT_FALSE(bow->hasAI(0));
    EXPECT_TRUE(bow->hasAI(1));
}

TEST_F(TechBattleTest, HeroTechsReachEveryHeroOfTheTeam) {
    StandInCombatant* own = model(1, 200, 0, kHero);
    StandInCombatant* player = model(1, 201, 0, kHero, StandIn::Melee, 60.0f);
    k.teamA.hero = own;
    k.teamA.addPlayer(2);
    k.teamA.players[2].hero = player;
    const float hp = own->getStat("hpStat");
    tech(k.teamA, BattleTech::kHeroHealth1).applyToTeam(k.teamA);
    tech(k.teamA, BattleTech::kMagicImbuement).applyToTeam(k.teamA);
    EXPECT_FLOAT_EQ(own->getStat("hpStat"), hp + 50.0f);
    EXPECT_EQ(countFrom(*player, "bt3013"), 1);
    EXPECT_EQ(own->magicDamageGrants, 1);
    EXPECT_EQ(player->magicDamageGrants, 1);
    EXPECT_EQ(countFrom(*own, "bt3003"), 0) << "no modification";
}

TEST_F(TechBattleTest, AFallingWallBlastsOnlyOnceItsTeamResearchedTnt) {
    tech(k.teamA, BattleTech::kTnt, false);
    auto* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
    StandInCombatant* near = k.h.spawn(StandIn::Melee, 2, 120, 0);
    const float before = near->hp;
    wall->die();
    EXPECT_EQ(near->hp, before);

    // Researched through the team: the wall's blast finds the weapon.
    auto* second = k.build(Building::kWall, 1, 0, 300, k.record(2001, 3, 2));
    StandInCombatant* victim = k.h.spawn(StandIn::Melee, 2, 120, 300);
    const float full = victim->hp;
    k.teamA.finishResearch(BattleTech::kTnt, -1);
    ASSERT_TRUE(k.teamA.getTech(BattleTech::kTnt)->isUnlocked());
    second->die();
    EXPECT_LT(victim->hp, full);
}

}  // namespace
}  // namespace keld
