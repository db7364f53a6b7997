#pragma once
// What the game's records ask of the campaign data: heroes' achievements,
// perks, the map lands (days held, the buildings on them) and the current
// level. The campaign installs its own; until then the default answers with
// nothing (null, 0, false, empty).

#include <cstdint>
#include <string>
#include <vector>

namespace keld {

class GameAchievement;
class HeroData;
class IPerk;

// What a battle reads of the level being played.
struct CurrentLevel {
    bool dark = false;
    // Shots from beyond the first distance may miss, surely (x 0.99) at the second.
    float missDistance0 = 0.0f;
    float missDistance1 = 0.0f;
};

class ICampaign {
public:
    virtual ~ICampaign() = default;

    // A new achievement of the hero, owned by the caller; null when the
    // campaign has none of that id.
    virtual GameAchievement* createHeroAchievement(int32_t id, HeroData* hero) { return nullptr; }
    // A new perk, owned by the caller; null when unknown.
    virtual IPerk* createPerk(int32_t id, int32_t level, float value) { return nullptr; }
    // A rune's perk, inscribed in battle: what it draws comes from the
    // synchronised stream. Owned by the caller; null when unknown.
    virtual IPerk* createRunePerk(int32_t id, int32_t level) { return nullptr; }
    virtual std::vector<int32_t> perkIdPool() { return {}; }
    // A perk id for an item of the location and level, drawn from the local
    // stream, never `excluded`.
    virtual int32_t pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) { return 2; }
    // The map land's "daysHeld"; 0 for an unknown land.
    virtual int32_t landDaysHeld(int32_t landId) { return 0; }
    virtual bool hasLand(int32_t landId) { return false; }
    // The level of a building record of the land; 0 when the land has none.
    virtual int32_t landBuildingLevel(int32_t landId, int32_t buildingId) { return 0; }
    // The land's building list holds a record of the type; for a tower with
    // an index of 0 or more, the one whose buildingIndex is that index.
    virtual bool landHasBuilding(int32_t landId, int32_t buildingType, int32_t buildingIndex) { return false; }
    // The current level is the endless defence.
    virtual bool isEndlessDefence() { return false; }
    // The level being played; null outside one.
    virtual const CurrentLevel* getCurrentLevel() { return nullptr; }
    // Progress of the selected hero's achievement of the id.
    virtual void addHeroAchievementProgress(int32_t id, float amount) {}
    // Counts on the selected hero's achievement of the id (the endless
    // survival counts frame time); with check, a completion is tested (and
    // announced) as progress does.
    virtual void addHeroAchievementCount(int32_t id, bool check, float amount) {}
    // Starts the selected hero's achievement of the id counting again from 0.
    virtual void resetHeroAchievementStreak(int32_t id) {}

    // --- Castle NPCs ----------------------------------------------------------
    // A line of the speech kind (an NPC's speech group, 5022-5027), drawn
    // from the local stream; empty for a kind without lines.
    virtual std::string pickSpokenLine(int32_t kind) { return {}; }
    // The land record's level before mission adjustments; 0 for an unknown land.
    virtual int32_t landBaseLevel(int32_t landId) { return 0; }
    // The land's "numTreasures": chests it still holds.
    virtual int32_t landTreasures(int32_t landId) { return 0; }
    virtual void setLandTreasures(int32_t landId, int32_t count) {}
    virtual std::string landName(int32_t landId) { return {}; }
    // The type of the level whose land is the land; -1 when none.
    virtual int32_t landLevelType(int32_t landId) { return -1; }
};

// The installed campaign, or the do-nothing default.
ICampaign& campaign();
// The caller keeps ownership; null restores the default.
void setCampaign(ICampaign* campaign);

}  // namespace keld
