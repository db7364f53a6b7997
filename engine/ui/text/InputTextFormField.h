#pragma once
// The editable form field: a button showing a text in an engine-drawn box
// with a placeholder. A click opens the top layer's text-input window,
// titled with the placeholder and filled with the text; the window's answer
// becomes the text (8472 when it changed). The field never edits in place.
//
// Bound to an InputTextField (setTextField) that is active, it counts as
// editing: each frame it mirrors that field's text, caret (blinking) and
// selection, as the text-input window's own form field does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/ui/button/Button.h"

namespace keld {

class DataEvent;
class Fill;
class InputTextField;
class TextField;

class InputTextFormField : public Button {
public:
    // The text was committed: the window answered a different text.
    static constexpr int TEXT_COMMITTED = 8472;
    static constexpr int32_t kPlaceholderId = 1001;
    static constexpr int32_t kTextId = 6744;
    static constexpr int32_t kCaretId = 6745;
    static constexpr int32_t kSelectionLayerId = 6746;

    // Empty style names keep the default font; the background becomes a
    // white box of width x height.
    InputTextFormField(const std::string& textStyle, const std::string& placeholderStyle, float boxWidth,
                       float boxHeight);
    ~InputTextFormField() override;

    // --- Virtual operations, in slot order ---------------------------------------------
    virtual bool isEditing() const;
    virtual std::string getText() const;
    // The selected code points while editing, else "".
    virtual std::string getSelectedText() const;
    // Weakly: the field stays its binder's.
    virtual void setTextField(InputTextField* field);
    // Nothing while editing without force (the input field owns the text).
    virtual void setText(std::string_view value, bool force);
    virtual void setSelection(int32_t start, int32_t length);
    virtual void clearSelectionHighlights();
    virtual void selectAll();
    virtual void updateSelectionHighlight();
    // -1 / 0 without a field.
    virtual int32_t getSelectionStart() const;
    virtual int32_t getSelectionLength() const;
    virtual int32_t lineOfCharacter(int32_t index) const;
    // In the text field's space, y up: the caret's bottom-left corner.
    virtual Vector2 caretPosition(int32_t index) const;
    virtual int32_t characterAt(float px, float py) const;
    virtual void onTextWindowResult(Event* event);

    // --- Overrides ---------------------------------------------------------------------
    bool dispatchInput(InputEvent& event) override;
    void onFrame(Event* event) override;
    void clickFeedback(InputEvent* event) override;
    void layout() override;

    TextField* textFieldPart() const { return textField.get(); }
    TextField* placeholderPart() const { return placeholderField.get(); }
    Fill* caretPart() const { return caret.get(); }
    DisplayObject* selectionLayerPart() const { return selectionLayer.get(); }
    InputTextField* boundField() const { return inputField.get(); }
    // The quads shown now (alpha above 0), in order.
    int32_t visibleSelectionQuads() const;
    Fill* selectionQuad(int32_t index) const;

    // --- Fields ---------------------------------------------------------------------------
    TypedReference<Fill> caret;
    TypedReference<TextField> placeholderField;
    TypedReference<TextField> textField;
    TypedReference<DisplayObject> selectionLayer;
    std::vector<TypedReference<Fill>> selectionQuads;
    float paddingX = 5.0f, paddingY = 5.0f;
    float textOffsetX = 0.0f, textOffsetY = 0.0f;
    float placeholderOffsetX = 0.0f, placeholderOffsetY = 0.0f;
    int32_t maxLength = 256;
    uint8_t placeholderInside = 1;
    float blinkStart = 0.0f;
    float blinkPeriod = 0.8f;
    float selectionAlpha = 0.5f;
    int32_t selectionColor = 0xAAAAFF;
    TypedReference<InputTextField> inputField;
    int32_t lastSelectionStart = -1, lastSelectionLength = -1;

private:
    // A line's left and right ends in the text field, by its alignment.
    float lineLeftEnd(int32_t line) const;
    float lineRightEnd(int32_t line) const;
    void placeSelectionQuad(size_t index, float from, float to, float y, float quadHeight);
    // The last frame mirrored a bound field.
    bool mirroring_ = false;
};

}  // namespace keld
