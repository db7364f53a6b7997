#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "PlatformTestSupport.h"
#include "VirtualController.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/GlobalEvents.h"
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

// A virtual SDL controller plugged into the desktop plug-in's game pads.
class SdlGamePadsTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        Device::setDeviceClass(2);
        Device::setInstance(&device);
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
        GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
        Device::setInstance(nullptr);
        inputEventBuffer().clear();
        PluginTest::TearDown();
    }

    void attach() {
        SDL_VirtualJoystickDesc desc = keld::testing::VirtualController::describe("Test pad");
        desc.userdata = &rumble;
        desc.Rumble = &recordRumble;
        ASSERT_TRUE(controller.plug(desc)) << SDL_GetError();
    }
    void detach() { controller.sendRemoved(); }
    void button(Uint32 type, int sdlButton) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = controller.instanceId;
        e.cbutton.button = Uint8(sdlButton);
        send(e);
    }
    void setAxis(SDL_GameControllerAxis axis, Sint16 value) { controller.setAxis(axis, value); }
    void send(const SDL_Event& event) { plugin.handleEvent(&event); }
    // Flushes the pads as the frame does and returns the frame's records.
    std::vector<InputEvent> frame() {
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }

    LinuxDevice device{(std::filesystem::create_directories(folder.path), folder.text())};
    DesktopPlugin plugin{folder.text() + "bundle", folder.text() + "documents"};
    SdlGamePads* pads = nullptr;
    RumbleCall rumble;
    keld::testing::VirtualController controller{[this](const SDL_Event& event) { send(event); }};
};

TEST_F(SdlGamePadsTest, APressHeldTwoTicksThenReleased) {
    attach();
    EXPECT_TRUE(pads->isConnected(0));
    EXPECT_FALSE(pads->isConnected(1));
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(notices, std::vector<int>{GAME_PAD_CONNECTED});
    EXPECT_EQ(Device::inputMode(), 2);

    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    pads->tick();
    pads->tick();
    button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 4u);
    const int types[] = {kInputPadButtonDown, kInputPadAxis, kInputPadAxis, kInputPadButtonUp};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].device, kInputDeviceGamePad);
        EXPECT_EQ(records[i].index, 0);
        EXPECT_EQ(records[i].type, types[i]) << i;
    }
}

TEST_F(SdlGamePadsTest, ButtonsMapToTheirCodes) {
    attach();
    const struct {
        int sdl, code;
    } rows[] = {{SDL_CONTROLLER_BUTTON_Y, 3},         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
                {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 6}, {SDL_CONTROLLER_BUTTON_START, 10},
                {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 14},   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 16},
                {SDL_CONTROLLER_BUTTON_BACK, 17}};
    for (const auto& row : rows) {
        button(SDL_CONTROLLERBUTTONDOWN, row.sdl);
        button(SDL_CONTROLLERBUTTONUP, row.sdl);
        std::vector<InputEvent> records = frame();
        ASSERT_EQ(records.size(), 2u) << row.code;
        EXPECT_EQ(records[0].index, row.code);
        EXPECT_EQ(records[1].type, kInputPadButtonUp);
    }
}

TEST_F(SdlGamePadsTest, SticksPointUpAndTriggersPressBeyondHalfway) {
    attach();
    frame();
    setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // A virtual trigger's full axis range is the trigger's 0-32767: this is
    // about a third in.
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -10000);
    pads->tick();
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].index, 7);
    EXPECT_EQ(records[0].type, kInputPadButtonDown);
    EXPECT_EQ(records[1].index, 8);
    EXPECT_EQ(records[1].type, kInputPadButtonDown);
    EXPECT_FLOAT_EQ(records[1].y, 1.0f);
    EXPECT_FLOAT_EQ(records[1].x, 0.0f);

    setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    pads->tick();
    records = frame();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, kInputPadButtonUp);
    EXPECT_EQ(records[1].type, kInputPadButtonUp);
}

TEST_F(SdlGamePadsTest, DetachingWhileAButtonIsHeldReleasesIt) {
    attach();
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    frame();
    detach();
    std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kInputPadButtonUp);
    EXPECT_EQ(records[0].index, 0);
    EXPECT_EQ(notices, (std::vector<int>{GAME_PAD_CONNECTED, GAME_PAD_DISCONNECTED}));
    EXPECT_EQ(Device::inputMode(), 0);
    EXPECT_FALSE(pads->hasControllers());
    EXPECT_FALSE(device.hasHapticsOs);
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
