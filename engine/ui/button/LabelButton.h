#pragma once
// The common push button: a Button with one text label (part 1001) laid
// out over its background, either in a fixed box or in a box as wide as the
// button, and a text style applied again whenever the button shows its
// normal look. Layout entries set the background, the label, the icon and
// the prompt from one entry (LabelButtonProperties.cpp). Layout documents
// make one with the child type "button".

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/button/Button.h"

namespace keld {

class TextField;

class LabelButton : public Button {
public:
    // setTextf's buffer: longer output is cut.
    static constexpr size_t kFormatBufferBytes = 2048;

    LabelButton();
    // Deletes the children, the label among them.
    ~LabelButton() override;

    bool isLabelButton() const override { return true; }

    // --- Virtual operations, in slot order -------------------------------------------
    // A side of 0 or less is the background's side less 8; the text is laid
    // out in the box once (not fixed), then layout.
    virtual void setLabelBox(float boxWidth, float boxHeight);
    // Sizes the label's box (fitLabelWidth) and places the label.
    virtual void layoutLabel();
    // The label's horizontal alignment, then setText with its text.
    virtual void setLabelAlignment(int32_t code);
    virtual void setText(std::string_view text);
    virtual void setText(const char* text) { setText(std::string_view(text ? text : "")); }
    // printf-style into a 2048-byte buffer; output past 2047 bytes is cut
    // before the last character that no longer fits whole.
    virtual void setTextf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual std::string getText() const;

    // --- Overrides -------------------------------------------------------------------------
    void setProperties(const Data& entry) override;
    // The button's layout, then layoutLabel.
    void layout() override;
    void setChildText(int32_t id, const std::string& text, const std::string& fontOrStyle, int32_t size,
                      int32_t rgb) override;
    void setChildLabel(int32_t id, int32_t labelId, const std::string& fontOrStyle, int32_t size,
                       int32_t rgb) override;
    void showNormalLook(InputEvent* event, bool jumpFirst) override;

    TextField* label() const { return label_.get(); }

    // --- Fields ------------------------------------------------------------------------------
    bool fitLabelWidth = true;
    // 0 top, 1 bottom, any other value centre.
    int32_t labelVerticalAlignment = 6;
    float labelOffsetX = 0.0f;
    float labelOffsetY = 0.0f;
    std::string labelStyle;

protected:
    TypedReference<TextField> label_;
};

// The label's y for a vertical alignment (0 top, 1 bottom, else centre),
// the label's own vertical code (6, 0 or other), the button's height and
// the label's scaled box and text heights. Shared with the label toggle.
float labelButtonLabelY(int32_t verticalAlignment, int32_t labelCode, float height, float box, float text);

}  // namespace keld
