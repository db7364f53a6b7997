#pragma once
// The bridge to one platform text view, made by the platform (TextViewPlatform)
// for an active InputTextField and fed by the main-thread sync. The base
// holds the sync itself; a platform implements the view's operations.
//
// A view writes the user's edits back into its field through storeText,
// which does nothing once the field is gone (the bridge unbinds it under the
// bridge lock when the field is destroyed).

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class InputTextField;

class OSInputTextField {
public:
    // Copies the field's alignment, colours and maxLength (text-field lock
    // held by the caller, as the sync holds it).
    explicit OSInputTextField(const InputTextField& field);
    virtual ~OSInputTextField();
    OSInputTextField(const OSInputTextField&) = delete;
    OSInputTextField& operator=(const OSInputTextField&) = delete;

    // --- Virtual operations, in slot order -------------------------------------------
    virtual void update(InputTextField& field, bool force) { sync(field, force); }
    // Every bridged view on UPDATE_LATE (under the bridge lock).
    virtual void tick(InputTextField& field) {}
    // Hands on the dirty groups (all of them with force) and clears their
    // flags; the active change and the focus request only when set.
    virtual void sync(InputTextField& field, bool force);
    virtual void updateFrame(InputTextField& field) { setFrame(field); }
    virtual void setCaret(int32_t position) { setSelection(position, 0); }
    virtual void setHidden(bool hidden) {}
    virtual void setInteractive(bool interactive) {}
    virtual void setActive(bool on) {}
    virtual void setAlignment(int32_t code) {}
    virtual void setFont(int32_t index, float size) {}
    virtual void setTextColor(int32_t code) {}
    virtual void setBackgroundColor(int32_t code) {}
    virtual void setSelection(int32_t start, int32_t length) = 0;
    virtual void selectAll() = 0;
    virtual void setFrame(InputTextField& field) = 0;
    virtual void setText(std::string_view text) = 0;
    virtual void focus() = 0;
    virtual void onDeactivated() {}
    virtual void setStyle(int32_t code) {}
    virtual void platformHook() {}
    virtual std::string getText() const = 0;
    // Queue EDITING_ENDED with the text / CANCELLED ("", esc 1).
    virtual void postEditingEnded(std::string_view text);
    virtual void postCancelled();

    // The view's edit into its field (locks taken here); false once the
    // field is gone.
    bool storeText(std::string_view text, int32_t selectionStart, int32_t selectionLength);
    // Whether the field is still there (main thread; may change at any time
    // on the game thread, so only a hint).
    bool isBound() const;

    int32_t alignment = 0;
    int32_t textColor = 0;
    int32_t backgroundColor = 0;
    int32_t maxLength = 1000;

private:
    friend void bindTextView(OSInputTextField& view, InputTextField* field);
    InputTextField* field_ = nullptr;
};

// The bridge's own: sets the view's field (null unbinds); bridge lock held.
void bindTextView(OSInputTextField& view, InputTextField* field);

}  // namespace keld
