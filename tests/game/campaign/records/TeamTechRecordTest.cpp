// A team's copies of the techs under the team's research queue: the queue's
// time and order, completing the research, the values the combat code reads,
// the blast weapon kept in step with the set-up; and a battle researching
// every tech, run twice, comes out the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/currency/GameCurrency.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/combat/UnitAI.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/GameDoubles.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

void installEveryTech(GameTeam& team) {
    for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
        if (!BattleTech::row(id)) continue;
        ITeamRecord*& slot = team.techs[id];
        if (slot) slot->destroy();
        slot = new TeamTechRecord(new BattleTech(id));
    }
}

struct TeamTechRecordTest : ::testing::Test {
    void SetUp() override {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        state.teams[1] = &team;
        installEveryTech(team);
    }
    void TearDown() override {
        state.teams.clear();
        GameCurrency::resetModule();
    }
    test::TestGameState state;
    GameTeam team{1, false};
};

TEST_F(TeamTechRecordTest, TheQueueTakesTheTechsTimeAndCompletingUnlocksAndOrdersIt) {
    ITeamRecord* leadFoot = team.getTech(BattleTech::kLeadFoot);
    ITeamRecord* heavy = team.getTech(BattleTech::kHeavyBlows);
    ASSERT_NE(leadFoot, nullptr);
    EXPECT_EQ(leadFoot->group(), 1);
    EXPECT_EQ(leadFoot->order(), -1);
    EXPECT_EQ(leadFoot->recordKind(), SVData::RecordKind::kBattleTech);
    EXPECT_EQ(leadFoot->displayName(), "Lead Foot");
    EXPECT_FALSE(leadFoot->isUnlocked());

    ASSERT_TRUE(team.startResearch(BattleTech::kLeadFoot, -1));
    EXPECT_FLOAT_EQ(team.getResearchTimeLeft(BattleTech::kLeadFoot), 30.0f);
    EXPECT_EQ(leadFoot->researcher(), -1);
    team.finishResearch(BattleTech::kHeavyBlows, 2);
    team.finishResearch(BattleTech::kLeadFoot, -1);
    EXPECT_TRUE(heavy->isUnlocked());
    EXPECT_TRUE(leadFoot->isUnlocked());
    EXPECT_EQ(leadFoot->level(), 1);
    EXPECT_EQ(heavy->order(), 0);
    EXPECT_EQ(leadFoot->order(), 1);
    EXPECT_EQ(team.countResearch(1, -1, false), 2);

    // What the combat code reads through the team.
    EXPECT_EQ(team.getTech(BattleTech::kLeadFoot)->getStat("value2"), 15.0f);
    EXPECT_FLOAT_EQ(team.getTech(BattleTech::kHeavyBlows)->getStat("value1"), 0.05f);
    EXPECT_EQ(team.getTech(BattleTech::kSiegeHero)->getStat("value3"), 15.0f);
    EXPECT_EQ(team.getTech(BattleTech::kTnt)->getStat("buildTime"), 20.0f);
    EXPECT_EQ(team.getTech(BattleTech::kTnt)->price(team, -1)->getAmount("gold"), 0);
}

TEST_F(TeamTechRecordTest, TheBlastWeaponFollowsEverySetUp) {
    auto* tnt = static_cast<TeamTechRecord*>(team.getTech(BattleTech::kTnt));
    Object* first = tnt->getObjectProperty("explosionWeapon");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, tnt->tech()->explosionWeapon);
    EXPECT_EQ(tnt->getObjectProperty("weapon"), first);
    tnt->applyToSide(team);
    EXPECT_TRUE(tnt->isUnlocked());
    EXPECT_EQ(tnt->getObjectProperty("explosionWeapon"), tnt->tech()->explosionWeapon);
    tnt->setUp();
    EXPECT_EQ(tnt->getObjectProperty("weapon"), tnt->tech()->explosionWeapon);
    EXPECT_EQ(team.getTech(BattleTech::kLeadFoot)->getObjectProperty("explosionWeapon"), nullptr);
}

// A battle of one team: models of every kind the techs pick, every tech
// researched through the queue in id order, then the same kinds joining;
// the checksum of what the techs changed and the draws taken.
struct BattleOutcome {
    double checksum = 0.0;
    int32_t researchDraws = 0;
    int32_t draws = 0;
};

BattleOutcome researchEverything(int32_t seed) {
    GameCurrency::resetModule();
    GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    BattleOutcome out;
    GameTeam team(1, false);
    {
        test::CombatHarness h(seed);
        h.state.teams[1] = &team;
        installEveryTech(team);
        team.addPlayer(1);
        struct Kind {
            int32_t kind, race, subType;
            StandIn weapon;
        };
        const Kind kinds[] = {{1055, 0, 1, StandIn::Melee}, {1057, 0, 1, StandIn::Bow},  {1059, 0, 1, StandIn::Melee},
                              {1040, 1, 1, StandIn::Melee}, {1041, 1, 1, StandIn::Melee}, {1076, 1, 1, StandIn::Melee},
                              {1090, 2, 1, StandIn::Bow},   {1091, 2, 1, StandIn::Melee}, {1068, 0, 1, StandIn::Bow},
                              {1069, 0, 1, StandIn::Bow},   {200, 1, 2, StandIn::Melee}};
        std::vector<SVModel*> models;
        float x = 0.0f;
        auto spawnAll = [&] {
            for (const Kind& k : kinds) {
                StandInCombatant* m = h.spawn(k.weapon, 1, x += 30.0f, 0.0f);
                m->typeId = k.kind;
                m->raceTypeId = k.race;
                m->modelSubTypeId = k.subType;
                if (k.subType == 2) team.hero = m;
                models.push_back(m);
            }
        };
        spawnAll();
        const int32_t before = syncRandomDrawCount();
        for (auto& [id, tech] : team.techs) {
            team.startResearch(id, -1);
            team.finishResearch(id, -1);
            team.cancelResearch(id, -1);
        }
        out.researchDraws = syncRandomDrawCount() - before;
        const size_t first = models.size();
        spawnAll();
        const int32_t joining = syncRandomDrawCount();
        for (size_t i = first; i < models.size(); ++i) team.applyTechs(models[i]);
        out.draws = syncRandomDrawCount() - joining;
        for (SVModel* m : models) {
            for (const char* stat : {"hpStat", "damageStat", "defenseStat", "rangeStat", "weightStat", "hpRegen",
                                     "instantReloadChance"})
                out.checksum = out.checksum * 1.0001 + double(m->getStat(stat));
            out.checksum += double(m->ais.size()) * 7.0 + double(m->weapons.size()) * 11.0 +
                            double(m->magicDamageGrants) * 13.0 + double(m->projectileFlightTime());
        }
        out.checksum += double(team.getGold(-1)) + double(team.getGold(1));
        out.checksum += double(h.teamGame.calls.size());
        h.state.teams.clear();
    }
    team.reset();
    GameCurrency::resetModule();
    return out;
}

TEST(TechDeterminism, ABattleResearchingEveryTechRunsTheSameTwice) {
    const BattleOutcome a = researchEverything(4711);
    const BattleOutcome b = researchEverything(4711);
    EXPECT_EQ(a.checksum, b.checksum);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_EQ(a.researchDraws, 0);
    // One roll for each dwarf that joined after the research (two units
    // and the hero), none for the gray beard.
    EXPECT_EQ(a.draws, 3);
}

}  // namespace
}  // namespace keld
