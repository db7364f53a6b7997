// Crafting: a new random item of the pane's category for crystals. Every
// draw here is the local stream's: the forge runs between battles and must
// never move the lockstep's synchronised stream.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/app/Store.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/Profile.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/state/GameGlobals.h"
#include "game/combat/SVModel.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/common/RefuseInNetworkBattle.h"
#include "game/panes/equipment/Crafting.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace equip_pane_craft {

constexpr const char* kCrystals = "crystals";
constexpr const char* kHammerSound = "hammering_metal.wav";
constexpr const char* kSpellSound = "magic-spell-impact4.wav";
constexpr int32_t kFlashColour = 0xFFFFFF;
constexpr float kFlashAlpha = 1.0f, kFlashSeconds = 0.5f;
constexpr int32_t kGlowColour = 0xFFFFFF;
constexpr float kGlowScale = 1.0f;
constexpr float kSelectScrollSeconds = 0.25f;
constexpr int32_t kCentred = 6;

void fillTable(const char* table, const crafting::RarityWeights& weights) {
    removeRandomTable(table);
    for (int32_t i = 0; i < crafting::kRarityCount; ++i) {
        if (weights[size_t(i)] > 0.0f) setRandomWeight(table, i + 1, weights[size_t(i)]);
    }
}

int32_t drawRarity(int32_t n, int32_t k) {
    const IStore* store = IStore::getInstance();
    const bool purchaseRow =
        store && store->hasAnyPurchase() && isTutorialStepComplete(crafting::kCraftTutorialStep);
    fillTable(crafting::kRarityTable, crafting::craftRarityWeights(n, k, purchaseRow));
    int32_t rarity = pickWeightedRandom(crafting::kRarityTable);
    if (rarity < 1) rarity = 1;
    if (n >= 1) rarity = crafting::raisedByPack(crafting::largestPackTier(store), k, n, rarity);
    return rarity;
}

// The family a weapon asks the generator for (-1: its own choice); the
// race's craft count goes up before the item is made.
int32_t weaponRequest(int32_t choice, int32_t rarity, const SVModel* hero) {
    HeroData* record = gameState().getSelectedHeroData();
    int32_t race = 0;
    if (record) race = record->type;
    else if (hero) race = hero->raceTypeId;
    int32_t& crafted = gameGlobals().forgedWeaponCounts[race];
    int32_t request = -1;
    if (crafted == 0) {
        request = crafting::raceFamilyRequest(race);
    } else if (record && localRandomChance(crafting::kClassRequestChance)) {
        // A count the profile saved negative reads as a later craft.
        const int32_t heroClass = record->getMainDiscipline();
        const bool shortBow =
            crafting::classRequestNeedsChance(heroClass) && localRandomChance(crafting::kRangerShortBowChance);
        request = crafting::classFamilyRequest(heroClass, shortBow);
    }
    if (choice != -1) {
        removeRandomTable(crafting::kFamilyTable);
        const crafting::FamilyWeights table = crafting::craftFamilyWeights(choice, rarity);
        for (int32_t i = 0; i < table.count; ++i) {
            const crafting::FamilyWeight& entry = table.entries[size_t(i)];
            setRandomWeight(crafting::kFamilyTable, entry.family, entry.weight);
        }
        request = pickWeightedRandom(crafting::kFamilyTable);
        if (request == -1) request = choice;
    }
    crafted = crafting::countedUp(crafted);
    return request;
}

// The race an armour piece is made for: the hero the pane dresses, else the
// selected hero's; with neither one of the good races from the local stream
// (the generator's own pick would come from the synchronised one).
int32_t armourRace(const SVModel* hero) {
    if (hero) return hero->raceTypeId;
    if (const HeroData* record = gameState().getSelectedHeroData()) return record->type;
    return localRandomInt(0, 2);
}

void flashTopLayer() {
    KeldApplication* app = KeldApplication::current();
    auto* layer = app ? dynamic_cast<UILayer2D*>(app->topLayer()) : nullptr;
    if (layer) layer->flash(kFlashColour, kFlashAlpha, kFlashSeconds, 0.0f, 0.0f);
}

}  // namespace equip_pane_craft
}  // namespace

void UIEquipHero::craftItem(Event* event) {
    namespace epc = equip_pane_craft;
    if (refuseInNetworkBattle()) return;
    GameGlobals& g = gameGlobals();
    const int32_t n = g.numEquipmentForged;
    const int32_t k = g.newGamePlusCount;
    const int32_t location = category;

    const int32_t price = crafting::craftCost(location, craftChoice);
    craftPrice = GameCurrencyAmount();
    craftPrice.setAmount(epc::kCrystals, price);
    if (!GameCurrency::spendAmount(epc::kCrystals, price, GameCurrency::CURRENT_WALLET)) {
        gameState().showCantAfford(&craftPrice);
        return;
    }

    const int32_t rarity = epc::drawRarity(n, k);
    // The armour's hero: the one equipHero names, never a fallback found
    // in the world.
    const SVModel* wearer = equipHero();
    auto* item = new Equipment();
    if (location == kArmour) {
        item->raceType = epc::armourRace(wearer);
    } else if (location == kShields) {
        // Left to itself the generator draws the shield's race from the
        // synchronised stream; the same rule on the local one.
        const int32_t first = item->evil != 0 ? 100 : 0;
        item->raceType = localRandomInt(first, first + 2);
    } else if (location == kWeapons) {
        item->equipmentType = epc::weaponRequest(craftChoice, rarity, wearer ? wearer : hero_.get());
    }
    item->generate(rarity, location);
    while (location == kWeapons && !isTutorialStepComplete(crafting::kCraftTutorialStep) &&
           item->family == crafting::kNoviceExcludedFamily) {
        item->destroy();
        item = new Equipment();
        item->generate(rarity, location);
    }

    if (!gameState().addEquipmentToInventory(item)) g.inventory.push_back(item);
    g.numEquipmentForged = crafting::countedUp(g.numEquipmentForged);
    Profile::saveCurrent();

    uiSounds().play(epc::kHammerSound);
    uiSounds().play(epc::kSpellSound);

    if (completeTutorialStep(crafting::kCraftTutorialStep)) {
        battleHud().showTutorialHint(crafting::kCraftTutorialStep, nullptr);
        // Until the next equip the player answers the hint, not the tabs.
        for (LabelToggle* tab : tabToggles_) tab->setInputEnabled(false, 0.0f);
        FocusManager::popActive();
    }

    const SpecificFunctor<UIEquipHero, Event*> selectionHandler(this, &UIEquipHero::onListSelection);
    if (listening_) list_->removeEventListener(DynamicList::SELECTION_CHANGED, selectionHandler);
    int32_t at = -1;
    if (location == kArmour) {
        const std::vector<Equipment*> listed = listedItems();
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] && listed[i]->raceType != item->raceType) {
                at = int32_t(i);
                break;
            }
        }
    }
    if (at >= 0) list_->insertItem(item, at, true);
    else list_->addItem(item, true);

    pendingSlot.clear();
    slots_->deselectAll();
    selectedItem.reset(item);
    // The refresh below brings every view up to date once, not once per
    // selection step.
    const bool viewsFollow = list_->refreshOnSelection;
    list_->refreshOnSelection = false;
    list_->clearSelection();
    list_->selectItem(item);
    list_->refreshOnSelection = viewsFollow;
    list_->scrollToItem(item, epc::kCentred, epc::kSelectScrollSeconds);
    if (listening_) list_->addEventListener(DynamicList::SELECTION_CHANGED, selectionHandler);
    refresh();

    epc::flashTopLayer();
    auto* button = event ? dynamic_cast<DisplayObject*>(event->target) : nullptr;
    if (button && button->parent) {
        spawnGlowBurst(button->parent, epc::kGlowColour, -1, button->x, button->y, 0.0f, epc::kGlowScale);
    }
}

}  // namespace keld
