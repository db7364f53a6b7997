#include "game/windows/kit/DialogParts.h"

#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/windows/Window.h"
#include "game/windows/kit/SVAlertWindow.h"

namespace keld {

namespace {
namespace dialogparts {

constexpr float kUnderlayShare = 0.55f;
constexpr const char* kUnderlay = "double_sided_underlay";

}  // namespace dialogparts
}  // namespace

void coverScreenWithBackdrop(Window& window) {
    const SafeAreaBounds& bounds = safeAreaBounds();
    window.setChildColorAlpha(Window::kBackgroundId, SVAlertWindow::kBackdropColor, SVAlertWindow::kBackdropAlpha,
                              bounds.getWidth(), bounds.getHeight());
    window.sizeToBackground = 0;
    if (Sprite* back = window.backgroundSprite()) {
        back->setDimensions(back->width + bounds.getX() + bounds.getRightInset(),
                            back->height + bounds.getY() + bounds.getTopInset());
        back->setPosition(back->x - bounds.getX(), back->y - bounds.getY(), back->z);
    }
}

Sprite* addTitleUnderlay(DisplayObject& parent) {
    auto* underlay = new Sprite(dialogparts::kUnderlay, 0.0f, 0.0f);
    underlay->setDimensions(underlay->width * dialogparts::kUnderlayShare, underlay->height);
    underlay->setPivotAlign(6, 6, -1);
    parent.addChild(underlay);
    return underlay;
}

Sprite* addDimBand(DisplayObject& parent, DisplayObject* message) {
    auto* band = new Sprite();
    band->setUntextured(true);
    band->setColorHex(0x000000);
    band->alpha = SVAlertWindow::kBandAlpha;
    band->invalidateAnimated(AnimatedProperty::Alpha);
    const int32_t at = message ? parent.getChildIndex(message) : -1;
    if (at >= 0) parent.addChildAt(band, at);
    else parent.addChild(band);
    return band;
}

}  // namespace keld
