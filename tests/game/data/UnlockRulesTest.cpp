// The requirement fields of a record applied: the hero rule, the general
// pass (building gate, mission index, land held a day) and the relock.
#include <gtest/gtest.h>

#include "game/data/SVData.h"
#include "game/data/UnlockRules.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

class GatedRecord : public SVData {
public:
    GatedRecord() : SVData(1010) {}
    void setUpData() override { ++setUps; }
    int setUps = 0;
};

class UnlockRulesTest : public ::testing::Test {
protected:
    test::TestGameState state;
    test::TestCampaign campaignDouble;
    GatedRecord record;
};

TEST_F(UnlockRulesTest, HeroRuleUnlocksWhenTheLevelIsPassed) {
    struct Case {
        int32_t heroType, oldLevel, newLevel, startState;
        UnlockChange change;
        int32_t endState;
    };
    const Case cases[] = {
        {0, 19, 20, 0, UnlockChange::Unlocked, 1},  // 19 < 20 <= 20
        {0, 20, 21, 0, UnlockChange::None, 0},      // passed before
        {1, 19, 20, 0, UnlockChange::None, 0},      // another type
        {0, 5, 30, 0, UnlockChange::Unlocked, 1},   // several levels at once
        {0, 18, 19, 0, UnlockChange::None, 0},      // not yet
        {0, 19, 20, 1, UnlockChange::None, 1},      // already unlocked
        {-1, 19, 20, 0, UnlockChange::None, 0},     // the general pass leaves it
    };
    for (const Case& c : cases) {
        GatedRecord r;
        r.unlockHeroType = 0;
        r.unlockHeroLevel = 20;
        // Requirements of the general pass never apply to a hero-unlocked record.
        r.requiredMissionIndex = -1;
        r.requiredLandId = 6004;
        campaignDouble.daysHeld[6004] = 3;
        r.unlocked = c.startState;
        EXPECT_EQ(applyUnlockRules(r, c.heroType, c.oldLevel, c.newLevel), c.change)
            << c.heroType << " " << c.oldLevel << "->" << c.newLevel;
        EXPECT_EQ(r.unlocked, c.endState);
        EXPECT_EQ(r.setUps, c.change == UnlockChange::None ? 0 : 1);
    }
}

TEST_F(UnlockRulesTest, MissionIndexUnlocksOnceTheCampaignIsPastIt) {
    record.requiredMissionIndex = 3;
    state.profile["mainMissionIndex"] = 3;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    EXPECT_EQ(record.unlocked, 0);
    state.profile["mainMissionIndex"] = 4;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::Unlocked);
    EXPECT_EQ(record.unlocked, 1);
    EXPECT_EQ(record.setUps, 1);
    // A hero's level-up runs the hero rule only.
    GatedRecord other;
    other.requiredMissionIndex = 3;
    EXPECT_EQ(applyUnlockRules(other, 0, 1, 2), UnlockChange::None);
}

TEST_F(UnlockRulesTest, LandHeldADayUnlocksAndLosingItRelocks) {
    record.requiredLandId = 6004;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    EXPECT_EQ(record.unlocked, 0);
    campaignDouble.daysHeld[6004] = 1;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::Unlocked);
    EXPECT_EQ(record.unlocked, 1);
    // Held on: nothing changes.
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);

    campaignDouble.daysHeld[6004] = 0;
    state.freePurchase = true;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    EXPECT_EQ(record.unlocked, 1);
    state.freePurchase = false;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::Relocked);
    EXPECT_EQ(record.unlocked, 0);
    EXPECT_EQ(record.setUps, 2);

    record.unlocked = SVData::UnlockState::kUnlockedForGood;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    EXPECT_EQ(record.unlocked, 2);
}

TEST_F(UnlockRulesTest, BothMissionAndLandMustHold) {
    record.requiredLandId = 6004;
    record.requiredMissionIndex = 2;
    campaignDouble.daysHeld[6004] = 1;
    state.profile["mainMissionIndex"] = 2;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    state.profile["mainMissionIndex"] = 3;
    campaignDouble.daysHeld[6004] = 0;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    campaignDouble.daysHeld[6004] = 1;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::Unlocked);
}

TEST_F(UnlockRulesTest, BuildingLevelGatesThePass) {
    record.requiredBuildingId = 2000;
    record.requiredBuildingLevel = 4;
    // The castle of the player's land (6000), the land 6004 missing.
    campaignDouble.buildingLevels[{6000, 2000}] = 3;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    EXPECT_EQ(record.unlocked, 0);
    campaignDouble.buildingLevels[{6000, 2000}] = 4;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::Unlocked);

    // The gate also holds back a relock.
    GatedRecord held;
    held.requiredLandId = 6004;
    held.requiredBuildingId = 2003;
    held.requiredBuildingLevel = 2;
    held.unlocked = 1;
    campaignDouble.lands.insert(6004);
    campaignDouble.buildingLevels[{6004, 2003}] = 5;  // not the castle: read in 6000
    EXPECT_EQ(applyUnlockRules(held, -1, 0, 0), UnlockChange::None);
    campaignDouble.buildingLevels[{6000, 2003}] = 2;
    EXPECT_EQ(applyUnlockRules(held, -1, 0, 0), UnlockChange::Relocked);
}

TEST_F(UnlockRulesTest, CastleCrystalIsReadInTheRequiredLandWhenItExists) {
    record.requiredLandId = 6004;
    record.requiredBuildingId = 2000;
    record.requiredBuildingLevel = 3;
    campaignDouble.daysHeld[6004] = 1;
    campaignDouble.buildingLevels[{6000, 2000}] = 9;
    campaignDouble.buildingLevels[{6004, 2000}] = 2;
    campaignDouble.lands.insert(6004);
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    campaignDouble.buildingLevels[{6004, 2000}] = 3;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::Unlocked);
}

TEST_F(UnlockRulesTest, RecordWithoutRequirementsIsNeverTouched) {
    state.profile["mainMissionIndex"] = 40;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    record.unlocked = 1;
    EXPECT_EQ(applyUnlockRules(record, -1, 0, 0), UnlockChange::None);
    EXPECT_EQ(record.unlocked, 1);
    EXPECT_EQ(record.setUps, 0);
}

}  // namespace
}  // namespace keld
