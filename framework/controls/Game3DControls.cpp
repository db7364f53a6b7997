// The battle HUD: construction, building the HUD, the sticks' layout.
#include "framework/controls/Game3DControls.h"

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"
#include "engine/data/DataCollection.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "framework/profile/GamePlayer.h"
#include "framework/screens/pause/Game3DPauseWindow.h"

namespace keld {

namespace {

using HudSelf = Game3DControls;

// Layout manager anchor kinds (y points up).
constexpr int32_t kHudAnchorTopLeft = 0;
constexpr int32_t kHudAnchorTopCentre = 1;
constexpr int32_t kHudAnchorBottomLeft = 6;
constexpr int32_t kHudAnchorBottomCentre = 7;
constexpr int32_t kHudAnchorBottomRight = 8;

constexpr int32_t kHudHpBarColor = 0x008800;
constexpr float kHudHpBarHeight = 20.0f;
constexpr float kHudBarShare = 0.4f;
constexpr int32_t kHudHpTextSize = 6;
constexpr int32_t kHudRevivingSize = 12;
constexpr int32_t kHudRevivingColor = 0x00AA00;
constexpr float kHudRevivingDrop = 60.0f;
constexpr float kHudButtonSide = 40.0f;
constexpr int32_t kHudDashColor = 0x00AA00;
constexpr float kHudDashY = 100.0f;
constexpr int32_t kHudPauseColor = 0xFF0000;
constexpr int32_t kHudStickBaseColor = 0x444444;
constexpr int32_t kHudStickKnobColor = 0x888888;
constexpr float kHudStickBaseSide = 80.0f;
constexpr float kHudStickKnobSide = 25.0f;
constexpr float kHudFloatingWidthShare = 0.3f;
constexpr float kHudFloatingHeightShare = 0.6f;

bool hudPartUntextured(const UIComponent& component, int32_t id) {
    const DisplayObject* part = component.getChildById(id);
    return !part || part->textureName.empty();
}

void hudSetWidth(DisplayObject& object, float newWidth) {
    object.width = newWidth;
    object.invalidateAnimated(AnimatedProperty::Dimension);
}

bool hudDynamicSticks() {
    const GamePlayer* player = GamePlayer::current();
    const Property* p = player ? player->findProperty("dynamicSticks") : nullptr;
    if (!p) return false;
    if (p->type() == PropertyType::Int) return p->intValue() != 0;
    if (p->type() == PropertyType::Float) return p->floatValue() != 0.0f;
    return false;
}

}  // namespace

Game3DControls::Game3DControls() {
    className_ = "Game3DControls";
    EventDispatcher& app = applicationEvents();
    // A world that announced its character before the HUD was made keeps it.
    if (!app.findProperty("characterId")) app.addIntProperty("characterId", -1);
    app.addPropertyListener("paused", SpecificFunctor<HudSelf, int32_t>(this, &HudSelf::onPausedChanged));
    app.addPropertyListener("characterId", SpecificFunctor<HudSelf, int32_t>(this, &HudSelf::onCharacterIdChanged));
    app.addEventListener(kReviveCountdown, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onReviveCountdown));
    app.addEventListener(kReviveEnded, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onReviveEnded));
    for (int32_t id = Game3DEnvironment::kTargetingStarted; id <= Game3DEnvironment::kAbilityEffect; ++id) {
        app.addEventListener(id, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onTargetingEvent));
    }
}

Game3DControls::~Game3DControls() {
    applicationEvents().removeListenersOf(this);
    globalDelayObject().cancelDelayedCallsOf(this);
}

Game3DControls* Game3DControls::current() {
    KeldApplication* app = KeldApplication::current();
    return app ? dynamic_cast<Game3DControls*>(app->sceneLayer2D()) : nullptr;
}

void Game3DControls::onSceneSet() {
    UILayer2D::onSceneSet();
    buildHud();
}

float Game3DControls::screenWidth() const { return width; }

Game3DModel* Game3DControls::findCharacter(int32_t id) {
    // Fighters live in their own collection; the global one is the fallback.
    if (Game3DModel::models) {
        if (auto* model = dynamic_cast<Game3DModel*>(Game3DModel::models->findById(id))) return model;
    }
    return dynamic_cast<Game3DModel*>(findObjectById(id));
}
float Game3DControls::screenHeight() const { return height; }

// --- Building ----------------------------------------------------------------------------------------

void Game3DControls::buildHud() {
    const float w = screenWidth();
    LayoutManager* layout = layoutManager;

    // 1. The low-health overlay, behind everything.
    if (!lowHpOverlay && !lowHpOverlayTexture.empty()) {
        auto* overlay = new Sprite(lowHpOverlayTexture, lowHpOverlayWidth, lowHpOverlayHeight);
        overlay->setColorHex(0xFF0000, 0.0f);
        addChildAt(overlay, 0);
        lowHpOverlay = overlay;
        if (layout) layout->addComponent(overlay, "lowHpOverlay", LayoutManager::kAnchorStretch, true, 0, 0, 0);
    }

    // 2. The hit-point bar.
    if (showHpBar && !hpBar) {
        Game3DModel* c = character.get();
        const double maxHp = c ? double(c->maxHp) : double(characterMaxHp);
        const double hp = c ? double(c->hp) : double(characterHp);
        auto* bar = new ProgressBar(kHudHpBarColor, kHudBarShare * w, kHudHpBarHeight, 0.0, maxHp, hp);
        bar->setChildColorAlpha(kBoxId, 0x000000, 0.5f, kHudBarShare * w, kHudHpBarHeight);
        bar->layout();
        addChild(bar);
        hpBar = bar;
        if (layout) layout->addComponent(bar, "hpBar", kHudAnchorBottomCentre, true, 0.0f, margin, 0.0f);
    }

    // 3. The hit-point text.
    if (showHpText && !hpText) {
        auto* text = new TextField(getDefaultFont(1), kHudHpTextSize);
        hudSetWidth(*text, kHudBarShare * w);
        text->setColorHex(0xFFFFFF);
        text->setAlign(6, -1);
        addChild(text);
        hpText = text;
        if (layout) layout->addComponent(text, "hpText", kHudAnchorBottomCentre, true, 0.0f, margin + 5.0f, 0.0f);
    }

    // 4. The move stick: its releases and taps reach the world too.
    if (showMoveStick && !moveStick) {
        auto* stick = new GameMoveStick();
        stick->passRelease = true;
        stick->passTap = true;
        stick->ignoreKnobSize = true;
        addChild(stick);
        moveStick = stick;
    }

    // 5. The dash button.
    if (showDashButton && !dashButton) {
        auto* dash = new Button();
        dash->passDrag = true;
        dash->passRelease = true;
        dash->setChildColorAlpha(kBoxId, kHudDashColor, 1.0f, kHudButtonSide, kHudButtonSide);
        dash->layout();
        dash->addEventListener(Button::CLICKED, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onDashButton));
        addChild(dash);
        dashButton = dash;
        if (layout) layout->addComponent(dash, "dashButton", kHudAnchorBottomRight, true, -margin, kHudDashY, 0.0f);
    }

    // 6. The radar, or a pause button in its place (the top-left corner).
    if (!radar && !pauseButton) {
        Button* corner = nullptr;
        const char* name = nullptr;
        if (showRadar) {
            Game3DModel* model = findCharacter(applicationEvents().getIntProperty("characterId"));
            auto* made = new Game3DRadar(model, nullptr, kRadarRange);
            radar = made;
            corner = made;
            name = "radar";
        } else {
            auto* made = new Button();
            if (findInputAction("Pause")) made->setInputAction("Pause");
            made->setChildColorAlpha(kBoxId, kHudPauseColor, 1.0f, kHudButtonSide, kHudButtonSide);
            made->layout();
            pauseButton = made;
            corner = made;
            name = "pauseButton";
        }
        corner->passDrag = true;
        corner->passRelease = true;
        corner->addEventListener(Button::CLICKED, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onRadarOrPauseClicked));
        addChild(corner);
        if (layout) layout->addComponent(corner, name, kHudAnchorTopLeft, true, margin, -margin, 0.0f);
    }

    // 7. The pause window, in the layer's window list.
    if (!pauseWindow) {
        auto* window = new Game3DPauseWindow();
        addWindow(window);
        pauseWindow = window;
    }

    // 8. The revive text, hidden.
    if (!revivingText) {
        auto* text = new TextField(getDefaultFont(0), kHudRevivingSize);
        hudSetWidth(*text, w);
        text->setColorHex(kHudRevivingColor);
        text->setAlign(6, -1);
        text->setText("REVIVING");
        text->setInputEnabled(false);
        text->alpha = 0.0f;
        text->invalidateAnimated(AnimatedProperty::Alpha);
        addChild(text);
        revivingText = text;
        if (layout) layout->addComponent(text, "revivingText", kHudAnchorTopCentre, true, 0.0f, -kHudRevivingDrop, 0.0f);
    }

    // 9. The weapon buttons, when the character is already known.
    if (showWeaponButtons && weaponButtons.empty()) {
        const Game3DModel* c = character.get();
        if (c && !c->weapons.empty()) buildWeaponButtons();
    }

    // 10. The sticks' layout, then the battle's properties and events.
    layoutSticks(0);
    listenToBattle();
}

void Game3DControls::listenToBattle() {
    if (battleListened_) return;
    battleListened_ = true;
    EventDispatcher& app = applicationEvents();
    app.addPropertyListener("characterHP", SpecificFunctor<HudSelf, float>(this, &HudSelf::onCharacterHpProperty));
    app.addPropertyListener("characterMaxHP", SpecificFunctor<HudSelf, float>(this, &HudSelf::onCharacterMaxHpProperty));
    app.addPropertyListener("characterHpChanged",
                            SpecificFunctor<HudSelf, float>(this, &HudSelf::onCharacterHpChangedProperty));
    app.addEventListener(Game3DEnvironment::kBattleLost, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onBattleLost));
    app.addEventListener(Game3DEnvironment::kBattleWon, SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onBattleWon));
    app.addEventListener(Game3DEnvironment::kOptionsChanged,
                         SpecificFunctor<HudSelf, Event*>(this, &HudSelf::onLayoutSticksEvent));
}

void Game3DControls::onLayoutSticksEvent(Event*) { layoutSticks(0); }

void Game3DControls::onCharacterHpProperty(float hp) {
    characterHp = hp;
    showHp(characterHp, characterMaxHp);
}

void Game3DControls::onCharacterMaxHpProperty(float maxHp) {
    characterMaxHp = maxHp;
    showHp(characterHp, characterMaxHp);
}

void Game3DControls::onCharacterHpChangedProperty(float delta) { onCharacterHpChanged(delta); }

void Game3DControls::hideAllComponents() {
    if (!layoutManager) return;
    for (const auto& [name, entry] : layoutManager->entries()) {
        if (DisplayObject* component = entry->component.get()) {
            component->alpha = 0.0f;
            component->invalidateAnimated(AnimatedProperty::Alpha);
        }
    }
}

void Game3DControls::onPausedChanged(int32_t paused) {
    if (paused != 0) {
        globalDelayObject().pauseDelayedCallsOf(this);
    } else {
        globalDelayObject().resumeDelayedCallsOf(this);
    }
}

// --- The sticks --------------------------------------------------------------------------------------------

void Game3DControls::layoutSticks(int32_t) {
    GameMoveStick* stick = moveStick.get();
    if (!stick) return;
    if (hudPartUntextured(*stick, kBoxId)) {
        stick->setChildColorAlpha(kBoxId, kHudStickBaseColor, 0.6f, kHudStickBaseSide, kHudStickBaseSide);
    }
    if (hudPartUntextured(*stick, AnalogStick::KNOB_ID)) {
        stick->setChildColorAlpha(AnalogStick::KNOB_ID, kHudStickKnobColor, 0.9f, kHudStickKnobSide, kHudStickKnobSide);
    }
    if (hudDynamicSticks()) {
        stick->setScale(dynamicStickScale, dynamicStickScale, 1.0f);
        stick->setFloatingArea(kHudFloatingWidthShare * screenWidth(), kHudFloatingHeightShare * screenHeight(), 0.0f,
                               0.0f);
        if (layoutManager) layoutManager->addComponent(stick, "moveStick", kHudAnchorBottomLeft, true, 0, 0, 0);
    } else {
        stick->setScale(fixedStickScale, fixedStickScale, 1.0f);
        stick->setFloatingArea(0.0f, 0.0f, 0.0f, 0.0f);
        if (layoutManager) {
            layoutManager->addComponent(stick, "moveStick", kHudAnchorBottomLeft, true, margin, margin, 0.0f);
        }
    }
}

}  // namespace keld
