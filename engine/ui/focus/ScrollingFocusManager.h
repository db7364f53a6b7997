#pragma once
// The focus manager of a scroll pane or slider: a continuous scroll position
// inside scroll bounds, moved by the "GenericUIScroll" action (a stick
// scrolls smoothly every frame, faster the longer it is held), with the
// focus kept on the item nearest to the position. Items sit at cells that
// are scroll positions; owners set the bounds after adding the items, since
// adding recomputes the grid bounds from the cells.
#include "engine/ui/focus/FocusManager.h"

namespace keld {

class ScrollingFocusManager : public FocusManager {
public:
    ScrollingFocusManager();

    // --- Replaced operations -----------------------------------------------------------
    // Moves the position (a step against a reached bound is dropped),
    // dispatches SCROLLED when it moved and focuses the nearest item. Always
    // true.
    bool moveFocus(float dx, float dy) override;
    // A tick every frame while a direction is held.
    void onMoved() override;
    // The base's; an empty scroller then hands the front of the active list
    // back to the managers it passed.
    void activate(bool modal, bool toBack) override;
    // Stick and key scrolling, confirm on the press; false when consumed.
    bool handleInput(InputEvent& event) override;

    // --- Added operations, in slot order ------------------------------------------------
    virtual void setScrollBounds(float minX, float minY, float maxX, float maxY);
    // The position's share of each range; 0 for an empty range.
    virtual float scrollFractionX() const;
    virtual float scrollFractionY() const;
    virtual void scrollFocusTo(float x, float y);

    float scrollX = 0.0f;
    float scrollY = 0.0f;
    // Stick scrolling's speed factor.
    float scrollSpeed = 1.0f;
};

}  // namespace keld
