#include "engine/input/GamePad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/LocalisationHooks.h"

namespace keld {
namespace {

class GamePadTest : public ::testing::Test {
protected:
    void SetUp() override {
        inputEventBuffer().clear();
        Device::setDeviceClass(2);
        Device::switchToDefaultInput();
    }
    void TearDown() override {
        IGamePad::resetCurrent();
        inputEventBuffer().clear();
    }

    // The records flush wrote, made readable.
    std::vector<InputEvent> swapped() {
        inputEventBuffer().swap();
        InputEventBuffer& buffer = inputEventBuffer();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }

    IGamePad pad;
};

class CountingApplication : public KeldApplication {
public:
    void onGamePadChanged() override { ++changes; }
    int changes = 0;
};

std::vector<int> noticeIds;
void recordNotice(Event* event) { noticeIds.push_back(event->type); }

// Each event carries its pad: the record's player and that pad's row of the
// button table, so a second pad's held button is not read on pad 0.
TEST_F(GamePadTest, EventsCarryTheirPadIntoRecordAndRow) {
    const struct {
        int button, type, pad;
    } pushes[] = {
        {kPadA, kInputPadButtonDown, 2}, {kPadB, kInputPadButtonDown, 0}, {kPadA, kInputPadAxis, 2},
        {kPadX, kInputPadButtonDown, 16},  // no such pad: dropped whole
        {kPadX, kInputPadButtonDown, -1},
    };
    for (const auto& p : pushes) pad.pushEvent(p.button, p.type, 0.0f, 0.0f, p.pad);
    EXPECT_EQ(pad.pendingEventCount(), 3);
    ASSERT_EQ(pad.padStates.size(), 3u);
    EXPECT_TRUE(pad.isDown(2, kPadA));
    EXPECT_FALSE(pad.isDown(0, kPadA));
    EXPECT_FALSE(pad.isDown(1, kPadA));
    EXPECT_TRUE(pad.isDown(-1, kPadA));
    EXPECT_TRUE(pad.isDown(0, kPadB));
    EXPECT_FALSE(pad.isDown(-1, kPadX));
    pad.pushEvent(kPadA, kInputPadButtonUp, 0.0f, 0.0f, 2);
    EXPECT_FALSE(pad.isDown(-1, kPadA));
    pad.flush();
    const std::vector<InputEvent> records = swapped();
    ASSERT_EQ(records.size(), 4u);
    const int players[] = {2, 0, 2, 2};
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].player, players[i]) << i;
    // The older call is pad 0's.
    pad.addPadEvent(kPadY, kInputPadButtonDown, 0.0f, 0.0f);
    EXPECT_TRUE(pad.isDown(0, kPadY));
    EXPECT_FALSE(pad.isDown(2, kPadY));
}

TEST_F(GamePadTest, DeadZoneScalesFromItsEdge) {
    struct Row {
        const char* name;
        float x, y;
        float wantX, wantY;
    };
    const Row rows[] = {
        {"inside", 0.1f, 0.1f, 0.0f, 0.0f},
        {"full", 1.0f, 0.0f, 1.0f, 0.0f},
        {"halfway", 0.6f, 0.0f, 0.5f, 0.0f},
    };
    pad.stickDeadZone = 0.2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pad.addPadEvent(kPadLeftStick, kInputPadAxis, row.x, row.y);
        pad.flush();
        std::vector<InputEvent> records = swapped();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NEAR(records[0].x, row.wantX, 1e-5);
        EXPECT_NEAR(records[0].y, row.wantY, 1e-5);
        EXPECT_EQ(records[0].device, kInputDeviceGamePad);
        EXPECT_EQ(records[0].index, kPadLeftStick);
        EXPECT_EQ(records[0].tapCount, 1);
        EXPECT_EQ(records[0].deltaX, records[0].x);
    }
    // Only the sticks have a dead zone.
    pad.addPadEvent(kPadDpadUp, kInputPadAxis, 0.1f, 0.1f);
    pad.flush();
    EXPECT_NEAR(swapped().at(0).x, 0.1f, 1e-6);
}

TEST_F(GamePadTest, ButtonDownRefusesRowsAndButtonsOutsideTheTable) {
    pad.buttonStates.assign(2, IGamePad::ButtonRow{});
    pad.buttonStates[1][0] = 1;
    struct Row {
        const char* name;
        int pad, button;
        bool down;
    };
    const Row rows[] = {
        {"any pad", -1, 0, true}, {"negative button", 0, -1, false}, {"button 18", 0, 18, false},
        {"pad beyond", 5, 0, false}, {"pad 1", 1, 0, true},          {"pad 0", 0, 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pad.isButtonDown(row.pad, row.button), row.down) << row.name;
    }
}

TEST_F(GamePadTest, OutOfRangeButtonsAreQueuedButNeverWriteTheTable) {
    pad.addPadEvent(-1, kInputPadButtonDown, 0, 0);
    pad.addPadEvent(18, kInputPadButtonDown, 0, 0);
    EXPECT_EQ(pad.getQueuedCount(), 2);
    ASSERT_EQ(pad.buttonStates.size(), 0u);
    pad.addPadEvent(17, kInputPadButtonDown, 0, 0);
    ASSERT_EQ(pad.buttonStates.size(), 1u);
    for (int b = 0; b < kGamePadButtonCount; ++b) EXPECT_EQ(pad.buttonStates[0][b], b == 17 ? 1 : 0) << b;
}

TEST_F(GamePadTest, NonFiniteValuesAreDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pad.addPadEvent(kPadLeftStick, kInputPadAxis, nan, 0.0f);
    pad.addPadEvent(kPadLeftStick, kInputPadAxis, 0.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(pad.getQueuedCount(), 0);
    EXPECT_FALSE(pad.isButtonDown(0, kPadLeftStick));
}

TEST_F(GamePadTest, TurningOnTwiceNotifiesOnce) {
    CountingApplication app;
    noticeIds.clear();
    pad.active = false;
    pad.events.addEventListener(GAME_PAD_CONNECTED, FunctionFunctor<Event*>(&recordNotice));
    pad.setActive(true);
    pad.setActive(true);
    Device::switchToDefaultInput();  // flush switches again
    pad.flush();
    EXPECT_EQ(noticeIds, std::vector<int>{GAME_PAD_CONNECTED});
    EXPECT_EQ(Device::inputMode(), 2);
    EXPECT_EQ(app.changes, 1);

    pad.setActive(false);
    pad.flush();
    EXPECT_EQ(Device::inputMode(), 0);
    EXPECT_EQ(app.changes, 2);
}

TEST_F(GamePadTest, InactivePadsLoseTheirEvents) {
    pad.setActive(false);
    pad.addPadEvent(kPadA, kInputPadButtonDown, 0, 0);
    EXPECT_EQ(pad.getQueuedCount(), 1);
    pad.flush();
    EXPECT_EQ(pad.getQueuedCount(), 0);
    EXPECT_TRUE(swapped().empty());
    EXPECT_TRUE(pad.isButtonDown(0, kPadA));
}

TEST_F(GamePadTest, AFloodQueues128AndTheTableFollowsAll) {
    // 200 events, alternating presses and releases of every button; the last
    // ones fall past the queue but still set the table.
    for (int i = 0; i < 200; ++i) {
        const int button = i % kGamePadButtonCount;
        pad.addPadEvent(button, (i / kGamePadButtonCount) % 2 == 0 ? kInputPadButtonDown : kInputPadButtonUp, 0, 0);
    }
    EXPECT_EQ(pad.getQueuedCount(), IGamePad::kQueueCapacity);
    EXPECT_EQ(pad.getLastQueuedButton(), 127 % kGamePadButtonCount);
    // Events 198 and 199 (buttons 0 and 1, round 11: up) came last.
    EXPECT_FALSE(pad.isButtonDown(0, 0));
    EXPECT_FALSE(pad.isButtonDown(0, 1));
    // Round 10 (events 180-197) pressed buttons 0-17; 2-17 stay down.
    EXPECT_TRUE(pad.isButtonDown(0, 2));
    EXPECT_TRUE(pad.isButtonDown(0, 17));
    pad.flush();
    EXPECT_EQ(swapped().size(), 128u);
}

TEST_F(GamePadTest, AStickIsHeldFromItsAxisEventUntilItsUp) {
    pad.addPadEvent(kPadRightStick, kInputPadAxis, 0.5f, 0.0f);
    EXPECT_TRUE(pad.isButtonDown(0, kPadRightStick));
    pad.addPadEvent(kPadRightStick, kInputPadAxis, 0.0f, 0.0f);
    EXPECT_TRUE(pad.isButtonDown(0, kPadRightStick));
    pad.addPadEvent(kPadRightStick, kInputPadButtonUp, 0.0f, 0.0f);
    EXPECT_FALSE(pad.isButtonDown(0, kPadRightStick));
    EXPECT_EQ(pad.getLastQueuedType(), kInputPadButtonUp);
}

TEST_F(GamePadTest, HoldTimeRunsOnTheApplicationClock) {
    resetFrameClock();
    setFrameRate(30.0f);
    for (int i = 0; i < 3; ++i) countFrame();
    pad.addPadEvent(kPadB, kInputPadButtonDown, 0, 0);
    for (int i = 0; i < 6; ++i) countFrame();
    float pressed = -1.0f;
    EXPECT_NEAR(pad.getHoldTime(kPadB, &pressed), 0.2f, 1e-4);
    EXPECT_NEAR(pressed, 0.1f, 1e-5);
    EXPECT_EQ(pad.getHoldTime(kPadX), 0.0f);
    resetFrameClock();
}

TEST(GamePadNames, NamesAndDisplayNames) {
    EXPECT_STREQ(IGamePad::getButtonName(8), "L");
    EXPECT_STREQ(IGamePad::getButtonName(15), "L");
    EXPECT_STREQ(IGamePad::getButtonName(10), "Pause");
    EXPECT_STREQ(IGamePad::getButtonName(18), "");
    EXPECT_STREQ(IGamePad::getButtonName(-1), "");
    EXPECT_EQ(IGamePad::getButtonDisplayName(10), getLabel(201));
    EXPECT_EQ(IGamePad::getButtonDisplayName(17), "Select");
}

class ConnectedPad : public IGamePad {
public:
    bool isConnected(int pad) override { return pad == 0; }
};

TEST(GamePadService, SetCurrentAndTheLocalisationHook) {
    // The platform's start-up installs the hook; tests that reset the
    // localisation hooks take it away.
    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    IGamePad* platform = new ConnectedPad();
    IGamePad::setCurrent(platform);
    EXPECT_EQ(IGamePad::current(), platform);
    EXPECT_TRUE(localisationHooks().isGamePadConnected(0));
    EXPECT_FALSE(localisationHooks().isGamePadConnected(1));
    IGamePad::resetCurrent();
    EXPECT_EQ(IGamePad::current(), IGamePad::defaultInstance());
    EXPECT_FALSE(localisationHooks().isGamePadConnected(0));
}

TEST(GamePadService, UpdateAnimationsFlushesTheCurrentPad) {
    inputEventBuffer().clear();
    IGamePad::current()->addPadEvent(kPadY, kInputPadButtonDown, 0, 0);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
    EXPECT_EQ(IGamePad::current()->getQueuedCount(), 0);
    EXPECT_EQ(inputEventBuffer().pendingCount(), 1);
    inputEventBuffer().clear();
}

}  // namespace
}  // namespace keld
