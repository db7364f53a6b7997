#include "engine/display/SafeAreaBounds.h"

#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"

namespace keld {

float SafeAreaBounds::scale() const {
    const float s = uiScale();
    // A zero or broken scale would turn every UI position infinite.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

void SafeAreaBounds::applySafeArea() {
    const float screenW = stageWidth();
    const float screenH = stageHeight();
    x = leftInset * screenW;
    y = bottomInset * screenH;
    Rectangle::width = float(double(screenW) * (1.0 - (double(leftInset) + double(rightInset))));
    Rectangle::height = float(double(screenH) * (1.0 - (double(bottomInset) + double(topInset))));
    saveRectangle();
    if (!hasForcedAspectRatio()) return;
    // Narrowed to the ratio and centred in the safe area.
    const float ratio = forcedAspectRatio;
    if (ratio > getAspect()) {
        const float narrowed = Rectangle::width / ratio;
        y += (Rectangle::height - narrowed) * 0.5f;
        Rectangle::height = narrowed;
    } else {
        const float narrowed = Rectangle::height * ratio;
        x += (Rectangle::width - narrowed) * 0.5f;
        Rectangle::width = narrowed;
    }
}

float SafeAreaBounds::getScreenWidth() const { return stageWidth() * inverseScale(); }

float SafeAreaBounds::getScreenHeight() const { return stageHeight() * inverseScale(); }

Vector2 SafeAreaBounds::toUIUnits(float px, float py) const {
    const float inverse = inverseScale();
    return {(px - x) * inverse, (py - y) * inverse};
}

bool SafeAreaBounds::isSmallDesktopWindow() const {
    return Device::deviceClass() == 2 && (screenWidth() < 1901.0f || screenHeight() < 1201.0f);
}

bool SafeAreaBounds::setUIScale(float value) {
    // Its inverse multiplies every UI-unit value: 0 or a broken scale would
    // make them all infinite or NaN.
    if (!(value > 0.0f) || !std::isfinite(value)) {
        logError(__FILE__, __func__, __LINE__, "refused UI scale %g", double(value));
        return false;
    }
    setUiScale(value);
    return true;
}

void SafeAreaBounds::setForcedAspectRatio(float ratio) {
    forcedAspectRatio = ratio;
    applySafeArea();
}

void SafeAreaBounds::saveRectangle() {
    saved.x = x;
    saved.y = y;
    saved.width = Rectangle::width;
    saved.height = Rectangle::height;
}

void SafeAreaBounds::fillScreenHeight() {
    // The rectangle is in stage units: the stage's whole height.
    y = 0.0f;
    Rectangle::height = stageHeight();
}

void SafeAreaBounds::setInsets(float left, float right, float bottom, float top) {
    leftInset = left;
    rightInset = right;
    bottomInset = bottom;
    topInset = top;
}

SafeAreaBounds& safeAreaBounds() {
    static auto* bounds = new SafeAreaBounds();  // never destroyed
    return *bounds;
}

bool installSafeAreaBounds() {
    if (!uiBounds()) setUIBounds(&safeAreaBounds());
    return uiBounds() == &safeAreaBounds();
}

namespace {

void installBounds() { installSafeAreaBounds(); }

void removeBounds() {
    if (uiBounds() == &safeAreaBounds()) setUIBounds(nullptr);
}

}  // namespace

INITIALIZER(installBounds, removeBounds);

}  // namespace keld
