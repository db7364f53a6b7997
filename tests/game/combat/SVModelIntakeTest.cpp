// A combatant's damage intake, healing and death: the refusals, the
// difficulty and New Game+ factors and whom they reach, defence, the
// fighter's reductions and caps, the immunities and the minimum, the trace
// line and the 64-bit checksum term; the arena's halved heals, the cure of
// stacking poisons and the heal flash; Mana Save, what a death tells the
// battle, its skills, the kills and the tutorial hints; the attacker's side
// of a hit and a kill; and one fight run as either device of a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/math/Random.h"
#include "engine/data/Profile.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/TeamCounters.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/heroes/HeroData.h"
#include "game/skills/SkillData.h"
#include "support/CombatHitKit.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;

// The hit kit's combatant that also keeps the skill calls with values and
// the skills a hit used up.
class IntakeCombatant : public test::HitCombatant {
public:
    using HitCombatant::HitCombatant;
    bool applySkillWithValue(int32_t id, float v) override {
        calls.push_back("skill " + std::to_string(id) + " " + num(v));
        return learned.count(id) != 0;
    }
    bool applySkillWithValues(int32_t id, float a, float b) override {
        calls.push_back("skill " + std::to_string(id) + " " + num(a) + " " + num(b));
        return learned.count(id) != 0;
    }
    bool endSkill(int32_t id) override {
        calls.push_back("end " + std::to_string(id));
        return false;
    }
};

class SVModelIntakeTest : public ::testing::Test {
protected:
    ~SVModelIntakeTest() override {
        clearTeamCounters();
        GameTutorialCue::cues().clear();
    }

    // A unit of the team with a million hit points and nothing that reduces
    // a hit; targetType 1 and sub-type 2 make a hero.
    IntakeCombatant* unit(int32_t team, int32_t subType = 1, float x = 0.0f) {
        auto* c = h.place(new IntakeCombatant(StandIn::Melee), team, x, 0.0f);
        c->endStun();
        c->showDamageNumbers = 0;
        // Through the properties: the battle's views of heroes follow them.
        c->setIntProperty("modelType", 1);
        c->setIntProperty("modelSubType", subType);
        c->setIntProperty("targetType", subType == 2 ? 1 : 2);
        c->defenseStat = 0.0f;
        c->magicDefenseStat = 0.0f;
        c->health = 1.0e6f;
        c->changeFloat("maxHp", 1.0e6f);
        c->changeFloat("hp", 1.0e6f);
        c->calls.clear();
        return c;
    }
    // The damage taken by one take (its health change, exact however high
    // the health), 0 when it was refused.
    static float taken(SVModel& c, int32_t type, float amount, float piercing = 0.0f) {
        return c.takeDamage(type, amount, piercing) ? -c.deltaHp : 0.0f;
    }

    CombatHarness h{31};
};

// --- Refusals, difficulty and New Game+ -------------------------------------------------

TEST_F(SVModelIntakeTest, DifficultyAndNewGamePlusReachOnlyHeroesOfTheirTeamAndNeverANetworkBattle) {
    struct Row {
        const char* name;
        bool hero;
        int32_t team;
        int32_t type;
        bool easy;
        bool buff;
        bool network;
        float expected;
    };
    const Row rows[] = {
        {"Easy on an eligible level", true, 1, 8, true, false, false, 25.0f},
        {"count 2 with the buff", true, 1, 8, false, true, false, 140.0f},
        {"both, in that order", true, 1, 8, true, true, false, 35.0f},
        {"not a hero", false, 1, 8, true, true, false, 100.0f},
        {"a hero of another team", true, 2, 8, true, true, false, 100.0f},
        {"poison passes by", true, 1, 3, true, true, false, 100.0f},
        {"a network battle, profile on Easy with count 2", true, 1, 8, true, true, true, 100.0f},
    };
    for (const Row& r : rows) {
        for (int32_t device : {1, 2}) {
            SCOPED_TRACE(std::string(r.name) + ", device " + std::to_string(device));
            h.state.local = r.network ? device : 1;
            h.state.networkBattle = r.network;
            h.state.newGamePlusBuff = r.buff;
            h.state.profile["newGamePlusCount"] = 2;
            h.teamGame.newGamePlus = true;
            h.teamGame.difficultySetting = r.easy ? 0 : 1;
            IntakeCombatant* c = unit(r.team, r.hero ? 2 : 1);
            EXPECT_NEAR(taken(*c, r.type, 100.0f), r.expected, 1e-3f);
            c->destroy();
        }
    }
}

TEST_F(SVModelIntakeTest, RageRaisesTheDamageByItsSecondValue) {
    IntakeCombatant* c = unit(1);
    auto* rage = new SVWeapon;
    rage->typeId = 119;
    rage->param2 = 0.5f;
    c->addWeapon(rage, false);
    EXPECT_NEAR(taken(*c, 8, 100.0f), 150.0f, 1e-3f);
    EXPECT_NEAR(taken(*c, 2, 100.0f), 100.0f, 1e-3f) << "damage over time skips the factors";
}

// --- Defence, reductions and caps ---------------------------------------------------------

TEST_F(SVModelIntakeTest, DefenceAndLeadFootBeforeTheReductions) {
    test::HitSide side(h.state, 1);
    IntakeCombatant* c = unit(1, 2);
    c->defenseStat = 20.0f;
    c->magicDefenseStat = 10.0f;
    EXPECT_NEAR(taken(*c, 8, 100.0f), 77.14286f, 1e-4f) << "100 - 20 - 20/7";
    EXPECT_NEAR(taken(*c, 2, 100.0f), 100.0f, 1e-4f);
    EXPECT_NEAR(taken(*c, 3, 100.0f), 100.0f, 1e-4f);
    EXPECT_NEAR(taken(*c, 11, 100.0f), 100.0f - 10.0f - 10.0f / 7.0f, 1e-4f);
    c->extraMagicDamageModifier = 0.5f;
    EXPECT_NEAR(taken(*c, 11, 100.0f), 150.0f - 15.0f - 10.0f / 7.0f, 1e-3f);
    // Lead Foot: a hero standing still adds the tech's second value.
    side.unlock(3002, 0.0f, 10.0f, 0.0f);
    EXPECT_NEAR(taken(*c, 8, 100.0f), 100.0f - 30.0f - 30.0f / 7.0f, 1e-3f);
    c->moving = 1;
    EXPECT_NEAR(taken(*c, 8, 100.0f), 77.14286f, 1e-4f) << "not while moving";
}

TEST_F(SVModelIntakeTest, TheFightersReductionsAndCapsAreReadWithoutCreatingEntries) {
    IntakeCombatant* c = unit(1);
    c->damageReductionPercentByType[9] = 0.5f;
    EXPECT_NEAR(taken(*c, 9, 100.0f), 50.0f, 1e-4f);
    EXPECT_NEAR(taken(*c, 10, 100.0f), 100.0f, 1e-4f);
    EXPECT_EQ(c->damageReductionPercentByType.size(), 1u);
    EXPECT_TRUE(c->damageReductionAmountByType.empty());
    EXPECT_TRUE(c->maxDamageTakenByType.empty());

    c->damageReductionAmount = 10.0f;
    EXPECT_NEAR(taken(*c, 8, 100.0f, 50.0f), 95.0f, 1e-4f) << "the flat part scaled by 1 - piercing";
    c->damageReductionAmount = 0.0f;
    c->damageReductionPercent = 0.25f;
    EXPECT_NEAR(taken(*c, 8, 100.0f), 75.0f, 1e-4f);
    c->damageReductionPercent = 0.0f;
    c->maxDamageTaken = 40.0f;
    c->maxDamageTakenByType[8] = 30.0f;
    EXPECT_NEAR(taken(*c, 8, 100.0f), 30.0f, 1e-4f);
    EXPECT_NEAR(taken(*c, 9, 100.0f), 40.0f, 1e-4f);
    EXPECT_NEAR(taken(*c, 5, 100.0f), 100.0f, 1e-4f) << "direct damage is not reduced";
}

TEST_F(SVModelIntakeTest, ImmunitiesAndTheMinimumDamage) {
    IntakeCombatant* c = unit(1);
    c->magicImmune = 1;
    EXPECT_EQ(taken(*c, 11, 500.0f), 1.0f);
    EXPECT_EQ(taken(*c, 5, 500.0f), 500.0f) << "direct damage is not capped by magic immunity";
    c->magicImmune = 0;
    c->defenseStat = 500.0f;
    EXPECT_EQ(taken(*c, 8, 100.0f), 1.0f) << "reduced below nothing: the minimum";
    c->defenseStat = 0.0f;

    c->typeId = 1116;
    EXPECT_EQ(taken(*c, 8, 300.0f), 1.0f);
    EXPECT_EQ(taken(*c, 5, 300.0f), 1.0f);
    c->typeId = 0;

    IntakeCombatant* hero = unit(2, 2, 30.0f);
    IntakeCombatant* soldier = unit(2, 1, 60.0f);
    c->heroImmune = 1;
    c->attackerIsCombatant = 1;
    c->lastAttacker.reset(hero);
    EXPECT_EQ(taken(*c, 8, 300.0f), 1.0f) << "a hero's weapon";
    c->lastAttacker.reset(soldier);
    EXPECT_EQ(taken(*c, 8, 300.0f), 300.0f);
    c->lastAttacker.reset(hero);
    c->attackerIsCombatant = 0;
    EXPECT_EQ(taken(*c, 8, 300.0f), 300.0f) << "not a combatant's hit";
}

TEST_F(SVModelIntakeTest, RefusedDamageLeavesNoTraceAndNoChecksum) {
    IntakeCombatant* c = unit(1);
    c->shieldCount = 1;
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        int32_t type;
        float amount;
        bool accepted;
    };
    const Row rows[] = {
        {"type 5 through a shield", 5, 7.0f, true}, {"type 8 at a shield", 8, 7.0f, false},
        {"zero", 5, 0.0f, false},                    {"NaN", 5, std::nanf(""), false},
        {"+inf", 5, inf, false},                      {"-inf", 5, -inf, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t lines = h.lines().size();
        const int32_t sum = h.turns().checksum();
        const float hp = c->hp;
        EXPECT_EQ(c->takeDamage(r.type, r.amount, 0.0f), r.accepted);
        EXPECT_EQ(h.lines().size() != lines, r.accepted);
        EXPECT_EQ(h.turns().checksum() != sum, r.accepted);
        EXPECT_EQ(c->hp != hp, r.accepted);
    }
    c->shieldCount = 0;
    c->setInvulnerable(true, false, 0.0f);
    EXPECT_FALSE(c->takeDamage(5, 7.0f, 0.0f)) << "the fighter's invulnerability refuses every type";
    c->setInvulnerable(false, false, 0.0f);
    EXPECT_TRUE(c->takeDamage(5, 7.0f, 0.0f));
    c->die();
    EXPECT_FALSE(c->takeDamage(5, 7.0f, 0.0f)) << "dead";
}

// --- Trace and checksum -------------------------------------------------------------------

TEST_F(SVModelIntakeTest, TheTraceLineAndTheChecksumTermInSixtyFourBits) {
    IntakeCombatant* c = unit(1);
    const int32_t before = h.turns().checksum();
    EXPECT_EQ(taken(*c, 5, 12.345678f), 12.345678f);
    EXPECT_EQ(h.lines().back(), ">> " + std::to_string(c->unitNumber) + ": take 12.345678 damage");
    EXPECT_EQ(uint32_t(h.turns().checksum()) - uint32_t(before), 1234567u);

    // Omega Cut: 5,000,000,000 added modulo 2^32, no conversion out of range.
    const int32_t mid = h.turns().checksum();
    EXPECT_EQ(taken(*c, 5, 50000.0f), 50000.0f);
    EXPECT_EQ(uint32_t(h.turns().checksum()) - uint32_t(mid), uint32_t(5000000000ull % 4294967296ull));
    // Beyond the 64-bit range the term saturates (UBSan watches the conversion).
    c->changeFloat("hp", 3.0e38f);
    const int32_t high = h.turns().checksum();
    EXPECT_TRUE(c->takeDamage(5, 1.0e38f, 0.0f));
    EXPECT_EQ(uint32_t(h.turns().checksum()) - uint32_t(high), uint32_t(uint64_t(INT64_MAX)));
}

TEST_F(SVModelIntakeTest, TurnedIntoHealingOrSwallowedBySkills) {
    IntakeCombatant* c = unit(1);
    c->changeFloat("hp", 500.0f);
    c->damageToHealing = 0.5f;
    EXPECT_TRUE(c->takeDamage(8, 40.0f, 0.0f));
    EXPECT_EQ(c->hp, 520.0f);
    c->damageToHealing = 0.0f;
    c->learned = {688};
    EXPECT_TRUE(c->takeDamage(8, 40.0f, 0.0f));
    EXPECT_EQ(c->hp, 520.0f);
    EXPECT_TRUE(c->asked("skill 688 8 40"));
    c->learned.clear();
    c->skillValue = [](int32_t id, float v) { return id == 605 ? v * 0.5f : v; };
    c->calls.clear();
    EXPECT_EQ(taken(*c, 8, 40.0f), 20.0f) << "valor";
    const std::vector<std::string> after = {"damage 8 40", "skill 688 8 20", "skill 614 520 500",
                                            "skill 666 520 500", "skill 673 20", "skill 676 20"};
    EXPECT_EQ(c->calls, after);
}

TEST_F(SVModelIntakeTest, TheSkillSourcesOfOtherCombatants) {
    IntakeCombatant* c = unit(1);
    IntakeCombatant* druid = unit(1, 2, 40.0f);
    IntakeCombatant* mage = unit(2, 2, 80.0f);
    druid->skillValue = [](int32_t id, float v) { return id == 736 ? v - 15.0f : v; };
    auto* shield = new SkillData(736, 8, 1);
    shield->type = 736;
    shield->owner.reset(druid);
    auto* marker = new SkillData(635, 2, 1);
    marker->type = 635;
    marker->owner.reset(mage);
    c->natureShieldSource.reset(shield);
    c->manaMarker.reset(marker);
    EXPECT_EQ(taken(*c, 8, 40.0f), 25.0f);
    EXPECT_TRUE(mage->asked("skill 635 25"));
    // Without an owner, or without the record, nothing is asked.
    marker->owner.reset();
    shield->destroy();
    mage->calls.clear();
    EXPECT_EQ(taken(*c, 8, 40.0f), 40.0f);
    EXPECT_TRUE(mage->calls.empty());
    marker->destroy();
}

// --- Healing ------------------------------------------------------------------------------

TEST_F(SVModelIntakeTest, HealsCureStackingPoisonsAboveOneAndFlashAboveTenOnceShown) {
    IntakeCombatant* c = unit(1);
    c->changeFloat("hp", 100.0f);
    c->healShown = 0;
    h.effects.calls.clear();
    c->heal(20.0f);
    EXPECT_EQ(h.effects.count("silentExplosion"), 0) << "the first heal never flashes";
    struct Row {
        float amount;
        bool cured;
        bool flash;
    };
    const Row rows[] = {{1.0f, false, false}, {1.5f, true, false}, {10.0f, true, false}, {10.5f, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.amount);
        c->addDamageOverTime("slowPoison2", 3, 30.0f, 1.0f, 5.0f, 1.0f, nullptr);
        c->addDamageOverTime("poison", 2, 30.0f, 1.0f, 5.0f, 1.0f, nullptr);
        h.effects.calls.clear();
        c->heal(r.amount);
        EXPECT_EQ(c->healthIncrements.count("slowPoison2") == 0, r.cured);
        EXPECT_EQ(c->healthIncrements.count("poison"), 1u) << "other poisons stay";
        EXPECT_EQ(h.effects.count("silentExplosion 66FF66 0.5"), r.flash ? 1 : 0);
    }
    const float hp = c->hp;
    c->heal(std::nanf(""));
    c->heal(std::numeric_limits<float>::infinity());
    EXPECT_EQ(c->hp, hp);
}

TEST_F(SVModelIntakeTest, TheArenaHalvesHealsOfTheTeamsPlayersControlOnEitherDevice) {
    test::HitSide players(h.state, 1);
    test::HitSide computer(h.state, 3);
    computer.side->computerControlled = true;
    h.state.gameMode = 5;
    h.state.networkBattle = true;
    IntakeCombatant* mine = unit(1);
    IntakeCombatant* theirs = unit(3, 1, 40.0f);
    for (int32_t device : {1, 3}) {
        SCOPED_TRACE(device);
        h.asDevice(device, nullptr);
        for (IntakeCombatant* c : {mine, theirs}) c->changeFloat("hp", 100.0f);
        mine->heal(10.0f);
        theirs->heal(10.0f);
        EXPECT_EQ(mine->hp, 105.0f);
        EXPECT_EQ(theirs->hp, 110.0f);
    }
    h.state.gameMode = 4;
    mine->heal(10.0f);
    EXPECT_EQ(mine->hp, 115.0f);
}

// --- Death --------------------------------------------------------------------------------

TEST_F(SVModelIntakeTest, ManaSaveIsNeverTriedByAPlayerOfANetworkBattle) {
    // The roster: this device's player 1, player 2, and player 3 who left.
    class RosterNetwork : public test::RecordingGameNetwork {
    public:
        GameNetworkPlayer* findPlayerByNumber(int number, bool includeDeparted) override {
            for (GameNetworkPlayer& p : players) {
                if (p.playerNumber == number && (includeDeparted || number != 3)) return &p;
            }
            return nullptr;
        }
        std::vector<GameNetworkPlayer> players = std::vector<GameNetworkPlayer>(3);
    };
    auto* network = new RosterNetwork;
    for (int32_t i = 0; i < 3; ++i) network->players[size_t(i)].playerNumber = i + 1;
    IGameNetwork::setInstance(network);
    network->inMatch = true;
    struct Row {
        const char* name;
        bool networkBattle;
        int32_t owner;
        bool asked;
    };
    const Row rows[] = {
        {"alone, a player's hero", false, 1, true},
        {"nobody's unit", false, 0, false},
        {"a network battle's local player", true, 1, false},
        {"a network battle's other player", true, 2, false},
        {"a player who left the match", true, 3, false},
        {"a number no player of the match had", true, 4, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        h.state.networkBattle = r.networkBattle;
        IntakeCombatant* c = unit(1, 2);
        c->setPlayerOwner(r.owner);
        c->learned = {643};
        c->die();
        EXPECT_EQ(c->asked("skill 643"), r.asked);
        EXPECT_EQ(c->dead != 0, !r.asked) << "the skill saves it";
        c->destroy();
    }
    IGameNetwork::resetInstance();
}

TEST_F(SVModelIntakeTest, ADeathTellsTheBattleTheHeroesTheMarkAndTheTeam) {
    h.asDevice(1, nullptr);
    IntakeCombatant* victim = unit(2);
    IntakeCombatant* ally = unit(2, 2, 40.0f);
    IntakeCombatant* foe = unit(1, 2, 80.0f);
    auto* mark = new SkillData(705, 8, 1);
    mark->type = 705;
    mark->owner.reset(foe);
    victim->natureMark.reset(mark);
    victim->currencyIncomeRegistered = 1;
    EXPECT_FALSE(victim->takeDamage(8, 0.0f, 0.0f));
    EXPECT_TRUE(victim->takeDamage(5, 2.0e6f, 0.0f));
    EXPECT_EQ(victim->dead, 1);
    EXPECT_EQ(h.battle.deadEnemies, 1);
    EXPECT_TRUE(ally->asked("skillOn 738"));
    EXPECT_FALSE(foe->asked("skillOn 738")) << "heroes of its own team only";
    EXPECT_TRUE(foe->asked("skillOn 705"));
    ASSERT_EQ(h.state.withdrawn.size(), 1u);
    EXPECT_EQ(victim->currencyIncomeRegistered, 0);
    EXPECT_EQ(getTeamCounter(1, "kills"), 1.0f);
    // A second death does nothing; nor does one of this device's team count.
    victim->die();
    ally->die();
    EXPECT_EQ(h.battle.deadEnemies, 2) << "the ally is of team 2 too";
    unit(1)->die();
    EXPECT_EQ(h.battle.deadEnemies, 2);
    EXPECT_EQ(getTeamCounter(1, "kills"), 2.0f);
    mark->destroy();
}

TEST_F(SVModelIntakeTest, TheTutorialHintsOfEnemyDeaths) {
    auto* profile = new Profile;
    profile->bindTutorialFlags(70);
    Profile::setSingleton(profile);
    GameCurrency::resetModule();
    GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    new GameLevel(5);
    new GameLevel(200);
    GameLevel::setCurrentLevel(5);
    h.asDevice(1, nullptr);
    const auto kill = [&] { unit(2)->die(); };

    kill();
    kill();
    EXPECT_TRUE(h.hud.hints.empty());
    kill();
    EXPECT_EQ(h.hud.hints, std::vector<int32_t>{9}) << "the third enemy death";
    kill();
    kill();
    EXPECT_EQ(h.hud.hints, std::vector<int32_t>{9}) << "no gold";
    GameCurrency::setAmount("gold", 20, GameCurrency::CURRENT_WALLET);
    ASSERT_TRUE(GameCurrency::hasAmount("gold", 20, -1));
    GameTutorialCue::cues()[99];
    kill();
    EXPECT_EQ(h.hud.hints, std::vector<int32_t>{9}) << "a cue is up";
    GameTutorialCue::cues().clear();
    GameLevel::setCurrentLevel(200);
    kill();
    EXPECT_EQ(h.hud.hints, std::vector<int32_t>{9}) << "level 200";
    GameLevel::setCurrentLevel(5);
    kill();
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{9, 10}));
    kill();
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{9, 10})) << "each once";
    EXPECT_EQ(getTeamCounter(1, "kills"), 9.0f);

    // After step 12, on a late level with the Research button green.
    completeTutorialStep(12);
    completeTutorialStep(44);
    h.state.profile["mainMissionIndex"] = 6;
    new GameLevel(7);
    GameLevel::setCurrentLevel(7);
    kill();
    EXPECT_EQ(h.hud.hints.size(), 2u) << "not green";
    h.hud.setResearchButtonGreen(true);
    kill();
    EXPECT_EQ(h.hud.hints.back(), 45);
    // The first levels' own hints: level 2's for unit type 1016 only.
    new GameLevel(2);
    new GameLevel(3);
    GameLevel::setCurrentLevel(2);
    kill();
    EXPECT_EQ(h.hud.hints.size(), 3u);
    IntakeCombatant* marked = unit(2);
    marked->typeId = 1016;
    marked->die();
    EXPECT_EQ(h.hud.hints.back(), 64);
    GameLevel::setCurrentLevel(3);
    kill();
    EXPECT_EQ(h.hud.hints.back(), 65);
    EXPECT_EQ(h.hud.hints.size(), 5u);

    GameLevel::setCurrentLevel(-1);
    GameLevel::destroyAll();
    GameCurrency::resetModule();
    Profile::setSingleton(nullptr);
}

// --- The attacker's side ------------------------------------------------------------------

TEST_F(SVModelIntakeTest, AHitWithTheCombatantsOwnWeaponAndAKill) {
    IntakeCombatant* a = unit(1, 2);
    IntakeCombatant* b = unit(2, 1, 30.0f);
    a->ownWeapon = true;
    a->weapon->setName("sword");
    a->weapon->typeId = 42;
    b->onHitByWeapon(a->weapon, a, 999.0f, 999.0f, 999.0f);
    const std::string line = ">> " + std::to_string(a->unitNumber) + ": hit with weapon sword (type = 42) ... basic attack = 1";
    EXPECT_NE(std::find(h.lines().begin(), h.lines().end(), line), h.lines().end());
    // In the attacker's calls of the whole hit, in this order and together.
    const std::vector<std::string> hit = {"skill 630", "skill 723", "skill 681", "skillOn 727", "end 612",
                                          "end 718",   "end 668",   "end 602",   "end 715"};
    EXPECT_NE(std::search(a->calls.begin(), a->calls.end(), hit.begin(), hit.end()), a->calls.end())
        << ::testing::PrintToString(a->calls);
    a->calls.clear();
    a->ownWeapon = false;
    b->onHitByWeapon(a->weapon, a, 999.0f, 999.0f, 999.0f);
    EXPECT_FALSE(a->asked("skill 630")) << "not its own weapon";
    EXPECT_TRUE(a->asked("end 715"));

    auto hero = std::make_unique<HeroData>(0, true);
    h.state.selectedHero = hero.get();
    a->contentRecord.reset(hero.get());
    a->calls.clear();
    b->lastAttacker.reset(a);
    b->die();
    const std::vector<std::string> kill = {"skill 622", "skill 674", "skill 670", "skill 687",
                                           "skill 720", "skillOn 623", "skillOn 731"};
    EXPECT_EQ(a->calls, kill);
    EXPECT_EQ(h.campaign.achievementProgress, (std::vector<std::pair<int32_t, int32_t>>{{1009, 1}, {1010, 1}}));
    EXPECT_EQ(h.campaign.achievementCounts, (std::vector<std::string>{"1014 0 1", "1015 0 1", "1016 0 1"}));
    // A wall counts on its own achievement; another hero's kills on none.
    IntakeCombatant* wall = unit(2, 3, 60.0f);
    wall->typeId = 2001;
    wall->lastAttacker.reset(a);
    wall->die();
    EXPECT_EQ(h.campaign.achievementProgress.back(), (std::pair<int32_t, int32_t>{1008, 1}));
    h.campaign.achievementProgress.clear();
    a->contentRecord.reset();
    IntakeCombatant* other = unit(2, 1, 90.0f);
    other->lastAttacker.reset(a);
    other->die();
    EXPECT_TRUE(h.campaign.achievementProgress.empty());
    h.state.selectedHero = nullptr;
}

// --- Either device ------------------------------------------------------------------------

// One fight of takes, heals and deaths in the arena of a match: the trace
// and checksum after it, whatever the device.
std::string fightAsDevice(int32_t device) {
    CombatHarness h(41);
    test::HitSide one(h.state, 1);
    test::HitSide two(h.state, 2);
    h.state.gameMode = 5;
    h.state.networkBattle = true;
    h.state.profile["newGamePlusCount"] = 3;
    h.state.newGamePlusBuff = true;
    h.teamGame.newGamePlus = true;
    h.teamGame.difficultySetting = 0;
    auto* a = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    auto* b = h.spawn(StandIn::Melee, 2, 30.0f, 0.0f);
    h.asDevice(device, device == 1 ? a : b);
    seedLocalRandom(device * 77);
    for (auto* c : {a, b}) {
        h.readyToMove(c);
        c->setIntProperty("modelType", 1);
        c->setIntProperty("modelSubType", 2);
        c->setIntProperty("targetType", 1);
        c->defenseStat = 7.0f;
    }
    for (int32_t i = 0; i < 6; ++i) {
        a->takeDamage(8, 3.5f + float(i), 10.0f);
        b->takeDamage(11, 2.25f * float(i + 1), 0.0f);
        a->heal(4.0f);
        h.step(2);
    }
    b->takeDamage(5, 1.0e6f, 0.0f);
    h.step(3);
    clearTeamCounters();
    std::string out;
    for (const std::string& l : h.lines()) out += l + "\n";
    return out + "checksum " + std::to_string(h.turns().checksum()) + "\n" + h.digest();
}

TEST(SVModelIntakeDevices, EitherDeviceOfAMatchTakesTheSameDamage) {
    const std::string first = fightAsDevice(1);
    EXPECT_EQ(first, fightAsDevice(2));
    EXPECT_NE(first.find(": die"), std::string::npos);
}

}  // namespace
}  // namespace keld
