// The on-screen stick and the game-pad map driven as the desktop plug-in
// drives them: SDL mouse and finger events through the plug-in's input
// bridge, the pad's stick and its connection through an SDL virtual
// joystick that the plug-in's game pads open, and each frame's records
// routed by the application's own input phase (the action matcher turns the
// pad's stick and WASD into "Move").
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include "PlatformTestSupport.h"
#include "SdlTestEvents.h"
#include "VirtualController.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/input/AnalogStick.h"
#include "engine/ui/input/GamePadMap.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/SdlGamePads.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using linux_platform::DesktopPlugin;
using linux_platform::LinuxDevice;
using linux_platform::SdlGamePads;

// The stick's base, 100 wide at stage (100, 100): its middle is stage
// (150, 150), window point (150, 170) of the 480 x 320 window. The knob is
// 20 wide: 40 units of travel.
constexpr int kSdlStickMiddleX = 150;
constexpr int kSdlStickMiddleY = 170;

class StickThroughSdlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(folder.path);
        device = std::make_unique<LinuxDevice>(folder.text());
        Device::setInstance(device.get());
        plugin = std::make_unique<DesktopPlugin>(folder.text() + "bundle", folder.text() + "documents");
        registerDefaultInputActions();
        InputActionController::instance()->reset();
        InputActionController::instance()->setBaseLayer(8);
        inputEventBuffer().clear();
    }
    void TearDown() override {
        pad.release();
        GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
        InputActionController::instance()->reset();
        resetInputActions();
        inputEventBuffer().clear();
        UiTest::TearDown();
        plugin.reset();
        Device::setInstance(nullptr);
        device.reset();
    }

    AnalogStick* stick() {
        auto* s = addToLayer<AnalogStick>();
        s->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 100);
        s->setChildColor(AnalogStick::KNOB_ID, 0x808080, 20, 20);
        s->setInputAction("Move");
        s->layout();
        s->setPosition(100, 100, 0);
        log.listen(*s, "s");
        return s;
    }
    static float knobOffsetX(AnalogStick& s) { return s.knobSprite()->x - s.background()->x; }
    static float knobOffsetY(AnalogStick& s) { return s.knobSprite()->y - s.background()->y; }

    // Frames as the program runs them: the pads' tick, the input phase over
    // what SDL gave, then the update. The pads are read late in the update
    // and handed to the buffer in the next one (their flush): the input phase
    // of the frame after that routes them.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            if (SdlGamePads* pads = SdlGamePads::current()) pads->tick();
            application->processInput();
            frames().step();
        }
    }
    void send(const SDL_Event& event) { plugin->handleEvent(&event); }
    void mouseButton(bool down, int x, int y) {
        send(sdlMouseButtonEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, x, y));
    }
    void mouseMotion(int x, int y) { send(sdlMouseMotionEvent(x, y)); }
    // A finger at a window point (SDL reports them normalised).
    void finger(Uint32 type, SDL_FingerID id, int x, int y) {
        send(sdlFingerEvent(type, id, float(x) / 480.0f, float(y) / 320.0f, 1.0f));
    }

    // -1 to 1 as a stick's axis.
    void setLeftX(float value) { pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, Sint16(value * 32767.0f)); }

    TemporaryFolder folder;
    std::unique_ptr<LinuxDevice> device;
    std::unique_ptr<DesktopPlugin> plugin;
    EventLog log;
    VirtualController pad{[this](const SDL_Event& event) { send(event); }};
};

TEST_F(StickThroughSdlTest, AMouseDragMovesTheKnobAndTheValues) {
    AnalogStick* s = stick();
    frame();
    mouseButton(true, kSdlStickMiddleX, kSdlStickMiddleY);
    frame();
    ASSERT_TRUE(s->tracking);
    EXPECT_EQ(s->getTouchIndex(), 0);
    // The first move only starts the drag; the second goes past the travel.
    mouseMotion(kSdlStickMiddleX + 10, kSdlStickMiddleY);
    mouseMotion(kSdlStickMiddleX + 60, kSdlStickMiddleY);
    frame(3);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 40.0f);
    EXPECT_NEAR(s->getValueX(), 1.0f, 1e-5f);
    EXPECT_NEAR(s->getValueY(), 0.0f, 1e-5f);
    // Window y runs down, the stick's up: 20 points up is half its travel up.
    mouseMotion(kSdlStickMiddleX, kSdlStickMiddleY - 20);
    frame();
    EXPECT_NEAR(s->getValueX(), 0.0f, 1e-5f);
    EXPECT_NEAR(s->getValueY(), 0.5f, 1e-5f);
    mouseButton(false, kSdlStickMiddleX, kSdlStickMiddleY - 20);
    frame();
    EXPECT_FALSE(s->tracking);
    EXPECT_FLOAT_EQ(knobOffsetY(*s), 0.0f);
    EXPECT_FLOAT_EQ(s->getValueY(), 0.0f);
    EXPECT_EQ(log.count(Button::PRESSED), 1u);
    EXPECT_EQ(log.count(Button::RELEASED), 1u);
}

TEST_F(StickThroughSdlTest, ASecondFingerIsIgnoredAndTheTrackedOneEndsItOutside) {
    AnalogStick* s = stick();
    frame();
    finger(SDL_FINGERDOWN, 7, kSdlStickMiddleX, kSdlStickMiddleY);
    frame();
    ASSERT_TRUE(s->tracking);
    const int32_t tracked = s->getTouchIndex();
    finger(SDL_FINGERDOWN, 8, kSdlStickMiddleX + 20, kSdlStickMiddleY + 20);
    finger(SDL_FINGERMOTION, 7, kSdlStickMiddleX - 10, kSdlStickMiddleY);
    finger(SDL_FINGERMOTION, 7, kSdlStickMiddleX - 30, kSdlStickMiddleY);
    frame(3);
    EXPECT_EQ(s->getTouchIndex(), tracked);
    EXPECT_NEAR(s->getValueX(), -0.75f, 1e-5f);
    // The other finger's moves and release leave the knob alone.
    finger(SDL_FINGERMOTION, 8, kSdlStickMiddleX + 30, kSdlStickMiddleY + 40);
    finger(SDL_FINGERMOTION, 8, kSdlStickMiddleX + 40, kSdlStickMiddleY + 40);
    finger(SDL_FINGERUP, 8, kSdlStickMiddleX + 40, kSdlStickMiddleY + 40);
    frame();
    EXPECT_TRUE(s->tracking);
    EXPECT_NEAR(s->getValueX(), -0.75f, 1e-5f);
    // Dragged off the base, still tracked; let go out there, it stops.
    finger(SDL_FINGERMOTION, 7, 400, kSdlStickMiddleY);
    frame();
    EXPECT_TRUE(s->tracking);
    EXPECT_NEAR(s->getValueX(), 1.0f, 1e-5f);
    finger(SDL_FINGERUP, 7, 400, kSdlStickMiddleY);
    frame();
    EXPECT_FALSE(s->tracking);
    EXPECT_EQ(s->getTouchIndex(), -1);
    EXPECT_FLOAT_EQ(s->getValueX(), 0.0f);
    EXPECT_EQ(log.count(Button::PRESSED), 1u);
    EXPECT_EQ(log.count(Button::RELEASED), 1u);
}

TEST_F(StickThroughSdlTest, TheVirtualPadShowsTheMapAndItsLeftStickMovesTheKnob) {
    GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
    SdlGamePads* pads = SdlGamePads::current();
    ASSERT_NE(pads, nullptr);
    if (!pads->controllersAvailable) GTEST_SKIP() << "no SDL controller subsystem";
    AnalogStick* s = stick();
    // Made once the plug-in's pads are the current service, as in a program.
    auto* map = addToLayer<GamePadMap>("Arial.ttf");
    frame();
    EXPECT_FLOAT_EQ(map->container->alpha, 0.0f);

    ASSERT_TRUE(pad.plug(VirtualController::describe("Stick test pad"))) << SDL_GetError();
    frame();
    EXPECT_FLOAT_EQ(map->container->alpha, 1.0f);
    const InputAction* onA = nullptr;
    for (const InputAction* action : allInputActions()) {
        if (action->layer == 8 && action->padButton == kPadA && !onA) onA = action;
    }
    ASSERT_NE(onA, nullptr);
    EXPECT_EQ(map->labels[kPadA]->getText(), onA->getDisplayName());

    setLeftX(1.0f);
    frame(3);
    ASSERT_TRUE(s->tracking);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 40.0f) << "R - k right of the base";
    frame(3);
    EXPECT_NEAR(s->getValueX(), 1.0f, 1e-4f);
    setLeftX(0.5f);
    frame(3);
    // The pad's half way reaches the stick through "Move"'s response curve,
    // and the knob stands that reading times R right of the base.
    const float reading = findInputAction("Move")->applyResponseCurve(0.5f, 0.0f).x;
    ASSERT_GT(reading, 0.0f);
    EXPECT_NEAR(knobOffsetX(*s), reading * 50.0f, 0.01f);
    setLeftX(0.0f);
    frame(3);
    EXPECT_FALSE(s->tracking);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 0.0f);
    EXPECT_EQ(log.count(Button::PRESSED), 1u);
    EXPECT_EQ(log.count(Button::RELEASED), 1u);

    pad.sendRemoved();
    frame(3);
    EXPECT_FLOAT_EQ(map->container->alpha, 0.0f);
}

}  // namespace
}  // namespace keld::testing
