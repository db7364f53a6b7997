#pragma once
// The UI's screen bounds object: the safe area of the stage, in stage units
// from the bottom-left corner, narrowed by inset fractions of the screen
// that the platform keeps clear (none on this machine: the window is all
// safe), with the configured UI scale. Installed at start as the renderer's
// bounds unless another object is installed first.

#include "engine/graphics/providers/UIBounds.h"

namespace keld {

class SafeAreaBounds : public IUIBounds {
public:
    // Stage units.
    float width() const override { return width_; }
    float height() const override { return height_; }
    void setWidth(float width) override { width_ = width; }
    void setHeight(float height) override { height_ = height; }
    float getX() const override { return x_ * inverseScale(); }
    float getY() const override { return y_ * inverseScale(); }
    // Stage units per UI unit: uiScale(), 1 while that is not a positive number.
    float scale() const override;
    // The rectangle again from the stage size and the insets.
    void applySafeArea() override;
    float getScreenWidth() const override;
    float getScreenHeight() const override;
    Vector2 toUIUnits(float x, float y) const override;

    // Fractions of the screen width (left, right) and height (bottom, top)
    // outside the safe area; applied by the next applySafeArea.
    void setInsets(float left, float right, float bottom, float top);

private:
    float inverseScale() const { return 1.0f / scale(); }

    float x_ = 0.0f, y_ = 0.0f, width_ = 0.0f, height_ = 0.0f;
    float leftInset_ = 0.0f, rightInset_ = 0.0f, bottomInset_ = 0.0f, topInset_ = 0.0f;
};

// The process-wide bounds object.
SafeAreaBounds& safeAreaBounds();
// Installs it as the renderer's bounds unless another object is installed;
// true when it is the installed one. Runs at start.
bool installSafeAreaBounds();

}  // namespace keld
