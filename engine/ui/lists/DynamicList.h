#pragma once
// A scrolling grid of data objects shown through recycled item views: only
// the items whose cells are on screen get a view, a ListItem cloned from a
// prototype and rebound as the list scrolls. Every item carries two int
// properties the list writes, named by the list's serial id: its index
// ("listIndex<id>") and its selection number ("listSelected<id>", 0 when
// not selected, else a value of nextUniqueId taken when it was selected, so
// smaller means earlier). Key and pad navigation moves over the shown views
// through the list's own focus manager; with a selection limit the
// selection follows the focus.
//
// Direction 0 is a vertical grid of `cols` columns, 1 a horizontal grid of
// `rows` rows. The cell is the prototype's scaled size.
//
// The sources: DynamicList.cpp (construction, geometry, views, scrolling),
// DynamicListItems.cpp (selection, data binding, item changes).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Rectangle.h"
#include "engine/core/object/Reference.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/GridCells.h"
#include "engine/ui/lists/List.h"

namespace keld {

class DataCollection;
class Event;
class ListItem;
class Object;

class DynamicList : public List {
public:
    // After the selection changed by a view (the view as data) or by the focus.
    static constexpr int SELECTION_CHANGED = 12783;
    // A view's 3019, 1945 and 1944, with the view as data.
    static constexpr int VIEW_CONFIRMED = 12784;
    static constexpr int VIEW_HELD = 12785;
    static constexpr int VIEW_DOUBLE_TAPPED = 12786;
    // Seconds of the scroll that follows the focus, and of the navigation
    // pause after a wrap.
    static constexpr float kFocusScrollTime = 0.25f;

    // The prototype is owned (may be null: no views are ever made).
    DynamicList(ListItem* prototype, int32_t listDirection, float listWidth, float listHeight);
    ~DynamicList() override;

    // --- Added operations, in slot order ----------------------------------------------------
    virtual int32_t updateContentSize();
    virtual void applySelectionLimit();
    virtual ListItem* obtainView(Object* item);
    virtual Vector2 cellOf(int32_t index) const;
    virtual bool isItemVisible(const Object* item) const;
    virtual bool isIndexVisible(int32_t index) const;
    virtual void onViewToggled(Event* event);
    virtual void onViewEvent3019(Event* event);
    virtual void onViewEvent1945(Event* event);
    virtual void onViewEvent1944(Event* event);
    virtual void applySelectedState(ListItem* view, bool selected);
    virtual void removeAllItems();
    using List::removeAllItems;
    using List::removeItem;
    using List::scrollToItem;
    virtual bool removeItem(Object* item);
    virtual void setDataSource(DataCollection* collection);
    virtual void setItemsFromCopy(const std::vector<Object*>& objects);
    virtual void addItem(Object* item, bool relayout);
    virtual void insertItem(Object* item, int32_t index, bool relayout);
    virtual void setItems(const std::vector<Object*>& objects);
    virtual void appendItem(Object* item, bool relayout);
    virtual void insertItemAt(Object* item, int32_t index, bool relayout);
    virtual void removeItemWith(Object* item, bool relayout);
    virtual DataCollection* getDataSource() const { return dataSource.get(); }
    virtual std::vector<Object*> getDataItems() const;
    virtual Object* getFirstSelectedItem() const;
    virtual std::vector<Object*> getSelectedItems() const;
    virtual std::vector<int32_t> getSelectedIndices() const;
    virtual int32_t getSelectedCount() const;
    virtual Object* getDataItemAt(int32_t index) const;
    virtual void scrollToIndex(int32_t index, int32_t align, float time);
    virtual void scrollToItem(Object* item, int32_t align, float time);
    virtual void updateViews();
    virtual void clearSelection();
    virtual void clearSelectionNow();
    virtual void selectIndex(int32_t index);
    virtual void selectItem(Object* item);
    virtual void onDataChanged();
    virtual void onDataSizeChanged(int32_t size);
    virtual void refreshViewStates(bool relayout);
    virtual void refreshViewStateOf(Object* item, bool relayout);
    virtual ListItem* getViewForItem(const Object* item) const;
    virtual ListItem* getViewAt(int32_t index) const;
    virtual int32_t getViewCount() const { return int32_t(itemViews.size()); }
    virtual const std::string& getIndexPropertyName() const { return indexName_; }
    virtual const std::string& getSelectionPropertyName() const { return selectionName_; }

    // --- Overrides ------------------------------------------------------------------------
    // The cells of the grid for every index; the item count is the entries'.
    Vector2 getItemPosition(int32_t index) const override;
    Vector2 getItemSize(int32_t index) const override;
    int32_t getItemCount() const override { return int32_t(items.size()); }
    int32_t getCreatedItemCount() const override { return int32_t(items.size()); }
    bool hasItems() const override { return !items.empty(); }
    float getColumnWidth(int32_t columns) const override;
    float getRowHeight(int32_t rows) const override;
    void clear() override;
    // The list's own display-object items are not used: these do nothing.
    void setItems(const std::vector<DisplayObject*>&) override {}
    DisplayObject* addItem(DisplayObject*, bool) override { return nullptr; }
    DisplayObject* insertItem(DisplayObject*, int32_t, bool) override { return nullptr; }
    Layout* getLayout() const override { return nullptr; }
    FocusManager* getLayoutFocusManager() const override { return const_cast<FocusManager*>(&focusManager); }
    FocusManagerBase* getFocusManager() const override { return const_cast<FocusManager*>(&focusManager); }
    void onItemFocused(Event* event) override { onFocusMoved(event); }
    void setProperties(const Data& entry) override;
    void setFocused(bool on, int32_t mode = 0) override;
    void layout() override;
    // The scroll hook: the views follow the content when it moved or its
    // clip rectangle changed.
    void update() override;
    void updateContentClip() override;
    // List's runs over its own layout, which a grid list does not have: the
    // same fade and hiding over the views on the content.

    // --- Fields ------------------------------------------------------------------------------
    TypedReference<DataCollection> dataSource;
    // The data; List's own `items` stays empty.
    std::vector<TypedReference<Object>> items;
    std::vector<TypedReference<ListItem>> itemViews;
    ListItem* itemPrototype = nullptr;
    int32_t rows = 1;
    int32_t cols = 1;
    int32_t align = 2;
    int32_t maxSelected = 0;
    bool refreshOnSelection = true;
    int32_t rowCount = 1;
    int32_t columnCount = 1;
    Rectangle lastClipRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 lastContentPosition{-999999.0f, -999999.0f};
    FocusManager focusManager;
    bool placing = false;
    // Tests compare the visible-range walk with the walk over every item.
    bool testEveryItem = false;

    // The cell arithmetic for the current fields and item count.
    GridCells gridCells() const;

protected:
    // The focus manager moved the focus by navigation.
    virtual void onFocusMoved(Event* event);
    // The screen mapping and the test rectangle of the five-point test.
    void prepareVisibility(GridScreenMapping& mapping, Rectangle& test) const;

private:
    void dispatchViewEvent(Event* event, int type);
    void registerView(ListItem* view);
    void dropItemsAndViews();
    // Applies the view states of one updateViews for entry i.
    void showView(int32_t index, Object* item);
    void renumberFrom(size_t first);
    int32_t indexOfView(const ListItem* view) const;
    // What obtainView reads of each view during one updateViews: the bound
    // item's index (-1 unbound) and its visibility.
    struct ViewSlot {
        int32_t boundIndex = -1;
        bool visible = false;
        bool used = false;
    };
    void refreshViewSlots();
    void setViewSlot(size_t view, const Object* item);

    std::string indexName_;
    std::string selectionName_;
    std::vector<ViewSlot> viewSlots_;
    // Per view (the order of itemViews): the cell it is registered at with
    // focusManager, or none. Re-registering a view at the same cell while
    // the manager has a current item changes nothing, and the manager's
    // search for the entry is what a scroll step would mostly spend.
    struct ViewCell {
        bool registered = false;
        int32_t column = 0;
        int32_t row = 0;
    };
    std::vector<ViewCell> viewCells_;
    void registerViewCell(size_t view, ListItem* object, int32_t column, int32_t row);
    void forgetViewCells();
    bool slotsLive_ = false;
    GridCells cellsNow_;
    GridScreenMapping mappingNow_;
    Rectangle testNow_;
    // (selection number, index) of every selected entry, oldest first, in
    // a scratch kept between calls.
    const std::vector<std::pair<int32_t, int32_t>>& collectSelection() const;
    mutable std::vector<std::pair<int32_t, int32_t>> selectionScratch_;
};

}  // namespace keld
