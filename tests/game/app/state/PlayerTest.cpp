// The game's profile: a new profile's first hero and its starters, what a
// save writes and a load restores (heroes, items, the arena run, the campaign
// position), the numbered keys' gaps and stale entries, the selected hero
// kept in the list, replacing a hero, the armour tutorial, the Obelisk
// notices, the frame-rate setting and the synchronised stream left alone.
#include "game/app/state/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataManager.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "support/PlayerScope.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {
namespace player_test {

const char* const kSection = "Keld.Player.ann";

// Answers restoreObelisks as told and counts the days passed.
struct RecordingRules : CampaignRules {
    bool restoreAnswer = false;
    int days = 0;
    bool restoreObelisks() override { return restoreAnswer; }
    void advanceCampaignDay() override { ++days; }
};

int& sceneReleases() {
    static int count = 0;
    return count;
}
void countSceneRelease() { ++sceneReleases(); }

}  // namespace player_test
}  // namespace

namespace {

using player_test::kSection;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCampaignRules(&rules);
        Player::setSceneReleaseHook(nullptr);
        player_test::sceneReleases() = 0;
        // A new profile, saved.
        scope = std::make_unique<test::PlayerScope>("ann", std::make_unique<test::CountingSaveIO>(&writes), 45.0f);
        player = scope->player;
    }
    void TearDown() override {
        scope.reset();
        setCampaignRules(nullptr);
        Player::setSceneReleaseHook(nullptr);
    }

    static GameGlobals& g() { return gameGlobals(); }
    static std::string stored(const std::string& key) { return DataManager::getValue(key, kSection); }
    static std::vector<std::string> itemKeys() { return DataManager::getKeys(kSection, "equipment"); }
    static MapLandData* keep() {
        return dynamic_cast<MapLandData*>(getDataById(GameGlobals::kEnemyKeepLand));
    }
    // Saves and loads again, as a restart does.
    bool reload() {
        EXPECT_TRUE(player->save());
        return player->load();
    }
    static Equipment* armour(int32_t starterRace) {
        auto* item = new Equipment();
        item->raceType = 0;
        item->starterEquipmentForRace = starterRace;
        item->generate(1, Equipment::kArmour);
        return item;
    }

    int writes = 0;
    player_test::RecordingRules rules;
    std::unique_ptr<test::PlayerScope> scope;
    Player* player = nullptr;
};

TEST_F(PlayerTest, NewProfileHasOneHeroWithTwoCommonStartersOfItsRace) {
    struct Case {
        int32_t team;
        int32_t heroType;
    };
    for (const Case& c : {Case{1, 0}, Case{3, 100}}) {
        SCOPED_TRACE(c.team);
        g().playerTeam = c.team;
        DataManager::eraseAll();
        EXPECT_FALSE(player->load());
        ASSERT_EQ(g().heroList.size(), 1u);
        HeroData* hero = g().heroList[0];
        EXPECT_EQ(hero->type, c.heroType);
        EXPECT_EQ(hero->heroId, 1);
        if (c.heroType == 0) EXPECT_EQ(hero->icon, "hero_human1");
        EXPECT_EQ(player->getSelectedHeroData(), hero);
        ASSERT_EQ(g().inventory.size(), 2u);
        const Equipment* armourPiece = g().inventory[0];
        const Equipment* weapon = g().inventory[1];
        EXPECT_EQ(armourPiece->baseType, Equipment::kArmour);
        EXPECT_EQ(armourPiece->raceType, c.heroType);
        EXPECT_EQ(weapon->baseType, Equipment::kRightHand);
        for (const Equipment* item : g().inventory) {
            EXPECT_EQ(item->level, 1);
            EXPECT_EQ(item->starterEquipmentForRace, c.heroType);
            EXPECT_EQ(item->equippedOnUnitId, 1);
        }
        EXPECT_FALSE(player->isTutorialStepComplete(Player::kArmourTutorialStep));
    }
}

TEST_F(PlayerTest, SaveAndLoadRestoreHeroesItemsAndTheArenaRun) {
    player->addNewHero(1);
    player->addNewHero(2);
    g().heroList[1]->addExperience(500.0f);
    player->removeEquipmentFromInventory(g().inventory.back());
    ASSERT_EQ(g().heroList.size(), 3u);
    ASSERT_EQ(g().inventory.size(), 5u);
    player->arenaSaveData->currentRound = 3;
    player->arenaSaveData->heroHp = 40.0f;
    player->arenaSaveData->heroMana = 12.0f;
    g().selectedHeroIndex = 2;
    std::vector<std::string> heroes, items;
    for (const HeroData* hero : g().heroList) heroes.push_back(hero->serializeProperties());
    for (const Equipment* item : g().inventory) items.push_back(item->serializeProperties());

    ASSERT_TRUE(player->save());
    player->arenaSaveData->currentRound = 0;
    player->arenaSaveData->heroHp = 0.0f;
    ASSERT_TRUE(player->load());

    ASSERT_EQ(g().heroList.size(), 3u);
    for (size_t i = 0; i < heroes.size(); ++i) EXPECT_EQ(g().heroList[i]->serializeProperties(), heroes[i]);
    EXPECT_EQ(g().heroList[1]->heroId, 2);
    ASSERT_EQ(g().inventory.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(g().inventory[i]->serializeProperties(), items[i]);
    EXPECT_EQ(player->arenaSaveData->currentRound, 3);
    EXPECT_FLOAT_EQ(player->arenaSaveData->heroHp, 40.0f);
    EXPECT_FLOAT_EQ(player->arenaSaveData->heroMana, 12.0f);
    EXPECT_EQ(player->getSelectedHeroData(), g().heroList[2]);
}

TEST_F(PlayerTest, ShrunkInventoryLeavesOnlyItsOwnNumberedKeys) {
    player->addNewHero(1);
    player->addNewHero(2);
    player->removeEquipmentFromInventory(g().inventory.back());
    ASSERT_EQ(g().inventory.size(), 5u);
    ASSERT_TRUE(player->save());
    DataManager::setValue("equipmentNote", "kept", kSection);
    DataManager::setValue("equipment07", "stale", kSection);
    while (g().inventory.size() > 2) player->removeEquipmentFromInventory(g().inventory.back());

    writes = 0;
    ASSERT_TRUE(player->save());
    EXPECT_EQ(writes, 1);
    std::vector<std::string> keys = itemKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"equipment0", "equipment1", "equipmentNote"}));
    EXPECT_EQ(stored("equipmentNote"), "kept");
}

TEST_F(PlayerTest, HeroListEndsAtTheFirstEmptyKey) {
    player->addNewHero(1);
    ASSERT_TRUE(player->save());
    const std::string hero = stored("hero1");
    DataManager::setValue("hero2", "", kSection);
    DataManager::setValue("hero3", hero, kSection);
    ASSERT_TRUE(player->load());
    EXPECT_EQ(g().heroList.size(), 2u);
}

TEST_F(PlayerTest, ReplacedProfileLeavesTheNewOnesRecordsRegistered) {
    auto* next = new Player();
    SVData* land = getDataById(6012);
    ASSERT_NE(land, nullptr);
    Profile::setSingleton(next);
    player = next;
    EXPECT_EQ(getDataById(6012), land);
    EXPECT_EQ(g().contentRegistry.size(), size_t{121 + 25 + 35});
    land->saveString = "changed";
    EXPECT_EQ(next->getStringProperty("mapArea6012"), "changed");
}

TEST_F(PlayerTest, SaveRecordsTheCastleAndTheMissionLevel) {
    g().mainMissionIndex = 4;
    g().lastSelectedMap = 6012;
    ASSERT_NE(setCurrentMapLand(6012), nullptr);
    ASSERT_TRUE(player->save());
    EXPECT_EQ(g().lastSelectedMap, GameGlobals::kPlayerCastleLand);
    ASSERT_NE(getCurrentMissionLevel(), nullptr);
    EXPECT_EQ(g().lastSelectedLevel, getCurrentMissionLevel()->type);
    ASSERT_TRUE(player->load());
    EXPECT_EQ(g().lastSelectedMap, GameGlobals::kPlayerCastleLand);
    EXPECT_EQ(g().lastSelectedLevel, 4);
    ASSERT_NE(g().currentMapLand, nullptr);
    EXPECT_EQ(g().currentMapLand->type, GameGlobals::kPlayerCastleLand);
    EXPECT_EQ(GameLevel::currentLevelType(), 4);
}

TEST_F(PlayerTest, LoadResetsTheTitleAndAppliesTheFrameRateSetting) {
    struct Case {
        int32_t setting;
        float rate;
    };
    for (const Case& c : {Case{-1, 45.0f}, Case{0, 30.0f}, Case{1, 60.0f}}) {
        SCOPED_TRACE(c.setting);
        g().highFpsSetting = c.setting;
        g().showedTitle = 3;
        ASSERT_TRUE(player->save());
        setBaseFrameRate(0.0f);
        setFrameRate(45.0f);
        ASSERT_TRUE(player->load());
        EXPECT_EQ(g().showedTitle, 0);
        EXPECT_EQ(g().highFpsSetting, c.setting);
        EXPECT_FLOAT_EQ(frameRate(), c.rate);
        EXPECT_FLOAT_EQ(baseFrameRate(), c.rate);
    }
}

TEST_F(PlayerTest, SelectedHeroIndexIsKeptInTheList) {
    player->addNewHero(1);
    struct Case {
        int32_t saved;
        int32_t loaded;
    };
    for (const Case& c : {Case{7, 1}, Case{-3, 0}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.saved);
        g().selectedHeroIndex = c.saved;
        ASSERT_TRUE(reload());
        EXPECT_EQ(g().selectedHeroIndex, c.loaded);
        EXPECT_EQ(player->getSelectedHeroData(), g().heroList[static_cast<size_t>(c.loaded)]);
    }
}

TEST_F(PlayerTest, SelectedHeroIsNoneWithoutHeroesOrOffTheList) {
    g().selectedHeroIndex = 1;
    EXPECT_EQ(player->getSelectedHeroData(), nullptr);
    player->releaseGameData(false);
    g().selectedHeroIndex = 0;
    EXPECT_EQ(player->getSelectedHeroData(), nullptr);
}

TEST_F(PlayerTest, ReplaceHeroDropsWhatTheOldHeroWoreAndKeepsItsNumber) {
    HeroData* second = player->addNewHero(1);
    Equipment* third = player->addEquipmentToInventory(armour(-1));
    third->equippedOnUnitId = 2;
    Equipment* spare = player->addEquipmentToInventory(armour(-1));
    const std::vector<Equipment*> firstHerosItems(g().inventory.begin(), g().inventory.begin() + 2);
    ASSERT_EQ(g().inventory.size(), 6u);

    auto* fresh = new HeroData(2, false);
    EXPECT_EQ(player->replaceHero(second, fresh), fresh);
    EXPECT_EQ(g().heroList[1], fresh);
    EXPECT_EQ(fresh->heroId, 2);
    EXPECT_TRUE(second->isReleased());
    EXPECT_TRUE(third->isReleased());
    ASSERT_EQ(g().inventory.size(), 5u);
    EXPECT_EQ(std::vector<Equipment*>(g().inventory.begin(), g().inventory.begin() + 2), firstHerosItems);
    EXPECT_EQ(g().inventory[2], spare);
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(g().inventory[i]->starterEquipmentForRace, 2);
        EXPECT_EQ(g().inventory[i]->equippedOnUnitId, 2);
    }
    EXPECT_EQ(g().inventory[3]->baseType, Equipment::kArmour);
    EXPECT_EQ(g().inventory[4]->baseType, Equipment::kRightHand);
}

TEST_F(PlayerTest, OnlyNonStarterArmourCompletesTheArmourTutorial) {
    struct Case {
        int32_t starterRace;
        bool done;
    };
    for (const Case& c : {Case{0, false}, Case{-1, true}}) {
        SCOPED_TRACE(c.starterRace);
        player->addEquipmentToInventory(armour(c.starterRace));
        EXPECT_EQ(player->isTutorialStepComplete(Player::kArmourTutorialStep), c.done);
    }
}

TEST_F(PlayerTest, RestoredObelisksAreAnnouncedAndTheKeepLost) {
    struct Case {
        int32_t destroyed;
        const char* message;
    };
    const char* const hidden =
        "The enemy has hidden the Obelisks once again and is sending more waves towards your castle. Prepare "
        "for battle!";
    const char* const rebuilt =
        "The enemy has rebuilt the Obelisks and is sending more waves towards your castle. Prepare for battle!";
    rules.restoreAnswer = true;
    ASSERT_NE(keep(), nullptr);
    const int32_t count = keep()->shieldObelisks;
    ASSERT_GT(count, 0);
    for (const Case& c : {Case{count - 1, hidden}, Case{count, rebuilt}}) {
        SCOPED_TRACE(c.destroyed);
        g().messageQueue.clear();
        g().numDestroyedObelisks = c.destroyed;
        ASSERT_TRUE(reload());
        EXPECT_EQ(g().messageQueue, std::vector<std::string>{c.message});
        EXPECT_FALSE(keep()->isHeld());
    }
}

TEST_F(PlayerTest, HeldKeepIsLostWithoutANoticeAndOnlyBeforeTheFinalPhase) {
    struct Case {
        int32_t missionIndex;
        bool lost;
    };
    for (const Case& c : {Case{49, true}, Case{50, false}}) {
        SCOPED_TRACE(c.missionIndex);
        g().mainMissionIndex = c.missionIndex;
        keep()->daysHeld = 2;
        ASSERT_TRUE(player->save());
        g().messageQueue.clear();
        ASSERT_TRUE(player->load());
        EXPECT_TRUE(g().messageQueue.empty());
        EXPECT_EQ(keep()->isHeld(), !c.lost);
    }
}

TEST_F(PlayerTest, SavedSettingsComeBack) {
    g().screenRecordingEnabled = 0;
    g().mainMissionTimer = int64_t{1} << 33;
    g().sensitivity = 1.5f;
    g().forgedWeaponCounts[101] = 4;
    ASSERT_TRUE(reload());
    EXPECT_EQ(g().screenRecordingEnabled, 0);
    EXPECT_EQ(g().mainMissionTimer, int64_t{1} << 33);
    EXPECT_FLOAT_EQ(g().sensitivity, 1.5f);
    EXPECT_EQ(g().forgedWeaponCounts[101], 4);
}

TEST_F(PlayerTest, ContentRecordsTravelInTheirSaveStrings) {
    auto* land = dynamic_cast<MapLandData*>(getDataById(6012));
    ASSERT_NE(land, nullptr);
    land->daysHeld = 5;
    ASSERT_TRUE(player->save());
    land->daysHeld = 0;
    ASSERT_TRUE(player->load());
    EXPECT_EQ(getDataById(6012), land);
    EXPECT_EQ(land->daysHeld, 5);
    DataManager::eraseAll();
    EXPECT_FALSE(player->load());
    EXPECT_EQ(land->daysHeld, 0);
}

TEST_F(PlayerTest, ItemThatDrewItsSeedOnLoadIsSavedAtOnce) {
    DataManager::setValue("equipment2", "level=1\nbaseType=2\n", kSection);
    ASSERT_TRUE(player->load());
    ASSERT_EQ(g().inventory.size(), 3u);
    EXPECT_EQ(stored("equipment2"), g().inventory[2]->serializeProperties());
    const std::string once = stored("equipment2");
    ASSERT_TRUE(player->load());
    EXPECT_EQ(g().inventory[2]->serializeProperties(), once);
}

TEST_F(PlayerTest, GuestSaveWritesNoNumberedKeys) {
    Profile::setName("");
    player->addNewHero(1);
    const std::string section = DataManager::currentSection();
    EXPECT_FALSE(player->save());
    EXPECT_TRUE(DataManager::getKeys(section, "hero").empty());
    EXPECT_TRUE(DataManager::getKeys(section, "equipment").empty());
}

TEST_F(PlayerTest, LoadUnderALiveBattleReleasesTheSceneFirst) {
    Player::setSceneReleaseHook(&player_test::countSceneRelease);
    ASSERT_TRUE(player->load());
    EXPECT_EQ(player_test::sceneReleases(), 0);
    Object controls;
    g().currentControls = &controls;
    ASSERT_TRUE(player->load());
    EXPECT_EQ(player_test::sceneReleases(), 1);
    g().currentControls = nullptr;
}

TEST_F(PlayerTest, NewProfileInFreePurchaseModePassesADay) {
    g().developerFreePurchases = true;
    DataManager::eraseAll();
    EXPECT_FALSE(player->load());
    EXPECT_TRUE(g().testNameMode);
    EXPECT_TRUE(GameCurrency::freePurchases);
    EXPECT_EQ(rules.days, 1);
    EXPECT_TRUE(player->isTutorialStepComplete(Player::kTutorialStepCount - 1));
    g().networkGameMode = 1;
    EXPECT_FALSE(player->load());
    EXPECT_FALSE(g().testNameMode);
    EXPECT_FALSE(GameCurrency::freePurchases);
}

TEST_F(PlayerTest, ProfileWorkLeavesTheSynchronisedStreamAlone) {
    const int32_t before = syncRandomDrawCount();
    DataManager::eraseAll();
    player->load();
    player->addNewHero(2);
    ASSERT_TRUE(reload());
    EXPECT_EQ(syncRandomDrawCount(), before);
}

}  // namespace
}  // namespace keld
