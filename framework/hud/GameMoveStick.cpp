// The move stick: its look, its properties and their per-frame values.
#include "framework/hud/GameMoveStick.h"

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace keld {

namespace {

// Bit 2: hidden in the game pad's input mode only.
constexpr uint32_t kMoveStickHiddenStates = 4;

constexpr int32_t kMoveStickBaseColor = 0x444444;
constexpr int32_t kMoveStickKnobColor = 0x888888;

}  // namespace

GameMoveStick::GameMoveStick() {
    className_ = "GameMoveStick";
    setChildColorAlpha(kBackgroundId, kMoveStickBaseColor, 0.6f, 100.0f, 100.0f);
    setChildColorAlpha(KNOB_ID, kMoveStickKnobColor, 0.9f, 30.0f, 30.0f);
    setDimWhenIdle(true);
    EventDispatcher& app = applicationEvents();
    app.addIntProperty("moved", 0);
    app.addIntProperty("moveFinger", -1);
    app.addFloatProperty("moveX", 0.0f);
    app.addFloatProperty("moveY", 0.0f);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                   SpecificFunctor<GameMoveStick, Event*>(this, &GameMoveStick::publish));
    // Touch controls make no sense while a pad drives the game; the mouse
    // (input mode 0) drags them as a finger does.
    setHiddenStates(kMoveStickHiddenStates);
    if (findInputAction("Move")) setInputAction("Move");
}

GameMoveStick::~GameMoveStick() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<GameMoveStick, Event*>(this, &GameMoveStick::publish));
}

bool GameMoveStick::dispatchInput(InputEvent& event) {
    const bool goesOn = AnalogStick::dispatchInput(event);
    if (event.device == kInputDeviceTouch) applicationEvents().setIntProperty("moveFinger", getTouchIndex());
    return goesOn;
}

void GameMoveStick::press(InputEvent* event, bool viaAction) {
    AnalogStick::press(event, viaAction);
    if (event && event->tapCount == 2) applicationEvents().dispatchEvent(kDoubleTap);
}

bool GameMoveStick::release(InputEvent* event, bool viaAction, bool forceClick) {
    const bool clicked = AnalogStick::release(event, viaAction, forceClick);
    applicationEvents().setIntProperty("moveFinger", -1);
    return clicked;
}

void GameMoveStick::publish(Event* event) {
    (void)event;
    EventDispatcher& app = applicationEvents();
    const float x = getValueX(), y = getValueY();
    if (!isActive() || (x == 0.0f && y == 0.0f)) {
        app.setIntProperty("moved", 0);
        return;
    }
    app.setFloatProperty("moveX", x);
    app.setFloatProperty("moveY", y);
    // Forced: the world moves the character on every frame it hears a 1.
    app.setIntProperty("moved", 1, true);
}

void GameMoveStick::onTrackingStopped() { applicationEvents().setIntProperty("moveFinger", -1); }

}  // namespace keld
