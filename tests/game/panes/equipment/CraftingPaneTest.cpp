// Crafting on the equipment pane over a real profile: the price, the refusal
// without crystals, the counters and the save, the hero's race and class
// asking for a family, armour listed before other races', the tutorial step,
// the packs' raise, the profile's out-of-range counters, and no draw of the
// synchronised stream in any category.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Store.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/Profile.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/windows/kit/SVButton.h"
#include "support/FrameworkTestSupport.h"
#include "support/PlayerScope.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"
#include "tests/support/CombatHarness.h"

namespace keld {
namespace {
namespace crafting_pane_cases {

int64_t craftClock() { return 9100; }

// Counts the store's writes.
class KeptSaveIO : public IDataManagerIO {
public:
    explicit KeptSaveIO(int* writes) : writes_(writes) {}
    bool write(std::string_view) override {
        ++*writes_;
        return true;
    }

private:
    int* writes_;
};

// A store whose bought products the test sets, installed (and owned by the
// store's slot) for the scope.
struct BoughtStore : IStore {
    void buy(const std::string& suffix) { purchaseCounts[productIdPrefix + suffix] = 1; }
};
class BoughtStoreScope {
public:
    BoughtStoreScope() : store_(new BoughtStore) {
        store_->productIdPrefix = "com.test.forge";
        IStore::setInstance(store_);
    }
    ~BoughtStoreScope() { IStore::resetInstance(); }
    BoughtStoreScope(const BoughtStoreScope&) = delete;
    BoughtStoreScope& operator=(const BoughtStoreScope&) = delete;
    BoughtStore& operator*() const { return *store_; }
    BoughtStore* operator->() const { return store_; }

private:
    BoughtStore* store_;
};

struct TopLayer : test::RecordingTopLayer {
    TopLayer() { setTopLayerInterface(this); }
    ~TopLayer() override { setTopLayerInterface(nullptr); }
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

}  // namespace crafting_pane_cases

class CraftingPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setEquipmentClock(&crafting_pane_cases::craftClock);
        seedLocalRandom(77);
        scope = std::make_unique<test::PlayerScope>("smith", std::make_unique<crafting_pane_cases::KeptSaveIO>(&writes));
        player = scope->player;
        if (gameGlobals().heroList.empty()) player->addNewHero(0);
        record = gameGlobals().heroList.front();
        h.state.selectedHero = record;
        hero = new Hero(record->type, true);
        hero->setUpFromData(record);
        hero->equippedFlag = 1;
        setEquipHero(hero);
        setCrystals(20);
    }
    void TearDown() override {
        if (pane) pane->destroy();
        deleteDeferredObjects();
        setEquipHero(nullptr);
        hero->destroy();
        deleteDeferredObjects();
        for (HeroData* extra : extraRecords) extra->destroy();
        scope.reset();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }

    static void setCrystals(int64_t value) { GameCurrency::setAmount("crystals", value, GameCurrency::CURRENT_WALLET); }
    static int64_t crystals() { return GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET); }
    static GameGlobals& g() { return gameGlobals(); }

    UIEquipHero* open(int32_t tab) {
        if (!pane) pane = new UIEquipHero(480.0f, 320.0f);
        pane->clearItems();
        pane->refresh();
        if (tab != pane->category) pane->selectCategory(tab);
        return pane;
    }
    // One craft pressed on the primary button; the new item, or null.
    Equipment* craft(int32_t choice = -1) {
        pane->craftChoice = choice;
        const size_t before = g().inventory.size();
        Event click(Button::CLICKED, pane->primaryButton(), nullptr);
        pane->craftItem(&click);
        return g().inventory.size() > before ? g().inventory.back() : nullptr;
    }
    void resetCraftStep() { player->setIntProperty("tutorial16", 0); }
    HeroData* extraRecord(int32_t type, int32_t id) {
        auto* made = new HeroData(type, true);
        made->heroId = id;
        extraRecords.push_back(made);
        return made;
    }
    std::vector<std::string> soundsPlayed() const { return sounds.calls; }

    test::CombatHarness h{5120};
    testing::UiSoundRecorder sounds;
    crafting_pane_cases::TopLayer top;
    int writes = 0;
    std::unique_ptr<test::PlayerScope> scope;
    Player* player = nullptr;
    HeroData* record = nullptr;
    std::vector<HeroData*> extraRecords;
    Hero* hero = nullptr;
    UIEquipHero* pane = nullptr;
};

TEST_F(CraftingPaneTest, EachCategoryCostsItsPriceAndGivesOneSelectedItem) {
    struct Case {
        int32_t category, choice, price;
    };
    const Case cases[] = {{UIEquipHero::kRunes, -1, 2},   {UIEquipHero::kWeapons, 3, 5},
                          {UIEquipHero::kWeapons, -1, 3}, {UIEquipHero::kShields, -1, 3},
                          {UIEquipHero::kArmour, -1, 3}};
    for (const Case& c : cases) {
        open(c.category);
        setCrystals(20);
        sounds.calls.clear();
        pane->pendingSlot = "rhand";
        Equipment* item = craft(c.choice);
        ASSERT_NE(item, nullptr) << "category " << c.category;
        EXPECT_EQ(crystals(), 20 - c.price) << "category " << c.category;
        EXPECT_EQ(item->baseType, c.category);
        EXPECT_GE(item->level, 1);
        EXPECT_EQ(pane->selection(), item);
        EXPECT_EQ(pane->itemList()->getFirstSelectedItem(), item);
        EXPECT_TRUE(pane->pendingSlot.empty());
        const std::vector<Equipment*> listed = pane->listedItems();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), item), 1);
        EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"play hammering_metal.wav", "play magic-spell-impact4.wav"}));
    }
    EXPECT_EQ(g().numEquipmentForged, 5);
}

TEST_F(CraftingPaneTest, WithoutTheCrystalsNothingIsMade) {
    open(UIEquipHero::kWeapons);
    setCrystals(2);
    const std::vector<Equipment*> before = g().inventory;
    const std::map<int32_t, int32_t> counts = g().forgedWeaponCounts;
    EXPECT_EQ(craft(), nullptr);
    EXPECT_EQ(g().inventory, before);
    EXPECT_EQ(crystals(), 2);
    EXPECT_EQ(g().numEquipmentForged, 0);
    EXPECT_EQ(g().forgedWeaponCounts, counts);
    ASSERT_EQ(h.state.cantAfford.size(), 1u);
    EXPECT_TRUE(sounds.calls.empty());
    EXPECT_FALSE(isTutorialStepComplete(16));
}

TEST_F(CraftingPaneTest, ACraftIsCountedAndSavedWithTheProfile) {
    open(UIEquipHero::kWeapons);
    const int writesBefore = writes;
    Equipment* item = craft();
    ASSERT_NE(item, nullptr);
    EXPECT_GT(writes, writesBefore);
    EXPECT_EQ(g().numEquipmentForged, 1);
    EXPECT_EQ(g().forgedWeaponCounts[0], 1);
    EXPECT_EQ(g().forgedWeaponCounts[1], 0);
    open(UIEquipHero::kShields);
    ASSERT_NE(craft(), nullptr);
    // Only weapons count by race.
    EXPECT_EQ(g().forgedWeaponCounts[0], 1);
    const std::string itemText = item->serializeProperties();
    pane->destroy();
    pane = nullptr;
    deleteDeferredObjects();

    // A fresh profile from what was saved.
    auto* fresh = new Player();
    Profile::setSingleton(fresh);
    player = fresh;
    ASSERT_TRUE(fresh->load());
    EXPECT_EQ(g().numEquipmentForged, 2);
    EXPECT_EQ(g().forgedWeaponCounts[0], 1);
    bool found = false;
    for (const Equipment* kept : g().inventory) found = found || (kept && kept->serializeProperties() == itemText);
    EXPECT_TRUE(found);
    EXPECT_EQ(crystals(), 20 - 3 - 3);
}

TEST_F(CraftingPaneTest, TheFirstWeaponOfARaceIsItsOwnFamily) {
    struct Case {
        int32_t race, family;
    };
    for (const Case c : {Case{1, 8}, Case{2, 6}}) {
        h.state.selectedHero = extraRecord(c.race, 40 + c.race);
        open(UIEquipHero::kWeapons);
        Equipment* item = craft();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->family, c.family) << "race " << c.race;
        EXPECT_EQ(g().forgedWeaponCounts[c.race], 1);
    }
    // A chosen family overrides the race's: a choice outside the groups is
    // the family itself.
    h.state.selectedHero = extraRecord(1, 50);
    g().forgedWeaponCounts[1] = 0;
    Equipment* chosen = craft(7);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->family, 7);
}

TEST_F(CraftingPaneTest, NoShortBowIsCraftedBeforeTheCraftingStep) {
    open(UIEquipHero::kWeapons);
    setCrystals(1000);
    for (int32_t seed = 0; seed < 40; ++seed) {
        seedLocalRandom(1000 + seed);
        resetCraftStep();
        ASSERT_FALSE(isTutorialStepComplete(16));
        // The short bow's own group: without the rule it comes 4 times in 10.
        Equipment* item = craft(5);
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->family, 5) << "seed " << seed;
        EXPECT_TRUE(isTutorialStepComplete(16));
    }
}

TEST_F(CraftingPaneTest, EveryCategoryDrawsOnlyTheLocalStream) {
    setCrystals(1000);
    test::SyncDraws draws(31);
    const int32_t before = draws.count();
    std::set<int32_t> shieldRaces;
    for (int32_t category : {UIEquipHero::kWeapons, UIEquipHero::kShields, UIEquipHero::kArmour, UIEquipHero::kRunes}) {
        open(category);
        for (int32_t i = 0; i < 30; ++i) {
            Equipment* item = craft(category == UIEquipHero::kWeapons && i % 2 ? 3 : -1);
            ASSERT_NE(item, nullptr);
            if (category == UIEquipHero::kShields) shieldRaces.insert(item->raceType);
        }
    }
    EXPECT_EQ(draws.count(), before);
    EXPECT_EQ(shieldRaces, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(CraftingPaneTest, ArmourFitsTheDressedHeroAndIsListedBeforeOtherRaces) {
    auto* foreign = new Equipment();
    foreign->raceType = 1;
    foreign->generate(2, Equipment::kArmour);
    g().inventory.push_back(foreign);
    open(UIEquipHero::kArmour);
    ASSERT_EQ(pane->listedItems().back(), foreign);
    Equipment* item = craft();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->raceType, hero->raceTypeId);
    std::vector<Equipment*> listed = pane->listedItems();
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[listed.size() - 2], item);
    EXPECT_EQ(listed.back(), foreign);

    // Without a dressed hero: the selected hero's race.
    setEquipHero(nullptr);
    h.state.selectedHero = extraRecord(2, 60);
    open(UIEquipHero::kArmour);
    Equipment* second = craft();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->raceType, 2);
}

TEST_F(CraftingPaneTest, TheFirstCraftShowsItsStepOnceAndHoldsTheTabs) {
    open(UIEquipHero::kWeapons);
    ASSERT_NE(craft(), nullptr);
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{16}));
    // The hint is answered before another tab is chosen.
    for (int32_t i = 0; i < 4; ++i) {
        ToggleButton* tab = pane->categoryTabs()->getToggleAt(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_FALSE(tab->isInputEnabled()) << "tab " << i;
    }
    ASSERT_NE(craft(), nullptr);
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{16}));
}

TEST_F(CraftingPaneTest, ABoughtPackRaisesEveryTenthCraft) {
    crafting_pane_cases::BoughtStoreScope store;
    store->buy(".crystals1");
    open(UIEquipHero::kShields);
    setCrystals(1000);
    for (int32_t seed = 0; seed < 6; ++seed) {
        seedLocalRandom(300 + seed);
        g().numEquipmentForged = 10;
        Equipment* item = craft();
        ASSERT_NE(item, nullptr);
        EXPECT_GE(item->level, 3) << "seed " << seed;
    }
}

TEST_F(CraftingPaneTest, APurchaseUnlocksTheBestRowOnlyAfterTheCraftingStep) {
    crafting_pane_cases::BoughtStoreScope store;
    store->purchaseCounts["com.test.forge.unlockAll"] = 1;
    open(UIEquipHero::kShields);
    setCrystals(1000);
    int32_t best = 0;
    for (int32_t i = 0; i < 10; ++i) {
        resetCraftStep();
        g().numEquipmentForged = 0;
        Equipment* item = craft();
        ASSERT_NE(item, nullptr);
        best = std::max(best, item->level);
    }
    // Rarity 1 or 2 only, before the step.
    EXPECT_LE(best, 2);
    best = 0;
    for (int32_t i = 0; i < 10; ++i) {
        g().numEquipmentForged = 0;
        Equipment* item = craft();
        ASSERT_NE(item, nullptr);
        best = std::max(best, item->level);
    }
    EXPECT_GE(best, 3);
}

TEST_F(CraftingPaneTest, CountersFromADamagedProfileStayInTheirTables) {
    open(UIEquipHero::kWeapons);
    setCrystals(1000);
    g().numEquipmentForged = crafting_pane_cases::kMax;
    g().newGamePlusCount = 99;
    g().forgedWeaponCounts[0] = crafting_pane_cases::kMax;
    for (int32_t i = 0; i < 4; ++i) {
        Equipment* item = craft();
        ASSERT_NE(item, nullptr);
        // The last New Game+ row: rarity 4 and up.
        EXPECT_GE(item->level, 4);
    }
    EXPECT_EQ(g().numEquipmentForged, crafting_pane_cases::kMax);
    EXPECT_EQ(g().forgedWeaponCounts[0], crafting_pane_cases::kMax);
    g().numEquipmentForged = -40;
    g().newGamePlusCount = -2;
    g().forgedWeaponCounts[0] = -7;
    Equipment* item = craft();
    ASSERT_NE(item, nullptr);
    EXPECT_LE(item->level, 2);
    EXPECT_EQ(g().numEquipmentForged, -39);
    EXPECT_EQ(g().forgedWeaponCounts[0], -6);
}

TEST_F(CraftingPaneTest, ANetworkBattleRefusesTheCraft) {
    open(UIEquipHero::kWeapons);
    h.state.networkBattle = true;
    EXPECT_EQ(craft(), nullptr);
    EXPECT_EQ(crystals(), 20);
    EXPECT_EQ(g().numEquipmentForged, 0);
    ASSERT_FALSE(top.calls.empty());
    EXPECT_EQ(top.calls.back(), "alert This can't be changed during an online battle!");
}

TEST_F(CraftingPaneTest, TheGlowBurstsWhereTheButtonIs) {
    open(UIEquipHero::kRunes);
    DisplayObject* holder = pane->primaryButton()->parent;
    ASSERT_NE(holder, nullptr);
    const int32_t children = holder->getNumChildren();
    ASSERT_NE(craft(), nullptr);
    EXPECT_GT(holder->getNumChildren(), children);
}

}  // namespace
}  // namespace keld
