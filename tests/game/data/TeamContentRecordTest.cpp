// A team's record answers from the content record it owns.
#include <gtest/gtest.h>

#include "framework/teams/GameTeam.h"
#include "game/data/SVData.h"
#include "game/data/TeamContentRecord.h"

namespace keld {
namespace {

class PricedRecord : public SVData {
public:
    PricedRecord() : SVData(1004) {
        name = "Archer";
        setUpData();
    }
    void setUpData() override {
        ++setUps;
        cost.clear();
        cost.setAmount("gold", 10 * static_cast<int64_t>(level));
        setStat("buildTime", 2.5f);
        maxLevel = 6;
        ownerTeam = 3;
        recordKind = RecordKind::kUnitOrHero;
    }
    bool canBuild(int32_t team, int32_t player) override {
        refusalCode = team == 9 ? 2 : 0;
        return refusalCode == 0;
    }
    int setUps = 0;
};

TEST(TeamContentRecord, AnswersFromItsRecord) {
    auto* inner = new PricedRecord;
    TeamContentRecord record(inner);
    GameTeam team(1, false);
    EXPECT_EQ(record.record(), inner);
    EXPECT_EQ(record.recordId(), 1004);
    EXPECT_EQ(record.level(), 1);
    EXPECT_EQ(record.maxLevel(), 6);
    EXPECT_EQ(record.recordKind(), ITeamRecord::kContentKind);
    EXPECT_EQ(record.sideNumber(), 3);
    EXPECT_EQ(record.displayName(), "Archer");
    EXPECT_EQ(record.getStat("buildTime"), 2.5f);
    EXPECT_EQ(record.buildTime(team, 1), 2.5f);
    ASSERT_NE(record.price(team, 1), nullptr);
    EXPECT_EQ(record.price(team, 1)->getAmount("gold"), 10);

    record.levelUp();
    EXPECT_EQ(inner->level, 2);
    EXPECT_EQ(record.price(team, 1)->getAmount("gold"), 20);
    record.setLevel(5);
    record.setUp();
    EXPECT_EQ(record.level(), 5);
    EXPECT_EQ(record.price(team, 1)->getAmount("gold"), 50);

    EXPECT_FALSE(record.isUnlocked());
    record.setUnlocked(true);
    EXPECT_TRUE(record.isUnlocked());
    inner->unlocked = SVData::UnlockState::kUnlockedForGood;
    record.setUnlocked(true);
    EXPECT_EQ(inner->unlocked, 2);
    record.setUnlocked(false);
    EXPECT_EQ(inner->unlocked, 0);

    record.setOwner(4);
    EXPECT_EQ(inner->ownerPlayer, 4);
    EXPECT_EQ(record.owner(), 4);

    inner->canBuild(9, 1);
    EXPECT_EQ(record.buildState(), 2);
    // Neutral tech and building operations.
    EXPECT_EQ(record.buildingIndex(), -1);
    EXPECT_EQ(record.group(), 0);
    EXPECT_EQ(record.order(), -1);
    EXPECT_EQ(record.researcher(), -1);
}

}  // namespace
}  // namespace keld
