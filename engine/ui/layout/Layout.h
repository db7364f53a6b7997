#pragma once
// A component that arranges its children in a row, a column or a grid:
// one after another along its main axis (direction 0 vertical, upwards; 1
// horizontal, rightwards) inside a margin with a spacing between them,
// aligned across, the layout sized to its content within a minimum and a
// maximum. Children may glide to their new places, and may become the
// items of the layout's own focus manager, cell by cell, so that keys and
// game pads move between them.
//
// A layout arranges itself after every child added, removed or moved in
// its child order while autoArrange is set. Layout documents make one with
// the child type "layout" (vertical, margin 0, spacing 0) and configure it
// with setProperties.
//
// The sources: Layout.cpp (construction, the document keys, the child
// list, gaps, spacers, background, focus), LayoutArrange.cpp (measuring
// and the arrangement).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/component/UIComponent.h"

namespace keld {

class FocusManager;

class Layout : public UIComponent {
public:
    // Cross-axis alignment codes (alignment) and the main-axis order.
    static constexpr int32_t kAlignTop = 0;
    static constexpr int32_t kAlignBottom = 1;
    static constexpr int32_t kAlignLeft = 2;
    static constexpr int32_t kAlignRight = 3;
    static constexpr int32_t kAlignCentre = 6;
    static constexpr int32_t kAlignNone = 7;
    static constexpr int32_t kOrderNormal = 8;
    static constexpr int32_t kOrderMirrored = 9;
    // A layout document's margin, spacing and minimum size are held within
    // this many units either way, so that sums of them stay finite.
    static constexpr float kDocumentValueLimit = 1.0e6f;
    // At most this many icons from a layout document's "iconNum".
    static constexpr int32_t kMaxDocumentIcons = 256;

    struct Gap {
        float before = 0.0f;
        float after = 0.0f;
    };

    // Alignment 2 (left) for a vertical layout, 1 (bottom) for a horizontal one.
    Layout(int32_t direction, float margin, float spacing);
    ~Layout() override;

    bool isLayout() const override { return true; }

    // --- Overrides ----------------------------------------------------------------
    // The component's keys first, the minimum size from its size, then
    // "enabled", "list_dirV", "sp", "margin", "rows", "cols", "align",
    // "icon" with "iconNum".
    void setProperties(const Data& entry) override;
    // Hidden for real: the focus manager is deactivated.
    void setVisible(int32_t counter) override;
    FocusManagerBase* getFocusManager() const override;
    // Each keeps the arrangement order in step and arranges (autoArrange);
    // emptying the list does not arrange.
    DisplayObject* addChild(DisplayObject* child) override;
    DisplayObject* addChildAt(DisplayObject* child, int32_t index) override;
    DisplayObject* removeChild(DisplayObject* child) override;
    DisplayObject* removeChildAt(int32_t index) override;
    void removeAllChildren() override;
    void destroyAllChildren() override;
    void setChildIndex(DisplayObject* child, int32_t index) override;

    // --- Its own operations -------------------------------------------------------------
    // The child's width and height; a text field's text width and height
    // with textMeasure (the width not when forAlignment and the field is
    // aligned as the layout aligns).
    virtual Vector2 measureChild(DisplayObject* child, bool forAlignment);
    // Takes the child out of the arrangement order and, when it is a child
    // of this layout, puts it back: index below 1 at the front, below the
    // order's length at the child's child index, otherwise at the back.
    virtual void insertInOrder(DisplayObject* child, int32_t index);
    // Extra space before / after one child of a single row or column
    // (rows and cols at most 1); the other side stays. Re-arranges when the
    // child is this layout's.
    virtual void setGapBefore(DisplayObject* child, float gap);
    virtual void clearGapBefore(DisplayObject* child);
    virtual void setGapAfter(DisplayObject* child, float gap);
    virtual void clearGapAfter(DisplayObject* child);
    // An empty object named "spacer", length long along the main axis and 1
    // across (length less the spacing with subtractSpacing), at the index
    // (appended when negative).
    virtual DisplayObject* addSpacer(int32_t index, bool subtractSpacing, float length);
    // Removes and destroys every child named "spacer".
    virtual void removeSpacers();
    // 0xRRGGBB drawn as a solid colour (alpha kept); negative: no colour.
    virtual void setBackgroundColor(int32_t rgb);
    // The layout's own texture, without / with nine-slice borders; the size
    // stays.
    virtual void setBackgroundTexture(const std::string& name);
    virtual void setBackgroundNineSlice(const std::string& name, float vertical, float horizontal);
    virtual void arrange();
    virtual void rearrange() { arrange(); }
    virtual int32_t getArrangedCount() const { return arrangedCount; }
    // Arranged children become focus items; the manager is bound to the
    // owner (null keeps the layout).
    virtual void enableFocusItems(DisplayObject* owner);

    // The embedded focus manager.
    FocusManager* focusManagerOfLayout() const { return focus_; }
    const std::vector<DisplayObject*>& arrangementOrder() const { return order_; }
    // The child's gaps; zeros without a record.
    Gap gapOf(const DisplayObject* child) const;

    // --- Fields ----------------------------------------------------------------------
    int32_t direction = 0;
    float margin = 0.0f;
    float spacing = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float minWidth = 0.0f;
    float minHeight = 0.0f;
    // Negative: no maximum.
    float maxWidth = -1.0f;
    float maxHeight = -1.0f;
    // Seconds; above 0 moved children glide to their places.
    float moveTime = 0.0f;
    int32_t alignment = kAlignLeft;
    int32_t order = kOrderNormal;
    // Rows per column of a horizontal layout, columns per row of a vertical
    // one; the arrangement reads 0 or less as 1.
    int32_t rows = 1;
    int32_t cols = 1;
    uint8_t autoArrange = 1;
    // 0: the arrangement order instead of the child order.
    uint8_t useChildOrder = 1;
    uint8_t skipZeroScale = 0;
    uint8_t skipInvisible = 0;
    uint8_t skipEmptyText = 0;
    uint8_t skipEmptyLayouts = 0;
    uint8_t childScale = 1;
    uint8_t childPivot = 1;
    uint8_t textMeasure = 1;
    uint8_t textWidth = 1;
    uint8_t textHeight = 1;
    uint8_t focusItems = 0;
    int32_t arrangedCount = 0;
    // Not moved by the glide of the arrangement its addition causes.
    DisplayObject* childBeingAdded = nullptr;

private:
    // What one arrangement keeps of a child.
    struct Placed {
        DisplayObject* child = nullptr;
        float oldX = 0.0f, oldY = 0.0f;
        bool arranged = false;
    };

    void arrangeAfterChange(DisplayObject* added);
    void eraseFromOrder(const DisplayObject* child);
    // One side's gap to 0, the record dropped when both are.
    void clearGap(DisplayObject* child, bool before);
    bool isSkipped(DisplayObject* child) const;
    void glideMoved();
    // Steps 1, 3 and 7 for the focus items, run at once after the passes.
    void refreshFocusItems(FocusManager* focus);
    // The child and its measures as the passes read them.
    struct Measured {
        float w, h, px, py, gb, ga;
    };
    Measured measured(DisplayObject* child, bool forAlignment);

    FocusManager* focus_ = nullptr;
    std::vector<DisplayObject*> order_;
    std::unordered_map<int32_t, Gap> gaps_;
    // Scratch of one arrangement; keeps its storage.
    std::vector<Placed> placed_;
    std::vector<DisplayObject*> arranged_;
    // The focus cell of each arranged child: column, row.
    std::vector<std::pair<int32_t, int32_t>> cells_;
    // A base operation that calls back into a virtual one runs without the
    // layout's own steps.
    int32_t baseCallDepth_ = 0;
};

}  // namespace keld
