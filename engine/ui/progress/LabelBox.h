#pragma once
// A text label on a background image that sizes itself to its text, with
// padding and an optional icon beside the text: currency amounts, tooltips,
// captions over world objects. Its parts: the background 1000, the label
// 1001 (a word-wrapping text field 100 wide in the default label font at
// size 6) and the icon 1010 (empty until given an image, for instance with
// setChildImage). Code sets it up through the fields and then layout; it
// reads no keys of its own from layout entries.
#include <cstdint>
#include <string_view>

#include "engine/ui/component/UIComponent.h"

namespace keld {

class TextField;

class LabelBox : public UIComponent {
public:
    static constexpr int32_t kIconId = 1010;
    // setTextf's buffer, shared by every label box: longer output is cut.
    static constexpr size_t kFormatBufferBytes = 2048;

    // The component, then init.
    LabelBox();

    bool isLabelBox() const override { return true; }

    // The label's text, then layout.
    virtual void setText(std::string_view text);
    // printf-style into the shared buffer, set as the label's plain text,
    // then layout. Output past 2047 bytes is cut before the last character
    // that no longer fits whole.
    virtual void setTextf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The component's defaults, the class name, the fields' defaults and the
    // three parts.
    virtual void init();

    // b, c and d negative: all four a; only c and d negative: left and right
    // a, top and bottom b; otherwise top a, right b, bottom c, left d. Then
    // layout.
    void setPadding(float a, float b, float c, float d);

    // The background around the text (autoSize), or the label fitted into
    // the background; the component takes the background's size; the label
    // and icon are placed by verticalAlign, the label's horizontal alignment
    // and iconSide, then moved by their offsets.
    void layout() override;

    // The parts, null when one was removed or replaced by another kind.
    Sprite* background() const;
    TextField* label() const;
    Sprite* icon() const;

    // --- Fields ----------------------------------------------------------------
    bool autoSize = true;
    // Without autoSize: the background's height follows the text.
    bool autoHeight = false;
    // Without autoSize: the label's width follows the background.
    bool fitLabelWidth = true;
    // The smallest background width under autoSize.
    float minWidth = 0.0f;
    float paddingTop = 5.0f;
    float paddingBottom = 5.0f;
    float paddingLeft = 5.0f;
    float paddingRight = 5.0f;
    // 0 the text at the top padding, 6 centred, any other at the bottom.
    int32_t verticalAlign = 1;
    // 2 the icon before the text, any other after it.
    int32_t iconSide = 2;
    // The gap between icon and text while the icon has a width.
    float iconSpacing = 5.0f;
    Vector2 iconOffset{0.0f, 0.0f};
    Vector2 labelOffset{0.0f, 0.0f};
};

}  // namespace keld
