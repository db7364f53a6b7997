#pragma once
// The selector that shows the chosen row on a toggle and, when pressed,
// opens a list of rows below it. On means open; both labels show the
// chosen row's text. The rows live in a vertical List the drop-down owns
// (built once, faded and detached when closed); the rows that count as
// choices are label toggles registered with an embedded single-choice
// ToggleManager. In picker mode the list opens inside a full-screen modal
// window on the application's 2D layer instead, scrolled so that the
// chosen row sits at the drop-down's height.
//
// Layout documents make one with the child type "dropdown".
//
// The sources: DropDown.cpp (life, opening and closing, the picker, the
// label), DropDownItems.cpp (rows, selection, the list's size and place).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/data/Data.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"

namespace keld {

class Event;
class List;
class TextField;
class Window;

class DropDown : public LabelToggle {
public:
    // Events on the drop-down, no data.
    static constexpr int DROPDOWN_SELECTION_CHANGED = 7523;
    static constexpr int DROPDOWN_OPENED = 7524;
    static constexpr int DROPDOWN_CLOSED = 7525;

    // The closed list's size before a layout entry sizes it.
    static constexpr float kListWidth = 100.0f;
    static constexpr float kListHeight = 200.0f;
    // Fades of the list, seconds.
    static constexpr float kListFade = 0.1f;
    // The picker window keeps this far from the bounds' sides.
    static constexpr float kPickerMargin = 10.0f;
    // The scroll hints: the distance and how long the way back takes.
    static constexpr float kPickerHintDistance = 60.0f;
    static constexpr float kScrollHintDistance = 50.0f;
    static constexpr float kHintDuration = 0.3f;
    static constexpr const char* kCancelAction = "GenericCancel";
    static constexpr const char* kPickerMoveAction = "GenericPrimaryMenuMove";

    DropDown();
    // Destroys the list (deferred) and forgets the picker window without
    // closing it.
    ~DropDown() override;

    bool isDropDown() const override { return true; }

    // --- Virtual operations, in slot order ---------------------------------------------
    virtual void openList();
    // The fade-in's end; nothing.
    virtual void onListShown(Event* event) {}
    virtual void closeList();
    virtual void onItemClicked(Event* event);
    // The list leaves its parent (the fade-out's end).
    virtual void detachList(Event* event);
    virtual void updateLabel(bool notify);
    virtual void attachList();
    virtual void open();
    virtual void close();
    virtual bool isOpen() const { return on; }
    virtual void positionList();
    // A row styled like the drop-down (or from its stored map), unattached.
    virtual LabelToggle* createItem(float itemWidth, float itemHeight);
    virtual void removeAllItems();
    virtual bool removeItem(LabelToggle* toggle);
    virtual void setListChildren(const std::vector<DisplayObject*>& children);
    virtual TextField* addTextRow(const std::string& text, const std::string& fontName, bool relayout,
                                  float extraHeight, float offsetY, float offsetX);
    virtual void addItem(LabelToggle* toggle, bool relayout);
    virtual void insertItem(LabelToggle* toggle, int32_t index, bool relayout);
    virtual void addListChild(DisplayObject* child, bool relayout);
    virtual void insertListChild(DisplayObject* child, int32_t index, bool relayout);
    virtual std::vector<DisplayObject*> getItems() const;
    virtual DisplayObject* getItemAt(int32_t index) const;
    virtual DisplayObject* findItemByName(const std::string& itemName) const;
    virtual int32_t getItemCount() const;
    virtual int32_t getChildCount() const { return getItemCount(); }
    virtual bool hasItems() const;
    virtual ToggleButton* getSelectedToggle();
    virtual std::string getSelectedName();
    virtual int32_t getSelectedId();
    virtual int32_t getSelectedIndex();
    virtual void deselectAll();
    virtual void clearSelection(const std::string& text);
    virtual bool select(ToggleButton* toggle, bool notify);
    virtual bool selectToggle(ToggleButton* toggle, bool notify) { return select(toggle, notify); }
    virtual bool selectByName(std::string_view itemName, bool notify);
    virtual bool selectById(int32_t id, bool notify);
    virtual bool selectAt(int32_t index, bool notify);
    virtual void closePicker();
    virtual void onPickerHidden(Event* event);
    // Nothing in picker mode; a max of 0 or less is no limit.
    virtual void fitListHeight(float maxHeight);
    virtual void setListHeight(float newHeight);
    virtual void toggleList();
    virtual void showList();
    virtual void hideList();

    // --- Overrides ----------------------------------------------------------------------------
    // Keeps a copy for createItem, then sizes the list from the drop-down.
    void setProperties(const Data& entry) override;
    // The toggle button's layout (not the label toggle's), the list's, then
    // its place.
    void layout() override;
    void onFrame(Event* event) override;
    // A real change opens (attach, place, open) or closes the list.
    void setState(bool value) override;

    List* getList() const { return list.get(); }
    Window* getPickerWindow() const { return pickerWindow.get(); }
    ToggleManager& getToggleManager() { return toggleManager; }

    // --- Fields, in declaration order -------------------------------------------------------------
    Data itemProperties;
    TypedReference<List> list;
    ToggleManager toggleManager{1, true};
    TypedReference<Window> pickerWindow;
    bool listAtRoot = false;
    bool listOnTop = false;
    bool fitListToItems = false;
    bool scrollHint = false;
    bool closeOnSelect = true;
    bool listFollows = true;
    bool labelFromName = false;
    bool pickerMode = false;
    float listOffsetX = 0.0f, listOffsetY = 0.0f;

private:
    // A part's size: a sprite's dimensions, or the object's width and height.
    static void resizePart(DisplayObject* part, float newWidth, float newHeight);
    // The manager's change event: a notifying label update.
    void onSelectionChanged(Event* event);
    void listenToItemClicks(bool on);
    // The picker window built and opened around the list.
    void buildPicker();
    void scrollOpenedList();
    // The layer's top queue for the list.
    void markListOnTop(bool on);
    // The list's height follows its content when asked.
    void fitAfterChange();
    // The list's own rows: its size was set by the drop-down since.
    bool fitting_ = false;
};

}  // namespace keld
