#pragma once
// A toggle with two text labels, an on label (part 0) and an off label
// (part 1), of which one shows at a time: the base of selectable list rows,
// drop-downs and styled toggles. Layout entries configure both labels with
// the prefixes "lbl_" and "lbl_off_" (LabelToggleProperties.cpp). Layout
// documents make one with the child type "togglebutton".

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/button/ToggleButton.h"

namespace keld {

class TextField;

class LabelToggle : public ToggleButton {
public:
    static constexpr int32_t kOnLabelId = 0;
    static constexpr int32_t kOffLabelId = 1;

    LabelToggle();

    bool isLabelToggle() const override { return true; }

    // --- Virtual operations, in slot order ---------------------------------------------
    // Sizes the boxes (fitLabelWidth), shows one label and places both.
    virtual void layoutLabels();
    virtual void setLabelAlignment(int32_t code);
    // The style (when named) and the text on both labels.
    virtual void setLabelText(std::string_view text, const std::string& style);
    // A side of 0 or less is the background's side; both labels laid out in
    // the box once (not fixed), then layout.
    virtual void setLabelBox(float boxWidth, float boxHeight);
    virtual void setLabelOffsets(float offsetX, float offsetY);
    // Both labels' offsets; no layout.
    virtual void setLabelOffsetX(float offsetX);
    virtual void setLabelOffsetY(float offsetY);
    virtual void setOnText(std::string_view text);
    virtual void setOffText(std::string_view text);
    virtual std::string getOnText() const;
    virtual std::string getOffText() const;

    // --- Overrides ---------------------------------------------------------------------------
    void setProperties(const Data& entry) override;
    // The toggle's setState, then layout.
    void setState(bool value) override;
    // The toggle's refresh, then layoutLabels.
    void refresh() override;
    // The button's layout, then layoutLabels.
    void layout() override;
    // The object's text, ":on=", the on text, "&off=", the off text,
    // "&tex=" and the background's texture name (nothing escaped).
    std::string toString() const override;

    TextField* onLabel() const { return onLabel_.get(); }
    TextField* offLabel() const { return offLabel_.get(); }

    // --- Fields ---------------------------------------------------------------------------------
    bool fitLabelWidth = true;
    float shownLabelAlpha = 1.0f;
    float hiddenLabelAlpha = 0.0f;
    float onLabelAlphaFactor = 1.0f;
    float offLabelAlphaFactor = 1.0f;
    // 0 top, 1 bottom, any other value centre.
    int32_t onLabelVerticalAlignment = 6;
    int32_t offLabelVerticalAlignment = 6;
    float onLabelOffsetX = 0.0f, onLabelOffsetY = 0.0f;
    float offLabelOffsetX = 0.0f, offLabelOffsetY = 0.0f;

protected:
    TypedReference<TextField> onLabel_;
    TypedReference<TextField> offLabel_;

private:
    void placeLabel(TextField& text, int32_t verticalAlignment, float offsetX, float offsetY);
};

}  // namespace keld
