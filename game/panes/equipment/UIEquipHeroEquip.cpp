// Equipping and removing, the preview that tries the selection on, and the
// pane's handlers.
#include <string>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/Profile.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/state/GameGlobals.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/RefuseInNetworkBattle.h"
#include "game/panes/equipment/EquipmentButton.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace equip_pane_equip {

// The equip location of each slot index.
constexpr const char* kLocations[] = {"rhand", "lhand", "armor", "rune"};
constexpr int32_t kLocationCount = 4;
constexpr const char* kEquipSound = "cinematic-impact1.wav";
constexpr const char* kRemoveSound = "cinematic-impact5.wav";
constexpr const char* kHoldSound = "window_open_subtle1.wav";
constexpr const char* kForeignArmour = "This hero can't use that armor!";
constexpr const char* kForeignWeapon = "This hero can't use that weapon!";
constexpr const char* kTakeFromOther = "Another hero is using this! Are you sure you want to equip it?";

// A copy of the item from its saved text, at the location.
Equipment* copyOf(const Equipment& item, const std::string& location) {
    auto* copy = new Equipment(item.serializeProperties());
    copy->slotName = location;
    return copy;
}

void wear(SVModel& hero, Equipment* item, bool owned) {
    if (!hero.equip(item) && owned) item->destroy();
}

void showStepOnce(int32_t step) {
    if (completeTutorialStep(step)) battleHud().showTutorialHint(step, nullptr);
}

}  // namespace equip_pane_equip
}  // namespace

void UIEquipHero::detach(Equipment* item) {
    if (!item) return;
    SVModel* hero = hero_.get();
    if (hero && item->isEquippedOn(hero)) item->unequip();
    item->equippedOnUnitId = -1;
}

void UIEquipHero::onEquipButton(Event* event) {
    namespace epe = equip_pane_equip;
    Equipment* item = selectedItem.get();
    SVModel* hero = hero_.get();
    if (!item || !hero) return;
    if (refuseInNetworkBattle()) return;
    equipToOffHand = event && event->target == offHand_;
    if (item->equippedOnUnitId == hero->unitId) {
        equipSelected();
        return;
    }
    if (category == kArmour && item->baseType == Equipment::kArmour && item->raceType != hero->raceTypeId) {
        showAlert(epe::kForeignArmour);
        return;
    }
    if (item->baseType == Equipment::kRightHand && item->raceType != -1 && item->raceType != hero->raceTypeId) {
        showAlert(epe::kForeignWeapon);
        return;
    }
    if (item->equippedOnUnitId == -1) {
        equipSelected();
        return;
    }
    showConfirm(epe::kTakeFromOther, SpecificFunctor<UIEquipHero>(this, &UIEquipHero::onEquipConfirmed));
}

void UIEquipHero::onEquipConfirmed() {
    // The answer may come after the world changed: ask again.
    if (!selectedItem.get() || !hero_.get() || refuseInNetworkBattle()) return;
    equipSelected();
}

void UIEquipHero::equipSelected() {
    namespace epe = equip_pane_equip;
    Equipment* item = selectedItem.get();
    SVModel* hero = hero_.get();
    if (!item || !hero) return;
    const int32_t own = hero->unitId;
    const bool weapon = item->baseType == Equipment::kRightHand;
    std::vector<Equipment*>& inventory = gameGlobals().inventory;

    if (item->equippedOnUnitId == own && !weapon) {
        // A removal: the piece and whatever is recorded at its place.
        const std::string location = item->slotName;
        hero->unequipSlot(location);
        detach(item);
        if (Equipment* recorded = getEquippedAt(location)) detach(recorded);
        equippedByLocation.erase(location);
        if (!pendingSlot.empty()) selectedItem.reset();
        uiSounds().play(epe::kRemoveSound);
        finishEquip();
        return;
    }
    if (item->equippedOnUnitId == own) {
        const std::string location = item->slotName;
        const bool pureRemoval = location == "lhand" && (equipToOffHand || item->leftHanded) && getEquippedAt("rhand");
        detach(item);
        hero->unequipSlot(location);
        equippedByLocation.erase(location);
        if (pureRemoval) {
            uiSounds().play(epe::kRemoveSound);
            finishEquip();
            return;
        }
    }
    if (weapon) item->slotName = (equipToOffHand || item->leftHanded) ? "lhand" : "rhand";
    const std::string location = item->slotName;
    uiSounds().play(epe::kEquipSound);
    const bool bothHandsInMain = item->usesLeftHand && location == "rhand";
    bool freesMainHand = false;
    if (hero->equippedFlag) {
        item->equippedOnUnitId = own;
        for (Equipment* other : inventory) {
            if (!other || other == item || other->equippedOnUnitId != own) continue;
            const bool sameSlot = other->slotName == location;
            const bool freedOffHand = bothHandsInMain && other->slotName == "lhand";
            const bool freedMainHand = location == "lhand" && other->slotName == "rhand" && other->twoHanded &&
                                       other->usesLeftHand;
            if (sameSlot || freedOffHand || freedMainHand) other->equippedOnUnitId = -1;
            freesMainHand = freesMainHand || freedMainHand;
        }
        Equipment* copy = epe::copyOf(*item, location);
        copy->equippedOnUnitId = own;
        epe::wear(*hero, copy, true);
        equippedByLocation[location].reset(item);
        if (bothHandsInMain) hero->unequipSlot("lhand");
        // The freed main-hand weapon comes off the hero too, or the hero would
        // go on wearing what the inventory says nobody wears.
        if (freesMainHand) hero->unequipSlot("rhand");
    } else {
        epe::wear(*hero, item, false);
        equippedByLocation[location].reset(item);
    }
    if (GameTutorialCue::dismissCue(kEquipTutorialCue, false, 0.0f)) {
        for (LabelToggle* tab : tabToggles_) tab->setInputEnabled(true, 0.0f);
        FocusManager::pushActive();
    }
    if (item->baseType == Equipment::kLeftHand) epe::showStepOnce(kShieldTutorialStep);
    if (weapon && location == "lhand") epe::showStepOnce(kOffHandTutorialStep);
    finishEquip();
}

void UIEquipHero::finishEquip() {
    refresh();
    applicationEvents().dispatchEvent(ApplicationEventIds::EQUIPMENT_CHANGED, this);
}

void UIEquipHero::updatePreview() {
    namespace epe = equip_pane_equip;
    SVModel* hero = hero_.get();
    auto* record = hero ? dynamic_cast<HeroData*>(hero->contentRecord.get()) : nullptr;
    if (!hero || !record) {
        equippedByLocation.clear();
        return;
    }
    SVModel* shown = previewHero.get();
    if (!shown || shown->contentRecord.get() != record) {
        shown = preview_->createPreviewHero(record, true);
        previewHero.reset(shown);
    }
    if (!shown) return;
    const Equipment* chosen = selectedItem.get();
    const int32_t own = hero->unitId;
    bool foreignArmour = false, tryOn = false;
    std::string location;
    if (chosen) {
        foreignArmour = chosen->baseType == Equipment::kArmour && chosen->raceType != hero->raceTypeId;
        const bool worn = chosen->equippedOnUnitId == own;
        tryOn = !worn && !foreignArmour && category != kRunes;
        location = chosen->slotName;
        if (chosen->baseType == Equipment::kRightHand && !worn && !chosen->leftHanded) location = "rhand";
    }
    equippedByLocation.clear();
    shown->unequipAll();
    setSilhouette(shown, tryOn && chosen->baseType != Equipment::kArmour);
    const std::vector<Equipment*> inventory = gameGlobals().inventory;
    for (Equipment* item : inventory) {
        if (!item || item->equippedOnUnitId != own) continue;
        equippedByLocation[item->slotName].reset(item);
        if (tryOn && item->slotName == location) continue;
        Equipment* copy = epe::copyOf(*item, item->slotName);
        epe::wear(*shown, copy, true);
        if (tryOn) setSilhouette(shown->getNamedAttachment(item->slotName), true);
    }
    if (tryOn) {
        Equipment* candidate = epe::copyOf(*chosen, location);
        // Worn by the preview, so the preview's pose and stats see it.
        candidate->equippedOnUnitId = shown->unitId;
        epe::wear(*shown, candidate, true);
    }
    preview_->refreshPreview();
    stats_->compareStats(hero, shown);
}

void UIEquipHero::onCategoryChanged(Event*) {
    category = tabs_->getSelectedId();
    if (category < 0) category = kWeapons;
    pendingSlot.clear();
    selectedItem.reset();
    craftChoice = -1;
    slots_->deselectAll();
    clearItems();
    refresh();
    descriptionToTop();
    GameTutorialCue::dismissCue(kCategoryTutorialCue, false, 0.0f);
}

void UIEquipHero::onSlotToggleChanged(Event*) {
    const int32_t slot = slots_->getSelectedId();
    if (slot < 0 || slot >= equip_pane_equip::kLocationCount) return;
    pendingSlot = equip_pane_equip::kLocations[slot];
    selectedItem.reset(getEquippedAt(pendingSlot));
    list_->clearSelection();
    refresh();
    descriptionToTop();
}

void UIEquipHero::onListSelection(Event*) {
    auto* chosen = dynamic_cast<Equipment*>(list_->getFirstSelectedItem());
    if (!chosen) return;
    pendingSlot.clear();
    selectedItem.reset(chosen);
    slots_->deselectAll();
    refresh();
    descriptionToTop();
}

void UIEquipHero::onItemHeld(Event* event) {
    namespace epe = equip_pane_equip;
    Equipment* held = nullptr;
    if (event && event->type == DynamicList::VIEW_HELD) {
        if (auto* view = static_cast<ListItem*>(event->data)) held = dynamic_cast<Equipment*>(view->getData());
    }
    if (!held) held = dynamic_cast<Equipment*>(list_->getFirstSelectedItem());
    if (!held || held->baseType != Equipment::kRightHand) return;
    uiSounds().play(epe::kHoldSound);
    weaponTypePreference = gameState().getWeaponTypeId(held->family, false, 0);
    clearItems();
    refresh();
    weaponTypePreference = -1;
    selectedItem.reset(held);
    list_->selectItem(held);
    if (ListItem* view = list_->getViewForItem(held)) view->setFocused(true);
    refresh();
    descriptionToTop();
}

}  // namespace keld
