#include "game/hud/SVAbilityButton.h"

#include "engine/core/string/Strings.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/ProgressBar.h"
#include "game/abilities/SVAbility.h"
#include "game/hud/GameTextStyles.h"

namespace keld {

namespace {

constexpr float kFaceSide = 35.0f;
constexpr float kFaceAlpha = 0.5f;
constexpr float kIconShare = 0.8f;
constexpr float kLabelGap = 5.0f;
constexpr float kNameRaise = 4.0f;
constexpr int32_t kManaColor = 0x60757A;
constexpr float kUnderlayWidth = 120.0f;
constexpr float kUnderlayHeight = 4.0f;
constexpr float kPressedScale = 1.05f;

}  // namespace

SVAbilityButton::SVAbilityButton(SVAbility* abilityIn) : Game3DWeaponButton(abilityIn, true) {
    className_ = "SVAbilityButton";
    shadeMode = true;
    idleColor = 0x000000;
    readyColor = 0x7FA67C;
    cooldownColor = 0xC2646F;

    setChildColorAlpha(kBackgroundId, 0x000000, kFaceAlpha, kFaceSide, kFaceSide);
    layout();

    if (Sprite* icon = iconSprite()) {
        // An icon without a texture has no width to scale by.
        if (icon->width > 0.0f) {
            const float s = width / icon->width * kIconShare;
            icon->setScale(s, s, s);
        }
        refreshIcon();
        if (abilityIn) icon->setColorHex(abilityIn->iconColor);
    }

    if (ProgressBar* bar = shade()) {
        bar->setBarSize(width, height);
        bar->buildBar("", 1, false, 0.0, 2.0f, width, height);
    }

    registerGameTextStyles();
    const std::string name = abilityIn ? abilityIn->getName() : std::string();
    auto* nameField = new TextField("statPaneHeader", 10, 8, 9);
    nameField->setText(name);
    nameField->setAlign(3, -1);
    // The label is as wide as its text, so its right edge is the text's.
    nameField->sizeToText();
    nameField->setPosition(-nameField->width - kLabelGap, (height - nameField->getTextHeight(false)) * 0.5f + kNameRaise,
                           0.0f);
    addChild(nameField);
    nameLabel_.reset(nameField);

    auto* manaField = new TextField("bigDescription", 10, 8, 9);
    manaField->setColorHex(kManaColor);
    manaField->setText(formatFloat("%.0f", abilityIn ? abilityIn->manaCost : 0.0f));
    manaField->setAlign(2, -1);
    manaField->sizeToText();
    manaField->setPosition(width + kLabelGap, (height - manaField->getTextHeight(false)) * 0.5f, 0.0f);
    addChild(manaField);
    manaLabel_.reset(manaField);

    auto* line = new Sprite("double_sided_underlay", kUnderlayWidth, kUnderlayHeight);
    line->setPosition(nameField->x + nameField->width - kUnderlayWidth + 10.0f, nameField->y - 4.0f - 4.0f, 0.0f);
    addChild(line);
    underlay_.reset(line);

    setPressedScale(kPressedScale, -1.0f);
}

SVAbilityButton::~SVAbilityButton() = default;

SVAbility* SVAbilityButton::ability() const { return dynamic_cast<SVAbility*>(getWeapon()); }

void SVAbilityButton::tint(int32_t rgb) {
    GameWeaponButton::tint(rgb);
    if (rgb != idleColor) return;
    if (Sprite* icon = iconSprite()) icon->setColorHex(0xFFFFFF);
}

void SVAbilityButton::refreshCost() {
    SVAbility* a = ability();
    if (!a) return;
    a->updateCostModifiers(false);
    if (TextField* label = manaLabel_.get()) {
        label->setText(formatFloat("%.0f", a->manaCost));
        label->sizeToText();
    }
}

}  // namespace keld
