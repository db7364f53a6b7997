// A steady frame through the input-action controller must not touch the heap:
// action names assigned into records reuse their storage, the legacy names are
// made once and the queue keeps its records.
#include <gtest/gtest.h>

#include <array>

#include "AllocationCounter.h"

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace {

using namespace keld;

TEST(InputActionFrameAllocation, ASteadyFrameDoesNotAllocate) {
    registerDefaultInputActions();
    InputActionController* c = InputActionController::instance();
    c->reset();
    c->enableLegacyPadEvents();
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(2, nullptr, -1);
    setKeyboardPresent(true);
    std::array<InputEvent, InputActionController::kFrameCapacity> source{}, frame{};
    // One device kind a frame: a change of input device is the application's
    // event, not the frame's work.
    struct Case {
        const char* name;
        bool pad;
    };
    for (const Case& run : {Case{"keys and pointer", false}, Case{"pad and queue", true}}) {
        // Each pad record brings its legacy record: the frame stays below full.
        const int raw = run.pad ? 120 : 200;
        for (int i = 0; i < raw; ++i) {
            if (run.pad) {
                source[i].set(kInputDeviceGamePad, i & 1 ? kInputPadButtonDown : kInputPadButtonUp, false, 0.5f,
                              0.25f);
            } else if (i % 2 == 0) {
                source[i].set(kInputDeviceKeyboard, i & 2 ? kInputKeyDown : kInputKeyUp, false, 0, 0);
            } else {
                source[i].set(kInputDevicePointer, kInputDrag, false, 10.0f, 20.0f);
            }
            source[i].index = i % 20;
        }
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < raw; ++i) frame[i] = source[i];
                      if (run.pad) {
                          c->queueClick("GenericPrimaryMenuMove");
                          c->queueAction("GenericSecondaryMenuNext", kInputPadButtonDown, false, 0, 0);
                      }
                      int count = raw;
                      c->processFrameEvents(frame.data(), count);
                      inputEventBuffer().swap();
                  }),
                  0)
            << run.name;
    }
    c->reset();
    resetInputActions();
    resetKeyState();
    inputEventBuffer().clear();
}

}  // namespace
