// Input records: copies never carry the consumed flag, set() and a new record
// start from known values, and the time comes from the process clock.
#include <gtest/gtest.h>

#include "support/TestClock.h"
#include "engine/app/InputEventBuffer.h"

namespace keld {
namespace {

TEST(InputRecord, CopiesAreNeverConsumed) {
    InputEvent taken;
    taken.setNamed("jump", 77, kInputDeviceKeyboard, kInputKeyDown, false, 1, 2);
    taken.consumed = true;

    InputEvent copy(taken);
    EXPECT_FALSE(copy.consumed);
    EXPECT_EQ(copy.actionName, "jump");
    EXPECT_EQ(copy.actionId, 77u);

    InputEvent assigned;
    assigned.consumed = true;
    assigned = taken;
    EXPECT_FALSE(assigned.consumed);
    EXPECT_EQ(assigned.device, kInputDeviceKeyboard);
    EXPECT_EQ(assigned.type, kInputKeyDown);

    InputEvent& self = taken;
    taken = self;
    EXPECT_FALSE(taken.consumed);
    EXPECT_EQ(taken.actionName, "jump") << "assigned to itself, the name stays";
}

TEST(InputRecord, SetAndANewRecordStartFromKnownValues) {
    FakeClockScope clock(10.0, 1'750'000'123'456'789);
    InputEvent fresh;
    EXPECT_EQ(fresh.device, kInputDeviceTouch);
    EXPECT_EQ(fresh.timeSeconds, 1'750'000'123);
    EXPECT_EQ(fresh.timeMicroseconds, 456'789);
    EXPECT_EQ(fresh.actionId, 0u);
    EXPECT_FALSE(fresh.isAxis);

    InputEvent record;
    record.index = 5;
    record.tapCount = 3;
    record.value = 0.5f;
    record.actionName = "old";
    record.actionId = 4;
    record.consumed = true;
    clock.clock.advance(2.5);
    record.set(kInputDeviceKeyboard, kInputKeyDown, false, 3, 4);
    EXPECT_EQ(record.index, 0);
    EXPECT_EQ(record.tapCount, 0);
    EXPECT_EQ(record.deltaX, 3.0f);
    EXPECT_EQ(record.deltaY, 4.0f);
    EXPECT_EQ(record.x, 3.0f);
    EXPECT_EQ(record.value, 0.0f);
    EXPECT_TRUE(record.actionName.empty());
    EXPECT_EQ(record.actionId, 0u);
    EXPECT_FALSE(record.consumed);
    EXPECT_EQ(record.timeSeconds, 1'750'000'125);
    EXPECT_EQ(record.timeMicroseconds, 956'789);

    record.setNamed("fire", 0xFFFF'FFFF'0000'0001ull, kInputDevicePointer, kInputDrag, true, 1, 2);
    EXPECT_EQ(record.actionId, 0xFFFF'FFFF'0000'0001ull) << "the id keeps all 64 bits";
    EXPECT_TRUE(record.isAxis);
    record.reset();
    EXPECT_EQ(record.device, kInputDeviceTouch);
    EXPECT_TRUE(record.actionName.empty());
    EXPECT_FALSE(record.isAxis);
}

}  // namespace
}  // namespace keld
