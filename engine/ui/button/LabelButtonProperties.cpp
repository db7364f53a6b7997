// A label button configured by one entry of a layout document: the
// component's keys, then the background, the button's own keys, the label,
// the icon and the prompt, and last the placement again from the size these
// gave.
#include <string>

#include "engine/core/string/Utf8.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelEntrySteps.h"
#include "engine/ui/component/LayoutText.h"

namespace keld {

namespace {

// "a": "bg" + a number sets the background's alpha; after a comma the
// second part (the last with an entrance "{") does, as an animated value.
void labelButtonBackgroundAlpha(DisplayObject& background, std::string_view text) {
    std::string value(text);
    if (value.find("bg") != std::string::npos) {
        value = removeCharacters(value, "bg");
        background.alpha = leadingNumber(value);
        background.invalidateAnimated(AnimatedProperty::Alpha);
    }
    const size_t comma = value.find(',');
    if (comma == std::string::npos || comma == 0) return;
    const bool entrance = value.find('{') != std::string::npos;
    const size_t partStart = entrance ? value.rfind(',') + 1 : comma + 1;
    const size_t partEnd = entrance ? value.size() : value.find(',', partStart);
    const std::string_view part = std::string_view(value).substr(partStart, partEnd - partStart);
    if (part.find('{') != std::string_view::npos) return;
    background.alpha = UIComponent::readAnimatedValue(LayoutValueKind::kAlpha, part, &background, &background.alpha);
    background.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

void LabelButton::setProperties(const Data& entry) {
    // 1-5. The component's keys, the background's texture and size.
    DisplayObject* back = labelEntryBaseAndBackground(*this, entry);

    // 6. The background's colour.
    if (const std::string* text = entry.findText("color"); text && back) {
        const LabelEntryRgb rgb = labelEntryReadRgb(*text);
        labelEntryApplyRgb(*back, rgb);
        labelEntryPlainBackground(*back, rgb);
    }

    // 7. The button's own quad draws nothing.
    labelEntryEmptyOwnQuad(*this);

    // 8. The background's alpha.
    if (const std::string* text = entry.findText("a"); text && back) {
        // The component read "bg..." as its own alpha 0: a background alpha
        // must not hide the whole button.
        if (text->find("bg") != std::string::npos) {
            alpha = 1.0f;
            invalidateAnimated(AnimatedProperty::Alpha);
        }
        labelButtonBackgroundAlpha(*back, *text);
    }

    // 9-12. The button's keys.
    labelEntryButtonKeys(*this, entry);

    // 13-21. The label.
    if (back) {
        LabelEntryLabel target;
        target.label = label();
        target.offsetX = &labelOffsetX;
        target.offsetY = &labelOffsetY;
        target.verticalAlignment = &labelVerticalAlignment;
        target.fitLabelWidth = &fitLabelWidth;
        target.buttonOrder = true;
        labelEntryLabelKeys(entry, "lbl_", *this, *back, target);
    }

    // 22-23. The icon below the label, the prompt's placement.
    labelEntryIcon(*this, entry, label());
    if (const std::string* text = entry.findText("hotkey")) labelEntryHotkey(*this, *text);

    // 24-28. Layout, then the placement from the final size.
    layout();
    labelEntryPlacement(*this, entry);
}

}  // namespace keld
