#include "game/panes/equipment/UIForgeEquipment.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/DynamicList.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/state/BattleRewards.h"
#include "game/app/state/GameGlobals.h"
#include "game/combat/SVModel.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/equipment/Equipment.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/Crafting.h"
#include "game/panes/common/RefuseInNetworkBattle.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace forge_pane {

constexpr const char* kSlotSound = "icon_select_alt.wav";
constexpr const char* kCoinSound = "crystal_count.wav";
constexpr const char* kImpactSound = "cinematic-impact1.wav";
constexpr const char* kHammerSound = "hammering_metal.wav";
constexpr const char* kSpellSound = "magic-spell-impact4.wav";
constexpr const char* kPriceStyle = "crystalCurrencyBig";
constexpr const char* kSlotStyle = "forgeSlotLabel";
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kCategoryCount = 4;
constexpr float kSliceShare = 0.2f;

// The families the random button offers, in order; -1 is random.
constexpr int32_t kCraftChoices[] = {-1, 0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 15};

constexpr const char* kForgeTexts[kCategoryCount] = {
    "Forge a new Weapon with the stats of one and the looks of another (weapons must be of the same type).",
    "Forge a new Shield with the stats of one and the looks of another.",
    "Forge a new set of Armor with the stats of one and the looks of another.",
    "Runes can not be forged.",
};
constexpr const char* kCraftTexts[kCategoryCount] = {
    "Craft a new Weapon.",
    "Craft a new Shield.",
    "Craft a new set of Armor, specifically for the selected hero race.",
    "Craft a new Rune.",
};
constexpr const char* kSellTexts[kCategoryCount] = {
    "Sell unwanted Weapons.",
    "Sell unwanted Shields.",
    "Sell unwanted Armor.",
    "Sell unwanted Runes.",
};

constexpr const char* kNothingToAdd = "You don't have any pieces of equipment to add!";
constexpr const char* kNoOtherWeapons = "You don't have any other weapons of that type to add!";
constexpr const char* kNoOtherPieces = "You don't have any other pieces of equipment to add!";
constexpr const char* kMissingPiece = "You must set a Visual and Stats piece!";
constexpr const char* kStarterForge = "You cannot forge a piece of starter equipment!";
constexpr const char* kStarterSell = "You cannot sell a piece of starter equipment!";
constexpr const char* kWornSell = "You cannot sell a piece of equipment that is currently equipped!";
constexpr const char* kAskSell = "Are you sure you want to sell this?";
constexpr const char* kAskForge = "Are you sure you want to forge these pieces of equipment?";
constexpr const char* kAskForgeHigher =
    "WARNING: Your visual piece is higher level than your stats piece. Are you sure you want to forge this?";
constexpr const char* kAskForgeWorn = "Another hero is using this! Are you sure you want to forge it?";

int32_t categoryIndex(int32_t category) { return std::clamp(category, 0, kCategoryCount - 1); }

void show(DisplayObject* object, bool on) {
    if (object) object->setVisible(on ? 1 : 0);
}

bool shown(const DisplayObject* object) { return object && object->visibilityCounter >= 1; }

void setObjectAlpha(DisplayObject& object, float value) {
    if (object.alpha == value) return;
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

int32_t sellValue(const Equipment& item) {
    const std::unique_ptr<GameCurrencyAmount> amount(item.getSellValue());
    return amount ? int32_t(amount->getAmount("crystals")) : 0;
}

int32_t weaponTypeOf(const Equipment& item) {
    return gameState().getWeaponTypeId(item.family, item.twoHanded != 0, 1);
}

bool isStarter(const Equipment& item) { return item.starterEquipmentForRace != -1; }

// Out of the inventory and destroyed.
void dropFromInventory(Equipment* item) {
    if (!item) return;
    std::vector<Equipment*>& inventory = gameGlobals().inventory;
    const auto end = std::remove(inventory.begin(), inventory.end(), item);
    if (end == inventory.end()) return;
    inventory.erase(end, inventory.end());
    item->unequip();
    item->destroy(true);
}

struct SellKind {
    int32_t baseType, rarity, race;
};

bool sellKindMatches(const Equipment& item, const SellKind& kind) {
    if (isStarter(item) || item.equippedOnUnitId != -1) return false;
    if (item.baseType != kind.baseType || item.getEffectiveLevel() != kind.rarity) return false;
    return item.baseType != Equipment::kArmour || item.raceType == kind.race;
}

LabelButton* pieceButton(int32_t id, const char* text) {
    auto* button = new LabelButton();
    button->buttonId = id;
    button->setChildColorAlpha(1000, 0x000000, 1.0f, 30.0f, 30.0f);
    button->setText(text);
    if (TextField* label = button->label()) label->setStyle(kSlotStyle);
    button->setPivotAlign(6, 6, -1);
    button->pressedScale = 1.05f;
    button->clickSound = kSlotSound;
    return button;
}

}  // namespace forge_pane
}  // namespace

UIForgeEquipment::UIForgeEquipment(float paneWidth, float paneHeight) : UIEquipHero(paneWidth, paneHeight) {
    className_ = "UIForgeEquipment";
    if (DynamicList* list = itemList()) list->cols = kListColumns;
    buildForgeChildren();
    itemList()->addEventListener(DynamicList::VIEW_DOUBLE_TAPPED,
                                 SpecificFunctor<UIForgeEquipment, Event*>(this, &UIForgeEquipment::offerSellAll));
    updateCraftChoice();
    focus().clearItems();
}

UIForgeEquipment::~UIForgeEquipment() {
    if (DynamicList* list = itemList()) {
        list->removeEventListener(DynamicList::VIEW_DOUBLE_TAPPED,
                                  SpecificFunctor<UIForgeEquipment, Event*>(this, &UIForgeEquipment::offerSellAll));
    }
    delete modeGroup_;
}

void UIForgeEquipment::buildForgeChildren() {
    namespace fp = forge_pane;
    using Handler = SpecificFunctor<UIForgeEquipment, Event*>;
    forgePanel_ = new DisplayObject();
    craftPanel_ = new DisplayObject();
    forgePanel_->addChild(craftPanel_);

    craftBackdrop_ = new Sprite("underlay", kListWidth + 25.0f, kListHeight + 16.0f);
    craftBackdrop_->setNineSliceBorder(craftBackdrop_->height * fp::kSliceShare);
    craftBackdrop_->setScale(-1.0f, 1.0f, 1.0f);
    craftBackdrop_->setDimensions(craftBackdrop_->width + safeAreaBounds().getRightInset(), craftBackdrop_->height);
    craftPanel_->addChild(craftBackdrop_);
    craftBackground_ = new Sprite("craft_window_bg", 0.75f * craftBackdrop_->width, 0.85f * craftBackdrop_->height);
    craftPanel_->addChild(craftBackground_);
    craftHeader_ = new TextField("header", 10, 8, 9);
    craftHeader_->setAlign(0, -1);
    craftPanel_->addChild(craftHeader_);
    bigIcon_ = new Sprite("craft_icon_large", 0.0f, 0.0f);
    bigIcon_->setScale(0.8f, 0.8f, 0.8f);
    bigIcon_->setPivotAlign(6, 6, -1);
    craftPanel_->addChild(bigIcon_);

    main_ = new SVButton(true, "");
    main_->setInputAction(legacyInputName(kMainPadButton));
    main_->addEventListener(Button::CLICKED, Handler(this, &UIForgeEquipment::craftItem));
    craftPanel_->addChild(main_);

    statsButton_ = fp::pieceButton(kStatsSlot, "Stats");
    visualButton_ = fp::pieceButton(kVisualSlot, "Visual");
    randomButton_ = fp::pieceButton(0, "Random");
    for (LabelButton* button : {statsButton_, visualButton_}) {
        button->addEventListener(Button::CLICKED, Handler(this, &UIForgeEquipment::onPieceSlot));
        craftPanel_->addChild(button);
    }
    randomButton_->addEventListener(Button::CLICKED, Handler(this, &UIForgeEquipment::cycleCraftChoice));
    craftPanel_->addChild(randomButton_);

    craftDescription_ = new TextField("description", 10, 8, 9);
    craftDescription_->setWordWrap(true);
    craftDescription_->setAlign(6, -1);
    craftDescription_->width = craftBackdrop_->width - 30.0f;
    craftDescription_->invalidateAnimated(AnimatedProperty::Dimension);
    forgePanel_->addChild(craftDescription_);
    addChild(forgePanel_);

    modeTabs_ = new Layout(1, 0.0f, -8.0f);
    modeGroup_ = new ToggleManager(1, true);
    const char* icons[] = {"craft_icon_small", "forge_icon_small", "inventory_icon"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* tab = new LabelToggle();
        tab->buttonId = i;
        tab->setChildTexture(1000, "square_button_bg", 0.0f, 0.0f, 0.0f, 0.0f);
        tab->setLabelText({}, "button");
        tab->setIcon(icons[i]);
        tab->setPivotAlign(6, 6, -1);
        tab->setOnOffAlpha(1.0f, 0.35f);
        tab->setOnOffScale(1.0f, 0.9f);
        tab->clickSound = fp::kSlotSound;
        modeTabs_->addChild(tab);
        modeGroup_->addToggle(tab);
        modeToggles_.push_back(tab);
    }
    modeGroup_->toggleAt(kCraft, false);
    modeGroup_->addEventListener(ToggleManager::SELECTION_CHANGED, Handler(this, &UIForgeEquipment::onModeToggleChanged));
    addChild(modeTabs_);
}

// --- Overrides -----------------------------------------------------------------------------

void UIForgeEquipment::clearItems() { UIEquipHero::clearItems(); }

void UIForgeEquipment::refresh() {
    namespace fp = forge_pane;
    // Built after the base pane: its own constructor's refresh finds none of this.
    if (!main_) {
        UIEquipHero::refresh();
        return;
    }
    excludedItems.clear();
    if (fillingSlot == kVisualSlot && statsPiece.get()) excludedItems.insert(statsPiece.get());
    if (fillingSlot == kStatsSlot && visualPiece.get()) excludedItems.insert(visualPiece.get());
    const Equipment* setPiece = statsPiece.get() ? statsPiece.get() : visualPiece.get();
    if (category == kWeapons && setPiece) {
        const int32_t type = fp::weaponTypeOf(*setPiece);
        for (const Equipment* item : gameGlobals().inventory) {
            if (item && item->baseType == Equipment::kRightHand && fp::weaponTypeOf(*item) != type) {
                excludedItems.insert(item);
            }
        }
    }
    const bool dim = mode != kSell;
    const bool wasDimming = markUnusableItems();
    setMarkUnusableItems(dim);
    UIEquipHero::refresh();
    setMarkUnusableItems(wasDimming);

    fp::show(main_, true);
    fp::show(craftPanel_, true);
    for (LabelToggle* tab : modeToggles_) tab->setInputEnabled(true, 0.0f);
    setCategoryInput(true);
    DynamicList* list = itemList();

    if (fillingSlot != kNoSlot) {
        fp::show(forgePanel_, false);
        fp::show(list, true);
        fp::show(primaryButton(), false);
        if (selection()) {
            fp::show(primaryButton(), true);
            primaryButton()->setEnabled(true);
            primaryButton()->setText("Choose");
            if (TextField* label = primaryButton()->label()) label->setStyle("bigButton");
        }
        fp::show(offHandButton(), false);
        fp::show(equipCaption(), false);
        setCategoryInput(false);
        if (list->getItemCount() == 0 && !refreshingAgain_) {
            const char* why = !setPiece ? fp::kNothingToAdd
                              : category == kWeapons ? fp::kNoOtherWeapons
                                                     : fp::kNoOtherPieces;
            showAlert(why);
            fillingSlot = kNoSlot;
            refreshingAgain_ = true;
            refresh();
            refreshingAgain_ = false;
            return;
        }
    } else if (mode == kSell) {
        refreshSellMode();
    } else {
        refreshForgePanel();
    }
    rebuildFocus();
    skipFocusRebuild = false;
    fp::setObjectAlpha(*equipPlate(), fp::shown(equipCaption()) ? equipCaption()->alpha : 0.0f);
    fp::show(statsPane(), justActed);
    updatePreview();
    layoutForge();
    if (GameTutorialCue::isCueActive(kCraftTutorialCue) || GameTutorialCue::isCueActive(kEquipTutorialCue)) {
        setCategoryInput(false);
        for (LabelToggle* tab : modeToggles_) tab->setInputEnabled(false, 0.0f);
        randomButton_->setInputEnabled(false, 0.0f);
    }
}

void UIForgeEquipment::refreshForgePanel() {
    namespace fp = forge_pane;
    const int32_t index = fp::categoryIndex(category);
    fp::show(itemList(), false);
    fp::show(forgePanel_, true);
    fp::show(statsButton_, mode == kForge);
    fp::show(visualButton_, mode == kForge);
    updateCraftChoice();
    fp::show(randomButton_, mode == kCraft && isTutorialStepComplete(kRandomTutorialStep));
    craftDescription_->setText("");
    if (!justActed) {
        fp::show(primaryButton(), false);
        fp::show(offHandButton(), false);
        fp::show(equipCaption(), false);
    }
    showPieceIcon(statsButton_, statsPiece.get());
    showPieceIcon(visualButton_, visualPiece.get());
    if (mode == kForge) {
        craftHeader_->setText("Forge");
        bigIcon_->setTexture("forge_icon_large");
        craftDescription_->setText(fp::kForgeTexts[index]);
        // Forging charges nothing, so the button shows no price.
        showMainPrice(-1);
    } else {
        craftHeader_->setText("Craft");
        bigIcon_->setTexture("craft_icon_large");
        craftDescription_->setText(fp::kCraftTexts[index]);
        showMainPrice(getCraftCrystalCost(category, craftChoice));
    }
    bigIcon_->setScale(0.8f, 0.8f, 0.8f);
    if (TextField* label = main_->label()) label->setStyle("bigButton");
    if (mode == kForge && category == kRunes) {
        fp::show(main_, false);
        fp::show(statsButton_, false);
        fp::show(visualButton_, false);
    }
    if (mode == kCraft && category != kWeapons) fp::show(randomButton_, false);
}

void UIForgeEquipment::refreshSellMode() {
    namespace fp = forge_pane;
    fp::show(forgePanel_, false);
    fp::show(itemList(), true);
    craftDescription_->setText("");
    const Equipment* item = selection();
    if (!item) {
        fp::show(forgePanel_, true);
        fp::show(craftPanel_, false);
        fp::show(primaryButton(), false);
        fp::show(offHandButton(), false);
        fp::show(equipCaption(), false);
        craftDescription_->setText(fp::kSellTexts[fp::categoryIndex(category)]);
        return;
    }
    SVButton* primary = primaryButton();
    fp::show(primary, true);
    primary->setEnabled(true);
    {
        const std::unique_ptr<GameCurrencyAmount> price(item->getSellValue());
        primary->setPrice(fp::kPriceStyle, price.get());
    }
    fp::show(offHandButton(), false);
    fp::show(equipCaption(), true);
    equipCaption()->setText("SELL");
    if (item->equippedOnUnitId != -1) {
        fp::show(primary, false);
        fp::show(equipCaption(), false);
    }
}

void UIForgeEquipment::setCategoryInput(bool on) {
    ToggleManager* tabs = categoryTabs();
    for (int32_t i = 0; i < tabs->getToggleCount(); ++i) {
        if (ToggleButton* tab = tabs->getToggleAt(i)) tab->setInputEnabled(on, 0.0f);
    }
}

void UIForgeEquipment::showPieceIcon(LabelButton* button, const Equipment* piece) {
    if (piece && !piece->iconName.empty()) button->setIconScaled(piece->iconName, 0.9f);
    else button->setIconObject(nullptr);
    button->layout();
}

void UIForgeEquipment::showMainPrice(int32_t crystals) {
    mainPrice_ = crystals;
    if (crystals < 0) {
        main_->setPrice(forge_pane::kPriceStyle, nullptr);
        main_->setText("");
        return;
    }
    GameCurrencyAmount price;
    price.setAmount("crystals", crystals);
    main_->setPrice(forge_pane::kPriceStyle, &price);
}

void UIForgeEquipment::rebuildFocus() {
    if (skipFocusRebuild) return;
    if (mode == lastFocusMode && fillingSlot == lastFocusSlot) {
        if (mode == kCraft && fillingSlot == kNoSlot) focus().addEntry(randomButton_, nullptr, 1, 1);
        return;
    }
    FocusManager& grid = focus();
    grid.clearItems();
    grid.addEntry(nullptr, categoryTabs()->focusManager(), 0, 0);
    grid.addEntry(modeTabs_, modeGroup_->focusManager(), 0, 1);
    if (fillingSlot != kNoSlot) {
        grid.addEntry(itemList(), &itemList()->focusManager, 1, 1);
    } else if (mode == kCraft) {
        grid.addEntry(randomButton_, nullptr, 1, 1);
    } else if (mode == kForge) {
        grid.addEntry(statsButton_, nullptr, 1, 1);
        grid.addEntry(visualButton_, nullptr, 1, 2);
    } else {
        grid.addEntry(itemList(), &itemList()->focusManager, 1, 1);
    }
    lastFocusMode = mode;
    lastFocusSlot = fillingSlot;
}

void UIForgeEquipment::layoutForge() {
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float W = width, L = bounds.getRightInset();
    DynamicList* list = itemList();
    list->setPosition(list->x + kListShift, list->y, 0.0f);
    craftBackdrop_->setPosition(W + L, list->y - 10.0f, 0.0f);
    modeTabs_->layout();
    modeTabs_->setPosition(W - (craftBackdrop_->width - L) + 5.0f,
                           craftBackdrop_->y + (craftBackdrop_->height - modeTabs_->height) / 2.0f, 0.0f);
    craftBackground_->setPosition(modeTabs_->x + modeTabs_->width,
                                  craftBackdrop_->y + (craftBackdrop_->height - craftBackground_->height) / 2.0f, 0.0f);
    const float bgX = craftBackground_->x, bgY = craftBackground_->y;
    const float bgW = craftBackground_->width, bgH = craftBackground_->height;
    bigIcon_->setPosition(bgX + bgW / 2.0f - 13.0f - (mode == kCraft ? 15.0f : 0.0f), bgY + bgH / 2.0f, 0.0f);
    main_->setPosition(std::min(W - main_->width / 2.0f, bgX + bgW - 0.1f * main_->width),
                       bgY + main_->height / 2.0f + 5.0f, 0.0f);
    craftHeader_->setPosition(main_->x - main_->width / 2.0f + 6.0f, main_->y + main_->height / 2.0f, 0.0f);
    craftDescription_->setPosition(W - craftBackdrop_->width + (craftBackdrop_->width - L - craftDescription_->getTextWidth(true)) / 2.0f,
                                   (bounds.getY() + 60.0f - craftDescription_->getTextHeight(true)) / 2.0f, 0.0f);
    statsButton_->setPosition(bgX + 23.0f, bgY + 0.85f * bgH - statsButton_->height / 2.0f, 0.0f);
    visualButton_->setPosition(statsButton_->x,
                               statsButton_->y - statsButton_->height / 2.0f - visualButton_->height / 2.0f - 8.0f, 0.0f);
    randomButton_->setPosition(statsButton_->x, bgY + 25.0f, 0.0f);
}

void UIForgeEquipment::updatePreview() {
    DynamicList* list = itemList();
    if (list && main_ && !forge_pane::shown(list) && !justActed) {
        TypedReference<Equipment> kept = selectedItem;
        selectedItem.reset();
        UIEquipHero::updatePreview();
        selectedItem = kept;
        return;
    }
    UIEquipHero::updatePreview();
}

void UIForgeEquipment::onCategoryChanged(Event* event) {
    justActed = false;
    statsPiece.reset();
    visualPiece.reset();
    UIEquipHero::onCategoryChanged(event);
    if (mode != kSell) return;
    selectedItem.reset();
    itemList()->clearSelection();
    refresh();
}

void UIForgeEquipment::onSlotToggleChanged(Event* event) {
    justActed = false;
    UIEquipHero::onSlotToggleChanged(event);
}

void UIForgeEquipment::onListSelection(Event* event) {
    justActed = false;
    skipFocusRebuild = true;
    UIEquipHero::onListSelection(event);
}

void UIForgeEquipment::onItemHeld(Event* event) {
    if (mode == kSell && !(event && event->type == DynamicList::VIEW_HELD)) {
        offerSellAll(event);
        return;
    }
    UIEquipHero::onItemHeld(event);
}

void UIForgeEquipment::craftItem(Event* event) {
    if (refuseInNetworkBattle()) return;
    if (mode == kForge) {
        const Equipment* stats = statsPiece.get();
        const Equipment* visual = visualPiece.get();
        if (!stats || !visual) {
            showAlert(forge_pane::kMissingPiece);
            return;
        }
        showConfirm(stats->getEffectiveLevel() < visual->getEffectiveLevel() ? forge_pane::kAskForgeHigher : forge_pane::kAskForge,
                    SpecificFunctor<UIForgeEquipment>(this, &UIForgeEquipment::onForgeConfirmed));
        return;
    }
    justActed = true;
    UIEquipHero::craftItem(event);
    GameTutorialCue::dismissCue(kCraftTutorialCue, false, 0.0f);
}

void UIForgeEquipment::onForgeConfirmed() { forgePieces(nullptr); }

void UIForgeEquipment::onEquipButton(Event* event) {
    namespace fp = forge_pane;
    Equipment* item = selection();
    if (!item) return;
    if (fillingSlot != kNoSlot) {
        if (fp::isStarter(*item)) {
            showAlert(fp::kStarterForge);
            return;
        }
        // The forge destroys the stats piece: ask before taking one from another hero.
        const SVModel* hero = forgeHero();
        if (item->equippedOnUnitId != -1 && (!hero || item->equippedOnUnitId != hero->unitId)) {
            showConfirm(fp::kAskForgeWorn, SpecificFunctor<UIForgeEquipment>(this, &UIForgeEquipment::onChooseConfirmed));
            return;
        }
        equipSelected();
        return;
    }
    if (mode == kSell) {
        if (refuseInNetworkBattle()) return;
        if (fp::isStarter(*item)) {
            showAlert(fp::kStarterSell);
            return;
        }
        if (item->equippedOnUnitId != -1) {
            showAlert(fp::kWornSell);
            return;
        }
        showConfirm(fp::kAskSell, SpecificFunctor<UIForgeEquipment>(this, &UIForgeEquipment::onSellConfirmed));
        return;
    }
    UIEquipHero::onEquipButton(event);
}

void UIForgeEquipment::onChooseConfirmed() {
    if (fillingSlot != kNoSlot && selection()) equipSelected();
}

void UIForgeEquipment::onSellConfirmed() {
    // The answer may come after the world changed: check again.
    const Equipment* item = selection();
    if (mode != kSell || !item || forge_pane::isStarter(*item) || item->equippedOnUnitId != -1) return;
    if (refuseInNetworkBattle()) return;
    equipSelected();
}

int32_t UIForgeEquipment::firstSelectedPosition() const {
    const std::vector<int32_t> indices = itemList()->getSelectedIndices();
    return indices.empty() ? -1 : indices.front();
}

void UIForgeEquipment::selectAtPosition(int32_t position) {
    DynamicList* list = itemList();
    const int32_t count = list->getItemCount();
    Equipment* next = nullptr;
    if (position >= 0 && count > 0) next = dynamic_cast<Equipment*>(list->getDataItemAt(std::min(position, count - 1)));
    selectedItem.reset(next);
    if (next) {
        list->selectItem(next);
        if (ListItem* view = list->getViewForItem(next)) view->setFocused(true);
    } else {
        list->clearSelection();
    }
}

void UIForgeEquipment::equipSelected() {
    justActed = false;
    Equipment* item = selection();
    if (fillingSlot != kNoSlot) {
        if (!item) return;
        if (fillingSlot == kStatsSlot) statsPiece.reset(item);
        else visualPiece.reset(item);
        lastChosenSlot_ = fillingSlot;
        fillingSlot = kNoSlot;
        refresh();
        return;
    }
    if (mode != kSell) {
        UIEquipHero::equipSelected();
        return;
    }
    if (!item) return;
    uiSounds().play(forge_pane::kCoinSound);
    gameState().addCrystals(forge_pane::sellValue(*item), false);
    const int32_t position = firstSelectedPosition();
    item->unequip();
    item->equippedOnUnitId = -1;
    DynamicList* list = itemList();
    list->removeItem(item);
    selectedItem.reset();
    forge_pane::dropFromInventory(item);
    selectAtPosition(position);
    refresh();
    uiSounds().play(forge_pane::kImpactSound);
    applicationEvents().dispatchEvent(ApplicationEventIds::EQUIPMENT_CHANGED, this);
}

// --- New operations --------------------------------------------------------------------------

void UIForgeEquipment::setMode(int32_t newMode) {
    justActed = false;
    fillingSlot = kNoSlot;
    statsPiece.reset();
    visualPiece.reset();
    mode = std::clamp(newMode, int32_t(kCraft), int32_t(kSell));
    if (modeGroup_->getSelectedId() != mode) modeGroup_->toggleAt(mode, false);
    if (!pendingSlot.empty()) {
        pendingSlot.clear();
        selectedItem.reset();
        slotToggles()->deselectAll();
    }
    if (mode == kSell) UIEquipHero::clearItems();
    refresh();
    if (mode != kSell) return;
    selectedItem.reset();
    itemList()->clearSelection();
    refresh();
    if (itemList()->getItemCount() >= 3 && !gameState().isTutorialShowing() &&
        completeTutorialStep(kSellTutorialStep)) {
        battleHud().showTutorialHint(kSellTutorialStep, nullptr);
    }
}

void UIForgeEquipment::onModeToggleChanged(Event*) { setMode(modeGroup_->getSelectedId()); }

SVModel* UIForgeEquipment::forgeHero() const { return currentHero(); }

void UIForgeEquipment::forgePieces(Event*) {
    namespace fp = forge_pane;
    Equipment* stats = statsPiece.get();
    Equipment* visual = visualPiece.get();
    if (mode != kForge || !stats || !visual || stats == visual) return;
    if (refuseInNetworkBattle()) return;
    SVModel* hero = forgeHero();
    const int32_t own = hero ? hero->unitId : -1;
    const bool worn = hero && (stats->equippedOnUnitId == own || visual->equippedOnUnitId == own);
    const std::string location = visual->equippedOnUnitId == own ? visual->slotName : stats->slotName;
    for (Equipment* piece : {visual, stats}) {
        if (hero && piece->equippedOnUnitId == own) hero->unequipSlot(piece->slotName);
        piece->unequip();
        piece->equippedOnUnitId = -1;
    }
    visual->forgedStatsData = stats->forgedStatsData.empty() ? stats->serializeProperties() : stats->forgedStatsData;
    visual->applyForgedStats();
    DynamicList* list = itemList();
    list->removeItem(stats);
    statsPiece.reset();
    fp::dropFromInventory(stats);
    if (worn) {
        visual->equippedOnUnitId = own;
        if (!location.empty()) visual->slotName = location;
        if (hero->equippedFlag) {
            auto* copy = new Equipment(visual->serializeProperties());
            copy->slotName = visual->slotName;
            copy->equippedOnUnitId = own;
            if (!hero->equip(copy)) copy->destroy();
        } else {
            hero->equip(visual);
        }
    }
    std::vector<Equipment*>& inventory = gameGlobals().inventory;
    inventory.erase(std::remove(inventory.begin(), inventory.end(), visual), inventory.end());
    inventory.push_back(visual);
    list->removeItem(visual);
    int32_t at = list->getItemCount();
    if (visual->baseType == Equipment::kArmour && hero) {
        const std::vector<Equipment*> listed = listedItems();
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] && listed[i]->raceType != hero->raceTypeId) {
                at = int32_t(i);
                break;
            }
        }
    }
    list->insertItemAt(visual, at, true);
    visualPiece.reset();
    justActed = true;
    uiSounds().play(fp::kHammerSound);
    uiSounds().play(fp::kSpellSound);
    // Without the pieces' exclusions the list is rebuilt: settle it first,
    // so the result stays the selection.
    refresh();
    selectedItem.reset(visual);
    list->selectItem(visual);
    refresh();
    uiSounds().play(fp::kImpactSound);
    applicationEvents().dispatchEvent(ApplicationEventIds::EQUIPMENT_CHANGED, this);
    gameEffects().flashScreen(fp::kWhite, 1.0f, kFlashSeconds);
    if (DisplayObject* panel = main_->parent) spawnGlowBurst(panel, fp::kWhite, -1, main_->x, main_->y, 0.0f, 1.0f);
}

void UIForgeEquipment::onPieceSlot(Event* event) {
    justActed = false;
    const auto* button = event ? dynamic_cast<const Button*>(event->target) : nullptr;
    fillingSlot = button ? button->buttonId : kStatsSlot;
    if (fillingSlot != kStatsSlot && fillingSlot != kVisualSlot) fillingSlot = kStatsSlot;
    if (auto* chosen = dynamic_cast<Equipment*>(itemList()->getFirstSelectedItem())) {
        selectedItem.reset(chosen);
        itemList()->scrollToItem(chosen, 6, 0.0f);
    }
    refresh();
}

int32_t UIForgeEquipment::nextCraftChoice(int32_t choice) {
    const auto& choices = forge_pane::kCraftChoices;
    const auto* it = std::find(std::begin(choices), std::end(choices), choice);
    if (it == std::end(choices) || it + 1 == std::end(choices)) return choices[0];
    return *(it + 1);
}

void UIForgeEquipment::cycleCraftChoice(Event*) {
    if (category != kWeapons) return;
    craftChoice = nextCraftChoice(craftChoice);
    updateCraftChoice();
    GameTutorialCue::dismissCue(kChoiceTutorialCue, false, 0.0f);
}

void UIForgeEquipment::updateCraftChoice() {
    namespace fp = forge_pane;
    std::string typeName;
    std::string icon;
    if (craftChoice != -1) {
        // A sample of the family for its icon and name: local draws only.
        auto* sample = new Equipment();
        sample->equipmentType = craftChoice;
        if (craftChoice == 3) sample->starterEquipmentForRace = 0;
        sample->generate(1, category);
        typeName = sample->baseName;
        icon = sample->iconName;
        sample->destroy();
    }
    randomButton_->removeChildByName("randomTf", true);
    if (icon.empty()) {
        randomButton_->setIconObject(nullptr);
    } else {
        randomButton_->setIconScaled(icon, 0.9f);
    }
    if (craftChoice == -1) {
        auto* mark = new TextField("bigDescription", 10, 8, 9);
        mark->setName("randomTf");
        mark->setAlign(6, -1);
        mark->width = randomButton_->width;
        mark->invalidateAnimated(AnimatedProperty::Dimension);
        mark->setText("?");
        mark->setPosition(-randomButton_->width / 2.0f, -mark->getTextHeight(true) / 2.0f, 0.0f);
        randomButton_->addChild(mark);
    }
    randomButton_->setText(craftChoice == -1 || typeName.empty() ? std::string("Random") : typeName);
    if (TextField* label = randomButton_->label()) label->setStyle(fp::kSlotStyle);
    randomButton_->layout();
    if (mode == kCraft) showMainPrice(getCraftCrystalCost(category, craftChoice));
    craftDescription_->setText("Craft a new " + (craftChoice == -1 || typeName.empty() ? std::string("Weapon") : typeName) +
                               ".");
}

bool UIForgeEquipment::matchesSellAll(const Equipment& item, const Equipment& reference) const {
    return forge_pane::sellKindMatches(item, forge_pane::SellKind{reference.baseType, reference.getEffectiveLevel(), reference.raceType});
}

UIForgeEquipment::SellAllOffer UIForgeEquipment::sellAllOfferFor(const Equipment& reference) const {
    SellAllOffer offer;
    for (const Equipment* item : gameGlobals().inventory) {
        if (!item || !matchesSellAll(*item, reference)) continue;
        offer.total += forge_pane::sellValue(*item);
        ++offer.count;
    }
    if (offer.count == 0) return offer;
    IGameState& state = gameState();
    std::string kind;
    switch (reference.baseType) {
    case Equipment::kRightHand: kind = "Weapons"; break;
    case Equipment::kLeftHand: kind = "Shields"; break;
    case Equipment::kArmour: kind = state.getRaceName(reference.raceType) + " Armors"; break;
    default: kind = "Runes"; break;
    }
    offer.kindWords = state.getRarityName(reference.getEffectiveLevel()) + " " + kind;
    offer.message = "Do you want to sell ALL unequipped " + offer.kindWords + " for " +
                    pluralize("Crystal", offer.total, true) + "? " + std::to_string(offer.count) +
                    " pieces of equipment will be sold.";
    return offer;
}

void UIForgeEquipment::offerSellAll(Event* event) {
    if (mode != kSell) return;
    Equipment* reference = nullptr;
    if (event && event->data &&
        (event->type == DynamicList::VIEW_HELD || event->type == DynamicList::VIEW_DOUBLE_TAPPED)) {
        reference = dynamic_cast<Equipment*>(static_cast<ListItem*>(event->data)->getData());
    }
    if (!reference) reference = dynamic_cast<Equipment*>(itemList()->getFirstSelectedItem());
    if (!reference) return;
    const SellAllOffer offer = sellAllOfferFor(*reference);
    if (offer.count == 0) return;
    sellAllTemplate.reset(reference);
    Object* shownWindow =
        showConfirm(offer.message, SpecificFunctor<UIForgeEquipment>(this, &UIForgeEquipment::onSellAllConfirmed));
    if (auto* window = dynamic_cast<ConfirmWindow*>(shownWindow)) {
        if (TextField* message = window->getMessageField()) {
            message->setSubstringColor(offer.kindWords, gameState().getRarityColor(reference->getEffectiveLevel()), 0, -1);
        }
        if (auto* yes = dynamic_cast<SVButton*>(window->getConfirmButton())) {
            GameCurrencyAmount price;
            price.setAmount("crystals", offer.total);
            yes->setPrice(forge_pane::kPriceStyle, &price);
        }
    }
}

void UIForgeEquipment::onSellAllConfirmed() { sellAll(nullptr); }

void UIForgeEquipment::sellAll(Event*) {
    const Equipment* reference = sellAllTemplate.get();
    if (mode != kSell || !reference || refuseInNetworkBattle()) {
        sellAllTemplate.reset();
        return;
    }
    // The template may be sold too: its kind is read before the walk.
    const forge_pane::SellKind kind{reference->baseType, reference->getEffectiveLevel(), reference->raceType};
    const int32_t position = firstSelectedPosition();
    const std::vector<Equipment*> inventory = gameGlobals().inventory;
    DynamicList* list = itemList();
    int32_t sold = 0;
    for (Equipment* item : inventory) {
        if (!item || !forge_pane::sellKindMatches(*item, kind)) continue;
        gameState().addCrystals(forge_pane::sellValue(*item), false);
        item->unequip();
        list->removeItem(item);
        if (selectedItem.get() == item) selectedItem.reset();
        forge_pane::dropFromInventory(item);
        ++sold;
    }
    sellAllTemplate.reset();
    if (sold == 0) return;
    uiSounds().play(forge_pane::kCoinSound);
    uiSounds().play(forge_pane::kImpactSound);
    selectAtPosition(position);
    refresh();
    applicationEvents().dispatchEvent(ApplicationEventIds::EQUIPMENT_CHANGED, this);
}

}  // namespace keld
