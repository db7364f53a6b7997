// Using castle NPCs: keepers' refusals and facilities, voices, speech, the
// travelling Scribe's replay, and treasure chests with their rewards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Functor.h"
#include "engine/display/Layer.h"
#include "engine/scene/Light.h"
#include "framework/levels/GameLevel.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/equipment/Equipment.h"
#include "game/npcs/GameNPC.h"
#include "game/npcs/NpcKinds.h"
#include "tests/game/npcs/NpcTestKit.h"

namespace keld::test {

namespace {

struct KeeperRow {
    int32_t kind;
    int32_t step;
    const char* window;
    const char* refusal;
};
const KeeperRow kKeepers[] = {
    {5000, 14, "forge 0",
     "\"Ordinarily I can craft new Weapons, Shields, Armor, and Runes... Come back later and I'll make sure you're "
     "well prepared for battle!\""},
    {5001, 26, "buildings 0", "\"When the time is right I'll help you build towers and upgrade your castle.\""},
    {5002, 27, "scribe 0",
     "\"Here you will be able to replay completed Waves, learn about enemies, and collect rewards for completing "
     "achievements. I'll teach you more in due time.\""},
    {5015, 25, "units 0",
     "\"Normally, this is where you will upgrade your units, but I can't be of much use to you yet.\""},
    {5016, 42, "multi 0",
     "\"This is where you will be able to play Multiplayer, though it looks like you've got other things to attend "
     "to for now...\""},
    {5020, 88, "arena 0",
     "\"Trust me, you're not ready for the arena yet. Come back after you've got some more experience!\""},
};

class EventCount : public Object {
public:
    int count = 0;
    void heard(Event*) { ++count; }
};

}  // namespace

TEST_F(NpcTest, ALockedKeeperRefusesAndKeepsItsCue) {
    for (const KeeperRow& row : kKeepers) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(npcs::keeperRefusal(row.kind), row.refusal);
        top.calls.clear();
        hud.windows.clear();
        auto* cue = new GameTutorialCue(row.step, 0, 0.0f, 0.0f);
        // Not shown yet: a dismissal only marks it.
        cue->ready = false;
        GameNPC* keeper = make(row.kind);
        keeper->onInteract();
        EXPECT_EQ(top.calls, std::vector<std::string>{std::string("message ") + row.refusal + " 104 4.0"});
        EXPECT_TRUE(hud.windows.empty());
        EXPECT_FALSE(cue->dismissPending);
        keeper->destroy(false);
        cue->destroy(false);
    }
}

TEST_F(NpcTest, AnUnlockedKeeperOpensItsFacilityAndDismissesItsCue) {
    for (const KeeperRow& row : kKeepers) {
        SCOPED_TRACE(row.kind);
        top.calls.clear();
        hud.windows.clear();
        completeTutorialStep(row.step, true);
        auto* cue = new GameTutorialCue(row.step, 0, 0.0f, 0.0f);
        // Not shown yet: a dismissal only marks it.
        cue->ready = false;
        GameNPC* keeper = make(row.kind);
        keeper->onInteract();
        EXPECT_EQ(hud.windows, std::vector<std::string>{row.window});
        EXPECT_TRUE(top.calls.empty());
        EXPECT_TRUE(cue->dismissPending);
        keeper->destroy(false);
        cue->destroy(false);
    }
}

TEST_F(NpcTest, AKeeperUsedTwiceWithinTwoSecondsSpeaksOnce) {
    GameNPC* keeper = make(5000);
    keeper->onInteract();
    h.step(30);
    keeper->onInteract();
    EXPECT_EQ(countPlaying("Blacksmith Human - 01c.wav"), 1);
    EXPECT_EQ(SoundManager::throttleTable.count(keeper->getIdString()), 1u);
    // Another NPC is throttled on its own.
    GameNPC* other = make(5002, 60.0f, 0.0f);
    other->onInteract();
    EXPECT_EQ(countPlaying("NPC Human - 03c.wav"), 1);
}

TEST_F(NpcTest, AVillagerKeepsItsLineUntilItPopsInAgain) {
    GameNPC* villager = make(5010);
    villager->onInteract();
    villager->onInteract();
    EXPECT_EQ(top.calls, (std::vector<std::string>{"message \"5022 line 1\" 104 2.3", "message \"5022 line 1\" 104 2.3"}));
    villager->appear(0.0f);
    villager->onInteract();
    EXPECT_EQ(top.calls.back(), "message \"5022 line 2\" 104 2.3");
    villager->disappear(0.0f);
    villager->onInteract();
    EXPECT_EQ(top.calls.back(), "message \"5022 line 3\" 104 2.3");
}

TEST_F(NpcTest, ALineShowsForTwoSecondsAndThreeHundredthsPerCharacter) {
    struct Row {
        std::string line;
        const char* seconds;
    };
    std::string accents;
    for (int i = 0; i < 10; ++i) accents += "\xC3\xA9";
    const Row rows[] = {{std::string(40, 'a'), "3.2"}, {"", ""}, {accents, "2.3"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        top.calls.clear();
        GameNPC* villager = make(5004);
        villager->speechText = row.line;
        villager->onInteract();
        if (row.line.empty()) {
            EXPECT_EQ(top.calls, std::vector<std::string>{"message \"5022 line " + std::to_string(campaign.lineCount) +
                                                          "\" 104 2.3"});
        } else {
            EXPECT_EQ(top.calls, std::vector<std::string>{"message \"" + row.line + "\" 104 " + row.seconds});
        }
        villager->destroy(false);
    }
    // No group, no line: the worker says nothing.
    top.calls.clear();
    make(5017)->onInteract();
    EXPECT_TRUE(top.calls.empty());
}

TEST_F(NpcTest, TheTravellingScribeOffersTheLandsBattle) {
    state.landId = 6003;
    campaign.daysHeld[6003] = 2;
    completeTutorialStep(27, true);
    new GameLevel(3);
    new GameLevel(12);
    EventCount heard;
    const SpecificFunctor listener(&heard, &EventCount::heard);
    applicationEvents().addEventListener(ApplicationEventIds::LEVEL_CHOSEN, listener);
    GameNPC* scribe = make(5018);
    scribe->onInteract();
    EXPECT_EQ(top.calls, std::vector<std::string>{"confirm Would you like to relive the battle of Westmarch?"});
    EXPECT_TRUE(hud.windows.empty());
    scribe->confirmReplay();
    EXPECT_TRUE(state.replaying);
    ASSERT_NE(GameLevel::currentLevel(), nullptr);
    EXPECT_EQ(GameLevel::currentLevel()->type, 12);
    EXPECT_EQ(heard.count, 1);
    // A land without a level has no battle to start.
    state.replaying = false;
    state.landId = 6004;
    scribe->confirmReplay();
    EXPECT_FALSE(state.replaying);
    EXPECT_EQ(heard.count, 1);
    applicationEvents().removeEventListener(ApplicationEventIds::LEVEL_CHOSEN, listener);
    GameLevel::destroyAll();
}

// Chests opened one after another until one holds crystals and one an item.
TEST_F(NpcTest, AChestGivesCrystalsOrAnItemAndShowsItLater) {
    bool sawCrystals = false, sawItem = false;
    for (int32_t seed = 1; seed < 40 && !(sawCrystals && sawItem); ++seed) {
        SCOPED_TRACE(seed);
        seedLocalRandom(seed);
        top.calls.clear();
        state.crystals = 0;
        state.saves = 0;
        state.inventory.clear();
        const int32_t treasures = campaign.treasures = 3;
        GameNPC* chest = make(npcs::kTreasureChest);
        const int lights = h.world().attachedLightCount();
        Light* light = chest->chestLight.get();
        ASSERT_NE(light, nullptr);
        chest->onInteract();
        EXPECT_EQ(chest->idleAnimationName, "open_idle");
        EXPECT_EQ(campaign.treasures, treasures - 1);
        EXPECT_EQ(chest->chestOpened, 1);
        const bool crystals = chest->chestCrystals > 0;
        if (crystals) {
            EXPECT_LE(chest->chestCrystals, 2);
            EXPECT_EQ(state.crystals, chest->chestCrystals);
            EXPECT_TRUE(state.inventory.empty());
        } else {
            EXPECT_EQ(state.crystals, 0);
            ASSERT_EQ(state.inventory.size(), 1u);
            EXPECT_EQ(chest->chestItem.get(), state.inventory[0].get());
        }
        const std::string expected =
            crystals ? (chest->chestCrystals == 1 ? "alert 1 Crystal found!" : "alert 2 Crystals found!")
                     : "alert " + state.inventory[0]->getName();
        const int32_t count = chest->chestCrystals;
        h.step(30);
        EXPECT_LT(light->brightness, 1.0f);
        EXPECT_EQ(h.world().attachedLightCount(), lights);
        h.step(32);  // past 1 s: the beam, the light gone
        EXPECT_EQ(h.world().attachedLightCount(), lights - 1);
        EXPECT_EQ(chest->chestLight.get(), nullptr);
        EXPECT_TRUE(top.calls.empty());
        h.step(60);  // past 2 s: the reward
        ASSERT_EQ(top.calls, std::vector<std::string>{expected});
        EXPECT_EQ(top.lastTitle(), crystals ? "Treasure!" : "Rarity " + std::to_string(state.inventory[0]->level));
        EXPECT_EQ(state.saves, 1);
        EXPECT_EQ(chest->chestCrystals, 0);
        EXPECT_EQ(chest->chestItem.get(), nullptr);
        // Used again, an open chest does nothing.
        chest->onInteract();
        h.step(130);
        EXPECT_EQ(top.calls.size(), 1u);
        EXPECT_EQ(state.crystals, crystals ? count : 0);
        EXPECT_EQ(campaign.treasures, treasures - 1);
        sawCrystals |= crystals;
        sawItem |= !crystals;
        chest->destroy(false);
    }
    EXPECT_TRUE(sawCrystals);
    EXPECT_TRUE(sawItem);
}

TEST_F(NpcTest, AChestStaysShutWhileANetworkBattleRuns) {
    state.networkBattle = true;
    GameNPC* chest = make(npcs::kTreasureChest);
    chest->onInteract();
    h.step(130);
    EXPECT_EQ(chest->idleAnimationName, "close_idle");
    EXPECT_EQ(chest->chestOpened, 0);
    EXPECT_EQ(state.crystals, 0);
    EXPECT_TRUE(state.inventory.empty());
    EXPECT_EQ(campaign.treasures, 3);
    EXPECT_TRUE(top.calls.empty());
    EXPECT_EQ(state.saves, 0);
}

TEST_F(NpcTest, TheRewardWaitsWhileAWindowIsOpen) {
    GameNPC* chest = make(npcs::kTreasureChest);
    chest->onInteract();
    ++Window::openWindowCount;
    h.step(200);
    EXPECT_TRUE(top.calls.empty());
    EXPECT_EQ(state.saves, 0);
    --Window::openWindowCount;
    h.step(16);
    EXPECT_EQ(top.calls.size(), 1u);
    EXPECT_EQ(state.saves, 1);
}

TEST_F(NpcTest, AnItemNobodyTakesIsNotAnnounced) {
    state.takesItems = false;
    for (int32_t seed = 1; seed < 40; ++seed) {
        seedLocalRandom(seed);
        GameNPC* chest = make(npcs::kTreasureChest);
        chest->onInteract();
        if (chest->chestCrystals > 0) {
            chest->destroy(false);
            continue;
        }
        h.step(130);
        EXPECT_TRUE(top.calls.empty());
        EXPECT_EQ(state.saves, 0);
        return;
    }
    FAIL() << "no chest held an item";
}

TEST_F(NpcTest, NewGamePlusFourNeverGivesRarityOneOrTwo) {
    state.profile["newGamePlusCount"] = 4;
    int items = 0;
    for (int32_t i = 0; i < 30; ++i) {
        GameNPC* chest = make(npcs::kTreasureChest);
        chest->onInteract();
        chest->destroy(false);
    }
    for (const auto& item : state.inventory) {
        EXPECT_GE(item->level, 3);
        ++items;
    }
    EXPECT_GT(items, 5);
    for (int32_t i = 0; i < 1000; ++i) {
        removeRandomTable("npcTestChest");
        npcs::fillTreasureWeights("npcTestChest", 4, 1);
        const int32_t rarity = pickWeightedRandom("npcTestChest");
        ASSERT_GE(rarity, 3);
        ASSERT_LE(rarity, 6);
    }
    removeRandomTable("npcTestChest");
}

TEST_F(NpcTest, TheChestsRarityWeights) {
    struct Row {
        int32_t count, baseLevel;
        std::vector<int32_t> possible;
    };
    const Row rows[] = {
        {0, 4, {1, 2}},       {0, 5, {1, 2, 3}},       {0, 12, {1, 2, 3, 4}}, {0, 13, {1, 2, 3, 4, 5}},
        {-1, 30, {1, 2, 3, 4, 5}}, {1, 1, {1, 2, 3, 4, 5, 6}}, {3, 1, {2, 3, 4, 5, 6}}, {9, 20, {4, 5, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count * 100 + row.baseLevel);
        std::vector<int32_t> seen(7, 0);
        for (int32_t i = 0; i < 600; ++i) {
            removeRandomTable("npcTestChest");
            npcs::fillTreasureWeights("npcTestChest", row.count, row.baseLevel);
            const int32_t r = pickWeightedRandom("npcTestChest");
            ASSERT_GE(r, 1);
            ASSERT_LE(r, 6);
            ++seen[size_t(r)];
        }
        std::vector<int32_t> drawn;
        for (int32_t r = 1; r <= 6; ++r) {
            if (seen[size_t(r)] > 0) drawn.push_back(r);
        }
        EXPECT_EQ(drawn, row.possible);
    }
    removeRandomTable("npcTestChest");
}

TEST_F(NpcTest, AChestIsUsedOnReachAKeeperOnlyOnInteract) {
    GameNPC* chest = make(npcs::kTreasureChest, 100.0f, 0.0f);
    GameNPC* keeper = make(5002, -100.0f, 0.0f);
    hero(100.0f, 40.0f);
    hero(-100.0f, 40.0f);
    h.step(20);
    EXPECT_EQ(chest->idleAnimationName, "open_idle");
    // The keeper waits for the player's interact.
    EXPECT_TRUE(hud.windows.empty());
    EXPECT_TRUE(top.calls.empty());
    Game3DInteractiveModel::interactWithCurrent();
    EXPECT_EQ(top.calls.size(), 1u);
    EXPECT_EQ(keeper->tutorialCue, 27);
}

}  // namespace keld::test
