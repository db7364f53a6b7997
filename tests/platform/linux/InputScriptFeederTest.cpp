#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/TextEntry.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/InputScriptFeeder.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/SdlGamePads.h"
#include "support/LogCapture.h"

namespace keld::linux_platform {
namespace {

std::string typed;
void onTyped(Event* event) { typed += static_cast<DataEvent*>(event)->getString("text"); }

// The desktop plug-in's window on SDL's offscreen driver (no display needed),
// its game pads current, pumped by hand frame by frame.
class InputScriptFeederTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Device::setDeviceClass(2);
        Device::setInstance(&device);
        resetKeyState();
        inputEventBuffer().clear();
        textEntryEvents().clear();
        typed.clear();
        textEntryDispatcher().addEventListener(kTextEntryTyped, FunctionFunctor<Event*>(&onTyped));
        plugin.setFirstSize(640, 360);
        if (!plugin.openWindow()) GTEST_SKIP() << "no window can open here (SDL's offscreen driver or OpenGL ES)";
        setStageSize(640.0f, 360.0f);
        GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
    }
    void TearDown() override {
        plugin.closeWindow();
        GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
        textEntryDispatcher().removeEventListener(kTextEntryTyped, FunctionFunctor<Event*>(&onTyped));
        textEntryEvents().clear();
        Device::setInstance(nullptr);
        inputEventBuffer().clear();
        resetKeyState();
        if (!driver) ::unsetenv("SDL_VIDEODRIVER");
        PluginTest::TearDown();
    }
    void setScript(const char* text) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(text, error)) << error;
        plugin.setInputScript(std::move(script));
    }
    // The game thread's input for one frame: keys, pads (read, then handed
    // on), records and text.
    std::vector<InputEvent> frame() {
        swapKeyStateBuffers();
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_LATE);
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
        textEntryEvents().deliver();
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }

    const char* driver = nullptr;
    LinuxDevice device{(std::filesystem::create_directories(folder.path), folder.text())};
    DesktopPlugin plugin{folder.text() + "bundle", folder.text() + "documents"};
};

TEST_F(InputScriptFeederTest, StepsReachTheEngineOnTheirFrames) {
    setScript("2 key down D\n"
              "3 click 160 90\n"
              "4 key up D\n"
              "5 text hi\n"
              "6 pad attach\n"
              "8 pad button a down\n"
              "8 pad axis leftx 1\n"
              "10 pad button a up\n"
              "10 pad axis leftx 0\n"
              "12 pad detach\n");
    struct Row {
        int frame;
        bool keyD;
        bool click;
        const char* text;
        bool padConnected;
        bool padA;
        bool stickRight;
    };
    const Row rows[] = {
        {0, false, false, "", false, false, false},   {1, false, false, "", false, false, false},
        {2, true, false, "", false, false, false},    {3, true, true, "", false, false, false},
        {4, false, false, "", false, false, false},   {5, false, false, "hi", false, false, false},
        {6, false, false, "hi", true, false, false},  {7, false, false, "hi", true, false, false},
        {8, false, false, "hi", true, true, true},    {9, false, false, "hi", true, true, true},
        {10, false, false, "hi", true, false, false}, {11, false, false, "hi", true, false, false},
        {12, false, false, "hi", false, false, false}, {13, false, false, "hi", false, false, false},
    };
    IGamePad* pads = IGamePad::current();
    ASSERT_NE(SdlGamePads::current(), nullptr);
    const char* hint = SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    const std::string hintBefore = hint ? hint : "(none)";
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "frame " << r.frame);
        plugin.pumpEvents(r.frame);
        const std::vector<InputEvent> records = frame();
        KeyState d;
        ASSERT_TRUE(readKeyState(kKeyA + 3, d));
        EXPECT_EQ(d.down, r.keyD);
        std::vector<int> pointer;
        bool stickRight = false;
        for (const InputEvent& e : records) {
            if (e.device == kInputDeviceTouch) {
                pointer.push_back(e.type);
                // Window points, y down, to stage units, y up.
                EXPECT_FLOAT_EQ(e.x, 160.0f);
                EXPECT_FLOAT_EQ(e.y, 270.0f);
            }
            if (e.device == kInputDeviceGamePad && e.index == kPadLeftStick && e.x > 0.99f) stickRight = true;
        }
        const std::vector<int> click{kInputPress, kInputTap};
        EXPECT_EQ(pointer, r.click ? click : std::vector<int>());
        EXPECT_EQ(typed, r.text);
        EXPECT_EQ(pads->hasControllers(), r.padConnected);
        EXPECT_EQ(pads->isButtonDown(0, kPadA), r.padA);
        EXPECT_EQ(stickRight, r.stickRight);
    }
    // The pad let SDL's joysticks report without the focus only while it was there.
    hint = SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    EXPECT_EQ(hint ? hint : "(none)", hintBefore);
}

TEST_F(InputScriptFeederTest, AMouseDragPressesDragsAndReleasesOneSlot) {
    // The first move after a press only arms the drag (the bridge's rule), so
    // the drag record comes with the second.
    setScript("1 mouse move 90 90\n"
              "2 mouse down 100 90\n"
              "3 mouse move 110 90\n"
              "4 mouse move 160 80\n"
              "5 mouse up 170 80\n"
              "6 mouse move 200 200\n");
    struct Row {
        int frame;
        std::vector<int> types;
        float x, y;
    };
    // Stage units: y up from the bottom of the 360-point window.
    const Row rows[] = {
        {1, {}, 0, 0},
        {2, {kInputPress}, 100, 270},
        {3, {}, 0, 0},
        {4, {kInputDrag}, 160, 280},
        // The pointer reaches the point, then the button comes up there.
        {5, {kInputDrag, kInputRelease}, 170, 280},
        {6, {}, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "frame " << r.frame);
        plugin.pumpEvents(r.frame);
        std::vector<int> types;
        for (const InputEvent& e : frame()) {
            if (e.device != kInputDeviceTouch) continue;
            types.push_back(e.type);
            EXPECT_EQ(e.index, 0);
            EXPECT_FLOAT_EQ(e.x, r.x);
            EXPECT_FLOAT_EQ(e.y, r.y);
        }
        EXPECT_EQ(types, r.types);
    }
}

TEST_F(InputScriptFeederTest, StepsAfterAnAttachWaitForThePadsArrival) {
    // Pressed on the attach's own pump, A would go down before the game pads
    // open the pad, and they would never see it.
    setScript("6 pad attach\n6 pad button a down\n6 key down D\n");
    plugin.pumpEvents(6);
    frame();
    EXPECT_TRUE(IGamePad::current()->hasControllers());
    EXPECT_EQ(plugin.inputScript()->fedSteps(), 1u);
    plugin.pumpEvents(6);
    frame();
    EXPECT_TRUE(IGamePad::current()->isButtonDown(0, kPadA));
    KeyState d;
    ASSERT_TRUE(readKeyState(kKeyA + 3, d));
    EXPECT_TRUE(d.down);
}

TEST_F(InputScriptFeederTest, APadPressAndItsReleaseOfLaterFramesAreSeenByTwoPumps) {
    // A late pump that catches up on frames 2 to 4 at once: the pad is read
    // once a pump, so the release must wait or the press is never seen.
    // Steps of one frame still go together.
    setScript("1 pad attach\n2 pad button a down\n2 pad button b down\n3 pad button a up\n3 pad button b up\n"
              "4 key down D\n");
    plugin.pumpEvents(1);
    frame();
    ASSERT_TRUE(IGamePad::current()->hasControllers());
    plugin.pumpEvents(4);
    frame();
    EXPECT_TRUE(IGamePad::current()->isButtonDown(0, kPadA));
    EXPECT_TRUE(IGamePad::current()->isButtonDown(0, kPadB));
    plugin.pumpEvents(4);
    frame();
    EXPECT_FALSE(IGamePad::current()->isButtonDown(0, kPadA));
    EXPECT_FALSE(IGamePad::current()->isButtonDown(0, kPadB));
    EXPECT_FALSE(plugin.inputScript()->done()) << "a later frame's step waits for the next pump";
    plugin.pumpEvents(4);
    frame();
    KeyState d;
    ASSERT_TRUE(readKeyState(kKeyA + 3, d));
    EXPECT_TRUE(d.down);
    EXPECT_TRUE(plugin.inputScript()->done());
}

TEST_F(InputScriptFeederTest, LongTextArrivesWholeAndACrowdedFrameSpillsIntoTheNext) {
    // 40 keys (40 events), a text of 200 bytes (7) and 30 clicks (90) on one
    // frame pass a pump's 128: the last clicks wait for the next pump.
    std::string text;
    for (int i = 0; i < 40; ++i) text += "1 key down A\n";
    const std::string typedText = std::string(100, 'x') + std::string(50, 'y') + "\xc3\xa9" + std::string(48, 'z');
    text += "1 text " + typedText + "\n";
    for (int i = 0; i < 30; ++i) text += "1 click 10 10\n";
    setScript(text.c_str());
    plugin.pumpEvents(1);
    frame();
    EXPECT_LT(plugin.inputScript()->fedSteps(), 71u) << "one pump takes at most its share";
    EXPECT_EQ(typed, typedText);
    plugin.pumpEvents(1);
    frame();
    EXPECT_TRUE(plugin.inputScript()->done());
}

TEST_F(InputScriptFeederTest, TheMainLoopFeedsTheScriptAndReportsWhatItDidNotReach) {
    keld::test::LogCapture log;
    setScript("1 key down D\n3 key up D\n100000 key down E\n");
    setFrameRate(60.0f);
    plugin.setFrameLimit(30);
    EXPECT_EQ(plugin.runMainLoop(), 0);
    plugin.closeWindow();
    EXPECT_EQ(log.matching("input script: 1 key down D").size(), 1u);
    EXPECT_EQ(log.matching("input script: 3 key up D").size(), 1u);
    EXPECT_TRUE(log.matching("input script: 100000").empty());
    EXPECT_EQ(log.matching("1 step from line 3 (frame 100000) on not reached").size(), 1u);
}

}  // namespace
}  // namespace keld::linux_platform
