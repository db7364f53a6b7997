// The forge pane on stand-in bodies: its three modes, choosing the two
// pieces, the forge itself with what the result keeps and who wears it,
// selling one item and selling every item of a kind, the weapon family the
// random button offers, and that none of it draws from the lockstep stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/lists/DynamicList.h"
#include "game/app/state/GameGlobals.h"
#include "game/data/GameTexts.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIForgeEquipment.h"
#include "game/windows/kit/SVButton.h"
#include "support/ApplicationEventCounter.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/FrameworkTestSupport.h"
#include "tests/support/GameDoubles.h"

namespace keld {
namespace {
namespace forge_pane_cases {

int64_t forgeClock() { return 7000; }

// The game's own rarity words and colours.
struct ForgeState : test::TestGameState {
    ForgeState() { inBattle = true; }
    std::string getRarityName(int32_t rarity) override { return keld::getRarityName(rarity); }
    int32_t getRarityColor(int32_t rarity) override { return keld::getRarityColor(rarity); }
};

class UIForgeEquipmentTest : public ::testing::Test {
protected:
    UIForgeEquipmentTest() {
        resetGameGlobals();
        setEquipmentClock(&forgeClock);
        seedLocalRandom(53);
        for (const char* style : {"bigButton", "bigButtonDim", "description", "bigDescription", "button", "header",
                                  "forgeSlotLabel"}) {
            registerTextStyle(style, "Arial.ttf", 8, 0xFFFFFF, 2, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        auto* profile = new Profile;
        profile->bindTutorialFlags(90);
        Profile::setSingleton(profile);
        record = addRecord(7);
        other = addRecord(9);
        hero = nullptr;
    }
    ~UIForgeEquipmentTest() override {
        if (pane) pane->destroy();
        deleteDeferredObjects();
        setEquipHero(nullptr);
        setMarkUnusableItems(false);
        if (hero) hero->destroy();
        deleteDeferredObjects();
        for (Equipment* item : gameGlobals().inventory) {
            if (item) item->destroy();
        }
        for (HeroData* r : gameGlobals().heroList) r->destroy();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        Profile::setSingleton(nullptr);
        deleteDeferredObjects();
    }
    HeroData* addRecord(int32_t id) {
        auto* made = new HeroData(0, true);
        made->heroId = id;
        made->name = "Hero" + std::to_string(id);
        gameGlobals().heroList.push_back(made);
        return made;
    }
    Equipment* addItem(int32_t location, int32_t rarity, int32_t family = 3, int32_t wearer = -1,
                       const char* slot = nullptr) {
        auto* item = new Equipment();
        if (location == Equipment::kRightHand) item->equipmentType = family;
        if (location == Equipment::kArmour || location == Equipment::kLeftHand) item->raceType = 0;
        item->generate(rarity, location);
        item->level = rarity;
        item->twoHanded = item->leftHanded = item->usesLeftHand = 0;
        item->equippedOnUnitId = wearer;
        if (slot) item->slotName = slot;
        gameGlobals().inventory.push_back(item);
        return item;
    }
    UIForgeEquipment* open(int32_t mode, int32_t tab = UIEquipHero::kWeapons) {
        if (!hero) {
            hero = new Hero(record->type, true);
            hero->setUpFromData(record);
            hero->equippedFlag = 1;
            for (const Equipment* item : gameGlobals().inventory) {
                if (!item || item->equippedOnUnitId != record->heroId) continue;
                auto* copy = new Equipment(item->serializeProperties());
                copy->slotName = item->slotName;
                copy->equippedOnUnitId = record->heroId;
                if (!hero->equip(copy)) copy->destroy();
            }
            setEquipHero(hero);
        }
        if (!pane) pane = new UIForgeEquipment(480.0f, 320.0f);
        pane->clearItems();
        if (tab != pane->category) pane->selectCategory(tab);
        pane->setMode(mode);
        return pane;
    }
    void select(Equipment* item) {
        pane->itemList()->selectItem(item);
        pane->onListSelection(nullptr);
        ASSERT_EQ(pane->selection(), item);
    }
    void pressPiece(LabelButton* button) {
        Event click(Button::CLICKED, button, nullptr);
        pane->onPieceSlot(&click);
    }
    void pressAction() {
        Event click(Button::CLICKED, pane->primaryButton(), nullptr);
        pane->onEquipButton(&click);
    }
    void choose(LabelButton* slot, Equipment* item) {
        pressPiece(slot);
        select(item);
        pressAction();
    }
    bool shown(const DisplayObject* object) const { return object->visibilityCounter >= 1; }
    bool inInventory(const Equipment* item) const {
        const auto& inventory = gameGlobals().inventory;
        return std::find(inventory.begin(), inventory.end(), item) != inventory.end();
    }
    std::string lastCall() const { return top.calls.empty() ? std::string() : top.calls.back(); }
    std::vector<std::string> played() const { return sounds.calls; }
    // Gives the kept confirmation's "Yes" (taken first: the answer may ask again).
    void answerYes() {
        ASSERT_TRUE(top.confirmed);
        std::unique_ptr<GenericFunctor> answer = std::move(top.confirmed);
        answer->call();
    }

    test::CombatHarness h{2376};
    ForgeState state;
    test::RecordingBattleHud hud;
    test::RecordingGameEffects effects;
    testing::UiSoundRecorder sounds;
    test::AnsweringTopLayer top;
    test::ApplicationEventCounter changes{ApplicationEventIds::EQUIPMENT_CHANGED};
    HeroData* record = nullptr;
    HeroData* other = nullptr;
    Hero* hero = nullptr;
    UIForgeEquipment* pane = nullptr;
};

TEST_F(UIForgeEquipmentTest, ForgeModeOnTheRunesTabOnlySaysRunesCannotBeForged) {
    addItem(Equipment::kRune, 2);
    open(UIForgeEquipment::kForge, UIEquipHero::kRunes);
    EXPECT_EQ(pane->craftDescription()->getText(), "Runes can not be forged.");
    EXPECT_FALSE(shown(pane->mainButton()));
    EXPECT_FALSE(shown(pane->statsButton()));
    EXPECT_FALSE(shown(pane->visualButton()));
    EXPECT_FALSE(shown(pane->itemList()));
}

TEST_F(UIForgeEquipmentTest, TheModesShowTheirPanelAndPrice) {
    open(UIForgeEquipment::kCraft);
    EXPECT_EQ(pane->craftHeader()->getText(), "Craft");
    EXPECT_EQ(pane->craftDescription()->getText(), "Craft a new Weapon.");
    EXPECT_EQ(pane->mainPrice(), 3);
    EXPECT_FALSE(shown(pane->statsButton()));
    pane->setMode(UIForgeEquipment::kForge);
    EXPECT_EQ(pane->craftHeader()->getText(), "Forge");
    EXPECT_TRUE(shown(pane->statsButton()));
    EXPECT_TRUE(shown(pane->visualButton()));
    // Forging charges nothing, so no price is shown for it.
    EXPECT_EQ(pane->mainPrice(), -1);
    pane->setMode(UIForgeEquipment::kSell);
    EXPECT_TRUE(shown(pane->itemList()));
    EXPECT_EQ(pane->craftDescription()->getText(), "Sell unwanted Weapons.");
}

TEST_F(UIForgeEquipmentTest, SellModeClearsTheSelectionAndShowsItsStepOnce) {
    for (int i = 0; i < 3; ++i) addItem(Equipment::kRightHand, 2);
    open(UIForgeEquipment::kCraft);
    pane->setMode(UIForgeEquipment::kSell);
    EXPECT_EQ(pane->selection(), nullptr);
    EXPECT_EQ(pane->itemList()->getSelectedCount(), 0);
    pane->setMode(UIForgeEquipment::kCraft);
    pane->setMode(UIForgeEquipment::kSell);
    EXPECT_EQ(hud.hints, (std::vector<int32_t>{UIForgeEquipment::kSellTutorialStep}));
}

TEST_F(UIForgeEquipmentTest, FewerThanThreeItemsOrATutorialShowingShowNoSellStep) {
    addItem(Equipment::kRightHand, 2);
    addItem(Equipment::kRightHand, 2);
    open(UIForgeEquipment::kSell);
    EXPECT_TRUE(hud.hints.empty());
    addItem(Equipment::kRightHand, 2);
    state.tutorialShowing = true;
    pane->setMode(UIForgeEquipment::kSell);
    EXPECT_TRUE(hud.hints.empty());
}

TEST_F(UIForgeEquipmentTest, TheVisualPieceComesFromWeaponsOfTheStatsPiecesType) {
    Equipment* sword = addItem(Equipment::kRightHand, 2, 3);
    Equipment* axe = addItem(Equipment::kRightHand, 2, 0);
    Equipment* sword2 = addItem(Equipment::kRightHand, 3, 3);
    open(UIForgeEquipment::kForge);
    choose(pane->statsButton(), sword);
    EXPECT_EQ(pane->statsPiece.get(), sword);
    EXPECT_EQ(pane->fillingSlot, UIForgeEquipment::kNoSlot);
    pressPiece(pane->visualButton());
    EXPECT_EQ(pane->listedItems(), (std::vector<Equipment*>{sword2}));
    (void)axe;
}

TEST_F(UIForgeEquipmentTest, NoOtherWeaponOfTheTypeEndsTheChoosing) {
    Equipment* sword = addItem(Equipment::kRightHand, 2, 3);
    addItem(Equipment::kRightHand, 2, 0);
    open(UIForgeEquipment::kForge);
    choose(pane->statsButton(), sword);
    pressPiece(pane->visualButton());
    EXPECT_EQ(lastCall(), "alert You don't have any other weapons of that type to add!");
    EXPECT_EQ(pane->fillingSlot, UIForgeEquipment::kNoSlot);
    EXPECT_TRUE(shown(pane->forgePanel()));
}

TEST_F(UIForgeEquipmentTest, TheMainButtonAsksOrRefusesByThePieces) {
    Equipment* low = addItem(Equipment::kRightHand, 2, 3);
    Equipment* high = addItem(Equipment::kRightHand, 4, 3);
    Equipment* starter = addItem(Equipment::kRightHand, 1, 3);
    starter->starterEquipmentForRace = 0;
    open(UIForgeEquipment::kForge);
    pane->craftItem(nullptr);
    EXPECT_EQ(lastCall(), "alert You must set a Visual and Stats piece!");
    choose(pane->statsButton(), starter);
    EXPECT_EQ(lastCall(), "alert You cannot forge a piece of starter equipment!");
    EXPECT_EQ(pane->statsPiece.get(), nullptr);
    EXPECT_EQ(pane->fillingSlot, UIForgeEquipment::kStatsSlot);
    select(low);
    pressAction();
    choose(pane->visualButton(), high);
    pane->craftItem(nullptr);
    EXPECT_EQ(lastCall(),
              "confirm WARNING: Your visual piece is higher level than your stats piece. Are you sure you want to "
              "forge this?");
    pane->statsPiece.reset(high);
    pane->visualPiece.reset(low);
    pane->craftItem(nullptr);
    EXPECT_EQ(lastCall(), "confirm Are you sure you want to forge these pieces of equipment?");
}

TEST_F(UIForgeEquipmentTest, ChoosingAPieceAnotherHeroWearsAsksFirst) {
    Equipment* theirs = addItem(Equipment::kRightHand, 3, 3, other->heroId, "rhand");
    open(UIForgeEquipment::kForge);
    pressPiece(pane->statsButton());
    select(theirs);
    pressAction();
    EXPECT_EQ(lastCall(), "confirm Another hero is using this! Are you sure you want to forge it?");
    EXPECT_EQ(pane->statsPiece.get(), nullptr);
    answerYes();
    EXPECT_EQ(pane->statsPiece.get(), theirs);
}

TEST_F(UIForgeEquipmentTest, AForgeKeepsTheLooksAndTakesTheStats) {
    Equipment* stats = addItem(Equipment::kRightHand, 4, 3);
    Equipment* visual = addItem(Equipment::kRightHand, 2, 3);
    Equipment* bystander = addItem(Equipment::kRightHand, 1, 0);
    const std::string statsName = stats->getName(), statsIcon = stats->iconName;
    const size_t visualPieces = visual->pieces.size();
    open(UIForgeEquipment::kForge);
    choose(pane->statsButton(), stats);
    choose(pane->visualButton(), visual);
    pane->craftItem(nullptr);
    sounds.calls.clear();
    changes.count = 0;
    answerYes();
    EXPECT_FALSE(inInventory(stats));
    EXPECT_EQ(gameGlobals().inventory.back(), visual);
    EXPECT_TRUE(inInventory(bystander));
    EXPECT_EQ(visual->getName(), statsName);
    EXPECT_EQ(visual->iconName, statsIcon);
    EXPECT_EQ(visual->getEffectiveLevel(), 4);
    EXPECT_EQ(visual->pieces.size(), visualPieces);
    EXPECT_EQ(pane->selection(), visual);
    EXPECT_TRUE(pane->justActed);
    EXPECT_EQ(pane->statsPiece.get(), nullptr);
    EXPECT_EQ(pane->visualPiece.get(), nullptr);
    EXPECT_EQ(played(), (std::vector<std::string>{"play hammering_metal.wav", "play magic-spell-impact4.wav",
                                                  "play cinematic-impact1.wav"}));
    EXPECT_EQ(changes.count, 1);
    EXPECT_NE(std::find(effects.calls.begin(), effects.calls.end(), "flashScreen FFFFFF 1 0.5"),
              effects.calls.end());
}

TEST_F(UIForgeEquipmentTest, AForgedStatsPiecePassesOnTheStatsItCarries) {
    Equipment* first = addItem(Equipment::kRightHand, 5, 3);
    Equipment* middle = addItem(Equipment::kRightHand, 2, 3);
    Equipment* last = addItem(Equipment::kRightHand, 1, 3);
    const std::string carried = first->serializeProperties();
    open(UIForgeEquipment::kForge);
    choose(pane->statsButton(), first);
    choose(pane->visualButton(), middle);
    pane->craftItem(nullptr);
    answerYes();
    ASSERT_EQ(middle->forgedStatsData, carried);
    choose(pane->statsButton(), middle);
    choose(pane->visualButton(), last);
    pane->craftItem(nullptr);
    answerYes();
    EXPECT_EQ(last->forgedStatsData, carried);
    EXPECT_EQ(last->getEffectiveLevel(), 5);
}

TEST_F(UIForgeEquipmentTest, APieceTheHeroWoreLeavesTheResultOnTheHero) {
    Equipment* worn = addItem(Equipment::kRightHand, 2, 3, record->heroId, "rhand");
    Equipment* stats = addItem(Equipment::kRightHand, 4, 3);
    open(UIForgeEquipment::kForge);
    choose(pane->statsButton(), stats);
    choose(pane->visualButton(), worn);
    pane->craftItem(nullptr);
    answerYes();
    EXPECT_EQ(worn->equippedOnUnitId, record->heroId);
    const auto* onHero = dynamic_cast<const Equipment*>(hero->getEquipped("rhand"));
    ASSERT_NE(onHero, nullptr);
    EXPECT_EQ(onHero->getEffectiveLevel(), 4);
}

struct SellOneCase {
    const char* name;
    int selected;  // index into the listed items
    int count;
    int expectNext;  // -1 none
};

class UIForgeEquipmentSellOne : public UIForgeEquipmentTest, public ::testing::WithParamInterface<SellOneCase> {};

TEST_P(UIForgeEquipmentSellOne, TheItemInItsPlaceIsSelected) {
    const SellOneCase c = GetParam();
    std::vector<Equipment*> items;
    for (int i = 0; i < c.count; ++i) items.push_back(addItem(Equipment::kRightHand, 2));
    open(UIForgeEquipment::kSell);
    const std::vector<Equipment*> listed = pane->listedItems();
    ASSERT_EQ(int(listed.size()), c.count);
    Equipment* sold = listed[size_t(c.selected)];
    select(sold);
    changes.count = 0;
    pressAction();
    EXPECT_EQ(lastCall(), "confirm Are you sure you want to sell this?");
    answerYes();
    EXPECT_FALSE(inInventory(sold));
    EXPECT_EQ(state.crystals, 1);
    EXPECT_EQ(changes.count, 1);
    if (c.expectNext < 0) {
        EXPECT_EQ(pane->selection(), nullptr);
    } else {
        EXPECT_EQ(pane->selection(), listed[size_t(c.expectNext)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, UIForgeEquipmentSellOne,
                         ::testing::Values(SellOneCase{"first", 0, 4, 1}, SellOneCase{"middle", 1, 3, 2},
                                           SellOneCase{"last", 2, 3, 1},
                                           SellOneCase{"only", 0, 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIForgeEquipmentTest, StarterAndWornItemsAreNotSold) {
    Equipment* starter = addItem(Equipment::kRightHand, 1);
    starter->starterEquipmentForRace = 0;
    Equipment* worn = addItem(Equipment::kRightHand, 2, 3, other->heroId, "rhand");
    open(UIForgeEquipment::kSell);
    select(starter);
    pressAction();
    EXPECT_EQ(lastCall(), "alert You cannot sell a piece of starter equipment!");
    select(worn);
    EXPECT_FALSE(shown(pane->primaryButton()));
    pressAction();
    EXPECT_EQ(lastCall(), "alert You cannot sell a piece of equipment that is currently equipped!");
    EXPECT_TRUE(inInventory(starter));
    EXPECT_TRUE(inInventory(worn));
    EXPECT_EQ(state.crystals, 0);
}

TEST_F(UIForgeEquipmentTest, SellAllOffersEveryUnwornItemOfTheKindAndRarity) {
    Equipment* a = addItem(Equipment::kRightHand, 4);
    Equipment* b = addItem(Equipment::kRightHand, 4, 0);
    Equipment* c = addItem(Equipment::kRightHand, 4);
    Equipment* worn = addItem(Equipment::kRightHand, 4, 3, other->heroId, "rhand");
    Equipment* rare = addItem(Equipment::kRightHand, 3);
    open(UIForgeEquipment::kSell);
    select(a);
    Event hold(Button::HELD, pane->primaryButton(), nullptr);
    pane->onItemHeld(&hold);
    EXPECT_EQ(lastCall(),
              "confirm Do you want to sell ALL unequipped Epic Weapons for 3 Crystals? 3 pieces of equipment will "
              "be sold.");
    const UIForgeEquipment::SellAllOffer offer = pane->sellAllOfferFor(*a);
    EXPECT_EQ(offer.kindWords, "Epic Weapons");
    EXPECT_EQ(state.getRarityColor(4), 0xB1D9BD);
    EXPECT_EQ(offer.total, 3);
    answerYes();
    EXPECT_EQ(state.crystals, 3);
    for (const Equipment* gone : {a, b, c}) EXPECT_FALSE(inInventory(gone));
    EXPECT_TRUE(inInventory(worn));
    EXPECT_TRUE(inInventory(rare));
    EXPECT_EQ(pane->sellAllTemplate.get(), nullptr);
}

TEST_F(UIForgeEquipmentTest, SellAllOfArmourSellsOnlyThatRace) {
    Equipment* human = addItem(Equipment::kArmour, 3);
    Equipment* human2 = addItem(Equipment::kArmour, 3);
    Equipment* dwarf = addItem(Equipment::kArmour, 3);
    dwarf->raceType = 1;
    open(UIForgeEquipment::kSell, UIEquipHero::kArmour);
    const UIForgeEquipment::SellAllOffer offer = pane->sellAllOfferFor(*human);
    EXPECT_EQ(offer.kindWords, "Rare Human Armors");
    EXPECT_EQ(offer.count, 2);
    select(human);
    Event hold(Button::HELD, pane->primaryButton(), nullptr);
    pane->onItemHeld(&hold);
    answerYes();
    EXPECT_FALSE(inInventory(human));
    EXPECT_FALSE(inInventory(human2));
    EXPECT_TRUE(inInventory(dwarf));
}

TEST_F(UIForgeEquipmentTest, NoMatchingItemGivesNoOffer) {
    Equipment* starter = addItem(Equipment::kRightHand, 1);
    starter->starterEquipmentForRace = 0;
    open(UIForgeEquipment::kSell);
    select(starter);
    top.calls.clear();
    Event hold(Button::HELD, pane->primaryButton(), nullptr);
    pane->onItemHeld(&hold);
    EXPECT_TRUE(top.calls.empty());
    EXPECT_EQ(pane->sellAllTemplate.get(), nullptr);
}

TEST_F(UIForgeEquipmentTest, TheRandomButtonStepsThroughTheOfferedFamilies) {
    std::vector<int32_t> seen{-1};
    for (int i = 0; i < 14; ++i) seen.push_back(UIForgeEquipment::nextCraftChoice(seen.back()));
    EXPECT_EQ(seen, (std::vector<int32_t>{-1, 0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 15, -1}));
    EXPECT_EQ(UIForgeEquipment::nextCraftChoice(4), -1);
    open(UIForgeEquipment::kCraft);
    EXPECT_EQ(pane->mainPrice(), 3);
    pane->cycleCraftChoice(nullptr);
    EXPECT_EQ(pane->craftChoice, 0);
    EXPECT_EQ(pane->mainPrice(), 5);
    EXPECT_NE(pane->randomButton()->getText(), "Random");
    EXPECT_EQ(pane->craftDescription()->getText(), "Craft a new " + pane->randomButton()->getText() + ".");
}

TEST_F(UIForgeEquipmentTest, CyclingOffTheWeaponsTabDoesNothing) {
    open(UIForgeEquipment::kCraft, UIEquipHero::kShields);
    pane->cycleCraftChoice(nullptr);
    EXPECT_EQ(pane->craftChoice, -1);
    EXPECT_FALSE(shown(pane->randomButton()));
}

TEST_F(UIForgeEquipmentTest, NoOperationDrawsFromTheLockstepStream) {
    test::SyncDraws sync;
    Equipment* a = addItem(Equipment::kRightHand, 4);
    Equipment* b = addItem(Equipment::kRightHand, 2);
    addItem(Equipment::kRightHand, 2);
    addItem(Equipment::kRightHand, 2);
    Equipment* single = addItem(Equipment::kRightHand, 5, 0);
    const int32_t before = sync.count();
    open(UIForgeEquipment::kCraft);
    for (int i = 0; i < 14; ++i) pane->cycleCraftChoice(nullptr);
    pane->setMode(UIForgeEquipment::kForge);
    choose(pane->statsButton(), a);
    choose(pane->visualButton(), b);
    pane->craftItem(nullptr);
    answerYes();
    pane->setMode(UIForgeEquipment::kSell);
    select(single);
    pressAction();
    answerYes();
    select(pane->listedItems().front());
    Event hold(Button::HELD, pane->primaryButton(), nullptr);
    pane->onItemHeld(&hold);
    if (top.confirmed) answerYes();
    EXPECT_EQ(sync.count(), before);
}

TEST_F(UIForgeEquipmentTest, NothingIsSoldOrForgedInANetworkBattle) {
    Equipment* a = addItem(Equipment::kRightHand, 2);
    open(UIForgeEquipment::kSell);
    select(a);
    state.networkBattle = true;
    pressAction();
    EXPECT_FALSE(top.confirmed);
    pane->sellAllTemplate.reset(a);
    pane->sellAll(nullptr);
    EXPECT_TRUE(inInventory(a));
}

}  // namespace forge_pane_cases
}  // namespace
}  // namespace keld
