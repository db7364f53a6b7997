#pragma once
// A scroll pane whose content is a Layout holding the items: any display
// objects in a column, a row or a grid, with a spacing and a margin. The
// list keeps its items in order, scrolls an item into view with an
// alignment, can snap to the nearest item when a drag ends, follows the
// focus of keys and game pads, fades or hides items at the viewport's
// edges, and has a paging mode in which a swipe or a wheel turn steps one
// item. It keeps no selection: the current item is the one its layout's
// focus manager has focused.
//
// Layout documents make one with the child type "list" (vertical, 200 x
// 200) and configure it with setProperties.
//
// The sources: List.cpp (construction, items, layout, scrolling to items,
// fitting, visibility), ListInput.cpp (paging, the wheel, snapping, focus,
// window events), ListProperties.cpp (the property map and the factory).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/lists/ScrollPane.h"

namespace keld {

class FocusManager;
class Layout;

class List : public ScrollPane {
public:
    static constexpr int PAGED = 100;
    static constexpr int SNAPPED = 101;
    static constexpr int32_t kVertical = 0;
    static constexpr int32_t kHorizontal = 1;

    List(int32_t listDirection, float listWidth, float listHeight);
    ~List() override;

    // --- Added operations, in slot order ----------------------------------------------------
    // No range check: the caller asks for an index it holds.
    virtual Vector2 getItemPosition(int32_t index) const;
    virtual Vector2 getItemSize(int32_t index) const;
    virtual void onWindowShown(Event* event);
    virtual void clear();
    virtual void removeAllItems(bool destroy);
    virtual bool removeItem(DisplayObject* item, bool destroy, bool relayout);
    virtual void setItems(const std::vector<DisplayObject*>& newItems);
    virtual DisplayObject* addItem(DisplayObject* item, bool relayout);
    // An index below 0 or not below getCreatedItemCount appends.
    virtual DisplayObject* insertItem(DisplayObject* item, int32_t index, bool relayout);
    virtual void moveItem(DisplayObject* item, int32_t index, bool relayout);
    virtual int32_t indexOf(const DisplayObject* item) const;
    virtual std::vector<DisplayObject*> getItems() const { return items; }
    virtual DisplayObject* getItemAt(int32_t index) const;
    virtual DisplayObject* findItemByName(const std::string& itemName) const;
    virtual DisplayObject* findItemById(int32_t serialId) const;
    virtual int32_t getItemCount() const { return int32_t(items.size()); }
    virtual int32_t getCreatedItemCount() const { return int32_t(items.size()); }
    virtual bool hasItems() const { return !items.empty(); }
    virtual void unlockScroll();
    virtual void enablePaging(int32_t align, float threshold, float rearmDistance, float duration);
    virtual void setPagingArea(float minX, float maxX, float minY, float maxY);
    virtual void enableEdgeFade(float exponent);
    virtual void disableEdgeFade();
    virtual void setHideOutsideItems(bool on);
    virtual void setClipping(bool on);
    virtual void scrollToItemIndex(int32_t index, int32_t align, float duration, float delay, float offset);
    virtual void scrollToItemNamed(const std::string& itemName, int32_t align, float duration, float delay,
                                   float offset);
    virtual void scrollToItem(DisplayObject* item, int32_t align, float duration, float delay, float offset);
    virtual void scrollToPosition(float toX, float toY, float duration, float delay);
    // False without the size the property map stored ("sdkW").
    virtual bool fitToContentKeepingLayout(bool fitWidth, bool fitHeight);
    virtual bool shrinkToContentKeepingLayout(bool fitWidth, bool fitHeight);
    virtual bool restoreLayoutSize();
    virtual Layout* getLayout() const;
    virtual float getColumnWidth(int32_t columns) const;
    virtual float getRowHeight(int32_t rows) const;
    virtual void updateItemVisibility();
    virtual void followLayoutFocus();
    virtual void setFocusSource(FocusManager* source);
    virtual void onItemFocused(Event* event);
    virtual FocusManager* getLayoutFocusManager() const;

    // --- Overrides ------------------------------------------------------------------------
    void setProperties(const Data& entry) override;
    bool isList() const override { return true; }
    bool dispatchInput(InputEvent& event) override;
    void setFocused(bool on, int32_t mode = 0) override;
    // The layout's focus manager.
    FocusManagerBase* getFocusManager() const override;
    void layout() override;
    void endDrag() override;
    // Snaps to the nearest item.
    void onDragEnded() override;
    bool fitToContent(bool fitWidth, bool fitHeight) override;
    bool shrinkToContent(bool fitWidth, bool fitHeight) override;
    void update() override;

    // The drag's end scrolls to the item nearest the list's reference point.
    virtual void snapToNearestItem();

    // --- Fields ------------------------------------------------------------------------------
    std::vector<DisplayObject*> items;
    bool pagedThisDrag = false;
    bool hideOutsideItems = false;
    bool pageAnchorActive = false;
    Vector2 pageAnchor{0.0f, 0.0f};
    Vector2 pageLastPointer{0.0f, 0.0f};
    Vector2 lastContentPosition{0.0f, 0.0f};
    TypedReference<FocusManager> focusSource;
    int32_t direction = kVertical;
    int32_t snapAlign = 0;
    int32_t pageAlign = -1;
    float focusScrollDuration = 0.25f;
    float focusScrollDelay = 0.0f;
    float spacing = 0.0f;
    float margin = 0.0f;
    bool autoLockCrossAxis = true;
    bool ownsItems = true;
    bool snapOnRelease = false;
    bool pagingEnabled = false;
    bool fadeEdges = false;
    bool endDragOnModalWindow = true;
    bool reverseOrder = false;
    float pageScrollDuration = 0.0f;
    float pageRearmDistance = 20.0f;
    float pageThreshold = 5.0f;
    // Minimum x, maximum x, minimum y, maximum y of a paging press.
    float pagingArea[4] = {-9999.0f, 9999.0f, -9999.0f, 9999.0f};
    float fadeExponent = 1.0f;
    bool wheelPaging = true;

protected:
    // The scroll position that puts the item at the alignment.
    Vector2 alignedScrollFor(const DisplayObject* item, int32_t align) const;
    // Paging's scroll position of the item: where scrollToItem would put it
    // with pageAlign (any code but 1 and 6 keeps the margin).
    float pagePosition(int32_t index) const;
    // One drag event of paging mode.
    void pagingStep(float ex, float ey);
    // Event 100 with the item's index.
    void dispatchPaged(int32_t index);
    // One wheel event of paging mode.
    void wheelStep(const InputEvent& event);
    // The paging mode's input.
    bool dispatchPagingInput(InputEvent& event);
    // The layout's children destroyed (ownsItems) or removed.
    void dropLayoutChildren();
    // The pivot and the background's size from the stored shares.
    void applyStoredShares();
    // Runs the edge fade's or the hiding's visibility when one is on.
    bool tracksItemVisibility() const { return hideOutsideItems || fadeEdges; }

private:
    TypedReference<Layout> layout_;
};

}  // namespace keld
