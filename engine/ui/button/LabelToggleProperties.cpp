// A label toggle configured by one entry of a layout document. It reads as
// the label button does, except that alpha, scale and colour take an on and
// an off value, every label key comes twice ("lbl_" for the on label,
// "lbl_off_" for the off label), "tm" names the toggle group the layout
// builder gathers it into, and the toggle ends off with its animations
// finished unless "sel" turns it on (silently).
#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/string/Utf8.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelEntrySteps.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/component/LayoutText.h"

namespace keld {

namespace {

// The first and second comma parts, and whether there was a second.
struct LabelTogglePair {
    std::string_view first, second;
    bool two = false;
};

LabelTogglePair labelTogglePair(std::string_view text) {
    LabelTogglePair pair;
    const size_t comma = text.find(',');
    pair.first = text.substr(0, comma);
    if (comma == std::string_view::npos) return pair;
    pair.two = true;
    const std::string_view rest = text.substr(comma + 1);
    pair.second = rest.substr(0, rest.find(','));
    return pair;
}

void labelToggleObjectAlpha(DisplayObject& object, float value) {
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

void LabelToggle::setProperties(const Data& entry) {
    // 1-3. The component's keys, the background's texture and size.
    DisplayObject* back = labelEntryBaseAndBackground(*this, entry);

    // 4. Alpha: "bg" moves it to the background; two parts are on and off.
    if (const std::string* text = entry.findText("a")) {
        std::string value(*text);
        DisplayObject* target = this;
        const bool toBackground = value.find("bg") != std::string::npos;
        if (toBackground) {
            value = removeCharacters(value, "bg");
            labelToggleObjectAlpha(*this, 1.0f);
            target = back;
        }
        const size_t comma = value.find(',');
        if (comma != std::string::npos && comma != 0) {
            const LabelTogglePair pair = labelTogglePair(value);
            if (pair.two) {
                const float onValue = leadingNumber(pair.first);
                const float offValue = leadingNumber(pair.second);
                if (toBackground) {
                    setOnOffBackgroundAlpha(onValue, offValue);
                } else {
                    setOnOffAlpha(onValue, offValue);
                }
            } else if (target) {
                labelToggleObjectAlpha(*target, leadingNumber(pair.first));
            }
        } else if (target) {
            labelToggleObjectAlpha(*target, leadingNumber(value));
        }
    }

    // 5. Scale: "sx" with two parts is the on and off scale.
    const std::string* scaleXText = entry.findText("sx");
    const Data* scaleYValue = entry.find("sy");
    bool scaleYRule = true;
    if (scaleXText && scaleXText->find('{') != std::string::npos) {
        const float startX = scaleX;
        const float newX = readAnimatedValue(LayoutValueKind::kScaleX, *scaleXText, this, &scaleX);
        scaleY = startX;
        const float newY = readAnimatedValue(LayoutValueKind::kScaleY, *scaleXText, this, &scaleY);
        setScale(newX, scaleYValue ? labelEntryNumber(entry, "sy", newY) : newY, scaleZ);
        scaleYRule = false;
    } else if (scaleXText && scaleXText->find(',') != std::string::npos) {
        const LabelTogglePair pair = labelTogglePair(*scaleXText);
        if (pair.two) {
            setOnOffScale(leadingNumber(pair.first), leadingNumber(pair.second));
            scaleYRule = false;
        } else {
            setScale(leadingNumber(pair.first), scaleY, scaleZ);
        }
    } else if (scaleXText) {
        setScale(leadingNumber(*scaleXText), scaleY, scaleZ);
    }
    if (scaleYRule) setScale(scaleX, scaleYValue ? labelEntryNumber(entry, "sy", scaleX) : scaleX, scaleZ);

    // 6. Colours on and off; the side not given is white.
    LabelEntryRgb colors[2];
    const char* colorKeys[2] = {"color", "color_off"};
    for (int i = 0; i < 2; ++i) {
        const std::string* text = entry.findText(colorKeys[i]);
        if (!text) continue;
        colors[i] = labelEntryReadRgb(*text);
        if (back) labelEntryPlainBackground(*back, colors[i]);
    }
    LabelEntryRgb white;
    white.parts[0] = white.parts[1] = white.parts[2] = 255;
    white.count = 3;
    if (colors[0].parts[0] < 0 && colors[1].parts[0] >= 0) colors[0] = white;
    if (colors[1].parts[0] < 0 && colors[0].parts[0] >= 0) colors[1] = white;
    if (colors[0].parts[0] >= 0 && colors[1].parts[0] >= 0) setOnOffColors(colors[0].packed(), colors[1].packed());

    // 7-8. The own quad draws nothing; the button's keys.
    labelEntryEmptyOwnQuad(*this);
    labelEntryButtonKeys(*this, entry);

    // 9. The on label, then the off label.
    if (back) {
        LabelEntryLabel target;
        target.fitLabelWidth = &fitLabelWidth;
        target.buttonOrder = false;
        target.label = onLabel();
        target.offsetX = &onLabelOffsetX;
        target.offsetY = &onLabelOffsetY;
        target.verticalAlignment = &onLabelVerticalAlignment;
        labelEntryLabelKeys(entry, "lbl_", *this, *back, target);
        target.label = offLabel();
        target.offsetX = &offLabelOffsetX;
        target.offsetY = &offLabelOffsetY;
        target.verticalAlignment = &offLabelVerticalAlignment;
        labelEntryLabelKeys(entry, "lbl_off_", *this, *back, target);
    }

    // 10-12. The icon below the on label, the group's name, the prompt.
    labelEntryIcon(*this, entry, onLabel());
    if (const std::string* text = entry.findText("tm")) addStringProperty("toggleManagerType", *text, true);
    if (const std::string* text = entry.findText("hotkey")) labelEntryHotkey(*this, *text);

    // 13. Off, with no scale animation left running.
    layout();
    setState(false);
    globalAnimator().finishAnimationsOf(this);

    // 14. The placement from the final size.
    labelEntryPlacement(*this, entry);

    // 15-16. "sel" selects silently.
    if (const Data* value = entry.find("sel")) setState(value->intValue() != 0);
    globalAnimator().finishAnimationsOf(this);
}

}  // namespace keld
