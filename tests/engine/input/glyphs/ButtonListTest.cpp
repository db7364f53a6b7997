// The button-list calls over a stand-in list, and the touch broadcasts around
// the frame's routing.
#include "engine/input/glyphs/ButtonList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

// What the UI's buttons would be; here each writes what it was asked. The
// list's calls carry it as an opaque Button pointer.
class ButtonListStandIn {
public:
    int pane = 0;
    bool released = false;
    ButtonListStandIn* next = nullptr;
    std::vector<std::string>* log = nullptr;
    std::string name;
    void note(const std::string& what, int index = -1) {
        log->push_back(name + " " + what + (index >= 0 ? " " + std::to_string(index) : std::string()));
    }
};

Button* asListButton(ButtonListStandIn* b) { return reinterpret_cast<Button*>(b); }
ButtonListStandIn* standIn(Button* b) { return reinterpret_cast<ButtonListStandIn*>(b); }

ButtonListStandIn* head = nullptr;

ButtonListCalls stubCalls() {
    ButtonListCalls c;
    c.first = [] { return asListButton(head); };
    c.next = [](Button* b) { return asListButton(standIn(b)->next); };
    c.resetPointerPress = [](Button* b, int i) { standIn(b)->note("reset", i); };
    c.releasePointerPress = [](Button* b, int i) { standIn(b)->note("release", i); };
    c.cancelPointerPress = [](Button* b, int i) { standIn(b)->note("cancel", i); };
    c.sameScrollPane = [](Button* a, Button* b) { return standIn(a)->pane == standIn(b)->pane; };
    c.isReleased = [](Button* b) { return standIn(b)->released; };
    c.refreshPrompt = [](Button* b) { standIn(b)->note("prompt"); };
    c.refreshInputState = [](Button* b) { standIn(b)->note("state"); };
    return c;
}

class ButtonListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            buttons[i].name = std::string(1, char('a' + i));
            buttons[i].log = &log;
            buttons[i].next = i < 2 ? &buttons[i + 1] : nullptr;
        }
        buttons[2].pane = 1;
        head = &buttons[0];
        ASSERT_TRUE(installButtonList(stubCalls()));
    }
    void TearDown() override {
        resetButtonList();
        head = nullptr;
        clearQuitRequest();
        Device::setDeviceClass(0);
        Device::switchToTouchInput();
    }
    ButtonListStandIn buttons[3];
    std::vector<std::string> log;
};

TEST_F(ButtonListTest, NothingHappensUntilEveryCallIsInstalled) {
    resetButtonList();
    ButtonListCalls partial = stubCalls();
    partial.sameScrollPane = nullptr;
    EXPECT_FALSE(installButtonList(partial));
    broadcastPointerPress(1);
    cancelOtherPresses(asListButton(&buttons[0]), 1);
    refreshAllPrompts();
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonListTest, BroadcastsReachEveryButton) {
    broadcastPointerPress(2);
    broadcastPointerRelease(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a reset 2", "b reset 2", "c reset 2", "a release 4", "b release 4",
                                             "c release 4"}));
}

TEST_F(ButtonListTest, CancelReachesOtherButtonsByDeviceClassAndInputMode) {
    struct Row {
        const char* name;
        int deviceClass;
        bool gamePad;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"phone: same pane only", 0, false, {"b cancel 5"}},
        {"computer: all others", 2, false, {"b cancel 5", "c cancel 5"}},
        {"phone in game-pad input: all others", 0, true, {"b cancel 5", "c cancel 5"}},
    };
    for (const Row& row : rows) {
        log.clear();
        Device::setDeviceClass(row.deviceClass);
        if (row.gamePad) Device::switchToGamePadInput();
        else Device::switchToTouchInput();
        cancelOtherPresses(asListButton(&buttons[0]), 5);
        EXPECT_EQ(log, row.want) << row.name;
    }
}

TEST_F(ButtonListTest, PromptsRefreshOnButtonsNotReleasedUnlessQuitting) {
    buttons[1].released = true;
    refreshAllPrompts();
    EXPECT_EQ(log, (std::vector<std::string>{"a prompt", "a state", "c prompt", "c state"}));
    log.clear();
    requestQuit();
    refreshAllPrompts();
    EXPECT_TRUE(log.empty());
}

// A 2D layer that notes when it is offered a record.
struct NotingLayer : LayerSlot {
    std::vector<std::string>* log = nullptr;
    bool offerInput(InputEvent& event, bool) override {
        log->push_back("routed " + std::to_string(event.type));
        return false;
    }
};

TEST_F(ButtonListTest, TouchPressBroadcastsBeforeRoutingAndTapAfter) {
    NotingLayer layer;
    layer.log = &log;
    auto* app = new KeldApplication();
    app->set2DLayer(&layer);
    inputEventBuffer().clear();
    for (int type : {kInputPress, kInputTap, kInputDrag}) {
        InputEvent* r = acquireInputEvent();
        ASSERT_NE(r, nullptr);
        r->reset();
        r->index = 3;
        r->type = type;
    }
    InputEvent* pointer = acquireInputEvent();
    ASSERT_NE(pointer, nullptr);
    pointer->set(kInputDevicePointer, kInputRelease, false, 0, 0);
    app->processInput();
    app->set2DLayer(nullptr);
    delete app;
    inputEventBuffer().clear();
    EXPECT_EQ(log, (std::vector<std::string>{"a reset 3", "b reset 3", "c reset 3", "routed 0", "routed 1",
                                             "a release 3", "b release 3", "c release 3", "routed 2", "routed 3"}));
}

}  // namespace
}  // namespace keld
