// A focus manager's input: directions held with their repeat, the analog
// threshold, next and previous, confirm (by device class), the focus
// timeout, cancel in the capture phase, modal managers, the navigation
// count, the input device switch, the quit flag, a pointer click on an item,
// the input-action layers and the move sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FocusTestSupport.h"
#include "engine/display/InputLayerCalls.h"

namespace keld::testing {
namespace {

// The frames at which a manager's focus moved.
struct MoveClock : ReferenceObject {
    MoveClock(FocusManager& m, FrameStepper& frames) : frames(frames) {
        m.addEventListener(FocusManager::FOCUS_MOVED, SpecificFunctor<MoveClock, Event*>(this, &MoveClock::heard));
    }
    // In hundredths of a second of the application clock.
    void heard(Event*) { moves.push_back(int(std::lround(currentTime() * 100.0))); }
    FrameStepper& frames;
    std::vector<int> moves;
};

// Records what the managers ask of the input-action controller.
struct LayerCallLog {
    LayerCallLog() : previous(inputLayerCalls()) {
        log() = {};
        InputLayerCalls calls;
        calls.acquire = [](int layer, const void*, int) {
            log().push_back("acquire " + std::to_string(layer));
            return true;
        };
        calls.release = [](int layer, const void*) {
            log().push_back("release " + std::to_string(layer));
            return true;
        };
        calls.isTop = [](int, const void*) { return false; };
        setInputLayerCalls(calls);
    }
    ~LayerCallLog() { setInputLayerCalls(previous); }
    static std::vector<std::string>& log() {
        static std::vector<std::string> lines;
        return lines;
    }
    InputLayerCalls previous;
};

class FocusInputTest : public FocusTest {
protected:
    // A row of items, wrapping, active, the first focused.
    FocusManager* activeRow(int count) {
        FocusManager* m = manager(layer);
        for (int c = 0; c < count; ++c) cellItem(m, c, 0);
        m->activate(false, false);
        return m;
    }
};

TEST_F(FocusInputTest, AHeldDirectionRepeats) {
    FocusManager* m = activeRow(40);
    MoveClock clock(*m, frames());
    InputEvent right = direction(1, 0);
    EXPECT_FALSE(m->handleInput(right));
    frames().step(200);
    // 0.2 s for five moves, 0.1 s for five more, then 0.07 s (100 fps).
    const std::vector<int> expected = {0, 20, 40, 60, 80, 100, 110, 120, 130, 140, 150, 157, 164, 171, 178, 185, 192, 199};
    EXPECT_EQ(clock.moves, expected);
    EXPECT_EQ(m->repeatCount, int32_t(expected.size()));

    // The operating system's key repeat of the same action is ignored.
    InputEvent again = direction(1, 0);
    m->handleInput(again);
    EXPECT_EQ(clock.moves.size(), expected.size());
    // The key up ends the hold.
    InputEvent up = directionUp();
    EXPECT_TRUE(m->handleInput(up));
    EXPECT_EQ(m->repeatCount, 0);
    EXPECT_FALSE(m->isRepeating());
    frames().step(50);
    EXPECT_EQ(clock.moves.size(), expected.size());
}

TEST_F(FocusInputTest, AnalogDirectionsPassTheThresholdOnTheirLeadingAxis) {
    struct Row {
        float x, y;
        const char* focused;
    };
    const Row rows[] = {
        {0.25f, 0.25f, "1,-1"},  // not beyond the threshold: nothing
        {0.26f, 0.0f, "2,-1"},   {0.26f, 0.25f, "2,-1"}, {-0.3f, 0.2f, "0,-1"},
        {0.2f, -0.3f, "1,-2"},   {0.3f, 0.3f, "1,0"},    // a tie goes to y
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        FocusManager* m = manager(layer);
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r > -3; --r) cellItem(m, c, r);
        }
        m->setWrap(false);
        m->activate(false, false);
        m->focusCell(1, -1, false);
        InputEvent stick = direction(row.x, row.y, kInputPadAxis, kInputDeviceGamePad);
        m->handleInput(stick);
        EXPECT_EQ(focusedCell(m), row.focused);
        m->deactivate();
    }
}

TEST_F(FocusInputTest, NextGoesRightThenDownAndPreviousBack) {
    FocusManager* m = manager(layer);
    m->useSecondaryMenuActions();
    m->setWrap(false);
    for (const auto& [c, r] : {std::pair{0, 0}, {1, 0}, {0, -1}, {1, -1}}) cellItem(m, c, r);
    m->activate(false, false);
    auto press = [&](const char* action) {
        InputEvent down = makePadDown(0, action);
        InputEvent up = makePadUp(0, action);
        m->handleInput(down);
        m->handleInput(up);
        return focusedCell(m);
    };
    EXPECT_EQ(press("GenericSecondaryMenuNext"), "1,0");
    EXPECT_EQ(press("GenericSecondaryMenuNext"), "1,-1");
    EXPECT_EQ(press("GenericSecondaryMenuPrev"), "0,-1");
    EXPECT_EQ(press("GenericSecondaryMenuPrev"), "0,0");
    EXPECT_EQ(m->layers, std::vector<int32_t>{3});
}

TEST_F(FocusInputTest, ConfirmByDeviceClass) {
    // The desktop starts in pointer input, where confirm is not navigation;
    // a phone starts in touch input, where it is.
    for (const int deviceClass : {0, 2}) {
        SCOPED_TRACE("device class " + std::to_string(deviceClass));
        setDeviceClass(deviceClass);
        Device::switchToDefaultInput();
        setPointerInput(true);
        FocusManager* m = activeRow(2);
        EventLog log;
        log.listen(*m, "manager");
        log.listen(*m->focusedObject(false), "item");
        InputEvent up = confirmUp();
        const bool passed = m->handleInput(up);
        if (deviceClass == 0) {
            EXPECT_FALSE(passed);  // the item took it
            EXPECT_EQ(log.lines(), std::vector<std::string>{"item 3019"});
        } else {
            EXPECT_TRUE(passed);
            EXPECT_TRUE(log.empty());
        }
        m->deactivate();
    }
}

TEST_F(FocusInputTest, ConfirmWithNothingFocusedAndWithFocusMode0) {
    FocusManager* m = manager(layer);
    m->autoFocus = 0;
    m->restoreRememberedCell = 0;
    Clickable* first = cellItem(m, 0, 0);
    Clickable* second = cellItem(m, 1, 0);
    m->activate(false, false);
    EventLog log;
    log.listen(*m, "manager");
    log.listen(*first, "first");
    log.listen(*second, "second");
    InputEvent up = confirmUp();
    EXPECT_TRUE(m->handleInput(up));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"manager 3019"});
    // The mouse-mode click confirms too while navigating.
    log.clear();
    InputEvent click = makeAction("GenericMouseModeClick", kInputKeyUp);
    m->handleInput(click);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"manager 3019"});

    // Focus mode 0: focusing by navigation activates, confirm does nothing.
    m->setFocusMode(0);
    m->focusCell(0, 0, false);
    log.clear();
    InputEvent right = direction(1, 0);
    m->handleInput(right);
    EXPECT_TRUE(m->isFocusedObject(second));
    EXPECT_EQ(log.count(3019), 1u);
    EXPECT_EQ(log.ids("second"), (std::vector<int>{3020, 3019}));
    log.clear();
    EXPECT_TRUE(m->handleInput(up));
    EXPECT_EQ(log.count(3019), 0u);
}

TEST_F(FocusInputTest, ConfirmDuringTheFocusTimeout) {
    FocusManager* m = activeRow(3);
    m->setFocusTimeout(1.0f);
    InputEvent right = direction(1, 0);
    InputEvent release = directionUp();
    m->handleInput(right);
    m->handleInput(release);
    ASSERT_EQ(focusedCell(m), "1,0");
    Clickable* focused = static_cast<Clickable*>(m->focusedObject(false));
    EXPECT_TRUE(m->isFocusTimeoutPending());
    EventLog log;
    log.listen(*focused);
    InputEvent up = confirmUp();
    EXPECT_TRUE(m->handleInput(up));  // made due, not consumed yet
    EXPECT_EQ(m->confirmPressedDuringTimeout, 1);
    EXPECT_TRUE(log.empty());
    frames().step();
    EXPECT_EQ(log.ids(), (std::vector<int>{3019}));
    EXPECT_EQ(focusedCell(m), "1,0");
    frames().step();
    EXPECT_EQ(focusedCell(m), "1,0");
    frames().step();  // two frames after the confirm the focus goes
    EXPECT_EQ(focusedCell(m), "none");
    EXPECT_EQ(pointerInputMode(), 1);
    EXPECT_EQ(m->rememberedCell.column, 0.0f);
    EXPECT_EQ(m->confirmPressedDuringTimeout, 0);

    // Untouched, the focus goes after the timeout without a confirm.
    log.clear();
    m->handleInput(right);
    m->handleInput(release);
    ASSERT_NE(m->currentItem(), nullptr);
    frames().run(0.95);
    EXPECT_NE(m->currentItem(), nullptr);
    frames().run(0.1);
    EXPECT_EQ(m->currentItem(), nullptr);
    EXPECT_EQ(log.count(3019), 0u);
}

TEST_F(FocusInputTest, ASingleItemIsConfirmedOnceByItsTimeout) {
    FocusManager* m = manager(layer);
    m->setConfirmTimeout(1.0f, false);
    Clickable* only = cellItem(m, 0, 0);
    m->activate(false, false);
    EventLog log;
    log.listen(*only);
    m->focusCell(0, 0, false);
    frames().step(5);
    EXPECT_EQ(log.count(3019), 1u);
}

TEST_F(FocusInputTest, CancelInTheCapturePhase) {
    // The capture pass runs while an object is drawn on top.
    auto* onTop = add<Clickable>(layer);
    onTop->setOnTop(true);
    InputEvent cancel = makeAction("GenericCancel", kInputKeyDown);
    InputEvent other = direction(1, 0);

    FocusManager* closing = manager(layer);
    cellItem(closing, 0, 0);
    closing->closeOnCancel = 1;
    closing->activate(false, false);
    EXPECT_TRUE(layer->dispatchInputCapture(other));  // only cancel is looked at
    EXPECT_FALSE(layer->dispatchInputCapture(cancel));
    EXPECT_FALSE(closing->isActive());

    FocusManager* timed = manager(layer);
    cellItem(timed, 0, 0);
    cellItem(timed, 1, 0);
    timed->setFocusTimeout(2.0f);
    timed->activate(false, false);
    timed->focusCell(1, 0, false);
    EXPECT_FALSE(layer->dispatchInputCapture(cancel));
    EXPECT_EQ(focusedCell(timed), "none");
    EXPECT_FALSE(timed->isFocusTimeoutPending());
    EXPECT_TRUE(timed->isActive());
    EXPECT_TRUE(layer->dispatchInputCapture(cancel));  // nothing left to end
}

TEST_F(FocusInputTest, AModalManagerStopsInputAndRepeats) {
    auto* panel = add<Clickable>(layer);
    FocusManager* below = manager(panel);
    for (int c = 0; c < 5; ++c) cellItem(below, c, 0);
    below->activate(false, false);
    MoveClock clock(*below, frames());
    InputEvent right = direction(1, 0);
    EXPECT_FALSE(panel->dispatchToInputHandlers(right));
    EXPECT_EQ(clock.moves.size(), 1u);

    FocusManager* modal = manager(panel);
    modal->activate(true, false);  // no items: takes nothing, passes nothing
    EXPECT_EQ(FocusManager::activeManagers().front(), modal);
    frames().step(30);
    EXPECT_EQ(clock.moves.size(), 1u);  // the repeat stopped at the modal manager
    EXPECT_EQ(below->heldEvent.type, -1);
    EXPECT_EQ(below->repeatCount, 0);
    // The modal manager takes the direction it cannot use.
    InputEvent left = direction(-1, 0);
    EXPECT_FALSE(panel->dispatchToInputHandlers(left));
    EXPECT_EQ(clock.moves.size(), 1u);
}

TEST_F(FocusInputTest, TheNavigationCountGatesInput) {
    FocusManager* m = activeRow(3);
    InputEvent right = direction(1, 0);
    InputEvent up = directionUp();
    FocusManager::popActive();
    EXPECT_TRUE(m->handleInput(right));
    EXPECT_EQ(focusedCell(m), "0,0");
    FocusManager::pushActive();
    FocusManager::suspendNavigation(0.5f);
    EXPECT_TRUE(m->handleInput(right));
    frames().run(0.45);
    EXPECT_TRUE(m->handleInput(right));
    frames().run(0.1);
    EXPECT_FALSE(m->handleInput(right));
    m->handleInput(up);
    EXPECT_EQ(focusedCell(m), "1,0");
    // Pointer records never reach a manager.
    InputEvent press = makePress(10, 10);
    EXPECT_TRUE(m->handleInput(press));
}

TEST_F(FocusInputTest, PointerInputHidesTheFocusAndNavigationShowsItAgain) {
    FocusManager* m = activeRow(2);
    DisplayObject* focused = m->focusedObject(false);
    ASSERT_TRUE(focused->isFocused());
    usePointerInput();
    EXPECT_FALSE(focused->isFocused());
    EXPECT_EQ(m->focusedObject(false), focused);  // kept
    useTouchInput();
    EXPECT_TRUE(focused->isFocused());
    usePointerInput();
    useGamePadInput();
    EXPECT_TRUE(focused->isFocused());
    // While the pointer rules, a new item is not focused by itself.
    FocusManager* other = manager(layer);
    other->activate(false, false);
    usePointerInput();
    cellItem(other, 0, 0);
    EXPECT_EQ(other->currentItem(), nullptr);
}

TEST_F(FocusInputTest, QuittingDispatchesNothingAndKeepsManagersActive) {
    FocusManager* m = activeRow(3);
    EventLog log;
    log.listen(*m);
    requestQuit();
    EXPECT_TRUE(m->moveFocus(1, 0));
    m->deactivate();
    EXPECT_TRUE(m->isActive());
    EXPECT_EQ(log.ids(), std::vector<int>{FocusManager::FOCUS_MOVED});
}

// A scroll pane's stand-in: records where it is asked to scroll.
class ScrollRecorder : public UIComponent, public FocusScrollContainer {
public:
    DisplayObject* getContent() override { return content; }
    void scrollTo(int32_t easing, float x, float y, float duration, float delay) override {
        calls.push_back({float(easing), x, y, duration, delay});
    }
    DisplayObject* content = nullptr;
    std::vector<std::vector<float>> calls;
};

TEST_F(FocusInputTest, APointerClickMakesTheItemCurrentWithoutNavigationOrScrolling) {
    auto* pane = add<ScrollRecorder>(layer);
    pane->setSize(200.0f, 100.0f);
    auto* content = add<UIComponent>(pane);
    content->setSize(200.0f, 400.0f);
    pane->content = content;
    FocusManager* m = manager(layer);
    m->setScrollContainer(pane);
    Clickable* a = clickable(10, 300, pane->content);
    Clickable* b = clickable(60, 20, pane->content);
    m->addItem(a, 0, 0);
    m->addItem(b, 1, 0);
    m->activate(false, false);
    pane->calls.clear();
    setPointerInput(true);

    EXPECT_TRUE(route(makeTap(70, 35)));  // on b
    EXPECT_TRUE(m->isFocusedObject(b));
    EXPECT_EQ(pointerInputMode(), 1);  // navigation not taken
    EXPECT_TRUE(pane->calls.empty());

    // A navigation move scrolls the focused object to the middle.
    m->moveFocus(-1, 0);
    ASSERT_EQ(pane->calls.size(), 1u);
    const float centred = 400.0f - 300.0f - 30.0f - (100.0f - 30.0f) * 0.5f;
    EXPECT_EQ(pane->calls[0], (std::vector<float>{-1.0f, 10.0f, centred, 0.6f, 0.0f}));
}

TEST_F(FocusInputTest, LayersAreHeldWhileActive) {
    LayerCallLog calls;
    FocusManager* m = manager(layer);
    cellItem(m, 0, 0);
    cellItem(m, 1, 0);
    EventLog log;
    log.listen(*m);
    m->activate(false, false);
    EXPECT_EQ(LayerCallLog::log(), (std::vector<std::string>{"acquire 0", "acquire 2"}));
    EXPECT_EQ(log.count(FocusManager::ACTIVATED), 1u);

    // Again, not in front: to the front with the layers pushed again.
    FocusManager* other = manager(layer);
    other->activate(false, false);
    LayerCallLog::log().clear();
    log.clear();
    m->clearFocus();
    LayerCallLog::log().clear();
    m->activate(false, false);
    EXPECT_EQ(FocusManager::activeManagers().front(), m);
    EXPECT_EQ(LayerCallLog::log(), (std::vector<std::string>{"acquire 2"}));
    EXPECT_EQ(log.count(FocusManager::ACTIVATED), 0u);
    EXPECT_EQ(m->currentItem(), nullptr);  // not refreshed
    LayerCallLog::log().clear();
    m->activate(false, false);  // already in front: nothing
    EXPECT_TRUE(LayerCallLog::log().empty());
    m->activate(false, true);
    EXPECT_EQ(FocusManager::activeManagers().back(), m);

    // The confirm layer follows the current item; deactivating lets all go.
    m->focusCell(0, 0, false);
    EXPECT_EQ(LayerCallLog::log(), (std::vector<std::string>{"acquire 0"}));
    LayerCallLog::log().clear();
    m->deactivate();
    EXPECT_EQ(LayerCallLog::log(), (std::vector<std::string>{"release 0", "release 2"}));
    EXPECT_EQ(log.ids().back(), FocusManager::DEACTIVATED);
}

TEST_F(FocusInputTest, TheMoveSoundNeedsNavigationInputAndAName) {
    FocusManager* m = activeRow(4);
    m->moveSound.fileName = "move.wav";
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_EQ(sounds.calls, std::vector<std::string>{"define move.wav focusManager 0.1"});
    sounds.clear();
    usePointerInput();
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_TRUE(sounds.calls.empty());
    useGamePadInput();
    m->moveSound.fileName.clear();
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(FocusInputTest, KeysReachAManagerThroughItsRoot) {
    FocusManager* m = activeRow(3);
    EXPECT_TRUE(route(direction(1, 0)));
    EXPECT_EQ(focusedCell(m), "1,0");
    m->passInput = 1;
    EXPECT_FALSE(route(directionUp()));
    EXPECT_FALSE(route(direction(1, 0)));  // moved, but reported as not consumed
    EXPECT_EQ(focusedCell(m), "2,0");
}

}  // namespace
}  // namespace keld::testing
