// A scripted campaign of 40 days on the whole world map, one battle a day
// (captures, defences and the castle's own, some of them lost), logged day
// by day and compared with its checked log; run twice it gives the same log
// and the same draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "tests/game/campaign/world/LandDaysFixture.h"

namespace keld::test::campaign_days_cases {

namespace {

// Lands the player sets out to capture, in order.
const int32_t kTargets[] = {6003, 6002, 6004, 6005, 6007, 6008, 6009, 6006, 6010, 6011, 6012, 6013};
// Days whose battle is lost.
const std::set<int32_t> kLostDays = {4, 11, 17, 23, 24, 30, 36};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class CampaignDaysTest : public LandDaysTest {
protected:
    // The day's battle: the castle when its attack arrives, else a held
    // outpost whose attack arrives, else the next land to capture.
    MapLandData* chooseBattle() {
        MapLandData* castle = state.land(MapLandData::kCastleLand);
        if (castle->underAttack == 0) return castle;
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            MapLandData* land = state.land(id);
            if (land->landKind == MapLandData::kOutpost && land->isHeld() && land->underAttack == 0) return land;
        }
        for (int32_t id : kTargets) {
            if (!state.land(id)->isHeld()) return state.land(id);
        }
        return castle;
    }

    std::string run() {
        addAll();
        seedLocalRandom(2024);
        seedRandom(99);
        state.castleAttackHeld = false;
        state.castleAttackOutposts = 2;
        state.profile["mainMissionDelay"] = 3;
        std::ostringstream log;
        for (int32_t day = 0; day < 40; ++day) {
            state.profile["mainMissionIndex"] = day < 20 ? 3 : 5;
            MapLandData* land = chooseBattle();
            const bool won = !kLostDays.count(day);
            const int32_t mode = land->missionType;
            if (land->type == MapLandData::kCastleLand) {
                play(5, mode);
            } else {
                play(Level::kLandBattle, mode);
            }
            played->experienceReward = 10;
            land->levelRandSeed >= 0 ? seedRandom(land->levelRandSeed) : seedRandom(day);
            const int32_t strength = land->getBattleStrength();
            battle(land, won);
            state.globalMessages.clear();
            state.storyMessages.clear();
            state.notificationSounds.clear();
            const int32_t syncDraws = syncRandomDrawCount();
            state.advanceCampaignDay();
            // The day draws only from the local stream.
            EXPECT_EQ(syncRandomDrawCount(), syncDraws) << "day " << day;

            log << "day " << day << ": " << land->type << " mode " << mode << " strength " << strength
                << (won ? " won" : " lost") << " | crystals " << state.crystals << " tally " << state.crystalTally
                << " treasures " << state.treasuresToday << " delay " << state.mainMissionDelay() << " rewards "
                << state.activeRewards.size() << "\n";
            for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
                MapLandData* l = state.land(id);
                if (!l->isHeld() && l->underAttack < 0 && l->extraCumulativeStrengthValue == 0) continue;
                log << "  " << id << " held " << l->daysHeld << " attack " << l->underAttack << " mode "
                    << l->missionType << " extra " << l->extraCumulativeStrengthValue << " pending "
                    << l->pendingCrystals << " lost " << l->numTimesLost << " buildings " << l->buildings.size()
                    << " treasure " << l->numTreasures << "\n";
            }
            for (const std::string& m : state.globalMessages) log << "  message " << m << "\n";
            for (const std::string& m : state.storyMessages) log << "  story " << m << "\n";
            for (const std::string& s : state.notificationSounds) log << "  sound " << s << "\n";
        }
        log << "draws local " << localRandomDrawCount() << " synchronised " << syncRandomDrawCount() << "\n";
        return log.str();
    }

    void clearLands() {
        state.currentLand = nullptr;
        team.buildings.clear();
        for (auto& [id, land] : made) {
            state.registry.erase(id);
            land->destroy();
        }
        made.clear();
        state.activeRewards.clear();
        state.crystals = 0;
        deleteDeferredObjects();
    }
};

TEST_F(CampaignDaysTest, FortyDaysMatchTheCheckedLog) {
    const std::string log = run();
    const std::string path = std::string(KELD_TEST_DATA_DIR) + "/game/campaign_days.txt";
    const std::string expected = readFile(path);
    if (log != expected) {
        std::ofstream(std::string(::testing::TempDir()) + "campaign_days.txt", std::ios::binary) << log;
    }
    EXPECT_EQ(log, expected) << "the run's log is in " << ::testing::TempDir() << "campaign_days.txt";
}

TEST_F(CampaignDaysTest, TwoRunsGiveTheSameLogAndDraws) {
    const std::string first = run();
    clearLands();
    EXPECT_EQ(run(), first);
}

}  // namespace keld::test::campaign_days_cases
