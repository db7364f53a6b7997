#pragma once
// The UI's focus manager: a current item inside a piece of UI, moved by
// direction input over a grid of items (or over their places on screen),
// confirmed by the confirm action, closed by cancel. Items are display
// objects or nested managers (the manager of a list or pane inside a
// window). A manager takes input as an input handler of its root object
// (setOwner), and only while it is active: active managers form a list, the
// most recent first, and a modal one stops input and repeats from reaching
// those activated before it. While active it holds the input-action layers
// of its actions.
//
// Two global switches shape everything: the global navigation mode
// (setGlobalNavigation; on at start, the program switches it off before any
// manager exists) and the input mode with the pointer-input flag:
// navigation input is touch or game-pad input (Device::inputMode() 1 or 2)
// while the pointer is not in use.
//
// The sources: FocusManager.cpp (construction, the statics, actions and
// configuration, items), FocusFocusing.cpp (focusing, activation, nested
// managers, global navigation), FocusInput.cpp (input, repeat, confirm, the
// focus timeout), FocusSearch.cpp (the grid and spatial searches).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Reference.h"
#include "engine/display/FocusManagerBase.h"
#include "engine/display/InputActionLayerAcquisitionManager.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/ui/focus/FocusManagerItem.h"

namespace keld {

class DisplayObject;

// A scroll pane as its focus manager sees it: the manager keeps the focused
// object in view through it.
class FocusScrollContainer {
public:
    virtual ~FocusScrollContainer() = default;
    // The scrolled object; the focused object's place is taken in its frame.
    virtual DisplayObject* getContent() = 0;
    virtual void scrollTo(int32_t easing, float x, float y, float duration, float delay) = 0;
};

class FocusManager : public FocusManagerBase {
public:
    static constexpr int ACTIVATED = 1732;
    static constexpr int DEACTIVATED = 1733;
    static constexpr int FOCUS_MOVED = 1734;
    static constexpr int SCROLLED = 1735;
    // Every focus change or clear; the manager as data.
    static constexpr int FOCUS_CHANGED = 1736;
    // A move found nothing inside the grid: a DataEvent, float "x" and "y".
    static constexpr int EDGE_REACHED = 1737;
    // Confirm input with no current item.
    static constexpr int CONFIRMED = 3019;

    // An input action with the input-action layer it lives on (-1: none).
    struct ActionLayer {
        std::string name;
        int32_t layer = -1;
    };
    struct Cell {
        float column = 0.0f;
        float row = 0.0f;
    };

    FocusManager();
    ~FocusManager() override;

    // --- Virtual operations, in slot order ---------------------------------------------
    // Adds an item (object or nested manager) or moves it to the cell.
    virtual void addEntry(DisplayObject* object, FocusManager* subManager, int32_t column, int32_t row);
    virtual void onItemActivated(Event* event);
    virtual void onItemMoveRequest(Event* event);
    virtual void removeNode(FocusManagerItem* item);
    // After a successful move: counts it and schedules the repeat.
    virtual void onMoved();
    // Scrolls the container (with notify), dispatches FOCUS_CHANGED and
    // restarts the focus timeout; nothing while the application quits.
    virtual void notifyFocusChanged(bool notify);
    virtual void restartFocusTimeout();
    virtual bool isFreshInput(const InputEvent& event);
    virtual void setActive(bool on);
    // False when the confirm was consumed.
    virtual bool confirmFocused(bool byConfirm);
    virtual void setHighlightEnabled(bool on);
    virtual void usePrimaryMoveAction();
    virtual void useSecondaryMenuActions();
    virtual void useAllMenuActions();
    virtual void useGenericConfirm(int32_t n);
    virtual const std::string& primaryMoveAction() const;
    virtual void clearInputActions();
    virtual void copyInputActionsFrom(FocusManager* other);
    virtual void copyInputActionsTo(FocusManager* other);
    virtual void clearLayers();
    virtual void addLayer(int32_t layer);
    virtual void setConfirmAction(std::string_view name, int32_t layer);
    virtual void setMoveAction(std::string_view name, int32_t layer);
    virtual void setMoveActions(std::string_view prev, std::string_view move, int32_t layer);
    virtual void setPrevAction(std::string_view name);
    virtual void addMoveAction(std::string_view name, int32_t layer);
    virtual bool isConfirmAction(std::string_view name) const;
    virtual bool isMoveAction(std::string_view name) const;
    virtual bool isPrevAction(std::string_view name) const;
    // Direction input does nothing for that long.
    virtual void blockInput(float seconds);
    virtual void unblockInput();
    virtual void setLenientFocus(bool on);
    virtual void setSpatialNavigation(bool on);
    virtual void setWrap(bool on);
    virtual void setWrapAxes(bool columns, bool rows);
    virtual bool isFocusedObject(const DisplayObject* object) const;
    virtual DisplayObject* focusedObject(bool deep) const;
    virtual DisplayObject* focusedLeafObject(bool deep) const;
    // The first item whose object or nested manager is the target, and its
    // index (-1 when absent).
    virtual FocusManagerItem* findItem(const Object* target, int32_t* outIndex = nullptr) const;
    virtual bool isEmpty() const;
    virtual int32_t itemCount() const;
    virtual Cell firstFocusableCell() const;
    virtual FocusManagerItem* itemAt(int32_t index) const;
    // The first item at the cell, dead ones included.
    virtual FocusManagerItem* itemAtCell(int32_t column, int32_t row) const;
    virtual Cell cellOf(const Object* target) const;
    virtual bool isInsideGrid(float column, float row) const;
    virtual void disableConfirm();
    virtual void enableConfirm();
    virtual bool isActive() const { return active != 0; }
    virtual bool closesOnCancel() const { return closeOnCancel != 0; }
    virtual bool confirmsOnTimeout() const { return confirmOnTimeout && focusTimeout > 0.0f; }
    virtual bool hasFocusTimeout() const { return focusTimeout > 0.0f; }
    // Focus for `seconds` after each change, then cleared.
    virtual void setFocusTimeout(float seconds);
    // Focus for `seconds`, then confirmed (and cleared with clearAfter).
    virtual void setConfirmTimeout(float seconds, bool clearAfter);
    virtual void onFocusTimeout();
    virtual void endFocusTimeout();
    virtual void finishFocusTimeout(bool clear);
    virtual void setClearFocusAfterConfirm(bool on);
    virtual void setNoPersistentFocus(bool on);
    // With global navigation on, in place of activate and deactivate.
    virtual void registerGlobal();
    virtual void unregisterGlobal();
    virtual void attachToParent(FocusManager* parent, bool closeOnCancel);
    virtual void activate(bool modal, bool toBack);
    virtual void deactivate();
    virtual bool hasChildren() const;
    virtual bool parentHasSeveralItems() const;
    virtual void computeGridBounds();
    // The object's collectFocusItems into this manager.
    virtual void addItemsFrom(DisplayObject* object, bool skipBound, bool skipRoot);
    virtual void addSubManager(FocusManager* manager);
    virtual void appendColumn(DisplayObject* object, int32_t step);
    virtual void appendRow(DisplayObject* object, int32_t step);
    virtual void removeItem(FocusManagerItem* item);
    virtual void removeObject(const Object* target);
    virtual void clearItems();
    virtual void pruneItems();
    // The refresh protocol: mark, add the wanted items again, remove the rest.
    virtual void markItemsStale();
    virtual void removeStaleItems();
    virtual void resetFocus();
    virtual void resetFocusKeepCell();
    virtual void ensureFocus();
    // True when an item is current afterwards.
    virtual bool focusFirst();
    virtual void focusLast();
    // Grid navigation (or spatial, when set or with global navigation on);
    // true when the focus moved.
    virtual bool moveFocus(float dx, float dy);
    virtual bool moveFocusSpatial(bool recurse, float dx, float dy);
    virtual void onRepeatTimer();
    virtual void cancelRepeat();
    virtual bool isRepeating();
    virtual void refreshFocus();
    virtual void onFocusRefreshed() {}
    virtual bool focusCell(int32_t column, int32_t row, bool fallback);
    virtual void focusObject(const Object* target, bool notify);
    virtual void focusItem(FocusManagerItem* item, bool notify);
    virtual void clearFocus();
    virtual void onInputDeviceChanged();
    virtual bool isItemFocusable(const FocusManagerItem* item) const;
    virtual bool isCellFocusable(int32_t column, int32_t row) const;
    // The pointer took over: the focus goes (not with a focus timeout).
    virtual void yieldFocusToPointer();
    virtual bool showsHighlight() const { return highlightEnabled || confirmEnabled; }
    virtual bool highlightVisible() const;
    virtual void setScrollContainer(DisplayObject* scrollPane);
    virtual void scrollToFocused(DisplayObject* scrollPane, bool notify);
    struct Neighbours {
        FocusManagerItem* ahead = nullptr;
        FocusManagerItem* behind = nullptr;
    };
    virtual Neighbours findSpatialNeighbour(FocusManagerItem* from, bool wrap, bool beam, float dx, float dy);
    virtual FocusManager* focusedLeafManager() const;
    // The chain of managers below the current item, nearest first.
    virtual void collectNestedManagers(std::vector<FocusManager*>& out) const;
    virtual void setFocusItem(FocusManagerItem* item, bool takeNavigation, bool notify);
    virtual void releaseItem(FocusManagerItem* item);

    // --- Base operations ------------------------------------------------------------------
    // The grid item of an object (addEntry).
    void addItem(DisplayObject* object, int32_t column, int32_t row) override;
    // False when consumed.
    bool handleInput(InputEvent& event) override;
    using FocusManagerBase::focusItem;

    // --- Reading -------------------------------------------------------------------------------
    // The root object (setOwner sets it).
    DisplayObject* root() const { return owner(); }
    FocusManager* parent() const;
    FocusManagerItem* currentItem() const { return current; }
    FocusManagerItem* firstItem() const { return itemsFirst_; }
    FocusManagerItem* lastItem() const { return itemsLast_; }
    const std::vector<TypedReference<FocusManager>>& children() const { return children_; }
    bool isModal() const { return blocking != 0; }
    // A focus-timeout call is pending.
    bool isFocusTimeoutPending() const;

    // --- Statics -------------------------------------------------------------------------------
    static void setGlobalNavigation(bool on);
    static bool globalNavigation();
    static void pushActive();
    static void popActive();
    // Navigation off for that long.
    static void suspendNavigation(float seconds);
    static int32_t navigationCount();
    static void cancelAllRepeats();
    // Input mode touch or game pad.
    static bool isNavigationInput();
    // ... and the pointer not in use (its flag clear or no cursor shown).
    static bool isNavigationInputActive();
    // Navigation input, the pointer flag clear, not quitting and no blocking
    // window on the top layer.
    static bool isNavigationHighlightAllowed();
    // The active managers, the most recent first.
    static const std::vector<FocusManager*>& activeManagers();
    // The managers registered with global navigation on, first registered first.
    static FocusManager* firstGlobalManager();
    static int32_t globalManagerCount();
    // Set by every spatial search; the per-frame highlight clears it.
    static bool spatialUsed();
    static void setSpatialUsed(bool on);
    // Copied into each manager at construction.
    static ActionLayer& defaultConfirmAction();
    static ActionLayer& defaultMoveAction();
    static SoundDefinition& defaultFocusSound();
    // Removed items wait here until the next POST_UPDATE deletes them.
    static size_t freeItemCount();
    static void deleteFreeItems();
    // Grids with more cells than this (and more than 16 per item) take the
    // search's answer from the items; negative: every grid (tests reach both
    // ways with it).
    static int64_t& gridSearchCellLimit();

    // --- Fields (the defaults are the construction values) ----------------------------------
    uint8_t active = 0;
    uint8_t confirmOnTimeout = 1;
    uint8_t confirmPressedDuringTimeout = 0;
    uint8_t confirmEnabled = 1;
    uint8_t wrapColumns = 1;
    uint8_t wrapRows = 1;
    uint8_t closeOnCancel = 0;
    // A repeat tick is scheduled or running.
    uint8_t repeating = 0;
    uint8_t spatial = 0;
    uint8_t noPersistentFocus = 0;
    uint8_t clearFocusAfterConfirm = 0;
    // Moves of the current hold.
    int32_t repeatCount = 0;
    // The last accepted direction, next or previous; type -1: none held.
    InputEvent heldEvent;
    // Extra input-action layers held while active.
    std::vector<int32_t> layers;
    std::vector<std::string> moveActions;
    std::string prevAction;
    FocusManagerItem* current = nullptr;
    // The global-navigation list.
    FocusManager* globalPrev = nullptr;
    FocusManager* globalNext = nullptr;
    float scrollRangeX = 0.0f;
    float scrollRangeY = 0.0f;
    // Seconds; above 0 focus is temporary.
    float focusTimeout = 0.0f;
    float minRepeatInterval = 0.07f;
    uint8_t autoFocus = 1;
    uint8_t restoreRememberedCell = 1;
    uint8_t highlightEnabled = 1;
    uint8_t clearFocusAfterTimeout = 1;
    uint8_t keyRepeat = 1;
    uint8_t inputReady = 1;
    uint8_t straightSearch = 0;
    uint8_t repeatWithoutFocus = 0;
    // After a direction, report the event as not consumed.
    uint8_t passInput = 0;
    uint8_t moveAfterInitialFocus = 0;
    // Handed to isFocusableItem; 1 when global navigation was off at construction.
    uint8_t lenientFocus = 1;
    // Plays on every navigation move when it names a file.
    SoundDefinition moveSound;
    std::string confirmAction;
    int32_t confirmLayer = 0;
    Cell gridMin;
    Cell gridMax;
    // Navigation starts from it.
    Cell rememberedCell;
    InputActionLayerAcquisitionManager layerAcquisitions;
    TypedReference<DisplayObject> scrollContainer;
    // With global navigation on, what refreshFocus falls back to.
    TypedReference<FocusManagerItem> preferredItem;

private:
    // The items' listeners on this manager.
    void listenTo(FocusManagerItem* item);
    void stopListeningTo(FocusManagerItem* item);
    void appendToList(FocusManagerItem* item);
    void unlink(FocusManagerItem* item);
    // The cell -> first item index, rebuilt when the list or a cell changed.
    void refreshCellIndex() const;
    void markCellIndexDirty() { cellIndexDirty_ = true; }
    // Unfocuses the object of every item down the chain from `item`.
    void unfocusChain(FocusManagerItem* item);
    // notifyFocusChanged; false when it did not restart the focus timeout
    // (the application quits), so that the caller restarts it.
    bool notifyAndRestart(bool notify);
    void refreshFocusChain();
    void refreshGlobalFocus();
    void dispatchEdge(float x, float y);
    void playMoveSound();
    bool isBeforeFirstModal() const;
    void moveInActiveList(bool toBack);
    // Direction input: the moves of one press; true when one succeeded.
    bool runDirection(const InputEvent& event, bool next, bool prev);
    // A release the controller named after another action on the confirm's
    // button or key before this frame's first focus stacked the confirm
    // layer above it: the confirm it would have been.
    bool isConfirmStackedSince(const InputEvent& event) const;
    bool gridMove(float dx, float dy);
    // The grid search from the target cell; false when it ended at the edge
    // of the grid (EDGE_REACHED is then due), else `result` is the item
    // found or null. See FocusSearch.cpp.
    bool searchGrid(int64_t targetColumn, int64_t targetRow, int64_t rdx, int64_t rdy, bool wrap, bool searchMode,
                    FocusManagerItem*& result);
    struct GridSearch;
    bool searchGridByCells(const GridSearch& search, FocusManagerItem*& result);
    bool searchGridByItems(const GridSearch& search, FocusManagerItem*& result);
    // The first item at the cell that is live, focusable and not current.
    FocusManagerItem* hitAt(int64_t column, int64_t row) const;

    std::vector<TypedReference<FocusManager>> children_;
    FocusManagerItem* itemsFirst_ = nullptr;
    FocusManagerItem* itemsLast_ = nullptr;
    int32_t itemCount_ = 0;
    bool destroying_ = false;
    bool restartedByNotify_ = false;
    // The confirm layer went on the stack in the input pass of this number
    // (the input buffer's swaps), by a first focus.
    bool confirmStackedInPass_ = false;
    uint32_t confirmStackedPass_ = 0;
    // Nested refreshes and confirms under way; a manager nested in itself
    // stops.
    int32_t refreshDepth_ = 0;
    int32_t confirmDepth_ = 0;
    // Cell index: (64-bit cell key, first item), sorted by key.
    mutable std::vector<std::pair<uint64_t, FocusManagerItem*>> cellIndex_;
    mutable bool cellIndexDirty_ = true;
    std::vector<FocusManager*> nestedScratch_;
    // The grid search's queue (cell pairs) and visited bits, kept between
    // searches.
    std::vector<int64_t> searchQueue_;
    std::vector<uint64_t> searchVisited_;
};

// What DisplayObject::createFocusManager makes once the UI is linked: a
// FocusManager registered with the owner.
FocusManagerBase* createFocusManager(DisplayObject* owner);

}  // namespace keld
