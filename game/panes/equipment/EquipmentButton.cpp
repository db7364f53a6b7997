#include "game/panes/equipment/EquipmentButton.h"

#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/panes/common/EquipTargets.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace equipment_button {

constexpr int32_t kCellId = 1000;
constexpr int32_t kRightAligned = 3;
constexpr int32_t kCentred = 6;
constexpr float kIconShare = 0.85f;
constexpr float kUnwornOffAlpha = 0.85f;
constexpr float kOnScale = 1.0f, kOffScale = 0.9f;
constexpr float kLabelOffsetX = -3.0f;
constexpr int32_t kLowestRarity = 1, kHighestRarity = 6;
constexpr const char* kSelectSound = "icon_select_alt.wav";
constexpr const char* kMark = "E";

void setObjectAlpha(DisplayObject& object, float value) {
    if (object.alpha == value) return;
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

// A rarity outside the known ones has no colour of its own.
int32_t rarityColor(int32_t rarity) {
    if (rarity < kLowestRarity || rarity > kHighestRarity) return 0xFFFFFF;
    return gameState().getRarityColor(rarity);
}

void colourLabels(EquipmentButton& button, int32_t rgb) {
    for (TextField* text : {button.onLabel(), button.offLabel()}) {
        if (text) text->setColorHex(rgb);
    }
}

}  // namespace equipment_button
}  // namespace

EquipmentButton::EquipmentButton(Object* dataObject) : ListItem(nullptr, {}, {}, {}) {
    className_ = "EquipmentButton";
    clickSound = equipment_button::kSelectSound;
    setIcon({});
    // The icon draws just below the labels.
    if (DisplayObject* icon = this->icon()) {
        const int32_t labelAt = onLabel() ? getChildIndex(onLabel()) : -1;
        if (labelAt >= 0 && getChildIndex(icon) > labelAt) setChildIndex(icon, labelAt);
    }
    setLabelOffsets(equipment_button::kLabelOffsetX, 0.0f);
    setLabelText({}, "description");
    setLabelAlignment(equipment_button::kRightAligned);
    setHoldWithRing(false, kHoldSeconds, false);
    setData(dataObject);
}

ListItem* EquipmentButton::clone(Object* dataObject) const { return new EquipmentButton(dataObject); }

Equipment* EquipmentButton::item() const { return dynamic_cast<Equipment*>(getData()); }

void EquipmentButton::layoutLabels() {
    ListItem::layoutLabels();
    for (TextField* text : {onLabel(), offLabel()}) {
        if (text) text->setPosition(text->x, 0.0f, text->z);
    }
}

void EquipmentButton::onDataChanged() {
    namespace eb = equipment_button;
    setChildColorAlpha(eb::kCellId, 0x000000, isOn() ? 1.0f : 0.5f, kCellSide, kCellSide);
    setPivotAlign(eb::kCentred, eb::kCentred, -1);
    Equipment* shown = item();
    if (!shown) {
        // A recycled cell whose item went away keeps no stale icon.
        if (icon() && !icon()->getTextureName().empty()) setIcon({});
        setLabelText({}, "button");
        setEnabled(true);
        return;
    }
    DisplayObject* picture = setIcon(shown->iconName);
    if (picture) {
        const float side = picture->width > 0.0f ? eb::kIconShare * width / picture->width : 1.0f;
        picture->setScale(side, side, side);
        eb::setObjectAlpha(*picture, 1.0f);
    }
    const SVModel* hero = equipHero();
    const int32_t wearer = shown->equippedOnUnitId;
    if (hero && wearer == hero->unitId) {
        setLabelText(eb::kMark, "bigDescription");
        eb::colourLabels(*this, kOwnMarkColor);
    } else if (wearer == -1) {
        setLabelText({}, {});
        if (!isOn() && picture) eb::setObjectAlpha(*picture, eb::kUnwornOffAlpha);
    } else {
        setLabelText(eb::kMark, "description");
        eb::colourLabels(*this, kOtherMarkColor);
    }
    setLabelAlignment(eb::kRightAligned);
    layout();
    const int32_t colour = eb::rarityColor(shown->level);
    setOnOffColors(colour, colour);
    setOnOffScale(eb::kOnScale, eb::kOffScale);
    const bool unusable = hero && markUnusableItems() && shown->baseType == Equipment::kArmour &&
                          shown->raceType != hero->raceTypeId;
    if (unusable && picture) eb::setObjectAlpha(*picture, picture->alpha * 0.5f);
    setEnabled(!unusable);
}

}  // namespace keld
