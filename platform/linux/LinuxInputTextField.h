#pragma once
// The text view of this machine: SDL2's text input standing in for a native
// text view. The engine draws the text (the form field mirrors the engine's
// field); the view keeps its own copy with the caret and selection, edits it
// with the typed text and the editing keys, and writes each accepted edit
// into the engine's field. Main thread only, except tick.
//
// While a view has the focus the input bridge hands it the typed text and
// every key instead of the key state (LinuxInputTextField::focusedView).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/text/OSInputTextField.h"

namespace keld::linux_platform {

// UTF-16 units of a UTF-8 text, and its longest prefix of whole characters
// within `units` of them.
int32_t utf16Units(std::string_view text);
std::string_view utf16Prefix(std::string_view text, int32_t units);

class LinuxInputTextField : public OSInputTextField {
public:
    explicit LinuxInputTextField(const InputTextField& field);
    // Ends SDL's text input when it had the focus.
    ~LinuxInputTextField() override;

    // The view with the focus, or null (main thread).
    static LinuxInputTextField* focusedView();

    // --- The platform's operations ---------------------------------------------------
    void setHidden(bool hidden) override { hidden_ = hidden; }
    void setInteractive(bool interactive) override;
    void setAlignment(int32_t code) override;
    // Stored: the engine draws the text (index above 5: 0).
    void setFont(int32_t index, float size) override;
    void setTextColor(int32_t code) override;
    void setBackgroundColor(int32_t code) override;
    void setSelection(int32_t start, int32_t length) override;
    void selectAll() override;
    // The field's rectangle in window points, handed to SDL for the input
    // method's candidate window.
    void setFrame(InputTextField& field) override;
    void setText(std::string_view text) override;
    // Starts SDL's text input; editing began.
    void focus() override;
    void onDeactivated() override;
    std::string getText() const override { return text_; }

    // --- Input from the bridge (SDL's events) -------------------------------------------
    // Typed text replaces the selection; maxLength counts UTF-16 units (a
    // character beyond the Basic Multilingual Plane counts 2). A text at the
    // limit takes nothing more; short of it, the first whole characters that
    // fit go in. Bytes that are no valid UTF-8 are left out.
    void typeText(std::string_view typed);
    // Pasted text goes in as typed text does, line breaks included.
    void paste(std::string_view text);
    // SDL's clipboard, or the primary selection (the middle button).
    void pasteClipboard(bool primarySelection);
    // An SDL scancode pressed with SDL's modifier bits: Backspace, Delete,
    // Left, Right, Home and End edit and move, Ctrl+V (or the Command key's)
    // pastes, Return ends editing, Escape cancels; others do nothing.
    void pressKey(int scancode, int modifiers = 0);

    // The window's size in points, for setFrame (0: frames stay in stage units).
    static void setWindowSize(int windowWidth, int windowHeight);

    // What the view holds (tests).
    int32_t caretStart() const { return selectionStart_; }
    int32_t caretLength() const { return selectionLength_; }
    int32_t fontIndex() const { return fontIndex_; }
    bool hasFocus() const { return focusedView() == this; }
    int frameX() const { return frame_[0]; }
    int frameY() const { return frame_[1]; }
    int frameWidth() const { return frame_[2]; }
    int frameHeight() const { return frame_[3]; }

private:
    // Replaces the selection with `insert`, within maxLength; false when the
    // change was refused or cut.
    bool replaceSelection(std::string_view insert);
    void moveCaret(int32_t position);
    // The edit into the engine's field.
    void store();
    void endFocus();

    std::string text_;
    int32_t selectionStart_ = 0;
    int32_t selectionLength_ = 0;
    int32_t fontIndex_ = 0;
    float fontSize_ = 10.0f;
    int32_t frame_[4] = {0, 0, 0, 0};
    bool hidden_ = true;
    bool interactive_ = false;
};

}  // namespace keld::linux_platform
