// The desktop's text view: SDL's text and editing keys reach the focused
// view (not the key state), its edits reach the engine's field within the
// field's limit, and Return and Escape end editing.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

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

TEST_F(LinuxTextViewTest, MaxLengthCountsCodePointsAndRefusesTheRest) {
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
