#include "game/panes/equipment/UIEquipHero.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/DynamicList.h"
#include "engine/ui/lists/ScrollPane.h"
#include "game/app/state/GameGlobals.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/EquipmentButton.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace equip_pane {

struct CategoryWords {
    const char* tabIcon;
    const char* header;
    const char* slotLabel;
};

// By category index: the tab's icon, the header, the slot toggle's label.
constexpr CategoryWords kCategories[] = {
    {"weapons_icon", "Weapons", "Primary"},
    {"shields_icon", "Shields", "Off-Hand"},
    {"armor_icon", "Armor", "Armor"},
    {"rune_icon", "Runes", "Rune"},
};
constexpr int32_t kCategoryCount = 4;

constexpr const char* kUnderlay = "underlay";
constexpr const char* kDoubleUnderlay = "double_sided_underlay";
constexpr const char* kSquareButton = "square_button_bg";
constexpr const char* kToggleSound = "icon_select_alt.wav";
constexpr int32_t kNameBarTint = 0xA8B2C4;
constexpr int32_t kPlateTint = 0xA8C4B2;
constexpr int32_t kUnknownRarityColor = 0xFFFFFF;
constexpr float kSliceShare = 0.2f;
constexpr float kScaleBoxScale = 0.75f;
constexpr float kStripWidth = 999999.0f;
constexpr float kStripAlpha = 0.35f;
constexpr float kHoldSeconds = 0.5f;
constexpr float kItemSpacing = 4.0f, kListMargin = 2.0f;
constexpr float kTabSpacing = -10.0f;
constexpr float kCaptionWidth = 40.0f;
constexpr float kPlateWidth = 70.0f, kPlateHeight = 30.0f;
constexpr int32_t kPrimaryPadButton = 0, kOffHandPadButton = 2;
constexpr int32_t kCentred = 6;
constexpr int32_t kBottom = 1;

Sprite* underlaySprite(const char* frame, float w, float h) {
    auto* sprite = new Sprite(frame, 0.0f, 0.0f);
    if (w > 0.0f && h > 0.0f) sprite->setDimensions(w, h);
    sprite->setNineSliceBorder(sprite->height * kSliceShare);
    return sprite;
}

TextField* text(const std::string& style) { return new TextField(style, 10, 8, 9); }

void setObjectAlpha(DisplayObject& object, float value) {
    if (object.alpha == value) return;
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

void show(DisplayObject* object, bool on) {
    if (object) object->setVisible(on ? 1 : 0);
}

LabelToggle* squareToggle(int32_t id, const std::string& labelText, const std::string& style) {
    auto* toggle = new LabelToggle();
    toggle->buttonId = id;
    toggle->setChildTexture(0 + 1000, kSquareButton, 0.0f, 0.0f, 0.0f, 0.0f);
    toggle->setLabelText(labelText, style);
    toggle->setOnOffScale(1.0f, 0.9f);
    toggle->clickSound = kToggleSound;
    return toggle;
}

int32_t rarityKey(const Equipment& item) { return 7 - std::clamp(item.level, 1, 6); }

}  // namespace equip_pane
}  // namespace

UIEquipHero::UIEquipHero(float paneWidth, float paneHeight) : paneWidth_(paneWidth), paneHeight_(paneHeight) {
    className_ = "UIEquipHero";
    width = paneWidth;
    height = paneHeight;
    buildChildren();
    refresh();
}

UIEquipHero::~UIEquipHero() {
    IGameState& state = gameState();
    state.unregisterEnvironmentPane(primary_);
    state.unregisterEnvironmentPane(offHand_);
    if (list_ && listening_) {
        list_->removeEventListener(DynamicList::SELECTION_CHANGED,
                                   SpecificFunctor<UIEquipHero, Event*>(this, &UIEquipHero::onListSelection));
    }
    delete tabs_;
    delete slots_;
}

void UIEquipHero::buildChildren() {
    namespace ep = equip_pane;
    using Handler = SpecificFunctor<UIEquipHero, Event*>;
    scaleBox_ = new DisplayObject();
    scaleBox_->setScale(ep::kScaleBoxScale, ep::kScaleBoxScale, ep::kScaleBoxScale);

    darkStrip_ = new Sprite();
    darkStrip_->setUntextured(true);
    darkStrip_->setColorHex(0x000000);
    ep::setObjectAlpha(*darkStrip_, ep::kStripAlpha);
    addChild(darkStrip_);

    nameBar_ = ep::underlaySprite(ep::kDoubleUnderlay, 0.0f, 0.0f);
    nameBar_->setColorHex(ep::kNameBarTint);
    nameBar_->setPivotAlign(ep::kCentred, ep::kCentred, -1);
    addChild(nameBar_);
    nameUnderline_ = ep::underlaySprite(ep::kDoubleUnderlay, 0.0f, 0.0f);
    nameUnderline_->setPivotAlign(ep::kCentred, ep::kCentred, -1);
    addChild(nameUnderline_);
    heroName_ = ep::text("bigHeader");
    heroName_->setAlign(2, -1);
    addChild(heroName_);
    heroLevel_ = ep::text("bigDescription");
    addChild(heroLevel_);

    // The slot toggles: built, grouped and transparent; no focus cell.
    slotLayout_ = new Layout(0, 0.0f, 0.0f);
    ep::setObjectAlpha(*slotLayout_, 0.0f);
    slots_ = new ToggleManager(1, false);
    for (int32_t i = 0; i < ep::kCategoryCount; ++i) {
        LabelToggle* toggle = ep::squareToggle(i, ep::kCategories[i].slotLabel, "equipmentSlotLabel");
        toggle->setLabelOffsets(10.0f, -18.0f);
        slotLayout_->addChild(toggle);
        slots_->addToggle(toggle);
        slotToggleButtons_.push_back(toggle);
    }
    slots_->deselectAll();
    slots_->addEventListener(ToggleManager::SELECTION_CHANGED, Handler(this, &UIEquipHero::onSlotToggleChanged));
    addChild(slotLayout_);

    divider_ = ep::underlaySprite(ep::kDoubleUnderlay, 30.0f, 3.0f);
    addChild(divider_);

    tabLayout_ = new Layout(1, 0.0f, ep::kTabSpacing);
    tabs_ = new ToggleManager(1, true);
    for (int32_t i = 0; i < ep::kCategoryCount; ++i) {
        LabelToggle* tab = ep::squareToggle(i, {}, "button");
        tab->setIcon(ep::kCategories[i].tabIcon);
        tab->setOnOffAlpha(1.0f, 0.35f);
        tabLayout_->addChild(tab);
        tabs_->addToggle(tab);
        tabToggles_.push_back(tab);
    }
    tabs_->toggleAt(category, false);
    tabs_->addEventListener(ToggleManager::SELECTION_CHANGED, Handler(this, &UIEquipHero::onCategoryChanged));
    addChild(tabLayout_);

    header_ = ep::text("statPaneHeader");
    addChild(header_);

    list_ = new DynamicList(new EquipmentButton(nullptr), 0, kListWidth, kListHeight);
    list_->cols = kListColumns;
    list_->spacing = ep::kItemSpacing;
    list_->margin = ep::kListMargin;
    list_->maxSelected = 1;
    const SafeAreaBounds& bounds = safeAreaBounds();
    listBack_ = ep::underlaySprite(ep::kUnderlay, kListWidth + 25.0f + bounds.getRightInset(), kListHeight + 16.0f);
    listBack_->setScale(-1.0f, 1.0f, 1.0f);
    listBack_->setPivotAlign(ep::kCentred, ep::kCentred, -1);
    addChild(listBack_);
    addChild(list_);
    list_->addEventListener(DynamicList::VIEW_HELD, Handler(this, &UIEquipHero::onItemHeld));
    list_->addEventListener(DynamicList::SELECTION_CHANGED, Handler(this, &UIEquipHero::onListSelection));
    listening_ = true;

    preview_ = new UIHeroViewer(150.0f, 260.0f);
    addChild(preview_);
    stats_ = new UIHeroStatsPane();
    addChild(stats_);

    detailBack_ = ep::underlaySprite(ep::kUnderlay, listBack_->width + bounds.getRightInset(), 10.0f);
    detailBack_->setScale(-1.0f, 1.0f, 1.0f);
    addChild(detailBack_);
    detail_ = new DisplayObject();
    itemNameBar_ = ep::underlaySprite(ep::kDoubleUnderlay, 0.0f, 0.0f);
    ep::setObjectAlpha(*itemNameBar_, 0.6f);
    itemNameBar_->setPivotAlign(ep::kCentred, ep::kBottom, -1);
    detail_->addChild(itemNameBar_);
    itemName_ = ep::text("equipmentTabHeader");
    itemName_->setAlign(ep::kCentred, -1);
    detail_->addChild(itemName_);
    rarity_ = ep::text("button");
    rarity_->setAlign(ep::kCentred, -1);
    detail_->addChild(rarity_);
    descriptionPane_ = new ScrollPane(100.0f, 50.0f);
    descriptionPane_->setChildColorAlpha(1000, 0xFF0000, 0.0f, 100.0f, 50.0f);
    descriptionLayout_ = new Layout(0, 0.0f, 0.0f);
    description_ = ep::text("description");
    description_->setWordWrap(true);
    description_->setAlign(ep::kCentred, -1);
    descriptionLayout_->addChild(description_);
    descriptionPane_->setContent(descriptionLayout_);
    detail_->addChild(descriptionPane_);
    addChild(detail_);
    addChild(scaleBox_);

    plate_ = ep::underlaySprite(ep::kDoubleUnderlay, ep::kPlateWidth, ep::kPlateHeight);
    plate_->setColorHex(ep::kPlateTint);
    scaleBox_->addChild(plate_);
    caption_ = ep::text("bigDescription");
    caption_->setAlign(ep::kCentred, -1);
    caption_->width = ep::kCaptionWidth;
    caption_->invalidateAnimated(AnimatedProperty::Dimension);
    caption_->setText("EQUIP");
    scaleBox_->addChild(caption_);
    primary_ = new SVButton(true, "");
    primary_->setInputAction(legacyInputName(ep::kPrimaryPadButton));
    primary_->setHoldWithRing(false, ep::kHoldSeconds, false);
    offHand_ = new SVButton(true, "");
    offHand_->setInputAction(legacyInputName(ep::kOffHandPadButton));
    offHand_->setHoldWithRing(false, ep::kHoldSeconds, false);
    for (SVButton* button : {primary_, offHand_}) {
        button->addEventListener(Button::CLICKED, Handler(this, &UIEquipHero::onEquipButton));
        button->addEventListener(Button::HELD, Handler(this, &UIEquipHero::onItemHeld));
        scaleBox_->addChild(button);
    }
    primaryAccent_ = new Sprite("diamond_accent", 0.0f, 0.0f);
    offHandAccent_ = new Sprite("diamond_accent", 0.0f, 0.0f);
    for (Sprite* accent : {primaryAccent_, offHandAccent_}) {
        accent->setPivotAlign(ep::kCentred, ep::kCentred, -1);
        scaleBox_->addChild(accent);
    }
    IGameState& state = gameState();
    state.registerEnvironmentPane(primary_, primaryAccent_);
    state.registerEnvironmentPane(offHand_, offHandAccent_);

    focus_.addEntry(tabLayout_, tabs_->focusManager(), 0, 0);
    focus_.addEntry(list_, &list_->focusManager, 0, 1);
}

void UIEquipHero::setPaneSize(float paneWidth, float paneHeight) {
    paneWidth_ = paneWidth;
    paneHeight_ = paneHeight;
    width = paneWidth;
    height = paneHeight;
    onDimensionsChanged();
    refresh();
}

void UIEquipHero::clearItems() {
    equippedByLocation.clear();
    selectedItem.reset();
    if (list_) list_->removeAllItems();
}

std::vector<Equipment*> UIEquipHero::listedItems() const {
    std::vector<Equipment*> out;
    if (!list_) return out;
    for (Object* item : list_->getDataItems()) out.push_back(dynamic_cast<Equipment*>(item));
    return out;
}

Equipment* UIEquipHero::getEquippedAt(const std::string& location) const {
    const auto it = equippedByLocation.find(location);
    return it == equippedByLocation.end() ? nullptr : it->second.get();
}

void UIEquipHero::recordWornItems() {
    equippedByLocation.clear();
    const SVModel* hero = hero_.get();
    if (!hero) return;
    for (Equipment* item : gameGlobals().inventory) {
        if (item && item->equippedOnUnitId == hero->unitId) equippedByLocation[item->slotName].reset(item);
    }
}

void UIEquipHero::sortInventory() {
    // Worn items first (the hero's main hand, the hero's other pieces, then
    // other heroes' in their order), then unworn from rarity 6 down, then
    // unworn starter items; the profile saves this order.
    std::vector<Equipment*>& inventory = gameGlobals().inventory;
    const SVModel* hero = hero_.get();
    const int32_t own = hero ? hero->unitId : -1;
    std::vector<Equipment*> worn;
    size_t mainHands = 0;
    std::vector<std::pair<int32_t, Equipment*>> rest;
    for (Equipment* item : inventory) {
        if (!item) continue;
        if (item->equippedOnUnitId == -1) {
            rest.emplace_back(item->starterEquipmentForRace != -1 ? 8 : equip_pane::rarityKey(*item), item);
        } else if (hero && item->equippedOnUnitId == own && item->slotName == "rhand") {
            worn.insert(worn.begin(), item);
            ++mainHands;
        } else if (hero && item->equippedOnUnitId == own) {
            worn.insert(worn.begin() + std::ptrdiff_t(mainHands), item);
        } else {
            worn.push_back(item);
        }
    }
    std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t nulls = inventory.size() - worn.size() - rest.size();
    inventory = worn;
    for (const auto& entry : rest) inventory.push_back(entry.second);
    // An empty slot of a damaged save stays, at the end.
    inventory.resize(inventory.size() + nulls, nullptr);
}

std::vector<Equipment*> UIEquipHero::collectShown() const {
    const SVModel* hero = hero_.get();
    std::vector<Equipment*> usable, foreign;
    for (Equipment* item : gameGlobals().inventory) {
        if (!item || item->baseType != category || excludedItems.count(item)) continue;
        if (category == kArmour && hero && item->raceType != hero->raceTypeId) foreign.push_back(item);
        else usable.push_back(item);
    }
    if (weaponTypePreference != -1) {
        const int32_t own = hero ? hero->unitId : -1;
        IGameState& state = gameState();
        auto rank = [&](const Equipment* item) {
            if (item->equippedOnUnitId != -1 && item->equippedOnUnitId == own && item->slotName == "rhand") return 0;
            if (item->equippedOnUnitId != -1) return 1;
            return state.getWeaponTypeId(item->family, false, 0) == weaponTypePreference ? 2 : 3;
        };
        std::stable_sort(usable.begin(), usable.end(),
                         [&](const Equipment* a, const Equipment* b) { return rank(a) < rank(b); });
    }
    usable.insert(usable.end(), foreign.begin(), foreign.end());
    return usable;
}

void UIEquipHero::fillList(const std::vector<Equipment*>& shown) {
    const SpecificFunctor<UIEquipHero, Event*> selectionHandler(this, &UIEquipHero::onListSelection);
    if (list_->getItemCount() == int32_t(shown.size())) {
        list_->refreshViewStates(false);
        return;
    }
    list_->removeEventListener(DynamicList::SELECTION_CHANGED, selectionHandler);
    listening_ = false;
    clearItems();
    const SVModel* hero = hero_.get();
    const int32_t own = hero ? hero->unitId : -1;
    auto wornByHero = [&](const Equipment* item) { return hero && item->equippedOnUnitId == own; };
    Equipment* chosen = nullptr;
    std::vector<Object*> objects(shown.begin(), shown.end());
    for (Equipment* item : shown) {
        if (!pendingSlot.empty()) continue;
        if (!chosen) {
            chosen = item;
        } else if (!wornByHero(chosen) && wornByHero(item)) {
            chosen = item;
        } else if (category == kWeapons && wornByHero(item) && item->slotName == "rhand") {
            chosen = item;
        }
    }
    // One pass over the whole set: the list lays itself out once.
    list_->setItems(objects);
    selectedItem.reset(chosen);
    if (chosen && pendingSlot.empty()) {
        list_->selectItem(chosen);
        list_->scrollToItem(chosen, 6, kScrollSeconds);
    } else {
        list_->scrollToPosition(0.0f, list_->height / 2.0f, 0.0f, 0.0f);
        list_->scrollToPosition(0.0f, 0.0f, kScrollSeconds, 0.0f);
    }
    list_->addEventListener(DynamicList::SELECTION_CHANGED, selectionHandler);
    listening_ = true;
}

void UIEquipHero::refresh() {
    SVModel* hero = currentEquipHero();
    hero_.reset(hero);
    if (stats_) stats_->showStats(hero);
    if (list_->getItemCount() == 0) sortInventory();
    recordWornItems();
    fillList(collectShown());
    if (!pendingSlot.empty()) {
        selectedItem.reset(getEquippedAt(pendingSlot));
    } else {
        slots_->deselectAll();
    }
    refreshActionButtons();
    refreshTexts();
    layoutChildren();
}

void UIEquipHero::setCaption(SVButton* button, const char* value, bool dim) {
    button->setText(value);
    if (TextField* label = button->label()) label->setStyle(dim ? "bigButtonDim" : "bigButton");
    button->layout();
}

void UIEquipHero::refreshActionButtons() {
    using equip_pane::show;
    primary_->setEnabled(true);
    offHand_->setEnabled(true);
    show(primary_, true);
    show(offHand_, false);
    show(caption_, true);
    caption_->setText("EQUIP");
    show(plate_, true);
    const SVModel* hero = hero_.get();
    const Equipment* item = selectedItem.get();
    if (!item || !hero) {
        show(primary_, false);
        show(caption_, false);
        show(plate_, false);
        return;
    }
    const bool wornByHero = item->equippedOnUnitId == hero->unitId;
    const bool weapon = item->baseType == Equipment::kRightHand;
    if (wornByHero && !weapon) {
        if (item->baseType == Equipment::kArmour) {
            setCaption(primary_, "Equipped", true);
            primary_->setEnabled(false);
        } else {
            setCaption(primary_, "Remove", false);
        }
        return;
    }
    setCaption(primary_, "Equip", false);
    setCaption(offHand_, "Equip", false);
    switch (item->baseType) {
    case Equipment::kLeftHand:
        setCaption(primary_, "Off-Hand", false);
        setCaption(offHand_, "Off-Hand", false);
        return;
    case Equipment::kArmour:
        setCaption(primary_, "Armor", false);
        setCaption(offHand_, "Armor", false);
        return;
    case Equipment::kRune:
        setCaption(primary_, "Rune", false);
        setCaption(offHand_, "Rune", false);
        return;
    case Equipment::kRightHand:
        break;
    default:
        return;
    }
    setCaption(primary_, "Primary", false);
    setCaption(offHand_, "Off-Hand", false);
    const Equipment* mainHand = getEquippedAt("rhand");
    const Equipment* offHandItem = getEquippedAt("lhand");
    if (wornByHero && item->slotName == "rhand") {
        setCaption(primary_, "Equipped", true);
        primary_->setEnabled(false);
    } else if (wornByHero && item->slotName == "lhand") {
        show(offHand_, true);
        if (mainHand) {
            setCaption(offHand_, "Remove", false);
        } else {
            setCaption(offHand_, "Equipped", true);
            offHand_->setEnabled(false);
        }
    } else if (!wornByHero && item->leftHanded) {
        show(offHand_, true);
        setCaption(primary_, "N/A", true);
        primary_->setEnabled(false);
    } else if (!wornByHero && !item->usesLeftHand && mainHand && mainHand != item &&
               (hero->twoHandedCount <= 0 || offHandItem)) {
        show(offHand_, true);
    }
}

void UIEquipHero::refreshTexts() {
    namespace ep = equip_pane;
    header_->setText(ep::kCategories[std::clamp(category, 0, ep::kCategoryCount - 1)].header);
    const SVModel* hero = hero_.get();
    const auto* record = hero ? dynamic_cast<const HeroData*>(hero->contentRecord.get()) : nullptr;
    heroName_->setText(record ? record->name : std::string());
    heroLevel_->setText(record ? "L." + std::to_string(record->level) : std::string());
    updatePreview();
    const Equipment* item = selectedItem.get();
    IGameState& state = gameState();
    itemName_->setText(item ? item->getName() : std::string());
    if (item && item->level >= 1 && item->level <= 6) {
        rarity_->setText(state.getRarityName(item->level));
        rarity_->setColorHex(state.getRarityColor(item->level));
    } else {
        rarity_->setText(item ? "???" : "");
        rarity_->setColorHex(ep::kUnknownRarityColor);
    }
    description_->disableCharColors();
    description_->setText(item ? item->extraText3 : std::string());
    if (item) description_->setSubstringColor("|", kSeparatorColor, 0, -1);
    descriptionLayout_->layout();
    descriptionPane_->layout();
}

void UIEquipHero::layoutChildren() {
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float W = paneWidth_, H = paneHeight_, L = bounds.getRightInset(), Y = bounds.getY();
    darkStrip_->setDimensions(equip_pane::kStripWidth, Y + 100.0f);
    darkStrip_->setPosition((W - darkStrip_->width) / 2.0f, -Y, 0.0f);
    nameBar_->setDimensions(1.45f * W, 90.0f);
    nameBar_->setPosition(0.0f, H - 45.0f, 0.0f);
    heroName_->setPosition(7.0f, H - heroName_->getTextHeight(true) - 5.0f, 0.0f);
    nameUnderline_->setDimensions(400.0f, nameUnderline_->height);
    nameUnderline_->setPosition(0.0f, heroName_->y - nameUnderline_->height - 2.0f, 0.0f);
    heroLevel_->setPosition(heroName_->x + heroName_->getTextWidth(true) + 2.0f, heroName_->y - 3.0f, 0.0f);
    slotLayout_->layout();
    slotLayout_->setPosition(5.0f, H - slotLayout_->height - 10.0f, 0.0f);
    tabLayout_->layout();
    tabLayout_->setPosition(W - kListWidth - 1.0f, H - tabLayout_->height + 2.0f, 0.0f);
    const ToggleButton* tab = tabs_->getSelectedToggle();
    const float headerX = tab ? tabLayout_->x + tab->x - tab->width / 2.0f + 7.0f : tabLayout_->x + 7.0f;
    header_->setPosition(headerX, tabLayout_->y - header_->getTextHeight(true) + 2.0f, 0.0f);
    divider_->setPosition(header_->x, header_->y + header_->getTextHeight(true) + 1.0f, 0.0f);
    list_->setPosition(W - kListWidth, header_->y - kListHeight - 5.0f, 0.0f);
    listBack_->setPosition(list_->x + kListWidth / 2.0f, list_->y + kListHeight / 2.0f - 2.0f, 0.0f);
    layoutPreview();
    // The action row, in the scale box at the bottom right.
    const float boxWidth = primary_->width + equip_pane::kCaptionWidth + offHand_->width;
    scaleBox_->setPosition(W - boxWidth * equip_pane::kScaleBoxScale / 2.0f, 0.0f, 0.0f);
    primary_->setPosition(boxWidth / 2.0f - primary_->width / 2.0f - 8.0f, primary_->height / 2.0f, 0.0f);
    offHand_->setPosition(primary_->x - primary_->width / 2.0f - offHand_->width / 2.0f - equip_pane::kCaptionWidth,
                          primary_->y, 0.0f);
    plate_->setPosition(offHand_->x + offHand_->width / 2.0f + (equip_pane::kCaptionWidth - plate_->width) / 2.0f,
                        offHand_->y - plate_->height / 2.0f - 1.0f, 0.0f);
    caption_->setPosition(offHand_->x + offHand_->width / 2.0f, offHand_->y - caption_->getTextHeight(true) / 2.0f - 1.0f,
                          0.0f);
    primaryAccent_->setPosition(primary_->x + primary_->width / 2.0f, primary_->y, 0.0f);
    offHandAccent_->setPosition(offHand_->x - offHand_->width / 2.0f, offHand_->y, 0.0f);
    equip_pane::setObjectAlpha(*primaryAccent_, primary_->visibilityCounter >= 1 ? primary_->alpha : 0.0f);
    equip_pane::setObjectAlpha(*offHandAccent_, offHand_->visibilityCounter >= 1 ? offHand_->alpha : 0.0f);
    // The details under the list.
    const float backHeight = H - (tabLayout_->height + kListHeight + 20.0f) + Y;
    detailBack_->setDimensions(listBack_->width + L, std::max(backHeight, 10.0f));
    detailBack_->setPosition(W + L, -10.0f - Y, 0.0f);
    const float backTop = detailBack_->y + detailBack_->height;
    const float centreX = list_->x + kListWidth / 2.0f;
    itemName_->width = kListWidth;
    itemName_->invalidateAnimated(AnimatedProperty::Dimension);
    itemName_->setPosition(centreX - kListWidth / 2.0f, backTop - itemName_->getTextHeight(true) / 2.0f - 2.0f, 0.0f);
    itemNameBar_->setDimensions(0.75f * detailBack_->width, itemNameBar_->height);
    itemNameBar_->setPosition(centreX, itemName_->y - 5.0f, 0.0f);
    rarity_->width = kListWidth;
    rarity_->invalidateAnimated(AnimatedProperty::Dimension);
    rarity_->setPosition(centreX - kListWidth / 2.0f, itemNameBar_->y, 0.0f);
    const float paneW = 0.9f * detailBack_->width;
    const float paneH = std::max(detailBack_->height - 32.0f - 0.75f * 58.0f, 10.0f);
    descriptionPane_->setDimensions(paneW, paneH);
    descriptionPane_->setChildColorAlpha(1000, 0xFF0000, 0.0f, paneW, paneH);
    description_->width = paneW - 10.0f;
    description_->invalidateAnimated(AnimatedProperty::Dimension);
    descriptionPane_->setPosition(centreX - paneW / 2.0f, itemNameBar_->y - 5.0f - paneH, 0.0f);
    stats_->setPosition(0.0f, 0.0f, 0.0f);
}

void UIEquipHero::layoutPreview() {
    if (!preview_) return;
    const float tabsX = tabLayout_ ? tabLayout_->x : 0.0f;
    preview_->setPosition((tabsX - preview_->width) / 2.0f + 15.0f, (paneHeight_ - preview_->height) / 2.0f - 10.0f,
                          0.0f);
}

void UIEquipHero::setSilhouette(DisplayObject* object, bool on) {
    if (!object) return;
    const int32_t rgb = on ? kSilhouetteColor : 0xFFFFFF;
    object->setColorHex(rgb);
    object->setIgnoreLighting(on);
    for (int32_t i = 0; i < object->getNumChildren(); ++i) {
        DisplayObject* child = object->getChildAt(i);
        child->setColorHex(rgb);
        child->setIgnoreLighting(on);
    }
}

void UIEquipHero::selectCategory(int32_t index) {
    tabs_->toggleAt(index, false);
    onCategoryChanged(nullptr);
}

void UIEquipHero::descriptionToTop() { descriptionPane_->scrollToY(0, 0.0f, 0.5f, 0.0f); }

}  // namespace keld
