#pragma once
// What the renderer needs of the UI's screen bounds: their size in stage
// units (set by the first screen commit while still 0), their left and top
// edges and scale (screenshot regions), and the safe-area update every commit
// runs. The UI installs its bounds object; none is installed at start.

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
};

// The installed bounds, or null. The caller keeps ownership.
IUIBounds* uiBounds();
void setUIBounds(IUIBounds* bounds);

}  // namespace keld
