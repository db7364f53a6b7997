#pragma once
// The UI's screen bounds object: the safe area of the stage, in stage units
// from the bottom-left corner (y up), narrowed by inset fractions of the
// screen that the platform keeps clear (none on this machine: the window is
// all safe) and optionally further to a forced aspect ratio, centred, with
// the conversions to UI units (stage units over the UI scale) and layout
// units (UI units over the component scale). Installed at start as the
// renderer's bounds unless another object is installed first.
//
// The rectangle is the base Rectangle's x, y and width, height fields; its
// width() and height() readers (the renderer's) give the same stage units,
// getWidth() and getHeight() UI units.

#include "engine/core/math/Rectangle.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

// Layout units per UI unit: 1, never changed.
inline constexpr float componentScale() { return 1.0f; }

class SafeAreaBounds : public Rectangle, public IUIBounds {
public:
    SafeAreaBounds() : Rectangle(0.0f, 0.0f, 0.0f, 0.0f) {}

    // Stage units.
    float width() const override { return Rectangle::width; }
    float height() const override { return Rectangle::height; }
    void setWidth(float value) override { Rectangle::width = value; }
    void setHeight(float value) override { Rectangle::height = value; }
    float getX() const override { return x * inverseScale(); }
    float getY() const override { return y * inverseScale(); }
    // Stage units per UI unit: uiScale(), 1 while that is not a positive number.
    float scale() const override;
    // The rectangle again from the stage size and the insets, saved, then
    // narrowed to the forced aspect ratio when there is one.
    void applySafeArea() override;
    float getScreenWidth() const override;
    float getScreenHeight() const override;
    // (getScreenCenter, the screen centre from the safe area's corner, and
    // isPortrait come with the interface.)
    Vector2 toUIUnits(float px, float py) const override;

    // --- Its own operations -----------------------------------------------------
    // A desktop (device class 2) whose viewport is below 1901 x 1201 pixels.
    virtual bool isSmallDesktopWindow() const;
    // Sets the application's UI scale; a scale that is not a positive
    // finite number is refused (logged), the scale left as it was.
    virtual bool setUIScale(float scale);
    // Width / height to narrow the safe area to (0 or less: none); applied
    // at once.
    virtual void setForcedAspectRatio(float ratio);
    virtual float getForcedAspectRatio() const { return forcedAspectRatio; }
    virtual bool hasForcedAspectRatio() const { return forcedAspectRatio > 0.0f; }
    virtual void saveRectangle();
    // The rectangle spans the screen's height.
    virtual void fillScreenHeight();
    virtual Vector2 convertScreenPoint(float px, float py) const { return toUIUnits(px, py); }
    // getAspect at least 1.6.
    virtual bool isWide() const { return getAspect() >= 1.6f; }
    // UI units.
    virtual float getRightInset() const { return getScreenWidth() - getWidth() - getX(); }
    virtual float getTopInset() const { return getScreenHeight() - getHeight() - getY(); }
    virtual Vector2 getCenter() const { return {getX() + getWidth() * 0.5f, getY() + getHeight() * 0.5f}; }
    virtual float getWidth() const { return Rectangle::width * inverseScale(); }
    virtual float getHeight() const { return Rectangle::height * inverseScale(); }
    virtual float getAspect() const { return getWidth() / getHeight(); }
    virtual float getScreenAspect() const { return getScreenWidth() / getScreenHeight(); }
    virtual bool isScreenLandscape() const { return getScreenHeight() <= getScreenWidth(); }
    // Layout units.
    virtual float getXInLayoutUnits() const { return getX() / componentScale(); }
    virtual float getRightInsetInLayoutUnits() const {
        return getScreenWidthInLayoutUnits() - getWidthInLayoutUnits() - getXInLayoutUnits();
    }
    virtual float getYInLayoutUnits() const { return getY() / componentScale(); }
    virtual float getTopInsetInLayoutUnits() const {
        return getScreenHeightInLayoutUnits() - getHeightInLayoutUnits() - getYInLayoutUnits();
    }
    virtual float getWidthInLayoutUnits() const { return getWidth() / componentScale(); }
    virtual float getHeightInLayoutUnits() const { return getHeight() / componentScale(); }
    virtual float getScreenWidthInLayoutUnits() const { return getScreenWidth() / componentScale(); }
    virtual float getScreenHeightInLayoutUnits() const { return getScreenHeight() / componentScale(); }

    // Fractions of the screen width (left, right) and height (bottom, top)
    // outside the safe area, as the platform view writes them; applied by
    // the next applySafeArea.
    void setInsets(float left, float right, float bottom, float top);
    // The safe area before the aspect-ratio narrowing.
    const Rectangle& savedRectangle() const { return saved; }

    float forcedAspectRatio = 0.0f;
    float leftInset = 0.0f;
    float rightInset = 0.0f;
    float bottomInset = 0.0f;
    float topInset = 0.0f;
    Rectangle saved{0.0f, 0.0f, 0.0f, 0.0f};

private:
    float inverseScale() const { return 1.0f / scale(); }
};

// The process-wide bounds object.
SafeAreaBounds& safeAreaBounds();
// Installs it as the renderer's bounds unless another object is installed;
// true when it is the installed one. Runs at start.
bool installSafeAreaBounds();

}  // namespace keld
