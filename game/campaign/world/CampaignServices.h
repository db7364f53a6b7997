#pragma once
// What the campaign gives the game's records through their seam: the heroes'
// achievements and the counts reported on the selected hero's, perks for
// items and runes, the level being played and the people's spoken lines.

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

private:
    CurrentLevel current_;
};

// Installs the process's campaign services (made once, never destroyed) as
// the game's campaign().
void installCampaignServices();

}  // namespace keld
