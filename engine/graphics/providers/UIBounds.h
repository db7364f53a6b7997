#pragma once
// The UI's screen bounds: the safe area of the screen with its UI scale. The
// renderer sets their size in stage units (by the first screen commit while
// still 0), reads their left and top edges and scale (screenshot regions)
// and runs the safe-area update on every commit; the display list and the
// camera read the screen in UI units. The display list installs its bounds
// object at start unless another one is installed.

#include "engine/core/math/MathTypes.h"

namespace keld {

class IUIBounds {
public:
    virtual ~IUIBounds() = default;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual void setWidth(float width) = 0;
    virtual void setHeight(float height) = 0;
    // Left and top edges in UI units, and the bounds' scale.
    virtual float getX() const = 0;
    virtual float getY() const = 0;
    virtual float scale() const = 0;
    // Recomputes the bounds from the screen size and the safe-area insets.
    virtual void applySafeArea() = 0;
    // The whole screen in UI units.
    virtual float getScreenWidth() const = 0;
    virtual float getScreenHeight() const = 0;
    // The screen's centre in UI units, from the bounds' left and top edge.
    virtual Vector2 getScreenCenter() const {
        return {getScreenWidth() * 0.5f - getX(), getScreenHeight() * 0.5f - getY()};
    }
    // A point in stage units, taken from the bounds' corner, in UI units.
    virtual Vector2 toUIUnits(float x, float y) const = 0;
    virtual bool isPortrait() const { return getScreenWidth() < getScreenHeight(); }
};

// The installed bounds, or null. The caller keeps ownership.
IUIBounds* uiBounds();
void setUIBounds(IUIBounds* bounds);

}  // namespace keld
