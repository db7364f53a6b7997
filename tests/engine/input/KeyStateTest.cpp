// Key state: the write and read buffers, the frame's lists, the records every
// report writes, focus loss and the held-key table.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/KeyState.h"

namespace keld {
namespace {

struct KeyRecord {
    int type;
    int index;
    bool operator==(const KeyRecord&) const = default;
};

class KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetKeyState();
        setHeldKeyHandler(nullptr);
        inputEventBuffer().clear();
        setKeyboardPresent(true);
    }
    void TearDown() override {
        resetKeyState();
        setHeldKeyHandler(nullptr);
        inputEventBuffer().clear();
    }
    // Ends the frame as the application does: the raw records of the frame,
    // then the key swap on INPUT_BEGIN.
    static std::vector<KeyRecord> nextFrame() {
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        GlobalEvents::dispatchEvent(GlobalEvents::INPUT_BEGIN);
        std::vector<KeyRecord> out;
        for (int i = 0; i < buffer.readCount(); ++i) {
            const InputEvent& r = buffer.readEvents()[i];
            EXPECT_EQ(r.device, kInputDeviceKeyboard);
            EXPECT_EQ(r.tapCount, 1);
            out.push_back({r.type, r.index});
        }
        return out;
    }
    static void fillRawBuffer() {
        while (acquireInputEvent()) {
        }
    }
    static bool down(int key) {
        KeyState state;
        EXPECT_TRUE(readKeyState(key, state));
        return state.down;
    }
};

TEST_F(KeyStateTest, ARepeatWritesARecordButIsPressedOnce) {
    setKeyState(kKeyA + 22, true);  // W
    setKeyState(kKeyA + 22, true);
    const std::vector<KeyRecord> records = nextFrame();
    EXPECT_EQ(records, (std::vector<KeyRecord>{{kInputKeyDown, 27}, {kInputKeyDown, 27}}));
    EXPECT_EQ(readKeys().pressedKeys, std::vector<int32_t>{27});
    EXPECT_TRUE(readKeys().releasedKeys.empty());
    EXPECT_TRUE(down(27));
    EXPECT_EQ(keyFrame(), 1);
    // The next frame's lists start empty and the key stays down.
    EXPECT_TRUE(nextFrame().empty());
    EXPECT_TRUE(readKeys().pressedKeys.empty());
    EXPECT_TRUE(down(27));
    EXPECT_EQ(readKeys().keys[27].pressFrame, 0);
}

TEST_F(KeyStateTest, APressAndReleaseInOneFrameIsInBothLists) {
    setKeyState(kKeySpace, true);
    setKeyState(kKeySpace, false);
    nextFrame();
    EXPECT_EQ(readKeys().pressedKeys, std::vector<int32_t>{kKeySpace});
    EXPECT_EQ(readKeys().releasedKeys, std::vector<int32_t>{kKeySpace});
    EXPECT_FALSE(down(kKeySpace));
    EXPECT_EQ(readKeys().keys[kKeySpace].releaseFrame, 0);
}

TEST_F(KeyStateTest, WithoutAKeyboardTheBuffersNeverSwap) {
    setKeyboardPresent(false);
    setKeyState(kKeySpace, true);
    EXPECT_EQ(nextFrame().size(), 1u) << "the record is written all the same";
    EXPECT_TRUE(readKeys().pressedKeys.empty());
    EXPECT_FALSE(down(kKeySpace));
    EXPECT_EQ(keyFrame(), 0);
}

TEST_F(KeyStateTest, ReleaseAllKeysReleasesLowestCodeFirst) {
    setKeyState(kKeyEscape, true);
    setKeyState(kKeyA, true);
    nextFrame();
    releaseAllKeys();
    EXPECT_EQ(nextFrame(), (std::vector<KeyRecord>{{kInputKeyUp, kKeyA}, {kInputKeyUp, kKeyEscape}}));
    EXPECT_EQ(readKeys().releasedKeys, (std::vector<int32_t>{kKeyA, kKeyEscape}));

    // With the raw buffer full the state still changes, and no record is
    // written.
    setKeyState(kKeyEscape, true);
    setKeyState(kKeyA, true);
    fillRawBuffer();
    releaseAllKeys();
    EXPECT_EQ(inputEventBuffer().pendingCount(), InputEventBuffer::kCapacity);
    inputEventBuffer().swap();
    GlobalEvents::dispatchEvent(GlobalEvents::INPUT_BEGIN);
    EXPECT_FALSE(down(kKeyA));
    EXPECT_FALSE(down(kKeyEscape));
}

TEST_F(KeyStateTest, FocusLossReleasesHeldKeys) {
    setKeyState(kKeyA + 22, true);
    nextFrame();
    runFocusLossSteps();
    EXPECT_EQ(nextFrame(), (std::vector<KeyRecord>{{kInputKeyUp, 27}}));
    EXPECT_FALSE(down(27));
}

TEST_F(KeyStateTest, CodesOutsideTheTableChangeNothing) {
    for (int key : {kKeyCount, -1, 1 << 20}) {
        setKeyState(key, true);
        EXPECT_EQ(inputEventBuffer().pendingCount(), 0) << key;
        KeyState state;
        state.pressFrame = 42;
        EXPECT_FALSE(readKeyState(key, state)) << key;
        EXPECT_EQ(state.pressFrame, 42);
    }
    nextFrame();
    EXPECT_TRUE(readKeys().pressedKeys.empty());
}

TEST_F(KeyStateTest, AFloodFillsTheFrameAndTheStateFollowsEveryReport) {
    // 300 reports: each key of 0..99 pressed, then 0..99 released, then
    // 0..99 pressed again.
    for (int round = 0; round < 3; ++round) {
        for (int key = 0; key < 100; ++key) setKeyState(key, round != 1);
    }
    EXPECT_EQ(nextFrame().size(), static_cast<size_t>(InputEventBuffer::kCapacity));
    EXPECT_EQ(readKeys().pressedKeys.size(), 200u);
    EXPECT_EQ(readKeys().releasedKeys.size(), 100u);
    for (int key = 0; key < 100; ++key) EXPECT_TRUE(down(key)) << key;
    EXPECT_FALSE(down(100));
}

TEST_F(KeyStateTest, HeldKeysAreATableOfTheirOwn) {
    setHeldKeyValue(kKeyShift, 2.5);
    EXPECT_TRUE(isShiftHeld());
    clearHeldKey(kKeyShift);
    EXPECT_FALSE(isShiftHeld());

    // With a handler installed, focus loss clears the held entries and leaves
    // the key state alone.
    setHeldKeyHandler([](int, bool) {});
    setKeyState(kKeyShift, true);
    setHeldKeyValue(kKeyShift, 1.0);
    nextFrame();
    releaseAllKeys();
    EXPECT_FALSE(isShiftHeld());
    EXPECT_TRUE(nextFrame().empty());
    EXPECT_TRUE(down(kKeyShift));
}

TEST(KeyNames, TheTableNamesEveryCode) {
    struct Row {
        int code;
        const char* name;
    };
    const Row rows[] = {{0, "UNDEFINED"}, {4, "FN"},         {27, "W"},          {31, "0"},
                        {59, "F19"},      {67, "\\"},        {75, "ESC"},        {84, "PAGE_DOWN"},
                        {85, "NP_0"},     {100, "NUMPAD_FWD_SLASH"}, {102, "NUMPAD_CLEAR"}};
    for (const Row& row : rows) {
        EXPECT_EQ(keyName(row.code), row.name) << row.code;
        EXPECT_EQ(keyCodeOfName(row.name), row.code) << row.name;
    }
    EXPECT_EQ(keyName(103), "");
    EXPECT_EQ(keyName(-1), "");
    EXPECT_EQ(keyCodeOfName("w"), -1);
}

}  // namespace
}  // namespace keld
