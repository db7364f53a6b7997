// The attack stick: its look, its properties and their per-frame values, and
// the look boost while it is held.
#include "framework/hud/GameAttackStick.h"

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace keld {

namespace {

// Bit 2: hidden in the game pad's input mode only.
constexpr uint32_t kAttackStickHiddenStates = 4;

constexpr int32_t kAttackStickBaseColor = 0x444444;
constexpr int32_t kAttackStickKnobColor = 0x888888;

bool attackStickPadConnected() {
    IGamePad* pad = IGamePad::current();
    return pad && pad->isConnected(0);
}

}  // namespace

GameAttackStick::GameAttackStick() {
    className_ = "GameAttackStick";
    setChildColorAlpha(kBackgroundId, kAttackStickBaseColor, 0.6f, 100.0f, 100.0f);
    setChildColorAlpha(KNOB_ID, kAttackStickKnobColor, 0.9f, 30.0f, 30.0f);
    setDimWhenIdle(true);
    EventDispatcher& app = applicationEvents();
    app.addIntProperty("attacked", 0);
    app.addIntProperty("autoAimAttacked", 0);
    app.addIntProperty("attackFinger", -1);
    app.addFloatProperty("attackX", 0.0f);
    app.addFloatProperty("attackY", 0.0f);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                   SpecificFunctor<GameAttackStick, Event*>(this, &GameAttackStick::publish));
    // Touch controls make no sense while a pad drives the game; the mouse
    // (input mode 0) drags them as a finger does.
    setHiddenStates(kAttackStickHiddenStates);
    if (findInputAction("Attack")) {
        setInputAction("Attack");
    } else if (findInputAction("Auto Attack")) {
        setInputAction("Auto Attack");
    }
}

GameAttackStick::~GameAttackStick() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<GameAttackStick, Event*>(this, &GameAttackStick::publish));
    // A HUD that goes while the stick is held leaves no world boosted.
    endLookBoost();
}

bool GameAttackStick::dispatchInput(InputEvent& event) {
    const bool goesOn = AnalogStick::dispatchInput(event);
    if (event.device == kInputDeviceTouch) applicationEvents().setIntProperty("attackFinger", getTouchIndex());
    return goesOn;
}

void GameAttackStick::setAutoAim(bool on) { autoAim = on; }

void GameAttackStick::publish(Event* event) {
    (void)event;
    EventDispatcher& app = applicationEvents();
    const char* held = autoAim ? "autoAimAttacked" : "attacked";
    if (!isActive()) {
        app.setIntProperty(held, 0);
        return;
    }
    if (!autoAim) {
        app.setFloatProperty("attackX", getValueX());
        app.setFloatProperty("attackY", getValueY());
    }
    // Forced: the world attacks on every frame it hears a 1.
    app.setIntProperty(held, 1, true);
}

// --- Look boost -------------------------------------------------------------------------------------------

void GameAttackStick::endLookBoost() {
    if (!lookBoostApplied) return;
    // A world that died meanwhile needs nothing back; another world was
    // never multiplied and is left alone.
    if (boostedWorld_ && boostedSensitivity_) *boostedSensitivity_ /= kLookBoost;
    lookBoostApplied = false;
    boostedWorld_.reset();
    boostedSensitivity_ = nullptr;
}

void GameAttackStick::updateLookBoost(ReferenceObject* world, float* lookSensitivity) {
    const bool wanted = isActive() && !attackStickPadConnected();
    if (lookBoostApplied && (!wanted || boostedWorld_.get() != world || boostedSensitivity_ != lookSensitivity)) {
        endLookBoost();
    }
    if (!wanted || lookBoostApplied || !world || !lookSensitivity) return;
    *lookSensitivity *= kLookBoost;
    lookBoostApplied = true;
    boostedWorld_.reset(world);
    boostedSensitivity_ = lookSensitivity;
}

void GameAttackStick::onTrackingStopped() { applicationEvents().setIntProperty("attackFinger", -1); }

}  // namespace keld
