// The third-person battle HUD: the attack stick, its place and look, and
// the look boost while it is held.
#include "framework/controls/TPSControls.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/layout/LayoutManager.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/hud/GameAttackStick.h"

namespace keld {

namespace {

constexpr int32_t kTpsAttackStickAnchor = 8;  // inside, bottom right
constexpr int32_t kTpsAttackStickBaseColor = 0x444444;
constexpr float kTpsAttackStickBaseSide = 100.0f;
constexpr const char* kTpsAttackStickName = "attackStick";

// Fully opaque now, whatever fade was running on it.
void tpsMakeOpaque(DisplayObject* object) {
    if (!object) return;
    globalAnimator().stopPropertyAnimationsOf(object, &object->alpha);
    object->alpha = 1.0f;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

TPSControls::TPSControls() {
    className_ = "TPSControls";
    showRadar = false;
}

TPSControls::~TPSControls() = default;

void TPSControls::buildHud() {
    Game3DControls::buildHud();
    if (!attackStick) {
        auto* stick = new GameAttackStick();
        stick->setAutoAim(true);
        // Full travel: the knob's half width is not taken off.
        stick->ignoreKnobSize = true;
        stick->setDimWhenIdle(false);
        // The world sees the drags, presses and releases too (the look and
        // the attack); taps only while a location is being chosen.
        stick->passDrag = true;
        stick->passPress = true;
        stick->passRelease = true;
        addChild(stick);
        attackStick = stick;
        layoutManager->addComponent(stick, kTpsAttackStickName, kTpsAttackStickAnchor, true, -margin, margin, 0.0f);
    }
    layoutSticks(0);
}

void TPSControls::update() {
    Game3DControls::update();
    GameAttackStick* stick = attackStick.get();
    if (!stick) return;
    // Another kind of world has no look to boost; a boost still held on a
    // world gone or replaced is given back by the stick.
    TPSEnvironment* world = dynamic_cast<TPSEnvironment*>(Game3DEnvironment::current());
    stick->updateLookBoost(world, world ? &world->lookSensitivity : nullptr);
}

void TPSControls::layoutSticks(int32_t reason) {
    Game3DControls::layoutSticks(reason);
    GameAttackStick* stick = attackStick.get();
    if (!stick) return;
    tpsMakeOpaque(stick);
    if (DisplayObject* base = stick->background(); base && base->getTextureName().empty()) {
        stick->setChildColorAlpha(UIComponent::kBackgroundId, kTpsAttackStickBaseColor, 1.0f, kTpsAttackStickBaseSide,
                                  kTpsAttackStickBaseSide);
    }
    if (Sprite* knob = stick->knobSprite()) {
        // A plain box of its colour and size, opaque.
        stick->setChildColorAlpha(AnalogStick::KNOB_ID, knob->getColor(), 1.0f, knob->width, knob->height);
    }
    stick->setScale(attackStickScale, attackStickScale, stick->scaleZ);
    layoutManager->addComponent(stick, kTpsAttackStickName, kTpsAttackStickAnchor, true, -margin, margin, 0.0f);
}

bool TPSControls::isLookBoostApplied() const {
    const GameAttackStick* stick = attackStick.get();
    return stick && stick->isLookBoostApplied();
}

}  // namespace keld
