#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "VirtualController.h"
#include "engine/app/Analytics.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/SdlGamePads.h"

namespace keld::linux_platform {
namespace {

struct RumbleCall {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

int recordRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* call = static_cast<RumbleCall*>(userdata);
    ++call->calls;
    call->low = low;
    call->high = high;
    return 0;
}

std::vector<int> notices;
void recordNotice(Event* event) { notices.push_back(event->type); }

struct AnalyticsRecorder : IAnalytics {
    void logNamedEvent(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
};

// Virtual SDL controllers plugged into the desktop plug-in's game pads; each
// frame reads the pads (the late update) and hands their events on.
class SdlGamePadsTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        Device::setDeviceClass(2);
        Device::setInstance(&device);
        analytics = new AnalyticsRecorder();
        IAnalytics::setInstance(analytics);
        inputEventBuffer().clear();
        notices.clear();
        GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
        pads = SdlGamePads::current();
        ASSERT_NE(pads, nullptr);
        if (!pads->controllersAvailable) GTEST_SKIP() << "no SDL controller subsystem";
        pads->events.addEventListener(GAME_PAD_CONNECTED, FunctionFunctor<Event*>(&recordNotice));
        pads->events.addEventListener(GAME_PAD_DISCONNECTED, FunctionFunctor<Event*>(&recordNotice));
    }
    void TearDown() override {
        controller.release();
        second.release();
        GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
        IAnalytics::resetInstance();
        Device::setInstance(nullptr);
        inputEventBuffer().clear();
        // What the virtual pads made SDL queue stays out of later tests.
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
        PluginTest::TearDown();
    }

    static SDL_VirtualJoystickDesc describe(const char* name = "Test pad") {
        return keld::testing::VirtualController::describe(name);
    }
    void attach() {
        SDL_VirtualJoystickDesc desc = describe();
        desc.userdata = &rumble;
        desc.Rumble = &recordRumble;
        ASSERT_TRUE(controller.plug(desc)) << SDL_GetError();
    }
    void detach() { controller.sendRemoved(); }
    // The button as SDL's state holds it, as the pump leaves it.
    static void hold(keld::testing::VirtualController& pad, int sdlButton, bool down) {
        SDL_JoystickSetVirtualButton(pad.joystick, sdlButton, down ? SDL_PRESSED : SDL_RELEASED);
        SDL_GameControllerUpdate();
    }
    void hold(int sdlButton, bool down) { hold(controller, sdlButton, down); }
    void setAxis(SDL_GameControllerAxis axis, Sint16 value) { controller.setAxis(axis, value); }
    void send(const SDL_Event& event) { plugin.handleEvent(&event); }
    // One frame: the pads read, then handed on; the frame's records.
    std::vector<InputEvent> frame() {
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_LATE);
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }
    // "index:type" of each record, with the player when not 0.
    static std::vector<std::string> described(const std::vector<InputEvent>& records) {
        std::vector<std::string> out;
        for (const InputEvent& r : records) {
            out.push_back(std::to_string(r.index) + ":" + std::to_string(r.type) +
                          (r.player ? "@" + std::to_string(r.player) : ""));
        }
        return out;
    }

    LinuxDevice device{(std::filesystem::create_directories(folder.path), folder.text())};
    DesktopPlugin plugin{folder.text() + "bundle", folder.text() + "documents"};
    SdlGamePads* pads = nullptr;
    AnalyticsRecorder* analytics = nullptr;
    RumbleCall rumble;
    keld::testing::VirtualController controller{[this](const SDL_Event& event) { send(event); }};
    keld::testing::VirtualController second{[this](const SDL_Event& event) { send(event); }};
};

using Lines = std::vector<std::string>;

TEST_F(SdlGamePadsTest, AButtonHeldThreeFramesIsDownThenHeldThenUp) {
    attach();
    EXPECT_TRUE(pads->isConnected(0));
    EXPECT_FALSE(pads->isConnected(1));
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(notices, std::vector<int>{GAME_PAD_CONNECTED});
    EXPECT_EQ(Device::inputMode(), 2);

    hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(described(frame()), Lines{"0:9"});
    EXPECT_EQ(described(frame()), Lines{"0:11"});
    EXPECT_EQ(described(frame()), Lines{"0:11"});
    hold(SDL_CONTROLLER_BUTTON_A, false);
    const std::vector<InputEvent> up = frame();
    EXPECT_EQ(described(up), Lines{"0:10"});
    EXPECT_EQ(up[0].device, kInputDeviceGamePad);
    EXPECT_TRUE(frame().empty());

    // Pressed and let go between two reads: SDL's button event keeps it for
    // the read, so the press is not lost.
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = controller.instanceId;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    send(e);
    EXPECT_EQ(described(frame()), Lines{"1:9"});
    EXPECT_EQ(described(frame()), Lines{"1:10"});
}

TEST_F(SdlGamePadsTest, EveryButtonIsReadInTheFramesOrder) {
    attach();
    frame();
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        SDL_JoystickSetVirtualButton(controller.joystick, b, SDL_PRESSED);
    }
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // Both directions of an axis pressed read as centred: no direction.
    SDL_JoystickSetVirtualButton(controller.joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(controller.joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_RELEASED);
    SDL_GameControllerUpdate();
    // A, B, X, Y, LB, LT, RB, RT; the direction pad (left, up); the stick
    // clicks, Start, Back. Guide, Misc and the paddles have no button.
    EXPECT_EQ(described(frame()), (Lines{"0:9", "1:9", "2:9", "3:9", "4:9", "5:9", "6:9", "7:9", "13:9", "11:9",
                                         "15:9", "16:9", "10:9", "17:9"}));
}

TEST_F(SdlGamePadsTest, SticksCarryTheirAxesAndTriggersPressBeyondHalfway) {
    attach();
    frame();
    setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // A virtual trigger's full axis range is the trigger's 0-32767: this is
    // about a third in.
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -10000);
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(described(records), (Lines{"7:9", "8:9"}));
    EXPECT_FLOAT_EQ(records[1].y, 1.0f) << "SDL's y grows downward";
    EXPECT_FLOAT_EQ(records[1].x, 0.0f);

    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    records = frame();
    ASSERT_EQ(described(records), (Lines{"7:11", "8:11"}));
    EXPECT_NEAR(records[1].x, 0.5f, 1e-3);

    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    records = frame();
    ASSERT_EQ(described(records), (Lines{"7:10", "8:10"}));
    EXPECT_FLOAT_EQ(records[1].x, 0.0f);
    EXPECT_FLOAT_EQ(records[1].y, 0.0f);
    EXPECT_TRUE(frame().empty());
}

TEST_F(SdlGamePadsTest, TheDirectionPadGoesUpOnlyWhenItsAxisIsBackAtZero) {
    attach();
    frame();
    hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(described(records), Lines{"13:9"});
    EXPECT_FLOAT_EQ(records[0].x, -1.0f);
    EXPECT_TRUE(frame().empty()) << "no held events";
    // Straight over to the right: right goes down, left stays down.
    SDL_JoystickSetVirtualButton(controller.joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(described(frame()), Lines{"14:9"});
    EXPECT_TRUE(pads->isDown(0, kPadDpadLeft));
    hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(described(frame()), (Lines{"13:10", "14:10"}));
    // Up and down on the other axis.
    hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(described(frame()), Lines{"12:9"});
    hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(described(frame()), Lines{"12:10"});
}

TEST_F(SdlGamePadsTest, TheFirstPadAnnouncesItselfOnceAndKeepsTheScreenAwake) {
    EXPECT_TRUE(device.idleTimerEnabled());
    attach();
    EXPECT_EQ(analytics->names, Lines{"Controller Connected"});
    EXPECT_FALSE(device.idleTimerEnabled());
    EXPECT_EQ(pads->playerIndexOf(controller.instanceId), 0);
    EXPECT_EQ(SDL_JoystickGetPlayerIndex(controller.joystick), 0);
    // SDL reporting the same pad again changes nothing.
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    again.cdevice.which = controller.deviceIndex;
    send(again);
    EXPECT_EQ(pads->listedCount(), 1);
    frame();
    EXPECT_EQ(notices, std::vector<int>{GAME_PAD_CONNECTED});
    EXPECT_EQ(analytics->names.size(), 1u);
}

TEST_F(SdlGamePadsTest, SeveralPadsEachReadIntoTheirOwnPlayer) {
    attach();
    ASSERT_TRUE(second.plug(describe("Second pad"))) << SDL_GetError();
    EXPECT_EQ(pads->playerIndexOf(second.instanceId), 1);
    EXPECT_EQ(SDL_JoystickGetPlayerIndex(second.joystick), 1);
    frame();
    EXPECT_EQ(notices, std::vector<int>{GAME_PAD_CONNECTED}) << "no notice for the second";
    EXPECT_EQ(analytics->names.size(), 1u);

    // The second pad's A held: its own row, not the first pad's.
    hold(second, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(described(frame()), Lines{"0:9@1"});
    EXPECT_TRUE(pads->isDown(1, kPadA));
    EXPECT_FALSE(pads->isDown(0, kPadA));
    EXPECT_TRUE(pads->isDown(-1, kPadA));
    hold(controller, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(described(frame()), (Lines{"0:9", "0:11@1"}));

    // The first pad goes: its A goes up, the second keeps index 1 and its A.
    controller.sendRemoved();
    controller.release();
    EXPECT_EQ(described(frame()), (Lines{"0:11@1", "0:10"}));
    EXPECT_EQ(pads->playerIndexOf(second.instanceId), 1);
    EXPECT_EQ(described(frame()), Lines{"0:11@1"});
    // A pad arriving now takes the free index 0, never a second 1.
    ASSERT_TRUE(controller.plug(describe("Third pad"))) << SDL_GetError();
    EXPECT_EQ(pads->playerIndexOf(controller.instanceId), 0);
    EXPECT_EQ(notices, std::vector<int>{GAME_PAD_CONNECTED});
}

TEST_F(SdlGamePadsTest, WithOnePadAtATimeANewPadReplacesTheOld) {
    pads->multiplePads = false;
    attach();
    frame();
    device.setIdleTimerEnabled(true);  // as if something else let it sleep
    ASSERT_TRUE(second.plug(describe("Second pad"))) << SDL_GetError();
    EXPECT_EQ(pads->listedCount(), 1);
    EXPECT_EQ(pads->playerIndexOf(controller.instanceId), -1);
    EXPECT_EQ(pads->playerIndexOf(second.instanceId), 0);
    EXPECT_FALSE(device.idleTimerEnabled());
    frame();
    EXPECT_EQ(notices, (std::vector<int>{GAME_PAD_CONNECTED, GAME_PAD_DISCONNECTED, GAME_PAD_CONNECTED}));
    EXPECT_EQ(analytics->names.size(), 2u);
    hold(second, SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(described(frame()), Lines{"2:9"});
}

TEST_F(SdlGamePadsTest, TheLastPadGoingReleasesItsButtonsAndLetsTheScreenSleep) {
    attach();
    hold(SDL_CONTROLLER_BUTTON_A, true);
    hold(SDL_CONTROLLER_BUTTON_Y, true);
    frame();
    detach();
    EXPECT_TRUE(device.idleTimerEnabled());
    EXPECT_EQ(described(frame()), (Lines{"0:10", "3:10"}));
    EXPECT_TRUE(pads->padStates.empty());
    EXPECT_EQ(notices, (std::vector<int>{GAME_PAD_CONNECTED, GAME_PAD_DISCONNECTED}));
    EXPECT_EQ(Device::inputMode(), 0);
    EXPECT_FALSE(pads->hasControllers());
    EXPECT_FALSE(device.hasHapticsOs);
    EXPECT_TRUE(frame().empty());
}

TEST_F(SdlGamePadsTest, AFullFrameAddsNothingAndReleasesWaitForRoom) {
    attach();
    hold(SDL_CONTROLLER_BUTTON_A, true);
    hold(SDL_CONTROLLER_BUTTON_B, true);
    frame();
    for (int i = 0; i < IGamePad::kQueueCapacity; ++i) pads->pushEvent(kPadY, kInputPadAxis, 0.0f, 0.0f, 3);
    hold(SDL_CONTROLLER_BUTTON_X, true);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_LATE);
    EXPECT_EQ(pads->pendingEventCount(), IGamePad::kQueueCapacity);
    EXPECT_FALSE(pads->isDown(0, kPadX)) << "read later, not lost";
    EXPECT_EQ(frame().size(), size_t(IGamePad::kQueueCapacity));
    EXPECT_EQ(described(frame()), (Lines{"0:11", "1:11", "2:9", "3:10@3"}));

    // The pad goes while only one event fits: one release now, the other in
    // the next frame; the row stays until both went.
    for (int i = 0; i < IGamePad::kQueueCapacity - 1; ++i) pads->pushEvent(kPadY, kInputPadAxis, 0.0f, 0.0f, 3);
    hold(SDL_CONTROLLER_BUTTON_X, false);
    detach();
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), size_t(IGamePad::kQueueCapacity));
    EXPECT_EQ(described({records.back()}), Lines{"0:10"});
    EXPECT_FALSE(pads->padStates.empty());
    EXPECT_EQ(described(frame()), (Lines{"1:10", "2:10", "3:10@3"}));
    EXPECT_TRUE(pads->padStates.empty());
}

TEST_F(SdlGamePadsTest, WithoutAPadDiscoveryRescansAboutOnceASecond) {
    // Attached without SDL's added event reaching the pads: only a rescan
    // finds it.
    keld::testing::VirtualController unseen{[](const SDL_Event&) {}};
    const int perSecond = int(std::ceil(1.0 / frameStep()));
    auto framesUntilListed = [&](int limit) {
        int frames = 0;
        while (pads->listedCount() == 0 && frames < limit) {
            frame();
            GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE);
            ++frames;
        }
        return frames;
    };
    // The clock runs from the start: the first rescan comes within a second.
    ASSERT_TRUE(unseen.plug(describe()));
    // A discovery still running: no new one.
    pads->discovering = true;
    EXPECT_EQ(framesUntilListed(2 * perSecond), 2 * perSecond);
    EXPECT_EQ(pads->listedCount(), 0);
    pads->discovering = false;
    EXPECT_EQ(framesUntilListed(2 * perSecond), 1) << "the clock ran on: asked at once";
    EXPECT_FALSE(pads->discovering);
    frame();
    EXPECT_EQ(notices, std::vector<int>{GAME_PAD_CONNECTED});

    // Gone and back without SDL's events: the next rescan waits its second.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = unseen.instanceId;
    send(removed);
    const int frames = framesUntilListed(3 * perSecond);
    EXPECT_GE(frames, perSecond - 1);
    EXPECT_LE(frames, perSecond + 1);

    pads->autoDiscovery = false;
    send(removed);
    EXPECT_EQ(framesUntilListed(2 * perSecond), 2 * perSecond) << "no discovery when it is off";
    unseen.release();
}

TEST_F(SdlGamePadsTest, AForwardedControllerIsNeverUsed) {
    ASSERT_TRUE(controller.plug(describe("Forwarded Controller"))) << SDL_GetError();
    EXPECT_EQ(pads->listedCount(), 0);
    EXPECT_EQ(pads->playerIndexOf(controller.instanceId), -1);
    EXPECT_EQ(pads->controllerCount(), 0);
    EXPECT_FALSE(pads->isConnected(0));
    hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(analytics->names.empty());
    EXPECT_TRUE(device.idleTimerEnabled());
    // Nor does a rescan take it.
    pads->startDiscovery();
    GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE);
    EXPECT_EQ(pads->listedCount(), 0);
}

TEST_F(SdlGamePadsTest, HapticsRumbleByTheTable) {
    EXPECT_FALSE(device.playHaptic(6)) << "no pad, no haptics";
    attach();
    EXPECT_TRUE(device.hasHapticsOs);
    EXPECT_TRUE(device.playHaptic(6));
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_EQ(rumble.low, rumbleForKind(6)->lowFrequency);
    EXPECT_EQ(rumble.high, rumbleForKind(6)->highFrequency);
    EXPECT_FALSE(device.playHaptic(2));
    EXPECT_EQ(rumble.calls, 1);
    // Heavier kinds rumble harder.
    EXPECT_LT(rumbleForKind(4)->lowFrequency, rumbleForKind(5)->lowFrequency);
    EXPECT_LT(rumbleForKind(5)->lowFrequency, rumbleForKind(6)->lowFrequency);
}

TEST_F(SdlGamePadsTest, EventsOfUnknownControllersAreIgnored) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 12345;
    send(e);
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 12345;
    send(e);
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = 99;
    send(e);
    pads->tick();
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(notices.empty());
}

TEST(ShakeCounter, CountsShakesOfABurst) {
    ShakeCounter counter;
    const struct {
        const char* name;
        float x;
        double t;
        int count;
    } rows[] = {
        {"at rest", 1.0f, 0.0, 0},       {"first shake", 3.0f, 0.1, 1},  {"still above", 3.0f, 0.2, 0},
        {"back", 1.0f, 0.3, 0},          {"second shake", -3.0f, 0.5, 2}, {"back", 1.0f, 0.6, 0},
        {"after a pause", 3.0f, 2.0, 1}, {"at rest again", 1.0f, 2.1, 0},
    };
    for (const auto& row : rows) EXPECT_EQ(counter.feed(row.x, 0.0f, 0.0f, row.t), row.count) << row.name;
}

}  // namespace
}  // namespace keld::linux_platform
