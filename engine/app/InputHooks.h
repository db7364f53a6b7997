#pragma once
// Where the input services join the frame's input phase, so that the frame
// never includes them. Each point does nothing until a service installs it.
// processInput runs them in this order: the pointer's frame start, the swap,
// INPUT_BEGIN, the translation of the swapped records, the end of the
// pointer's reports, then for every record not consumed by then: the step
// before routing, the routing, the step after and the gesture feed; then the
// gesture step, whose completed records are routed; INPUT_END.

namespace keld {

struct InputEvent;

using InputStep = void (*)();
// The records swapped in and their count. The translation may change them and
// append records, raising the count up to InputEventBuffer::kCapacity.
using InputTranslateHook = void (*)(InputEvent* records, int& count);
using InputRecordHook = void (*)(InputEvent& record);
// Writes the records of the gestures completed this frame into `completed`
// (at most `capacity`) and returns how many it wrote.
using GestureStepHook = int (*)(InputEvent* completed, int capacity);

// The most gesture records one frame routes.
inline constexpr int kMaxGestureRecords = 16;

void setPointerFrameHooks(InputStep frameStart, InputStep reportsEnd);
InputStep pointerFrameStartHook();
InputStep pointerReportsEndHook();

void setInputTranslateHook(InputTranslateHook hook);
InputTranslateHook inputTranslateHook();

// Around the routing of each record (the button broadcasts).
void setRouteStepHooks(InputRecordHook before, InputRecordHook after);
InputRecordHook beforeRouteHook();
InputRecordHook afterRouteHook();

// Asked with every record before any layer sees it (the active text fields
// take their taps there); true: consumed, the layers never see it.
using RouteBeforeLayersHook = bool (*)(InputEvent& record);
void setRouteBeforeLayersHook(RouteBeforeLayersHook hook);
RouteBeforeLayersHook routeBeforeLayersHook();

void setGestureHooks(InputRecordHook feed, GestureStepHook step);
InputRecordHook gestureFeedHook();
GestureStepHook gestureStepHook();

// The pinch gesture's current finger distance in stage units, for the zoom of
// the layers (which sit below the gestures); 0 until the gestures install it.
using GestureValueHook = float (*)();
void setPinchDistanceHook(GestureValueHook hook);
float currentPinchDistance();

// Focus loss: every installed step runs, in the order installed, when the
// platform reports that the application lost focus (after the application's
// own focus hooks). Several services release what they hold then, so this
// point keeps a short list; adding a step twice keeps one.
inline constexpr int kMaxFocusLossSteps = 4;
bool addFocusLossStep(InputStep step);
void removeFocusLossStep(InputStep step);
void runFocusLossSteps();

// Runs on the main thread when the platform starts it.
void setMainThreadStartHook(InputStep hook);
InputStep mainThreadStartHook();

}  // namespace keld
