#pragma once
// The game's saved profile (class "Player"). It owns no game data: it binds
// the game-wide variables to profile keys, makes the content records of
// units, battle techs and map lands and binds their save strings, and writes
// the hero list and the inventory as numbered keys ("hero" + i,
// "equipment" + i) beside the packed "data". Its load also runs the rules
// that belong to a load: a new profile's first hero, the campaign position,
// the Obelisk notices and the frame rate. Game thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/profile/GamePlayer.h"

namespace keld {

class ArenaSaveData;
class Equipment;
class HeroData;
class MapLandData;
class SVData;

class Player : public GamePlayer {
public:
    static constexpr const char* kClassName = "Player";
    // A load reads no more numbered keys than these (a damaged or hostile
    // save could otherwise hold any number).
    static constexpr int32_t kMaxLoadedHeroes = 100;
    static constexpr int32_t kMaxLoadedItems = 10000;
    static constexpr int32_t kTutorialStepCount = 93;
    // The tutorial step a first non-starter armour piece completes.
    static constexpr int32_t kArmourTutorialStep = 67;

    Player();
    // releaseGameData(true), then the arena record.
    ~Player() override;

    static Player* current();

    // --- Profile -------------------------------------------------------------
    // One save batch: "data" and the numbered hero and item keys.
    bool save() override;
    // True when saved data existed; otherwise the new-profile path ran.
    bool load() override;

    // --- New operations, in order ----------------------------------------------
    // false: the records go back to their defaults and stay registered;
    // true: they are destroyed and the registry emptied. Either way every
    // hero and item is destroyed and both lists emptied.
    virtual void releaseGameData(bool destroy);

    // --- Heroes and inventory (PlayerHeroes.cpp) ------------------------------
    // A new hero of the type, added with addHero.
    HeroData* addNewHero(int32_t heroType);
    // Appends the hero (numbered by the new list size) with a starter armour
    // piece and weapon equipped on it; returns the hero.
    HeroData* addHero(HeroData* hero);
    // The old hero's starters and everything it wears go; the new hero takes
    // its place and number and gets starters of its own. Returns the new hero.
    HeroData* replaceHero(HeroData* oldHero, HeroData* newHero);
    // Appends the item; a non-starter armour piece completes tutorial 67.
    Equipment* addEquipmentToInventory(Equipment* item);
    // Destroys the item and removes it from the inventory.
    void removeEquipmentFromInventory(Equipment* item);
    // The hero at "selectedHeroIndex"; null when the index is off the list.
    HeroData* getSelectedHeroData();

    // --- Map lands (PlayerLands.cpp) ---------------------------------------------
    // Over lands 6000-6034, hidden lands skipped; held: "daysHeld" above 0.
    float getConquestRatio();
    int32_t countHeldOutposts();
    int32_t countOutposts();
    int32_t countLandsUnderAttack(bool includeMainCastle);
    // Local stream; null when nothing qualifies.
    MapLandData* getRandomHeldOutpost();
    MapLandData* getRandomAttackedOutpost(int32_t minimumUnderAttack);
    // True in test-name mode; else whether the registered record of the id
    // has a non-zero "unlocked".
    bool isDataUnlocked(int32_t id);

    // --- New Game+ and scores (PlayerNewGamePlus.cpp) ---------------------------
    // Both end with Profile::saveCurrent.
    void startNewGamePlus();
    void resetVersusAndScores();

    // --- Developer test set-up (PlayerTestSetUp.cpp) ----------------------------
    // Run by a new profile's load when the developer settings ask for it.
    void runTestSetUp();

    // --- State -------------------------------------------------------------------
    // Owned; saved as the child "arenaData".
    ArenaSaveData* arenaSaveData = nullptr;

    // Called by a load before it destroys heroes and items while a battle's
    // controls or world still live, so they let go of them first. Null: none.
    using SceneReleaseHook = void (*)();
    static void setSceneReleaseHook(SceneReleaseHook hook);
    static SceneReleaseHook sceneReleaseHook();

private:
    void bindGameVariables();
    void createContentRecords();
    // Whether an item drew a new seed while it was read.
    bool loadSavedLists(const std::string& section);
    void startNewProfile();
    void showObeliskNotices();
    void applyFrameRate();
    // Starter armour and weapon of the hero's type, equipped on its number.
    void giveStarterItems(HeroData* hero);
    // Unequips, destroys and removes the item at that position.
    void discardItemAt(size_t index);

    // The content records this profile made and binds. A newer profile
    // replaces them in the registry before this one dies, so this one
    // destroys only its own and takes out only those still registered.
    std::vector<SVData*> ownRecords_;
};

}  // namespace keld
