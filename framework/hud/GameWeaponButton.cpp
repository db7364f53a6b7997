// Weapon buttons: construction, the tap and the selection, the per-frame
// display of uses, cooldown, reload and skill time.
#include "framework/hud/GameWeaponButton.h"

#include <algorithm>
#include <cfloat>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr float kButtonSide = 30.0f;
constexpr float kFadeSeconds = 0.25f;
constexpr int kFadeEasing = 5;
constexpr int32_t kUpgradeFill = 0x008800;
constexpr float kUpgradeSide = 12.0f;

ToggleManager* weaponButtonGroup = nullptr;

TypedReference<ToggleButton>& weaponButtonRemembered() {
    static TypedReference<ToggleButton>* remembered = new TypedReference<ToggleButton>();
    return *remembered;
}

float weaponButtonUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The quotient held to 0..1; a divisor of 0 or less counts as done.
float weaponButtonFraction(float part, float whole) {
    if (!(whole > 0.0f)) return 1.0f;
    const float q = part / whole;
    return q == q ? weaponButtonUnit(q) : 1.0f;
}

bool weaponButtonUiBusy() {
    const KeldApplication* application = KeldApplication::current();
    return application && application->isUiBusy();
}

}  // namespace

// --- Process-wide -------------------------------------------------------------------------------------------

ToggleManager& GameWeaponButton::getGroup() {
    // Lives as long as the process, like the selection it holds.
    if (!weaponButtonGroup) weaponButtonGroup = new ToggleManager(1, true);
    return *weaponButtonGroup;
}

ToggleButton* GameWeaponButton::rememberedToggle() { return weaponButtonRemembered().get(); }

void GameWeaponButton::rememberSelection(ToggleButton* toggle) { weaponButtonRemembered().reset(toggle); }

void GameWeaponButton::checkSelection() {
    auto* selected = dynamic_cast<GameWeaponButton*>(getGroup().getSelectedToggle());
    if (selected && selected->weapon && !selected->weapon->keepsSelection()) selected->deselectAllWeapons();
}

bool GameWeaponButton::restoreSelection() {
    if (ToggleButton* remembered = weaponButtonRemembered().get()) {
        getGroup().toggle(remembered, false);
    } else {
        getGroup().deselectAll();
    }
    return true;
}

void GameWeaponButton::disableAll() {
    ToggleManager& group = getGroup();
    for (int32_t i = 0; i < group.getToggleCount(); ++i) {
        if (ToggleButton* member = group.getToggleAt(i)) member->setInputEnabled(false);
    }
}

void GameWeaponButton::enableAll() {
    ToggleManager& group = getGroup();
    for (int32_t i = 0; i < group.getToggleCount(); ++i) {
        if (ToggleButton* member = group.getToggleAt(i)) member->setInputEnabled(true);
    }
}

// --- Life ----------------------------------------------------------------------------------------------------

GameWeaponButton::GameWeaponButton(GameWeapon* weaponIn, bool groupedIn) : grouped(groupedIn) {
    className_ = "GameWeaponButton";
    onTexture = onLabelValue;
    offTexture = offLabelValue;
    overlayOnTexture = defaultOverlayOnTexture;
    overlayOffTexture = defaultOverlayOffTexture;

    setChildColorAlpha(kBackgroundId, 0xFFFFFF, 1.0f, kButtonSide, kButtonSide);
    if (!offLabelValue.empty()) setChildTexture(kBackgroundId, offLabelValue, kButtonSide, kButtonSide, 0.0f, 0.0f);
    layout();
    setPivotAlign(6, 6, -1);

    auto* iconPart = new Sprite();
    if (iconBehind) {
        addChildAt(iconPart, 0);
    } else {
        addChild(iconPart);
    }
    icon_.reset(iconPart);

    auto* bar = new ProgressBar(readyColor, 5.0f, 20.0f);
    addChildAt(bar, getChildIndex(iconPart) + 1);
    bar->setPosition(width - 5.0f - 5.0f, 5.0f, 0.0f);
    bar->alpha = 0.0f;
    bar->invalidateAnimated(AnimatedProperty::Alpha);
    usesBar_.reset(bar);

    auto* shadeBar = new ProgressBar(0x000000, width, height);
    addChildAt(shadeBar, getChildIndex(bar) + 1);
    shadeBar->alpha = 0.75f;
    shadeBar->invalidateAnimated(AnimatedProperty::Alpha);
    shade_.reset(shadeBar);

    auto* area = new Button();
    addChild(area);
    area->alpha = 0.0f;
    area->invalidateAnimated(AnimatedProperty::Alpha);
    area->addEventListener(CLICKED, SpecificFunctor<GameWeaponButton, Event*>(this, &GameWeaponButton::onReloadClicked));
    reloadArea_.reset(area);

    auto* upgrade = new LabelButton();
    upgrade->setChildColor(kBackgroundId, kUpgradeFill, kUpgradeSide, kUpgradeSide);
    upgrade->setChildText(kLabelId, "", "Arial.ttf", 6, 0xFFFFFF);
    upgrade->layout();
    addChild(upgrade);
    upgrade->addEventListener(CLICKED,
                              SpecificFunctor<GameWeaponButton, Event*>(this, &GameWeaponButton::onUpgradeClicked));
    upgrade->setInputEnabled(false);
    upgrade->alpha = 0.0f;
    upgrade->invalidateAnimated(AnimatedProperty::Alpha);
    upgradeButton_.reset(upgrade);

    if (onLabelValue.empty()) setOnOffAlpha(1.0f, 0.8f);

    setWeapon(weaponIn);
    auto* cover = new Sprite();
    if (!overlayOffTexture.empty()) cover->setTexture(overlayOffTexture);
    addChild(cover);
    overlay_.reset(cover);
    // Marked selected first so that the deselection runs in full.
    on = true;
    setState(false);

    if (grouped) {
        getGroup().addToggle(this);
        checkSelection();
        onWeaponFrame(nullptr);
    } else {
        shadeBar->alpha = 0.0f;
        shadeBar->invalidateAnimated(AnimatedProperty::Alpha);
    }
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                   SpecificFunctor<GameWeaponButton, Event*>(this, &GameWeaponButton::onWeaponFrame));
}

GameWeaponButton::~GameWeaponButton() {
    if (ownsWeapon) {
        if (GameWeapon* owned = weapon.get()) owned->destroy(true);
    }
    if (grouped && weaponButtonGroup && !isQuitRequested()) weaponButtonGroup->removeToggle(this);
    if (weaponButtonRemembered().get() == this) weaponButtonRemembered().reset();
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<GameWeaponButton, Event*>(this, &GameWeaponButton::onWeaponFrame));
}

// --- Operations ------------------------------------------------------------------------------------------

bool GameWeaponButton::isInstantUse(GameWeapon* w) {
    if (!w || w->requiresUseCheck()) return false;
    switch (w->useKind) {
        case GameWeapon::kInstantAbility:
        case GameWeapon::kToggleAbility:
        case GameWeapon::kChargeAttack:
        case GameWeapon::kInstantAbilityAlt: return true;
        default: return false;
    }
}

void GameWeaponButton::setUser(Object* object) { user.reset(object); }

void GameWeaponButton::setWeaponRef(GameWeapon* w) { weapon.reset(w); }

void GameWeaponButton::deselectAllWeapons() {
    getGroup().deselectAll();
    onWeaponSelected(nullptr);
}

void GameWeaponButton::onUpgradeClicked(Event*) {}

void GameWeaponButton::showUpgrade() {
    LabelButton* upgrade = upgradeButton_.get();
    if (!upgrade) return;
    upgrade->setInputEnabled(true);
    animateAlpha(upgrade, kFadeEasing, 1, kFadeSeconds, 1.0f, 0.0f);
}

void GameWeaponButton::hideUpgrade() {
    LabelButton* upgrade = upgradeButton_.get();
    if (!upgrade) return;
    upgrade->setInputEnabled(false);
    animateAlpha(upgrade, kFadeEasing, 1, kFadeSeconds, 0.0f, 0.0f);
}

void GameWeaponButton::onReloadClicked(Event* event) {
    GameWeapon* w = weapon.get();
    const auto* click = dynamic_cast<const ButtonEvent*>(event);
    if (!w || !tapToReload || !click || click->tapCount < 2) return;
    const int32_t size = w->getGroupSize();
    if (size != 0 && w->getGroupUses() < size && !w->isReloading()) w->reload(false);
}

void GameWeaponButton::onWeaponSelected(GameWeapon*) {}

void GameWeaponButton::useWeapon() {
    if (GameWeapon* w = weapon.get()) w->use();
}

bool GameWeaponButton::setWeapon(GameWeapon* w) {
    GameWeapon* old = weapon.get();
    if (w == old) return false;
    if (ownsWeapon && old) old->destroy(true);
    setWeaponRef(w);
    setEnabled(true);
    if (w) {
        setName(w->getName());
        if (auto* owner = dynamic_cast<Object*>(w->owner)) setUser(owner);
    } else {
        setUser(nullptr);
    }
    refreshIcon();
    if (grouped && w && w->effectFlag && !keepPassiveAlphas) setOnOffAlpha(0.0f, 0.0f);
    return true;
}

void GameWeaponButton::refreshIcon() {
    Sprite* iconPart = icon_.get();
    GameWeapon* w = weapon.get();
    shownLevel = w ? w->level : -1;
    if (!iconPart) return;
    if (!w) {
        iconPart->releaseTexture();
        return;
    }
    const std::string& name = w->isAvailable() || defaultIcon.empty() ? w->iconName : defaultIcon;
    if (name.empty()) {
        iconPart->releaseTexture();
    } else if (iconPart->getTextureName() != name) {
        iconPart->setTexture(name);
    }
    iconPart->setPivotAlign(6, 6, -1);
    iconPart->setPosition(width / 2.0f, height / 2.0f, 0.0f);
}

void GameWeaponButton::onWeaponFrame(Event*) {
    if (held && !isPressed()) {
        onHoldEnded();
        held = false;
    }
    GameWeapon* w = weapon.get();
    if (w && w->level != shownLevel) refreshIcon();
    if (grouped && w) refreshWeapon();
}

void GameWeaponButton::refreshWeapon() {
    GameWeapon* w = weapon.get();
    ProgressBar* bar = usesBar_.get();
    if (!w || !bar) return;
    const int32_t groupSize = w->getGroupSize();
    double shown = 0.0;
    bool hide = shadeMode;
    if (!(shadeMode && shadeByGroup)) {
        if (groupSize < 1) {
            bar->setRange(0.0, 1.0);
        } else {
            bar->setRange(0.0, double(groupSize));
            shown = double(w->getGroupUses());
        }
    }
    if (w->active) {
        const float left = w->getActiveTimeLeft();
        const float d = left > 0.0f ? weaponButtonFraction(left, w->duration) : 1.0f;
        if (shadeMode) {
            // The shade shows the skill time left, falling to 0 at its end.
            setShade(d);
            if (tintByState) tint(readyColor);
            hide = shadeByGroup || groupSize < 1;
        }
        bar->setBarColor(readyColor);
        shown += double(d);
    } else if (w->isReloading()) {
        const float p = weaponButtonUnit(w->getReloadProgress());
        if (shadeMode) {
            setShade(1.0f - p);
            if (tintByState) tint(cooldownColor);
        } else {
            bar->setBarColor(cooldownColor);
        }
        shown = double(p) * bar->getMaximum();
    } else if (!w->isCoolingDown() || (shadeMode && shadeByGroup && groupSize > 0)) {
        if (shadeMode) {
            if (tintByState) tint(idleColor);
            setShade(shadeByGroup && groupSize >= 1
                         ? 1.0f - weaponButtonFraction(float(w->getGroupUses()), float(groupSize))
                         : 0.0f);
            if (shadeByGroup) hide = true;
        } else if (groupSize <= 0) {
            shown = 1.0;
            hide = !keepFullWhenEmpty;
        } else if (w->level >= 1) {
            bar->setBarColor(readyColor);
            hide = false;
        } else {
            hide = true;
        }
    } else {
        float elapsed = w->getCooldownElapsed();
        float length = w->coolDownDuration;
        if (skillTimeInCooldown) {
            elapsed -= w->duration;
            length -= w->duration;
        }
        const float q = weaponButtonFraction(elapsed, length);
        if (shadeMode) {
            setShade(1.0f - q);
            if (tintByState) tint(cooldownColor);
            if (shadeByGroup || groupSize < 1) {
                hide = true;
            } else {
                hide = false;
                shown += double(1.0f - q);
            }
        } else {
            bar->setBarColor(cooldownColor);
            shown += groupSize >= 1 ? double(1.0f - q) : double(q);
        }
    }
    if (bar->getValue() != shown) bar->setValue(false, shown);
    fadeUsesBar(hide ? 0.0f : barAlpha);
}

void GameWeaponButton::fadeUsesBar(float target) {
    ProgressBar* bar = usesBar_.get();
    if (!bar) return;
    const Animation* running = globalAnimator().findAnimation(bar, &bar->alpha);
    if (running && running->isRunning()) {
        if (running->endValue() == target) return;
    } else if (bar->alpha == target) {
        return;
    }
    animateAlpha(bar, kFadeEasing, 1, kFadeSeconds, target, 0.0f);
}

void GameWeaponButton::tint(int32_t rgb) {
    if (DisplayObject* back = background()) {
        if (back->getColor() != rgb) back->setColorHex(rgb);
    }
    if (Sprite* iconPart = icon_.get()) {
        if (iconPart->getColor() != rgb) iconPart->setColorHex(rgb);
    }
}

void GameWeaponButton::setShade(float level) {
    ProgressBar* shadeBar = shade_.get();
    if (!shadeBar) return;
    const DisplayObject* back = background();
    if (back && !back->getTextureName().empty()) {
        const DisplayObject* fill = shadeBar->getBarSprite();
        if (!fill || fill->getTextureName() != back->getTextureName()) {
            shadeBar->setBarImage(back->getTextureName(), 1, true, width, height);
        }
    }
    const double value = double(weaponButtonUnit(level == level ? level : 0.0f));
    if (shadeBar->getValue() != value) shadeBar->setValue(false, value);
}

// --- Overrides -------------------------------------------------------------------------------------------

bool GameWeaponButton::dispatchInput(InputEvent& event) {
    if (!held) {
        LabelButton* upgrade = upgradeButton_.get();
        Button* area = reloadArea_.get();
        if (!actions.empty()) {
            const std::string& first = actions.front();
            if (upgrade && (upgrade->actions.empty() || upgrade->actions.front() != first)) upgrade->setInputAction(first);
            if (area && (area->actions.empty() || area->actions.front() != first)) area->setInputAction(first);
        }
        if (upgrade && upgrade->alpha > 0.0f && !upgrade->dispatchInput(event)) return false;
        // Past a shown upgrade button too, or a reload would need it hidden.
        if (area && area->alpha > 0.0f) area->dispatchInput(event);
    }
    return ToggleButton::dispatchInput(event);
}

void GameWeaponButton::fireRepeat() {
    ToggleButton::fireRepeat();
    if (held) return;
    held = shouldHold();
    // The hold takes over: no more repeats of this press.
    if (held) holdCountdown = FLT_MAX;
}

void GameWeaponButton::returnSelection() {
    if (ToggleButton* remembered = weaponButtonRemembered().get()) {
        getGroup().toggle(remembered, false);
    } else {
        deselectAllWeapons();
    }
}

void GameWeaponButton::clickFeedback(InputEvent* event) {
    if (held) return;
    auto* selected = dynamic_cast<GameWeaponButton*>(getGroup().getSelectedToggle());
    if (selected && selected->weapon && selected->weapon->keepsSelection()) weaponButtonRemembered().reset(selected);
    ToggleButton::clickFeedback(event);
    if (!grouped || weaponButtonUiBusy()) return;
    if (!isOn()) {
        returnSelection();
        return;
    }
    GameWeapon* w = weapon.get();
    if (!w) return;
    if (w->isAvailable() && !w->effectFlag && w->canActivate()) {
        if (!isInstantUse(w)) return;
        useWeapon();
    }
    returnSelection();
}

void GameWeaponButton::setState(bool value) {
    if (on == value) return;
    ToggleButton::setState(value);
    if (Sprite* cover = overlay_.get()) {
        const std::string& texture = value ? overlayOnTexture : overlayOffTexture;
        if (!texture.empty() && cover->getTextureName() != texture) cover->setTexture(texture);
        cover->setPosition(overlayX + overlayOffset[0], overlayY + overlayOffset[1], 0.0f);
    }
    if (grouped && value && !weaponButtonUiBusy()) {
        GameWeapon* w = weapon.get();
        if (w && !isInstantUse(w) && user.get()) onWeaponSelected(w);
    }
    Button* area = reloadArea_.get();
    if (!area) return;
    if (value) {
        if (area->width <= 0.0f) {
            area->setChildColorAlpha(kBackgroundId, 0xFF0000, 0.0f, width, height);
            area->layout();
        }
        animateAlpha(area, kFadeEasing, 1, kFadeSeconds, 1.0f, 0.0f);
    } else {
        animateAlpha(area, kFadeEasing, 1, kFadeSeconds, 0.0f, 0.0f);
    }
}

int64_t GameWeaponButton::skillPointCost(const GameWeapon& w) {
    return w.upgradeCost ? w.upgradeCost->getAmount("skillPoints") : 0;
}

}  // namespace keld
