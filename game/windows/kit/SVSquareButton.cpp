#include "game/windows/kit/SVSquareButton.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/text/TextField.h"

namespace keld {

namespace {
namespace svsquare {

constexpr int32_t kSquareAlignment = 3;
constexpr float kDefaultIconShare = 0.9f;

}  // namespace svsquare
}  // namespace

SVSquareButton::SVSquareButton(const std::string& iconName, float size, float iconScale) {
    using namespace svsquare;
    className_ = "SVSquareButton";
    clickSound = kClickSound;
    setChildColorAlpha(kBackgroundId, 0x000000, 0.4f, size, size);
    setSize(size, size);
    setPivotAlign(6, 6, -1);
    setLabelOffsets(-3.0f, 0.0f);
    setLabelText("", "description");
    setLabelAlignment(kSquareAlignment);
    setIcon(iconName, iconScale);
    setOnOffScale(1.0f, 0.9f);
    setOnOffColors(0xFFFFFF, 0x000000);
    // A new button stands off at once, without animating there.
    globalAnimator().finishAnimationsOf(this);
}

void SVSquareButton::layoutLabels() {
    LabelToggle::layoutLabels();
    TextField* on = onLabel();
    TextField* off = offLabel();
    if (!on || !off || on->alignX != svsquare::kSquareAlignment) return;
    on->setPosition(on->x, onLabelOffsetY, on->z);
    off->setPosition(off->x, onLabelOffsetY, off->z);
}

void SVSquareButton::setIcon(const std::string& iconName, float iconScale) {
    DisplayObject* icon = Button::setIcon(iconName);
    if (icon) {
        if (TextField* on = onLabel()) setChildIndex(icon, getChildIndex(on));
        if (icon->width > 0.0f) {
            const float f = iconScale == -1.0f ? svsquare::kDefaultIconShare : iconScale;
            const float s = width / icon->width * f;
            icon->setScale(s, s, s);
        }
    }
    layout();
}

}  // namespace keld
