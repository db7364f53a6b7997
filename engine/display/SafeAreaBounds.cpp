#include "engine/display/SafeAreaBounds.h"

#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

float SafeAreaBounds::scale() const {
    const float s = uiScale();
    // A zero or broken scale would turn every UI position infinite.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

void SafeAreaBounds::applySafeArea() {
    const float screenW = stageWidth();
    const float screenH = stageHeight();
    x_ = leftInset_ * screenW;
    y_ = bottomInset_ * screenH;
    width_ = float(double(screenW) * (1.0 - (double(leftInset_) + double(rightInset_))));
    height_ = float(double(screenH) * (1.0 - (double(bottomInset_) + double(topInset_))));
}

float SafeAreaBounds::getScreenWidth() const { return stageWidth() * inverseScale(); }

float SafeAreaBounds::getScreenHeight() const { return stageHeight() * inverseScale(); }

Vector2 SafeAreaBounds::toUIUnits(float x, float y) const {
    const float inverse = inverseScale();
    return {(x - x_) * inverse, (y - y_) * inverse};
}

void SafeAreaBounds::setInsets(float left, float right, float bottom, float top) {
    leftInset_ = left;
    rightInset_ = right;
    bottomInset_ = bottom;
    topInset_ = top;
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
