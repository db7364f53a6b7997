// The battle HUD's status: hit points, screen messages, the revive text,
// the controlled character and its weapon buttons.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/data/DataCollection.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/controls/Game3DControls.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/hud/Game3DWeaponButton.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr int32_t kStatusAnchorTopRight = 2;
constexpr int32_t kStatusAnchorCentre = 4;
constexpr float kStatusOverlaySeconds = 0.25f;
constexpr int kStatusOverlayEasing = 2;
constexpr int32_t kStatusFlashColor = 0xFF0000;
constexpr float kStatusFlashAlpha = 0.25f;
constexpr float kStatusFlashSeconds = 0.5f;
constexpr int32_t kStatusMessageSize = 16;
constexpr float kStatusMessageRise = 0.1f;
constexpr float kStatusMessageScale = 1.5f;
constexpr float kStatusMessageGrowSeconds = 1.0f;
constexpr float kStatusMessageFadeSeconds = 0.5f;
constexpr float kStatusMessageFadeDelay = 1.0f;
constexpr float kStatusWeaponInset = 5.0f;
constexpr float kStatusWeaponGap = 10.0f;
constexpr float kStatusRevivePulseSeconds = 1.0f;
constexpr float kStatusRevivePulsePeak = 0.9f;
constexpr float kStatusRevivePulseLow = 0.75f;
constexpr int kStatusRevivePulseEasing = 3;
constexpr float kStatusReviveFadeSeconds = 0.3f;

void statusSetText(TextField* field, const char* format, double a, double b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    field->setText(text);
}

}  // namespace

// --- Hit points --------------------------------------------------------------------------------------

void Game3DControls::showHp(float hp, float maxHp) {
    if (TextField* text = hpText.get()) statusSetText(text, "HP: %.0f / %.0f", std::ceil(double(hp)), double(maxHp));
    if (ProgressBar* bar = hpBar.get()) {
        if (bar->getMaximum() != double(maxHp)) bar->setMaximum(double(maxHp));
        bar->setValue(false, double(hp));
    }
    if (Sprite* overlay = lowHpOverlay.get()) {
        const float threshold = kLowHpShare * maxHp;
        const float target = hp < threshold ? 1.0f - hp / threshold : 0.0f;
        animateAlpha(overlay, kStatusOverlayEasing, 1, kStatusOverlaySeconds, target, 0.0f);
    }
}

void Game3DControls::onCharacterHpChanged(float delta) {
    if (delta < 0.0f) flash(kStatusFlashColor, kStatusFlashAlpha, kStatusFlashSeconds, 0.0f, 0.0f);
}

// --- Messages -------------------------------------------------------------------------------------------

void Game3DControls::showMessage(const std::string& message) {
    auto* text = new TextField(getDefaultFont(1), kStatusMessageSize);
    text->setAlign(6, -1);
    text->setColorHex(0xFFFFFF);
    text->setText(message);
    text->setScale(0.0f, 0.0f, 1.0f);
    addChild(text);
    if (layoutManager) {
        // The local stream: a message must never move the battle's draws.
        const std::string name = "msg" + std::to_string(localRandomInt(0, 1 << 30));
        layoutManager->addComponent(text, name, kStatusAnchorCentre, false, 0.0f,
                                    kStatusMessageRise * screenHeight(), 0.0f);
    }
    animateProperty(text, &text->scaleX, kStatusMessageScale, kStatusMessageGrowSeconds, 2, 0.0f,
                    AnimatedProperty::Scale);
    animateProperty(text, &text->scaleY, kStatusMessageScale, kStatusMessageGrowSeconds, 2, 0.0f,
                    AnimatedProperty::Scale);
    if (Animation* fade = animateAlpha(text, 2, 0, kStatusMessageFadeSeconds, 0.0f, kStatusMessageFadeDelay)) {
        fade->setRemoveTargetWhenDone(true);
    }
}

// --- The revive text -------------------------------------------------------------------------------------

void Game3DControls::onReviveCountdown(Event* event) {
    showRevivingText();
    const auto* values = dynamic_cast<const DataEvent*>(event);
    TextField* text = revivingText.get();
    if (!text || !values) return;
    char line[64];
    std::snprintf(line, sizeof line, "Reviving in %.1f", double(values->getFloat("timeRemaining")));
    text->setText(line);
}

void Game3DControls::showRevivingText() {
    if (revivingShown) return;
    revivingShown = true;
    TextField* text = revivingText.get();
    if (!text) return;
    if (Animation* pulse = animateAlpha(text, kStatusRevivePulseEasing, 1, kStatusRevivePulseSeconds,
                                        kStatusRevivePulsePeak, 0.0f)) {
        pulse->setOneWay(true);
        pulse->setRepeatFrom(0, -1, kStatusRevivePulseSeconds, kStatusRevivePulseLow, 0.0f);
    }
}

void Game3DControls::onReviveEnded(Event*) {
    IGameNetwork* network = IGameNetwork::instance();
    const Game3DModel* c = character.get();
    if (network && network->isInMatch() && c && c->dead != 0) {
        showRevivingText();
        if (TextField* text = revivingText.get()) text->setText("Waiting to be revived...");
        return;
    }
    if (!revivingShown) return;
    revivingShown = false;
    if (TextField* text = revivingText.get()) {
        animateAlpha(text, 0, 1, kStatusReviveFadeSeconds, 0.0f, 0.0f);
    }
}

// --- The character and its weapons ---------------------------------------------------------------------

void Game3DControls::onCharacterIdChanged(int32_t id) {
    Game3DModel* model = findCharacter(id);
    character = model;
    // The radar is made with the HUD, often before the world names its character.
    if (Game3DRadar* r = radar.get()) r->setCharacter(model);
    if (showWeaponButtons && model && !model->weapons.empty()) buildWeaponButtons();
}

void Game3DControls::buildWeaponButtons() {
    // 1. The previous buttons go.
    if (layoutManager) {
        for (const std::string& name : weaponButtonNames_) layoutManager->removeEntry(name);
    }
    for (const TypedReference<Game3DWeaponButton>& old : weaponButtons) {
        Game3DWeaponButton* button = old.get();
        if (button && !button->isReleased()) button->destroy(true);
    }
    weaponButtons.clear();
    weaponButtonNames_.clear();

    Game3DModel* c = character.get();
    if (!c) return;

    // 2. A column down from the top-right corner.
    float offsetY = -kStatusWeaponInset;
    for (size_t i = 0; i < c->weapons.size(); ++i) {
        GameWeapon* weapon = c->weapons[i];
        if (!weapon) continue;
        auto* button = new Game3DWeaponButton(weapon, true);
        // Its requests are the character's actions.
        button->setUser(c);
        button->setScale(1.0f, 1.0f, 1.0f);
        addChild(button);
        std::string name = "weaponButton" + std::to_string(i);
        if (layoutManager) {
            layoutManager->addComponent(button, name, kStatusAnchorTopRight, true, -kStatusWeaponInset, offsetY, 0.0f);
        }
        offsetY -= button->height + kStatusWeaponGap;
        weaponButtons.emplace_back(button);
        weaponButtonNames_.push_back(std::move(name));
    }

    // 3. The selection: the first upgraded weapon that keeps it, else none.
    ToggleManager& group = GameWeaponButton::getGroup();
    Game3DWeaponButton* keeper = nullptr;
    for (const TypedReference<Game3DWeaponButton>& entry : weaponButtons) {
        Game3DWeaponButton* button = entry.get();
        const GameWeapon* weapon = button ? button->getWeapon() : nullptr;
        if (weapon && weapon->level >= 1 && weapon->keepsSelection()) {
            keeper = button;
            break;
        }
    }
    group.deselectAll();
    if (keeper) {
        group.toggle(keeper, false);
        GameWeaponButton::rememberSelection(keeper);
    } else {
        // Through the lockstep like every other change of a fighter: a
        // direct deselection would hold on this device only.
        lockstep().queueActionWithTarget(Game3DWeaponButton::kDeselectAction, ILockstep::QUEUE_FORCE, c->unitNumber);
    }
}

}  // namespace keld
