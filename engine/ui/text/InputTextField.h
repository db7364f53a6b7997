#pragma once
// The engine side of one platform text view: not a display object, only what
// the view must show (text, caret and selection, font, colours, frame, active)
// with a dirty flag per group. The platform's view is made for an active
// field and fed the dirty groups by the main-thread sync (TextFieldBridge.h);
// what the user types is written straight back into `text`, and the start and
// end of editing arrive as events on events() (the text-entry queue, drained
// on the game thread).
//
// Game-thread setters, the main-thread sync and the platform's callbacks all
// meet on a field's state: every access goes through textFieldLock().

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Mutex.h"
#include "engine/input/TextEntry.h"

namespace keld {

struct InputEvent;

class InputTextField : public EventDispatcher {
public:
    // Event types on events(): the text-entry queue's.
    static constexpr int EDITING_BEGAN = kTextEntryBegan;
    // "text" "", "esc" 1.
    static constexpr int CANCELLED = kTextEntryEscape;
    // "text": the view's final text.
    static constexpr int EDITING_ENDED = kTextEntryTyped;

    // Font indices 0-5 are handed to the views; a larger one counts as 0.
    static constexpr int32_t kFontCount = 6;

    // Alignment 0 left, 1 centre, 2 right also says where x is: the left
    // edge, the centre or the right edge. Joins the global list.
    InputTextField(int32_t alignment, float x, float y, float width, float height);
    // Leaves the global list; its view (if any) is retired and deleted by the
    // next main-thread sync.
    ~InputTextField() override;

    // Where the text-field events are delivered (game thread).
    static EventDispatcher& events();
    // Guards every field's state and the global list (taken inside the
    // bridge lock).
    static Mutex& textFieldLock();
    // The global list in construction order.
    static InputTextField* first();
    InputTextField* nextField() const { return next; }
    static int32_t fieldCount();

    // Every value back to its start, the groups dirty; joins the list.
    void reset();
    void setAppearance(int32_t newTextColor, int32_t newBackgroundColor, int32_t newStyle);
    void setPosition(float newX, float newY);
    // The height in the platform view's units.
    float getScaledHeight() const;
    void setFont(int32_t index, int32_t size);
    // Sent to the view again even when unchanged.
    void setText(std::string_view value);
    void selectAll();
    // Start clamped to [0, n] code points, length to [-start, n - start].
    void setSelection(int32_t start, int32_t length);
    void setCaret(int32_t position) { setSelection(position, 0); }
    void activate();
    void deactivate();
    // The next sync of an active field focuses the view and selects all.
    void requestFocus();
    // A tap inside an active field asks for the focus. False: consumed.
    bool handleInput(const InputEvent& event);
    void setMaxLength(int32_t value);

    // Copies taken under the lock.
    std::string getText() const;
    bool textEquals(std::string_view other) const;
    bool isActive() const;
    int32_t getSelectionStart() const;
    int32_t getSelectionLength() const;
    int32_t getMaxLength() const;
    // The platform's write of an accepted edit (no dirty flag): the text and
    // the view's selection.
    void storeFromView(std::string_view value, int32_t start, int32_t length);

    // The platform scale pair (UI units to view units), 1, 1 until a sync.
    static float platformScaleX();
    static float platformScaleY();
    static void setPlatformScale(float sx, float sy);

    // --- Fields (read under textFieldLock) ---------------------------------------
    InputTextField* prev = nullptr;
    InputTextField* next = nullptr;
    float rotationSnapshot = 0.0f;
    uint8_t active = 0;
    int32_t maxLength = 1000;
    float x = 0.0f, y = 0.0f;
    float width = 200.0f, height = 30.0f;
    int32_t backgroundColor = 0, textColor = 0;
    int32_t style = 0;
    int32_t fontIndex = 0, fontSize = 10;
    std::string text;
    int32_t alignment = 0;
    int32_t selectionStart = 0, selectionLength = 0;
    uint8_t appearanceDirty = 1, fontDirty = 0, textDirty = 1, frameDirty = 1, focusRequested = 0,
            activeChanged = 1, selectionDirty = 1;

private:
    bool listed_ = false;
};

// Code points of a UTF-8 text: bytes that are not continuation bytes.
int32_t inputTextCodePoints(std::string_view text);

}  // namespace keld
