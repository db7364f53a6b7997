// The desktop's text view: SDL's text and editing keys reach the focused
// view (not the key state), its edits reach the engine's field within the
// field's limit, and Return and Escape end editing.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "SdlTestEvents.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/input/KeyState.h"
#include "engine/input/TextEntry.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/TextFieldBridge.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/LinuxInputTextField.h"
#include "platform/linux/LinuxTextViewPlatform.h"
#include "support/TestClock.h"

namespace keld::linux_platform {
namespace {

struct LinuxViewHeard : ReferenceObject {
    void hear(Event* event) {
        const auto* values = dynamic_cast<DataEvent*>(event);
        lines.push_back(std::to_string(event->type) + " '" + (values ? values->getString("text") : "") + "' " +
                        std::to_string(values ? values->getInt("esc") : 0));
    }
    std::vector<std::string> lines;
};

class LinuxTextViewTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        resetKeyState();
        setStageSize(480.0f, 320.0f);
        inputEventBuffer().clear();
        textEntryEvents().clear();
        previous_ = setTextViewPlatform(&linuxTextViewPlatform());
        textEntryDispatcher().addEventListenerForAll(SpecificFunctor<LinuxViewHeard, Event*>(&heard, &LinuxViewHeard::hear));
        field = std::make_unique<InputTextField>(1, 240.0f, 100.0f, 200.0f, 40.0f);
        field->activate();
        field->requestFocus();
        syncTextFields();
    }
    void TearDown() override {
        field.reset();
        syncTextFields();
        textEntryDispatcher().removeEventListenersOf(&heard);
        setTextViewPlatform(previous_);
        textEntryEvents().clear();
        inputEventBuffer().clear();
        resetKeyState();
        PluginTest::TearDown();
    }
    LinuxInputTextField* view() const { return static_cast<LinuxInputTextField*>(bridgedTextView(field.get())); }
    void send(const SDL_Event& event) { plugin.handleEvent(&event); }
    void type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof(e.text.text) - 1);
        send(e);
    }
    void press(SDL_Scancode code) {
        send(testing::sdlKeyEvent(SDL_KEYDOWN, code));
        send(testing::sdlKeyEvent(SDL_KEYUP, code));
    }
    std::vector<std::string> delivered() {
        heard.lines.clear();
        textEntryEvents().deliver();
        return heard.lines;
    }
    std::vector<InputEvent> frame() {
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }

    FakeClockScope clock;
    DesktopPlugin plugin{folder.text() + "bundle", folder.text() + "documents"};
    LinuxViewHeard heard;
    std::unique_ptr<InputTextField> field;

private:
    TextViewPlatform* previous_ = nullptr;
};

TEST_F(LinuxTextViewTest, TypedTextBackspaceAndReturnEndEditingWithTheText) {
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->hasFocus());
    EXPECT_EQ(delivered(), std::vector<std::string>{"0 '' 0"});
    type("h\xC3\xA9");
    EXPECT_EQ(field->getText(), "h\xC3\xA9");
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->getText(), "h");
    EXPECT_EQ(field->getSelectionStart(), 1);
    press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(view()->hasFocus());
    EXPECT_EQ(delivered(), std::vector<std::string>{"2 'h' 0"});
}

TEST_F(LinuxTextViewTest, EscapeCancels) {
    type("abc");
    press(SDL_SCANCODE_ESCAPE);
    delivered();
    EXPECT_EQ(heard.lines.back(), "1 '' 1");
    EXPECT_EQ(LinuxInputTextField::focusedView(), nullptr);
}

TEST_F(LinuxTextViewTest, TheEditingKeysMoveAndDelete) {
    struct Row {
        std::vector<SDL_Scancode> keys;
        const char* typed;
        const char* want;
    };
    const std::vector<Row> rows = {
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_DELETE}, "", "ac"},
        {{SDL_SCANCODE_HOME, SDL_SCANCODE_DELETE}, "", "bc"},
        {{SDL_SCANCODE_HOME, SDL_SCANCODE_RIGHT}, "x", "axbc"},
        {{SDL_SCANCODE_HOME, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_END, SDL_SCANCODE_DELETE}, "x", "abcx"},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_BACKSPACE}, "\xC3\xA9", "a\xC3\xA9" "c"},
    };
    for (const Row& row : rows) {
        field->setText("abc");
        field->setCaret(3);
        syncTextFields();
        for (SDL_Scancode key : row.keys) press(key);
        if (row.typed[0]) type(row.typed);
        EXPECT_EQ(field->getText(), row.want);
    }
    // The focus selects everything: typing replaces it.
    field->requestFocus();
    syncTextFields();
    type("z");
    EXPECT_EQ(field->getText(), "z");
}

TEST_F(LinuxTextViewTest, MaxLengthCutsTypedTextAndRefusesTheRest) {
    field->setMaxLength(5);
    syncTextFields();
    type("abcd\xC3\xA9" "f");
    EXPECT_EQ(field->getText(), "abcd\xC3\xA9");
    field->setText("");
    syncTextFields();
    for (const char* piece : {"a", "b", "c", "d", "\xC3\xA9", "f"}) type(piece);
    EXPECT_EQ(field->getText(), "abcd\xC3\xA9");
    // 100 KB of text events change nothing more.
    field->setText("");
    syncTextFields();
    const std::string chunk(31, 'z');
    for (int i = 0; i < 100 * 1024 / 31; ++i) type(chunk);
    EXPECT_EQ(field->getText(), "zzzzz");
    EXPECT_EQ(view()->getText(), "zzzzz");
}

// The limit counts UTF-16 units: a character beyond the Basic Multilingual
// Plane (U+1F600 here) counts 2, and a cut never splits one.
TEST_F(LinuxTextViewTest, TheLimitCountsUtf16UnitsForTypingAndPasting) {
    const std::string smile = "\xF0\x9F\x98\x80";
    struct Row {
        const char* name;
        int limit;
        std::string before;
        int caret;  // -1: everything selected; -2: units 2 and 3
        bool paste;
        std::string input;
        std::string want;
    };
    const Row rows[] = {
        {"typing what needs 2 units where 1 is left", 5, "abcd", 4, false, smile, "abcd"},
        {"typing at the limit", 5, "abcde", 5, false, "f", "abcde"},
        {"a paste keeps the first units that fit", 5, "", 0, true, "abcdefgh", "abcde"},
        {"a paste fills to the limit with a pair", 4, "", 0, true, "ab" + smile + "c", "ab" + smile},
        {"a pair that would straddle the limit stays out", 4, "", 0, true, "abc" + smile, "abc"},
        {"a paste at the limit changes nothing", 3, "abc", 3, true, "x", "abc"},
        {"a cut paste keeps the text after the caret", 6, "ab", 1, true, "WXYZV", "aWXYZb"},
        {"a paste replaces the selection", 5, "abcde", -1, true, "xy", "xy"},
        {"a selection at the limit takes no longer text", 5, "abcde", -2, true, "WXYZ", "abcde"},
        {"a limit of 0 takes nothing", 0, "", 0, true, "a", ""},
        {"pairs within the limit", 4, smile, 1, false, smile, smile + smile},
        {"bad bytes and a lone surrogate are left out", 10, "", 0, true, "a\xFF" "b\xED\xA0\x80" "c\xC3", "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        field->setMaxLength(row.limit);
        field->setText(row.before);
        if (row.caret == -1) field->selectAll();
        else if (row.caret == -2) field->setSelection(2, 2);
        else field->setCaret(row.caret);
        syncTextFields();
        if (row.paste) view()->paste(row.input);
        else type(row.input);
        EXPECT_EQ(field->getText(), row.want);
        EXPECT_EQ(view()->getText(), row.want);
    }
}

TEST_F(LinuxTextViewTest, CtrlVPastesSdlsClipboard) {
    const char* driver = ::getenv("SDL_VIDEODRIVER");
    if (!driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
    if (!video) GTEST_SKIP() << "no SDL video here: " << SDL_GetError();
    field->setMaxLength(8);
    syncTextFields();
    ASSERT_EQ(SDL_SetClipboardText("pasted text"), 0) << SDL_GetError();
    SDL_Event v = testing::sdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_V);
    send(v);
    EXPECT_EQ(field->getText(), "") << "V alone pastes nothing";
    v.key.keysym.mod = KMOD_LCTRL;
    send(v);
    EXPECT_EQ(field->getText(), "pasted t");
    // (SDL 2.26 keeps a primary selection set here past its video's end, so
    // the middle button's paste is not set up here.)
    SDL_SetClipboardText("");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(LinuxTextViewTest, ABackwardSelectionAndALineBreak) {
    field->setText("abcdefg");
    field->setSelection(5, -3);
    syncTextFields();
    EXPECT_EQ(view()->caretStart(), 2);
    EXPECT_EQ(view()->caretLength(), 3);
    type("X");
    EXPECT_EQ(field->getText(), "abXfg");
    delivered();
    // A typed line break ends editing and goes into no text.
    type("y\nz");
    EXPECT_EQ(field->getText(), "abXyfg");
    EXPECT_FALSE(view()->hasFocus());
    EXPECT_EQ(delivered(), std::vector<std::string>{"2 'abXyfg' 0"});
}

TEST_F(LinuxTextViewTest, KeysGoToTheViewNotToTheKeyState) {
    send(testing::sdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_W));  // nothing held
    frame();
    // Held before the view took the focus: its release still counts.
    field->deactivate();
    syncTextFields();
    send(testing::sdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
    EXPECT_EQ(frame().size(), 1u);
    field->activate();
    field->requestFocus();
    syncTextFields();
    ASSERT_NE(LinuxInputTextField::focusedView(), nullptr);
    textEntryEvents().clear();
    press(SDL_SCANCODE_A);
    press(SDL_SCANCODE_LEFT);
    type("a");
    EXPECT_EQ(textEntryEvents().queuedCount(), 0) << "typed text stays in the view";
    send(testing::sdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_W));
    const std::vector<InputEvent> records = frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kInputKeyUp);
    EXPECT_EQ(field->getText(), "a");
}

TEST_F(LinuxTextViewTest, TheFrameFollowsTheFieldAndFontsAreStored) {
    LinuxInputTextField::setWindowSize(960, 640);
    field->setPosition(240.0f, 100.0f);
    field->setFont(7, 12);
    syncTextFields();
    // Centred at 240, 200 wide, 40 high from y 100 (up): points at twice the stage.
    EXPECT_EQ(view()->frameX(), 280);
    EXPECT_EQ(view()->frameY(), 360);
    EXPECT_EQ(view()->frameWidth(), 400);
    EXPECT_EQ(view()->frameHeight(), 80);
    EXPECT_EQ(view()->fontIndex(), 0);
    LinuxInputTextField::setWindowSize(0, 0);
}

}  // namespace
}  // namespace keld::linux_platform
