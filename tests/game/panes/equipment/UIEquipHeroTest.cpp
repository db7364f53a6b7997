// The hero equipment pane on stand-in bodies: the order the inventory is
// saved in, the lists of each tab, the selection, the action buttons, every
// equip, move and removal with the hand rules, the refusals, the preview's
// try-on, the hold that lists a weapon type first, a pane without a hero
// and a network battle.
#include <gtest/gtest.h>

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
#include "engine/ui/lists/DynamicList.h"
#include "framework/teams/TeamServices.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/EquipmentButton.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/windows/kit/SVButton.h"
#include "support/ApplicationEventCounter.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"
#include "tests/support/CombatHarness.h"

namespace keld {
namespace {
namespace equip_pane_cases {

int64_t paneClock() { return 7000; }

struct RarityState : test::TestGameState {};

class UIEquipHeroTest : public ::testing::Test {
protected:
    UIEquipHeroTest() {
        resetGameGlobals();
        setEquipmentClock(&paneClock);
        seedLocalRandom(41);
        for (const char* style : {"bigButton", "bigButtonDim", "description", "bigDescription", "button"}) {
            registerTextStyle(style, "Arial.ttf", 8, 0xFFFFFF, 2, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        auto* profile = new Profile;
        profile->bindTutorialFlags(80);
        Profile::setSingleton(profile);
        record = addRecord(7);
        other = addRecord(9);
        // The fixture's inventory, in this order.
        A = addItem(Equipment::kRightHand, -1, 3);
        B = addItem(Equipment::kRightHand, 7, 2, "lhand");
        C = addItem(Equipment::kRightHand, 7, 2, "rhand", 0);
        D = addItem(Equipment::kRightHand, 9, 2, "rhand");
        E = addItem(Equipment::kRightHand, -1, 1);
        E->starterEquipmentForRace = 0;
        F = addItem(Equipment::kRightHand, -1, 6);
        G = addItem(Equipment::kArmour, 7, 2, "armor");
        G->raceType = 0;
        hero = dress(record);
        setEquipHero(hero);
        setMarkUnusableItems(true);
    }
    ~UIEquipHeroTest() override {
        if (pane) pane->destroy();
        deleteDeferredObjects();
        setEquipHero(nullptr);
        setMarkUnusableItems(false);
        hero->destroy();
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
    // A plain one-handed item; family 3 the sword, 0 the axe.
    Equipment* addItem(int32_t location, int32_t wearer, int32_t rarity, const char* slot = nullptr,
                       int32_t family = 3) {
        auto* item = new Equipment();
        if (location == Equipment::kRightHand) item->equipmentType = family;
        item->generate(rarity, location);
        item->level = rarity;
        item->twoHanded = item->leftHanded = item->usesLeftHand = 0;
        item->equippedOnUnitId = wearer;
        if (slot) item->slotName = slot;
        gameGlobals().inventory.push_back(item);
        return item;
    }
    // The hero combatant dressed in copies of what the record's hero wears.
    Hero* dress(HeroData* r) {
        auto* made = new Hero(r->type, true);
        made->setUpFromData(r);
        made->equippedFlag = 1;
        for (const Equipment* item : gameGlobals().inventory) {
            if (!item || item->equippedOnUnitId != r->heroId) continue;
            auto* copy = new Equipment(item->serializeProperties());
            copy->slotName = item->slotName;
            if (!made->equip(copy)) copy->destroy();
        }
        return made;
    }
    UIEquipHero* open(int32_t tab = UIEquipHero::kWeapons) {
        if (!pane) pane = new UIEquipHero(480.0f, 320.0f);
        pane->clearItems();
        pane->refresh();
        if (tab != pane->category) pane->selectCategory(tab);
        return pane;
    }
    void select(Equipment* item) {
        pane->itemList()->selectItem(item);
        pane->onListSelection(nullptr);
        ASSERT_EQ(pane->selection(), item);
    }
    void press(SVButton* button) {
        Event click(Button::CLICKED, button, nullptr);
        pane->onEquipButton(&click);
    }
    std::string caption(SVButton* button) const {
        return button->label() ? button->label()->getText() : std::string();
    }
    std::string captionStyle(SVButton* button) const {
        return button->label() ? button->label()->styleName : std::string();
    }
    std::string lastCall() const { return top.calls.empty() ? std::string() : top.calls.back(); }
    bool shown(DisplayObject* object) const { return object->visibilityCounter >= 1; }
    bool plays(const std::string& name) const {
        for (const std::string& call : sounds.calls) {
            if (call == "play " + name) return true;
        }
        return false;
    }
    const Equipment* wornOnHero(const char* slot) const {
        return dynamic_cast<const Equipment*>(hero->getEquipped(slot));
    }

    test::CombatHarness h{2376};
    testing::UiSoundRecorder sounds;
    test::AnsweringTopLayer top;
    test::ApplicationEventCounter changes{ApplicationEventIds::EQUIPMENT_CHANGED};
    HeroData* record = nullptr;
    HeroData* other = nullptr;
    Hero* hero = nullptr;
    UIEquipHero* pane = nullptr;
    Equipment *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *E = nullptr, *F = nullptr, *G = nullptr;
};

TEST_F(UIEquipHeroTest, TheFirstRefreshSortsTheInventoryIntoTheSavedOrder) {
    // A new pane's list is empty: its first refresh sorts.
    pane = new UIEquipHero(480.0f, 320.0f);
    EXPECT_EQ(gameGlobals().inventory, (std::vector<Equipment*>{C, G, B, D, F, A, E}));
    // Only the first refresh after clearing sorts.
    std::swap(gameGlobals().inventory[4], gameGlobals().inventory[5]);
    pane->refresh();
    EXPECT_EQ(gameGlobals().inventory, (std::vector<Equipment*>{C, G, B, D, A, F, E}));
}

TEST_F(UIEquipHeroTest, TheWeaponsTabListsTheWeaponsWithTheMainHandSelected) {
    open();
    EXPECT_EQ(pane->listedItems(), (std::vector<Equipment*>{C, B, D, F, A, E}));
    EXPECT_EQ(pane->selection(), C);
    EXPECT_EQ(pane->itemList()->getFirstSelectedItem(), C);
    EXPECT_EQ(pane->headerText()->getText(), "Weapons");
    EXPECT_EQ(pane->heroNameText()->getText(), "Hero7");
    EXPECT_EQ(pane->heroLevelText()->getText(), "L.1");
    // C is worn in the main hand: it is never removed, only replaced.
    EXPECT_FALSE(pane->primaryButton()->isEnabled());
    EXPECT_EQ(caption(pane->primaryButton()), "Equipped");
    EXPECT_EQ(captionStyle(pane->primaryButton()), "bigButtonDim");
}

TEST_F(UIEquipHeroTest, TheOffHandButtonPutsAnUnwornSwordInTheLeftHand) {
    open();
    select(A);
    EXPECT_TRUE(shown(pane->offHandButton()));
    sounds.calls.clear();
    press(pane->offHandButton());
    EXPECT_EQ(A->slotName, "lhand");
    EXPECT_EQ(A->equippedOnUnitId, 7);
    // B sat there: freed.
    EXPECT_EQ(B->equippedOnUnitId, -1);
    const Equipment* worn = wornOnHero("lhand");
    ASSERT_NE(worn, nullptr);
    EXPECT_NE(worn, A);
    EXPECT_EQ(worn->randSeed, A->randSeed);
    EXPECT_TRUE(plays("cinematic-impact1.wav"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(A->isEquipped());
}

TEST_F(UIEquipHeroTest, PrimaryMovesAnOffHandWeaponToTheMainHand) {
    open();
    select(B);
    EXPECT_EQ(caption(pane->primaryButton()), "Primary");
    press(pane->primaryButton());
    EXPECT_EQ(B->slotName, "rhand");
    EXPECT_EQ(B->equippedOnUnitId, 7);
    EXPECT_EQ(C->equippedOnUnitId, -1);
    EXPECT_EQ(wornOnHero("lhand"), nullptr);
    ASSERT_NE(wornOnHero("rhand"), nullptr);
    EXPECT_EQ(wornOnHero("rhand")->randSeed, B->randSeed);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(UIEquipHeroTest, RemovingTheOffHandNeedsAMainHandItem) {
    open();
    select(B);
    ASSERT_TRUE(shown(pane->offHandButton()));
    EXPECT_EQ(caption(pane->offHandButton()), "Remove");
    press(pane->offHandButton());
    EXPECT_EQ(B->equippedOnUnitId, -1);
    EXPECT_EQ(wornOnHero("lhand"), nullptr);
    EXPECT_TRUE(plays("cinematic-impact5.wav"));
    EXPECT_EQ(changes.count, 1);
    // Without a main-hand item the off hand cannot be emptied.
    B->equippedOnUnitId = 7;
    B->slotName = "lhand";
    C->equippedOnUnitId = -1;
    hero->unequipSlot("rhand");
    open();
    select(B);
    ASSERT_TRUE(shown(pane->offHandButton()));
    EXPECT_FALSE(pane->offHandButton()->isEnabled());
    EXPECT_EQ(caption(pane->offHandButton()), "Equipped");
    EXPECT_EQ(captionStyle(pane->offHandButton()), "bigButtonDim");
}

TEST_F(UIEquipHeroTest, AWeaponForBothHandsFreesTheOffHand) {
    open();
    select(A);
    A->twoHanded = 1;
    A->usesLeftHand = 1;
    press(pane->primaryButton());
    EXPECT_EQ(A->equippedOnUnitId, 7);
    EXPECT_EQ(A->slotName, "rhand");
    EXPECT_EQ(B->equippedOnUnitId, -1);
    EXPECT_EQ(C->equippedOnUnitId, -1);
    EXPECT_EQ(wornOnHero("lhand"), nullptr);
}

TEST_F(UIEquipHeroTest, AShieldFreesABothHandsMainHandAndCompletesItsStepOnce) {
    C->twoHanded = 1;
    C->usesLeftHand = 1;
    B->equippedOnUnitId = -1;
    hero->unequipSlot("lhand");
    Equipment* shield = addItem(Equipment::kLeftHand, -1, 2);
    shield->raceType = -1;
    open(UIEquipHero::kShields);
    EXPECT_EQ(pane->listedItems(), (std::vector<Equipment*>{shield}));
    select(shield);
    EXPECT_EQ(caption(pane->primaryButton()), "Off-Hand");
    press(pane->primaryButton());
    EXPECT_EQ(shield->equippedOnUnitId, 7);
    EXPECT_EQ(C->equippedOnUnitId, -1);
    EXPECT_EQ(wornOnHero("rhand"), nullptr);
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{63}));
    EXPECT_TRUE(isTutorialStepComplete(63));
    // Removed and put on again: the step is not shown a second time.
    select(shield);
    press(pane->primaryButton());
    EXPECT_EQ(shield->equippedOnUnitId, -1);
    select(shield);
    press(pane->primaryButton());
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{63}));
}

TEST_F(UIEquipHeroTest, AShortBowGoesOnlyToTheOffHand) {
    A->leftHanded = 1;
    open();
    select(A);
    EXPECT_TRUE(shown(pane->offHandButton()));
    EXPECT_FALSE(pane->primaryButton()->isEnabled());
    EXPECT_EQ(caption(pane->primaryButton()), "N/A");
    EXPECT_EQ(captionStyle(pane->primaryButton()), "bigButtonDim");
    press(pane->offHandButton());
    EXPECT_EQ(A->slotName, "lhand");
    EXPECT_EQ(A->equippedOnUnitId, 7);
    EXPECT_EQ(h.hud.hints, (std::vector<int32_t>{70}));
}

TEST_F(UIEquipHeroTest, ArmourOfAnotherRaceIsListedLastDimmedAndRefused) {
    Equipment* foreign = addItem(Equipment::kArmour, -1, 6);
    foreign->raceType = 1;
    Equipment* own = addItem(Equipment::kArmour, -1, 2);
    own->raceType = 0;
    open(UIEquipHero::kArmour);
    EXPECT_EQ(pane->listedItems(), (std::vector<Equipment*>{G, own, foreign}));
    pane->itemList()->layout();
    if (auto* view = dynamic_cast<EquipmentButton*>(pane->itemList()->getViewForItem(foreign))) {
        EXPECT_FALSE(view->isEnabled());
    }
    select(foreign);
    press(pane->primaryButton());
    EXPECT_EQ(lastCall(), "alert This hero can't use that armor!");
    EXPECT_EQ(foreign->equippedOnUnitId, -1);
    EXPECT_EQ(G->equippedOnUnitId, 7);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(UIEquipHeroTest, AWeaponOfAnotherRaceIsRefused) {
    A->raceType = 2;
    open();
    select(A);
    press(pane->primaryButton());
    EXPECT_EQ(lastCall(), "alert This hero can't use that weapon!");
    EXPECT_EQ(A->equippedOnUnitId, -1);
    EXPECT_EQ(C->equippedOnUnitId, 7);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(UIEquipHeroTest, AnItemAnotherHeroWearsNeedsAConfirmation) {
    open();
    select(D);
    press(pane->primaryButton());
    EXPECT_EQ(lastCall(), "confirm Another hero is using this! Are you sure you want to equip it?");
    ASSERT_NE(top.confirmed, nullptr);
    // "No": nothing happens.
    EXPECT_EQ(D->equippedOnUnitId, 9);
    EXPECT_EQ(changes.count, 0);
    top.confirmed->call();
    EXPECT_EQ(D->equippedOnUnitId, 7);
    EXPECT_EQ(C->equippedOnUnitId, -1);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(UIEquipHeroTest, WornPiecesOtherThanWeaponsAreReplacedOrRemoved) {
    Equipment* shield = addItem(Equipment::kLeftHand, 7, 2, "lhand");
    Equipment* rune = addItem(Equipment::kRune, 7, 2, "rune");
    struct Case {
        int32_t tab;
        Equipment* item;
        const char* caption;
        bool enabled;
    };
    const Case cases[] = {
        {UIEquipHero::kArmour, G, "Equipped", false},
        {UIEquipHero::kShields, shield, "Remove", true},
        {UIEquipHero::kRunes, rune, "Remove", true},
    };
    for (const Case& c : cases) {
        open(c.tab);
        select(c.item);
        EXPECT_EQ(caption(pane->primaryButton()), c.caption) << c.tab;
        EXPECT_EQ(pane->primaryButton()->isEnabled(), c.enabled) << c.tab;
    }
    press(pane->primaryButton());
    EXPECT_EQ(rune->equippedOnUnitId, -1);
    EXPECT_EQ(wornOnHero("rune"), nullptr);
}

TEST_F(UIEquipHeroTest, HoldingAWeaponListsItsTypeFirst) {
    Equipment* axe = addItem(Equipment::kRightHand, -1, 1, nullptr, 0);
    open();
    select(axe);
    sounds.calls.clear();
    auto* view = dynamic_cast<ListItem*>(pane->itemList()->getViewForItem(axe));
    Event held(DynamicList::VIEW_HELD, pane->itemList(), view);
    pane->onItemHeld(view ? &held : nullptr);
    EXPECT_TRUE(plays("window_open_subtle1.wav"));
    EXPECT_EQ(pane->weaponTypePreference, -1);
    // Worn first (C the main hand), then the axes, then the rest.
    const std::vector<Equipment*> listed = pane->listedItems();
    ASSERT_GE(listed.size(), 4u);
    EXPECT_EQ(listed[0], C);
    EXPECT_EQ(listed[1], B);
    EXPECT_EQ(listed[2], D);
    EXPECT_EQ(listed[3], axe);
    EXPECT_EQ(pane->selection(), axe);
    // A shield held does nothing.
    Equipment* shield = addItem(Equipment::kLeftHand, -1, 2);
    open(UIEquipHero::kShields);
    select(shield);
    sounds.calls.clear();
    pane->onItemHeld(nullptr);
    EXPECT_FALSE(plays("window_open_subtle1.wav"));
}

TEST_F(UIEquipHeroTest, AnEmptyCategoryHidesTheActionsAndTriesNothingOn) {
    open(UIEquipHero::kRunes);
    EXPECT_TRUE(pane->listedItems().empty());
    EXPECT_EQ(pane->selection(), nullptr);
    EXPECT_FALSE(shown(pane->primaryButton()));
    EXPECT_FALSE(shown(pane->offHandButton()));
    EXPECT_FALSE(shown(pane->equipCaption()));
    EXPECT_FALSE(shown(pane->equipPlate()));
    EXPECT_EQ(pane->itemNameText()->getText(), "");
    SVModel* preview = pane->previewHero.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getColor(), 0xFFFFFF);
    EXPECT_EQ(preview->equippedItems.size(), 3u);
}

TEST_F(UIEquipHeroTest, SelectingAnUnwornAxeTriesACopyOnThePreview) {
    Equipment* axe = addItem(Equipment::kRightHand, -1, 4, nullptr, 0);
    open();
    select(axe);
    SVModel* preview = pane->previewHero.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, static_cast<SVModel*>(hero));
    const auto* tried = dynamic_cast<const Equipment*>(preview->getEquipped("rhand"));
    ASSERT_NE(tried, nullptr);
    EXPECT_NE(tried, axe);
    EXPECT_EQ(tried->randSeed, axe->randSeed);
    EXPECT_EQ(preview->getColor(), UIEquipHero::kSilhouetteColor);
    EXPECT_TRUE(preview->ignoreLighting);
    if (DisplayObject* armour = preview->getNamedAttachment("armor")) {
        EXPECT_EQ(armour->getColor(), UIEquipHero::kSilhouetteColor);
    }
    // The real hero and the inventory are untouched.
    EXPECT_EQ(axe->equippedOnUnitId, -1);
    EXPECT_EQ(wornOnHero("rhand")->randSeed, C->randSeed);
    // Selecting a piece the hero wears tries nothing on.
    select(C);
    EXPECT_EQ(pane->previewHero->getColor(), 0xFFFFFF);
}

TEST_F(UIEquipHeroTest, TwoMainHandsOfADamagedSaveAreBothFreed) {
    A->equippedOnUnitId = 7;
    A->slotName = "rhand";
    open();
    select(F);
    press(pane->primaryButton());
    EXPECT_EQ(F->equippedOnUnitId, 7);
    EXPECT_EQ(A->equippedOnUnitId, -1);
    EXPECT_EQ(C->equippedOnUnitId, -1);
}

TEST_F(UIEquipHeroTest, NothingChangesInANetworkBattle) {
    open();
    select(A);
    h.state.networkBattle = true;
    const std::vector<Equipment*> inventory = gameGlobals().inventory;
    std::vector<int32_t> wearers;
    for (const Equipment* item : inventory) wearers.push_back(item->equippedOnUnitId);
    const size_t worn = hero->equippedItems.size();
    for (SVButton* button : {pane->primaryButton(), pane->offHandButton()}) press(button);
    select(B);
    press(pane->offHandButton());
    EXPECT_EQ(lastCall(), "alert This can't be changed during an online battle!");
    EXPECT_EQ(gameGlobals().inventory, inventory);
    for (size_t i = 0; i < inventory.size(); ++i) EXPECT_EQ(inventory[i]->equippedOnUnitId, wearers[i]) << i;
    EXPECT_EQ(hero->equippedItems.size(), worn);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(UIEquipHeroTest, WithoutAHeroTheListStaysAndNothingCanBeEquipped) {
    setEquipHero(nullptr);
    open();
    EXPECT_EQ(pane->currentHero(), nullptr);
    EXPECT_EQ(pane->listedItems().size(), 6u);
    EXPECT_FALSE(shown(pane->primaryButton()));
    EXPECT_FALSE(shown(pane->offHandButton()));
    EXPECT_EQ(pane->previewHero.get(), nullptr);
    EXPECT_EQ(pane->heroNameText()->getText(), "");
    select(A);
    press(pane->primaryButton());
    EXPECT_EQ(A->equippedOnUnitId, -1);
    EXPECT_EQ(changes.count, 0);
    // The player's hero in the world takes its place when there is one.
    h.state.playerHeroes[{h.state.localTeam(), teamGame().localPlayerNumber()}] = hero;
    pane->refresh();
    EXPECT_EQ(pane->currentHero(), hero);
    h.state.playerHeroes.clear();
}

TEST_F(UIEquipHeroTest, BadInventoryEntriesNeitherCrashNorChange) {
    A->equippedOnUnitId = 4242;
    A->level = 0;
    F->baseType = 7;
    gameGlobals().inventory.push_back(nullptr);
    open();
    const std::vector<Equipment*> listed = pane->listedItems();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), F), 0);
    select(A);
    EXPECT_EQ(pane->rarityText()->getText(), "???");
    EXPECT_EQ(pane->rarityText()->getColor(), 0xFFFFFF);
    // Worn by an id no hero has: another hero's.
    press(pane->primaryButton());
    EXPECT_EQ(lastCall(), "confirm Another hero is using this! Are you sure you want to equip it?");
    EXPECT_EQ(gameGlobals().inventory.back(), nullptr);
}

}  // namespace equip_pane_cases
}  // namespace
}  // namespace keld
