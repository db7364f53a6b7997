// The focus manager's construction and destruction, its statics, its input
// actions and settings, and its item list with the cell index.
#include "engine/ui/focus/FocusManager.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/input/Mouse.h"
#include "engine/ui/UiPointerRegistration.h"
#include "engine/ui/focus/FocusGlobals.h"

namespace keld {

namespace focus_detail {

FocusGlobals& focusGlobals() {
    static auto* globals = new FocusGlobals();  // never destroyed
    return *globals;
}

}  // namespace focus_detail

using focus_detail::focusGlobals;
using focus_detail::FocusGlobals;

namespace {

void restoreNavigationCount() { ++focusGlobals().navigationCount; }

void deleteFreeItemsAfterUpdate() { FocusManager::deleteFreeItems(); }

bool globalNavigationForPointer() { return focusGlobals().globalNavigation; }

void installFocusNavigationEntry() {
    uiPointerRegistration().focusNavigationActive = &globalNavigationForPointer;
    installUiPointerRegistration();
}

// A cell as one 64-bit key: distinct cells never share one.
uint64_t cellKey(int32_t column, int32_t row) { return (uint64_t(uint32_t(column)) << 32) | uint32_t(row); }

void installFocusManagerFactory() { setFocusManagerFactory(&createFocusManager); }
void removeFocusManagerFactory() {
    // Another factory installed since stays.
    const FocusManagerFactory previous = setFocusManagerFactory(nullptr);
    if (previous != &createFocusManager) setFocusManagerFactory(previous);
}

}  // namespace

INITIALIZER(installFocusManagerFactory, removeFocusManagerFactory);

FocusManagerBase* createFocusManager(DisplayObject* owner) {
    auto* manager = new FocusManager();
    manager->setOwner(owner);
    return manager;
}

// --- Construction ----------------------------------------------------------------------------

FocusManager::FocusManager() {
    FocusGlobals& g = focusGlobals();
    className_ = "FocusManager";
    setFocusMode(2);
    heldEvent.type = -1;
    lenientFocus = g.globalNavigation ? 0 : 1;
    moveSound = g.focusSound;
    moveSound.chance = 1.0f;
    moveSound.cooldownKey = "focusManager";
    moveSound.cooldown = 0.1f;
    confirmAction = g.confirm.name;
    confirmLayer = g.confirm.layer;
    setMoveActions("", g.move.name, g.move.layer);
    onInputDeviceChanged();
    GlobalEvents::addEventListener(GlobalEvents::INPUT_DEVICE_CHANGED,
                                   SpecificFunctor(this, &FocusManager::onInputDeviceChanged));
    if (!g.sweeperListening) {
        g.sweeperListening = true;
        GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor(&deleteFreeItemsAfterUpdate));
        installFocusNavigationEntry();
    }
}

FocusManager::~FocusManager() {
    destroying_ = true;
    setOwner(nullptr);
    clearItems();
    deactivate();
    FocusGlobals& g = focusGlobals();
    if (globalPrev || globalNext || g.globalFirst == this) {
        if (globalPrev) globalPrev->globalNext = globalNext;
        else g.globalFirst = globalNext;
        if (globalNext) globalNext->globalPrev = globalPrev;
        else g.globalLast = globalPrev;
        globalPrev = globalNext = nullptr;
        --g.globalCount;
    }
    std::erase(g.active, this);
    GlobalEvents::removeEventListener(GlobalEvents::INPUT_DEVICE_CHANGED,
                                      SpecificFunctor(this, &FocusManager::onInputDeviceChanged));
    globalDelayObject().cancelDelayedCallsOf(this);
    setParentManager(nullptr);
    children_.clear();
    scrollContainer.reset();
    preferredItem.reset();
    layerAcquisitions.releaseAll();
}

// --- Statics -------------------------------------------------------------------------------------

void FocusManager::setGlobalNavigation(bool on) {
    FocusGlobals& g = focusGlobals();
    g.globalNavigation = on;
    if (on) {
        g.confirm = ActionLayer{"GenericConfirm", -1};
        g.move = ActionLayer{"GenericPrimaryMenuMove", -1};
    }
    installFocusNavigationEntry();
}

bool FocusManager::globalNavigation() { return focusGlobals().globalNavigation; }

void FocusManager::pushActive() { ++focusGlobals().navigationCount; }

void FocusManager::popActive() { --focusGlobals().navigationCount; }

void FocusManager::suspendNavigation(float seconds) {
    --focusGlobals().navigationCount;
    delayCall(FunctionFunctor(&restoreNavigationCount), nullptr, seconds);
}

int32_t FocusManager::navigationCount() { return focusGlobals().navigationCount; }

void FocusManager::cancelAllRepeats() {
    // A copy: cancelRepeat of a subclass may change the list.
    const std::vector<FocusManager*> active = focusGlobals().active;
    for (FocusManager* manager : active) manager->cancelRepeat();
}

// Device::inputMode(): 0 pointer, 1 touch, 2 game pad.
bool FocusManager::isNavigationInput() {
    const int mode = Device::inputMode();
    return mode == 1 || mode == 2;
}

bool FocusManager::isNavigationInputActive() {
    if (!isNavigationInput()) return false;
    return pointerInputMode() == 0 || !Mouse::current()->isPointerModeActive();
}

bool FocusManager::isNavigationHighlightAllowed() {
    if (!isNavigationInput() || pointerInputMode() != 0 || isQuitRequested()) return false;
    const KeldApplication* application = KeldApplication::current();
    return !application || !application->isTopLayerBlocking();
}

const std::vector<FocusManager*>& FocusManager::activeManagers() { return focusGlobals().active; }

FocusManager* FocusManager::firstGlobalManager() { return focusGlobals().globalFirst; }

int32_t FocusManager::globalManagerCount() { return focusGlobals().globalCount; }

bool FocusManager::spatialUsed() { return focusGlobals().spatialUsed; }

void FocusManager::setSpatialUsed(bool on) { focusGlobals().spatialUsed = on; }

FocusManager::ActionLayer& FocusManager::defaultConfirmAction() { return focusGlobals().confirm; }

FocusManager::ActionLayer& FocusManager::defaultMoveAction() { return focusGlobals().move; }

SoundDefinition& FocusManager::defaultFocusSound() { return focusGlobals().focusSound; }

size_t FocusManager::freeItemCount() { return focusGlobals().freeItems.size(); }

void FocusManager::deleteFreeItems() {
    std::vector<FocusManagerItem*>& items = focusGlobals().freeItems;
    // Kept between frames, so the sweep allocates nothing once warm.
    static auto* batch = new std::vector<FocusManagerItem*>();
    while (!items.empty()) {
        batch->swap(items);
        for (FocusManagerItem* item : *batch) delete item;
        batch->clear();
    }
}

int64_t& FocusManager::gridSearchCellLimit() { return focusGlobals().gridSearchCellLimit; }

// --- Reading -------------------------------------------------------------------------------------

FocusManager* FocusManager::parent() const { return dynamic_cast<FocusManager*>(parentManager()); }

bool FocusManager::hasChildren() const {
    return std::any_of(children_.begin(), children_.end(), [](const auto& child) { return bool(child); });
}

bool FocusManager::parentHasSeveralItems() const {
    const FocusManager* up = parent();
    return up && up->itemCount() > 1;
}

bool FocusManager::isEmpty() const { return itemCount_ == 0; }

int32_t FocusManager::itemCount() const { return itemCount_; }

FocusManagerItem* FocusManager::itemAt(int32_t index) const {
    if (index < 0 || index >= itemCount_) return nullptr;
    FocusManagerItem* item = itemsFirst_;
    for (int32_t i = 0; item && i < index; ++i) item = item->next;
    return item;
}

FocusManagerItem* FocusManager::findItem(const Object* target, int32_t* outIndex) const {
    int32_t index = 0;
    if (target) {
        for (FocusManagerItem* item = itemsFirst_; item; item = item->next, ++index) {
            if (item->object.get() == target || item->subManager.get() == target) {
                if (outIndex) *outIndex = index;
                return item;
            }
        }
    }
    if (outIndex) *outIndex = -1;
    return nullptr;
}

FocusManager::Cell FocusManager::cellOf(const Object* target) const {
    const FocusManagerItem* item = findItem(target);
    return item ? Cell{float(item->column), float(item->row)} : Cell{};
}

FocusManager::Cell FocusManager::firstFocusableCell() const {
    for (const FocusManagerItem* item = itemsFirst_; item; item = item->next) {
        if (isItemFocusable(item)) return Cell{float(item->column), float(item->row)};
    }
    return Cell{};
}

bool FocusManager::isInsideGrid(float column, float row) const {
    return column >= gridMin.column && column <= gridMax.column && row >= gridMin.row && row <= gridMax.row;
}

bool FocusManager::isFocusedObject(const DisplayObject* object) const {
    return current && object && current->object.get() == object;
}

bool FocusManager::isItemFocusable(const FocusManagerItem* item) const {
    return item && !item->isDead() && isFocusableItem(item, lenientFocus != 0);
}

bool FocusManager::isCellFocusable(int32_t column, int32_t row) const {
    const FocusManagerItem* item = itemAtCell(column, row);
    return item && isItemFocusable(item);
}

bool FocusManager::highlightVisible() const { return !showsHighlight() || isNavigationInputActive(); }

// --- Input actions and settings ---------------------------------------------------------------

void FocusManager::setActive(bool on) { active = uint8_t(on); }

void FocusManager::setHighlightEnabled(bool on) { highlightEnabled = uint8_t(on); }

void FocusManager::usePrimaryMoveAction() { setMoveActions("", "GenericPrimaryMenuMove", 2); }

void FocusManager::useSecondaryMenuActions() {
    setMoveActions("GenericSecondaryMenuPrev", "GenericSecondaryMenuNext", 3);
}

void FocusManager::useAllMenuActions() {
    useSecondaryMenuActions();
    addMoveAction("GenericPrimaryMenuMove", 2);
}

void FocusManager::useGenericConfirm(int32_t n) { setConfirmAction("GenericConfirm", n - 1); }

const std::string& FocusManager::primaryMoveAction() const {
    return moveActions.empty() ? prevAction : moveActions.front();
}

void FocusManager::clearInputActions() {
    layers.clear();
    moveActions.clear();
    prevAction.clear();
}

void FocusManager::copyInputActionsFrom(FocusManager* other) {
    if (other) other->copyInputActionsTo(this);
}

void FocusManager::copyInputActionsTo(FocusManager* other) {
    if (!other || other == this) return;
    other->clearInputActions();
    for (int32_t layer : layers) other->addLayer(layer);
    for (const std::string& name : moveActions) other->addMoveAction(name, -1);
    other->setPrevAction(prevAction);
}

void FocusManager::clearLayers() { layers.clear(); }

void FocusManager::addLayer(int32_t layer) {
    if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
}

void FocusManager::setConfirmAction(std::string_view name, int32_t layer) {
    if (name == confirmAction && layer == confirmLayer) return;
    confirmAction = std::string(name);
    if (!active) {
        confirmLayer = layer;
        return;
    }
    if (layer == confirmLayer) return;
    layerAcquisitions.release(confirmLayer);
    confirmLayer = layer;
    if (layer != -1) layerAcquisitions.acquire(layer, false, -1);
}

void FocusManager::setMoveAction(std::string_view name, int32_t layer) {
    layers.clear();
    moveActions.clear();
    addMoveAction(name, layer);
}

void FocusManager::setMoveActions(std::string_view prev, std::string_view move, int32_t layer) {
    setMoveAction(move, layer);
    setPrevAction(prev);
}

void FocusManager::setPrevAction(std::string_view name) { prevAction = std::string(name); }

void FocusManager::addMoveAction(std::string_view name, int32_t layer) {
    if (layer != -1) addLayer(layer);
    if (std::find(moveActions.begin(), moveActions.end(), name) == moveActions.end()) {
        moveActions.emplace_back(name);
    }
}

bool FocusManager::isConfirmAction(std::string_view name) const { return name == confirmAction; }

bool FocusManager::isMoveAction(std::string_view name) const {
    return std::find(moveActions.begin(), moveActions.end(), name) != moveActions.end();
}

bool FocusManager::isPrevAction(std::string_view name) const { return name == prevAction; }

void FocusManager::setLenientFocus(bool on) { lenientFocus = uint8_t(on); }

void FocusManager::setSpatialNavigation(bool on) { spatial = uint8_t(on); }

void FocusManager::setWrap(bool on) { setWrapAxes(on, on); }

void FocusManager::setWrapAxes(bool columns, bool rows) {
    wrapColumns = uint8_t(columns);
    wrapRows = uint8_t(rows);
}

void FocusManager::setFocusTimeout(float seconds) {
    confirmOnTimeout = 0;
    autoFocus = 0;
    restoreRememberedCell = 0;
    focusTimeout = seconds;
    clearFocusAfterTimeout = 1;
}

void FocusManager::setConfirmTimeout(float seconds, bool clearAfter) {
    confirmOnTimeout = 1;
    autoFocus = 0;
    restoreRememberedCell = 0;
    focusTimeout = seconds;
    clearFocusAfterTimeout = uint8_t(clearAfter);
    if (confirmAction.empty() && confirmLayer < 0) {
        confirmAction = "GenericConfirm";
        confirmLayer = 0;
    }
}

void FocusManager::setClearFocusAfterConfirm(bool on) {
    clearFocusAfterConfirm = uint8_t(on);
    if (on) noPersistentFocus = 1;
}

void FocusManager::setNoPersistentFocus(bool on) { noPersistentFocus = uint8_t(on); }

void FocusManager::setScrollContainer(DisplayObject* scrollPane) { scrollContainer.reset(scrollPane); }

// --- Items -----------------------------------------------------------------------------------------

void FocusManager::addItem(DisplayObject* object, int32_t column, int32_t row) {
    addEntry(object, nullptr, column, row);
}

void FocusManager::addSubManager(FocusManager* manager) { addEntry(nullptr, manager, 0, 0); }

void FocusManager::appendColumn(DisplayObject* object, int32_t step) {
    const float edge = step < 0 ? gridMin.column : gridMax.column;
    addItem(object, isEmpty() ? 0 : int32_t(std::clamp(edge + float(step), -2147483520.0f, 2147483520.0f)), 0);
}

void FocusManager::appendRow(DisplayObject* object, int32_t step) {
    const float edge = step < 0 ? gridMin.row : gridMax.row;
    addItem(object, 0, isEmpty() ? 0 : int32_t(std::clamp(edge + float(step), -2147483520.0f, 2147483520.0f)));
}

void FocusManager::addEntry(DisplayObject* object, FocusManager* subManager, int32_t column, int32_t row) {
    const Object* target = object ? static_cast<const Object*>(object) : subManager;
    if (!target) return;
    FocusManagerItem* item = findItem(target);
    if (item) {
        const bool moved = item->column != column || item->row != row;
        if (item == current && moved) clearFocus();
        item->stale = 0;
        item->column = column;
        item->row = row;
        if (moved) markCellIndexDirty();
    } else {
        item = new FocusManagerItem(object, object ? nullptr : subManager, column, row);
        appendToList(item);
        listenTo(item);
        pruneItems();
    }
    computeGridBounds();
    if (globalNavigation()) return;
    if (current && !current->isDead()) return;
    if (!isItemFocusable(item)) return;
    if (active) {
        if (Device::inputMode() == 0) return;
        if (pointerInputMode() != 0 && Mouse::current()->isPointerModeActive()) return;
    }
    const bool atRememberedCell = std::fabs(rememberedCell.column - float(column)) < 0.01f &&
                                  std::fabs(rememberedCell.row - float(row)) < 0.01f;
    if (autoFocus || (restoreRememberedCell && atRememberedCell)) focusItem(item, false);
}

void FocusManager::computeGridBounds() {
    if (itemsFirst_) {
        gridMin = Cell{999999.0f, 999999.0f};
    } else {
        gridMin = Cell{};
    }
    gridMax = Cell{};
    for (const FocusManagerItem* item = itemsFirst_; item; item = item->next) {
        if (item->isDead()) continue;
        gridMin.column = std::min(gridMin.column, float(item->column));
        gridMin.row = std::min(gridMin.row, float(item->row));
        gridMax.column = std::max(gridMax.column, float(item->column));
        gridMax.row = std::max(gridMax.row, float(item->row));
    }
}

void FocusManager::addItemsFrom(DisplayObject* object, bool skipBound, bool skipRoot) {
    if (!object) return;
    const bool ownedHere = object->getFocusManager() == this;
    object->collectFocusItems(this, skipBound ? 1 : 0, (ownedHere || skipRoot) ? 1 : 0, 0);
}

void FocusManager::removeItem(FocusManagerItem* item) {
    if (!item) return;
    bool listed = false;
    for (const FocusManagerItem* it = itemsFirst_; it; it = it->next) listed = listed || it == item;
    if (!listed) return;
    stopListeningTo(item);
    const bool wasCurrent = item == current;
    removeNode(item);
    computeGridBounds();
    if (!wasCurrent) return;
    if (hasFocusTimeout()) {
        clearFocus();
    } else {
        resetFocus();
    }
}

void FocusManager::removeObject(const Object* target) { removeItem(findItem(target)); }

void FocusManager::removeNode(FocusManagerItem* item) {
    for (FocusManagerItem* it = itemsFirst_; it; it = it->next) {
        if (it == item) {
            releaseItem(item);
            return;
        }
    }
}

void FocusManager::releaseItem(FocusManagerItem* item) {
    if (!item) return;
    item->detach();
    unlink(item);
    focusGlobals().freeItems.push_back(item);
}

void FocusManager::clearItems() {
    for (FocusManagerItem* item = itemsFirst_; item; item = item->next) {
        if (!item->isDead()) stopListeningTo(item);
        item->detach();
    }
    clearFocus();
    std::vector<FocusManagerItem*>& freeItems = focusGlobals().freeItems;
    for (FocusManagerItem* item = itemsFirst_; item;) {
        FocusManagerItem* next = item->next;
        item->prev = item->next = nullptr;
        freeItems.push_back(item);
        item = next;
    }
    itemsFirst_ = itemsLast_ = nullptr;
    itemCount_ = 0;
    markCellIndexDirty();
    gridMin = Cell{};
    gridMax = Cell{};
}

void FocusManager::pruneItems() {
    for (FocusManagerItem* item = itemsFirst_; item;) {
        FocusManagerItem* next = item->next;
        if (item->isDead()) {
            if (item == current) current = nullptr;
            releaseItem(item);
        }
        item = next;
    }
}

void FocusManager::markItemsStale() {
    for (FocusManagerItem* item = itemsFirst_; item; item = item->next) item->stale = 1;
}

void FocusManager::removeStaleItems() {
    for (FocusManagerItem* item = itemsFirst_; item;) {
        FocusManagerItem* next = item->next;
        if (item->isDead() || item->stale) {
            if (item == current) clearFocus();
            releaseItem(item);
        }
        item = next;
    }
    if (current) {
        rememberedCell = Cell{float(current->column), float(current->row)};
    } else if (!globalNavigation()) {
        refreshFocus();
    }
}

void FocusManager::listenTo(FocusManagerItem* item) {
    const SpecificFunctor<FocusManager, Event*> activated(this, &FocusManager::onItemActivated);
    item->addEventListener(FocusManagerItem::ACTIVATED, activated);
    item->addEventListener(FocusManagerItem::SUB_FOCUS_CHANGED, activated);
    item->addEventListener(FocusManagerItem::MOVE_REQUEST,
                           SpecificFunctor<FocusManager, Event*>(this, &FocusManager::onItemMoveRequest));
}

void FocusManager::stopListeningTo(FocusManagerItem* item) {
    const SpecificFunctor<FocusManager, Event*> activated(this, &FocusManager::onItemActivated);
    item->removeEventListener(FocusManagerItem::ACTIVATED, activated);
    item->removeEventListener(FocusManagerItem::SUB_FOCUS_CHANGED, activated);
    item->removeEventListener(FocusManagerItem::MOVE_REQUEST,
                              SpecificFunctor<FocusManager, Event*>(this, &FocusManager::onItemMoveRequest));
}

void FocusManager::appendToList(FocusManagerItem* item) {
    item->prev = itemsLast_;
    item->next = nullptr;
    if (itemsLast_) itemsLast_->next = item;
    else itemsFirst_ = item;
    itemsLast_ = item;
    ++itemCount_;
    markCellIndexDirty();
}

void FocusManager::unlink(FocusManagerItem* item) {
    if (item->prev) item->prev->next = item->next;
    else itemsFirst_ = item->next;
    if (item->next) item->next->prev = item->prev;
    else itemsLast_ = item->prev;
    item->prev = item->next = nullptr;
    item->firstAtCell = 0;
    --itemCount_;
    markCellIndexDirty();
}

// --- The cell index ------------------------------------------------------------------------------

void FocusManager::refreshCellIndex() const {
    if (!cellIndexDirty_) return;
    cellIndexDirty_ = false;
    cellIndex_.clear();
    for (FocusManagerItem* item = itemsFirst_; item; item = item->next) {
        cellIndex_.emplace_back(cellKey(item->column, item->row), item);
    }
    // The list order breaks ties; the entries were appended in it.
    std::stable_sort(cellIndex_.begin(), cellIndex_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < cellIndex_.size(); ++i) {
        cellIndex_[i].second->firstAtCell = uint8_t(i == 0 || cellIndex_[i - 1].first != cellIndex_[i].first);
    }
}

FocusManagerItem* FocusManager::itemAtCell(int32_t column, int32_t row) const {
    refreshCellIndex();
    const uint64_t key = cellKey(column, row);
    const auto found = std::lower_bound(cellIndex_.begin(), cellIndex_.end(), key,
                                        [](const auto& entry, uint64_t k) { return entry.first < k; });
    return found != cellIndex_.end() && found->first == key ? found->second : nullptr;
}

}  // namespace keld
