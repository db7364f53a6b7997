#pragma once
// What the campaign gives the game's records through their seam: the heroes'
// achievements and the counts reported on the selected hero's, perks for
// items and runes, the level being played, the people's spoken lines and
// what the map lands hold.

#include <cstdint>

#include "game/services/ICampaign.h"

namespace keld {

class CampaignServices : public ICampaign {
public:
    GameAchievement* createHeroAchievement(int32_t id, HeroData* hero) override;
    // Items' perks draw on the local stream, runes' on the battle's.
    IPerk* createPerk(int32_t id, int32_t level, float value) override;
    IPerk* createRunePerk(int32_t id, int32_t level) override;
    std::vector<int32_t> perkIdPool() override;
    int32_t pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) override;
    // The current main mission's level is the endless defence.
    bool isEndlessDefence() override;
    // The current level's darkness; it sets no miss distances.
    const CurrentLevel* getCurrentLevel() override;
    void addHeroAchievementProgress(int32_t id, float amount) override;
    void addHeroAchievementCount(int32_t id, bool check, float amount) override;
    void resetHeroAchievementStreak(int32_t id) override;
    std::string pickSpokenLine(int32_t kind) override;

    // The lands of the registry; a land that is not there answers 0, false
    // or empty, and none is made.
    int32_t landDaysHeld(int32_t landId) override;
    bool hasLand(int32_t landId) override;
    // The highest level of the land's buildings of the type.
    int32_t landBuildingLevel(int32_t landId, int32_t buildingId) override;
    // A tower by its number with an index of 0 or more; any other building
    // of the type whatever the index.
    bool landHasBuilding(int32_t landId, int32_t buildingType, int32_t buildingIndex) override;
    int32_t landBaseLevel(int32_t landId) override;
    int32_t landTreasures(int32_t landId) override;
    // Never below 0.
    void setLandTreasures(int32_t landId, int32_t count) override;
    std::string landName(int32_t landId) override;
    // The first level in id order fought on the land; -1 when none is.
    int32_t landLevelType(int32_t landId) override;

private:
    CurrentLevel current_;
};

// Installs the process's campaign services (made once, never destroyed) as
// the game's campaign().
void installCampaignServices();

}  // namespace keld
