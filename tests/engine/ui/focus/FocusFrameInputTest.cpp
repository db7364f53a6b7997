// Focus navigation fed as a frame gets it: raw pad buttons through the action
// controller, several in one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "tests/engine/ui/focus/FocusTestSupport.h"

namespace keld::testing {
namespace {

class FocusFrameInputTest : public FocusTest {
protected:
    void SetUp() override {
        FocusTest::SetUp();
        registerDefaultInputActions();
        InputActionController* c = InputActionController::instance();
        c->reset();
        c->setBaseLayer(kBaseActionLayer);
        inputEventBuffer().clear();
        connectGamePad();
        useGamePadInput();
        setPointerInput(false);
    }
    void TearDown() override {
        InputActionController::instance()->reset();
        resetInputActions();
        resetKeyState();
        inputEventBuffer().clear();
        FocusTest::TearDown();
    }
    struct Press {
        int button;
        int type;
    };
    // One frame: the pad's buttons in this order, then the frame.
    void frame(const std::vector<Press>& presses) {
        for (const Press& p : presses) IGamePad::current()->addPadEvent(p.button, p.type, 0.0f, 0.0f);
        IGamePad::current()->flush();
        application->processInput();
        frames().step();
    }
};

// From a focused item a move goes to the next; after the pointer, with
// nothing focused, the first move focuses the first item and stacks the
// confirm layer, after the frame's records were named (pad A was then the
// game's "Interact"). Either way the press confirms the item the move
// reached, once, whichever frames the move, the press and the release fall in.
TEST_F(FocusFrameInputTest, AConfirmInTheFrameOfAMoveConfirmsTheItemReached) {
    constexpr int D = kInputPadButtonDown, U = kInputPadButtonUp;
    constexpr int R = kPadDpadRight, A = kPadA;
    struct Case {
        const char* name;
        std::vector<std::vector<Press>> frames;
    };
    const Case cases[] = {
        {"move; press; release", {{{R, D}}, {{R, U}}, {{A, D}}, {{A, U}}}},
        {"move and press; releases", {{{R, D}, {A, D}}, {{R, U}, {A, U}}}},
        {"press and move; releases", {{{A, D}, {R, D}}, {{R, U}, {A, U}}}},
        {"move, press and release", {{{R, D}, {A, D}, {A, U}}, {{R, U}}}},
        {"move, release of the move, press and release", {{{R, D}, {R, U}, {A, D}, {A, U}}}},
    };
    for (const bool afterPointer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (afterPointer ? ", after the pointer" : ", focused"));
            FocusManager* m = manager(layer);
            Clickable* first = cellItem(m, 0, 0);
            Clickable* second = cellItem(m, 1, 0);
            m->activate(false, false);
            m->focusCell(0, 0, false);
            if (afterPointer) {
                usePointerInput();
                setPointerInput(true);
                m->clearFocus();
                frame({});
            }
            EventLog log;
            log.listen(*first, "first");
            log.listen(*second, "second");
            for (const auto& f : c.frames) frame(f);
            Clickable* reached = afterPointer ? first : second;
            EXPECT_EQ(m->focusedObject(false), reached);
            EXPECT_EQ(log.ids(afterPointer ? "first" : "second"), (std::vector<int>{3020, 3019}))
                << ::testing::PrintToString(log.lines());
            EXPECT_EQ(log.count(3019), 1u);
            m->deactivate();
            useGamePadInput();
            setPointerInput(false);
        }
    }
}

}  // namespace
}  // namespace keld::testing
