// A steady frame of key reports must not touch the heap: the key lists keep
// their capacity and the raw records reuse their storage.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/InputEventBuffer.h"
#include "engine/input/KeyState.h"

namespace {

using namespace keld;

TEST(InputAllocation, AFrameOfKeyReportsDoesNotAllocate) {
    resetKeyState();
    setKeyboardPresent(true);
    inputEventBuffer().clear();
    EXPECT_EQ(countAllocations([] {
                  for (int key = kKeyA; key < kKeyA + 32; ++key) setKeyState(key, true);
                  for (int key = kKeyA; key < kKeyA + 32; ++key) setKeyState(key, false);
                  inputEventBuffer().swap();
                  swapKeyStateBuffers();
              }),
              0);
    EXPECT_EQ(readKeys().pressedKeys.size(), 32u);
    resetKeyState();
    inputEventBuffer().clear();
}

}  // namespace
