#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "PlatformTestSupport.h"
#include "SdlTestEvents.h"
#include "support/TestClock.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/input/KeyState.h"
#include "engine/input/TextEntry.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"
#include <cstring>
#include <string>
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/SdlInputBridge.h"

namespace keld::linux_platform {
namespace {

using testing::sdlFingerEvent;
using testing::sdlKeyEvent;
using testing::sdlMouseButtonEvent;

class SdlInputBridgeTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        resetKeyState();
        setStageSize(480.0f, 320.0f);
        inputEventBuffer().clear();
    }
    void TearDown() override {
        inputEventBuffer().clear();
        resetKeyState();
        PluginTest::TearDown();
    }
    void send(const SDL_Event& event) { plugin.handleEvent(&event); }
    // The frame's records.
    std::vector<InputEvent> frame() {
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }
    static SDL_Event key(Uint32 type, SDL_Scancode code) { return sdlKeyEvent(type, code); }
    static SDL_Event mouseButton(Uint32 type, int x, int y) { return sdlMouseButtonEvent(type, x, y); }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        return sdlFingerEvent(type, id, x, y, 0.5f);
    }

    FakeClockScope clock;
    DesktopPlugin plugin{folder.text() + "bundle", folder.text() + "documents"};
};

TEST_F(SdlInputBridgeTest, ScancodesBecomeKeyCodes) {
    const struct {
        SDL_Scancode scancode;
        int code;
    } rows[] = {
        {SDL_SCANCODE_W, 27},       {SDL_SCANCODE_ESCAPE, 75}, {SDL_SCANCODE_KP_0, 85}, {SDL_SCANCODE_F19, 59},
        {SDL_SCANCODE_RSHIFT, 1},   {SDL_SCANCODE_A, 5},       {SDL_SCANCODE_0, 31},    {SDL_SCANCODE_9, 40},
        {SDL_SCANCODE_F12, 52},     {SDL_SCANCODE_F13, 53},    {SDL_SCANCODE_PAGEDOWN, 84},
        {SDL_SCANCODE_KP_9, 94},    {SDL_SCANCODE_RGUI, 3},    {SDL_SCANCODE_LCTRL, 2},
    };
    for (const auto& row : rows) {
        send(key(SDL_KEYDOWN, row.scancode));
        std::vector<InputEvent> records = frame();
        ASSERT_EQ(records.size(), 1u) << row.code;
        EXPECT_EQ(records[0].device, kInputDeviceKeyboard);
        EXPECT_EQ(records[0].index, row.code) << SDL_GetScancodeName(row.scancode);
        send(key(SDL_KEYUP, row.scancode));
        frame();
    }
    // A key without a code writes nothing.
    send(key(SDL_KEYDOWN, SDL_SCANCODE_F24));
    EXPECT_TRUE(frame().empty());
}

TEST_F(SdlInputBridgeTest, AClickAtTheCentreIsAPressAndATap) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 240, 160));
    send(mouseButton(SDL_MOUSEBUTTONUP, 240, 160));
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, kInputPress);
    EXPECT_EQ(records[1].type, kInputTap);
    EXPECT_EQ(records[1].tapCount, 1);
    for (const InputEvent& r : records) {
        EXPECT_EQ(r.index, 0);
        EXPECT_FLOAT_EQ(r.x, 240.0f);
        EXPECT_FLOAT_EQ(r.y, 160.0f);
    }
    // A click held past the tap delay is a plain release; y grows upward.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 320));
    clock.clock.advance(0.3);
    send(mouseButton(SDL_MOUSEBUTTONUP, 0, 320));
    records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].type, kInputRelease);
    EXPECT_EQ(records[1].tapCount, 0);
    EXPECT_FLOAT_EQ(records[0].y, 0.0f);
}

TEST_F(SdlInputBridgeTest, QuickClicksNearbyCountUp) {
    const struct {
        const char* name;
        int x;
        double gap;
        int tapCount;
    } rows[] = {
        {"first", 100, 0.0, 1}, {"quick and near", 110, 0.1, 2}, {"40 units away", 150, 0.1, 1}, {"too late", 150, 0.3, 1},
    };
    for (const auto& row : rows) {
        clock.clock.advance(row.gap);
        send(mouseButton(SDL_MOUSEBUTTONDOWN, row.x, 100));
        send(mouseButton(SDL_MOUSEBUTTONUP, row.x, 100));
        std::vector<InputEvent> records = frame();
        ASSERT_EQ(records.size(), 2u) << row.name;
        EXPECT_EQ(records[0].tapCount, row.tapCount) << row.name;
        EXPECT_EQ(records[1].type, kInputTap) << row.name;
        EXPECT_EQ(records[1].tapCount, row.tapCount) << row.name;
    }
}

TEST_F(SdlInputBridgeTest, MovesOfAFingerMergeIntoOneDragAFrame) {
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    send(finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f));  // arms the drag only
    send(finger(SDL_FINGERMOTION, 7, 0.7f, 0.5f));
    send(finger(SDL_FINGERMOTION, 7, 0.8f, 0.4f));
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, kInputPress);
    EXPECT_FLOAT_EQ(records[0].value, 0.5f);
    EXPECT_EQ(records[1].type, kInputDrag);
    EXPECT_NEAR(records[1].deltaX, 0.2f * 480.0f, 1e-3);
    EXPECT_NEAR(records[1].deltaY, 0.1f * 320.0f, 1e-3);
    EXPECT_NEAR(records[1].x, 0.8f * 480.0f, 1e-3);

    // After the swap the next move starts a new record.
    send(finger(SDL_FINGERMOTION, 7, 0.9f, 0.4f));
    records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].deltaX, 0.1f * 480.0f, 1e-3);

    // A moved finger ends in a release, not a tap.
    send(finger(SDL_FINGERUP, 7, 0.9f, 0.4f));
    records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kInputRelease);
}

// Through SDL's own queue, as the pump receives them.
TEST_F(SdlInputBridgeTest, ARestingFingerWritesPressureChangesAndNoDrag) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto pushed = [this](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event out;
        ASSERT_EQ(SDL_PeepEvents(&out, 1, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION), 1);
        send(out);
    };
    pushed(sdlFingerEvent(SDL_FINGERDOWN, 3, 0.25f, 0.5f, 0.2f));
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 3, 0.25f, 0.5f, 0.6f));
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].type, kInputPressure);
    EXPECT_EQ(records[1].index, 0);
    EXPECT_EQ(records[1].tapCount, 1);
    EXPECT_FLOAT_EQ(records[1].value, 0.6f);
    EXPECT_FLOAT_EQ(records[1].x, 120.0f);
    EXPECT_FLOAT_EQ(records[1].y, 160.0f);
    EXPECT_FLOAT_EQ(records[1].deltaX, 0.0f);

    // The pressure armed nothing: the first move still only arms the drag,
    // the next writes it.
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 3, 0.5f, 0.5f, 0.6f));
    EXPECT_TRUE(frame().empty());
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 3, 0.75f, 0.5f, 0.7f));
    records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kInputDrag);
    EXPECT_FLOAT_EQ(records[0].value, 0.7f);
    EXPECT_NEAR(records[0].deltaX, 120.0f, 1e-3);

    // A pressure change is no move: a quick release after one is a tap.
    pushed(sdlFingerEvent(SDL_FINGERUP, 3, 0.75f, 0.5f, 0.0f));
    frame();
    pushed(sdlFingerEvent(SDL_FINGERDOWN, 4, 0.25f, 0.5f, 0.2f));
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 4, 0.25f, 0.5f, 0.3f));
    pushed(sdlFingerEvent(SDL_FINGERUP, 4, 0.25f, 0.5f, 0.0f));
    records = frame();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].type, kInputPressure);
    EXPECT_EQ(records[2].type, kInputTap);

    // The press position follows a pressure change: moved away, pressed in
    // place, then a step within the slop and a quick release is a tap.
    clock.clock.advance(1.0);
    pushed(sdlFingerEvent(SDL_FINGERDOWN, 5, 0.25f, 0.5f, 0.2f));
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 5, 0.5f, 0.5f, 0.2f));
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 5, 0.5f, 0.5f, 0.4f));
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 5, 0.5f + 1.0f / 480.0f, 0.5f, 0.4f));
    pushed(sdlFingerEvent(SDL_FINGERMOTION, 5, 0.5f + 2.0f / 480.0f, 0.5f, 0.4f));
    pushed(sdlFingerEvent(SDL_FINGERUP, 5, 0.5f, 0.5f, 0.0f));
    records = frame();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].type, kInputPressure);
    EXPECT_EQ(records[2].type, kInputDrag);
    EXPECT_EQ(records[3].type, kInputTap);

    // The mouse has no pressure: a motion in place writes nothing.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    frame();
    send(testing::sdlMouseMotionEvent(100, 100));
    EXPECT_TRUE(frame().empty());
    send(mouseButton(SDL_MOUSEBUTTONUP, 100, 100));
    frame();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(SdlInputBridgeTest, FingersTakeTheFirstFreeSlotAndBadPositionsAreDropped) {
    for (SDL_FingerID id = 0; id < 9; ++id) send(finger(SDL_FINGERDOWN, id, 0.1f * float(id), 0.5f));
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 9u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(records[i].index, i);
    EXPECT_EQ(records[7].index, 7);
    EXPECT_EQ(records[8].index, 7) << "a ninth finger shares slot 7";
    send(finger(SDL_FINGERUP, 2, 0, 0));
    send(finger(SDL_FINGERDOWN, 20, NAN, 0.5f));
    send(finger(SDL_FINGERDOWN, 21, 5.0f, -1.0f));
    records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].index, 2);
    EXPECT_FLOAT_EQ(records[1].x, 480.0f);
    EXPECT_FLOAT_EQ(records[1].y, 320.0f);
}

TEST_F(SdlInputBridgeTest, TheWheelWritesAPointerRecord) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    send(e);
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].device, kInputDevicePointer);
    EXPECT_EQ(records[0].type, kInputWheel);
    EXPECT_EQ(records[0].index, 2);
    EXPECT_GT(records[0].deltaY, 0.0f);
}

TEST_F(SdlInputBridgeTest, MouseEventsMadeFromTouchesAreIgnored) {
    SDL_Event e = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    e.button.which = SDL_TOUCH_MOUSEID;
    send(e);
    SDL_Event f = finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    f.tfinger.touchId = SDL_MOUSE_TOUCHID;
    send(f);
    EXPECT_TRUE(frame().empty());
}

TEST_F(SdlInputBridgeTest, FocusLossReleasesHeldKeys) {
    send(key(SDL_KEYDOWN, SDL_SCANCODE_W));
    frame();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(lost);
    plugin.handleInterrupts();
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kInputKeyUp);
    EXPECT_EQ(records[0].index, 27);
}

std::vector<std::string> typedSdlInputBridge;
void onSdlInputBridgeTyped(Event* event) { typedSdlInputBridge.push_back(static_cast<DataEvent*>(event)->getString("text")); }

TEST_F(SdlInputBridgeTest, TypedTextArrivesOnTheNextUpdate) {
    typedSdlInputBridge.clear();
    textEntryEvents().clear();
    textEntryDispatcher().addEventListener(kTextEntryTyped, FunctionFunctor<Event*>(&onSdlInputBridgeTyped));
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "\xc3\xa9");
    send(e);
    // A field filled to its end without a terminator is read up to its size.
    std::memset(e.text.text, 'a', sizeof(e.text.text));
    send(e);
    EXPECT_TRUE(typedSdlInputBridge.empty());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    textEntryDispatcher().removeEventListener(kTextEntryTyped, FunctionFunctor<Event*>(&onSdlInputBridgeTyped));
    ASSERT_EQ(typedSdlInputBridge.size(), 2u);
    EXPECT_EQ(typedSdlInputBridge[0], "\xc3\xa9");
    EXPECT_EQ(typedSdlInputBridge[1], std::string(sizeof(e.text.text), 'a'));
}

}  // namespace
}  // namespace keld::linux_platform
