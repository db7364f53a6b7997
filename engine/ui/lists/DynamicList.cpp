// The grid list: construction, cell geometry, the views and scrolling.
#include "engine/ui/lists/DynamicList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/DataCollection.h"
#include "engine/data/Data.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/component/ChildFactory.h"

namespace keld {

namespace {

DisplayObject* dynamicListMakeForEntry() { return new DynamicList(nullptr, 0, 200.0f, 200.0f); }

void dynamicListRegister() { registerChildType("list_dynamic", &dynamicListMakeForEntry); }
void dynamicListUnregister() {
    const ChildFactory previous = registerChildType("list_dynamic", nullptr);
    if (previous != &dynamicListMakeForEntry && previous) registerChildType("list_dynamic", previous);
}

int dynamicListFactoryCount = 0;
const Initializer dynamicListFactoryInitializer(dynamicListFactoryCount, &dynamicListRegister,
                                                &dynamicListUnregister);

// "align" by its first character; -1 leaves the alignment as it is.
int32_t dynamicListAlignOf(const std::string& text) {
    if (text.empty()) return -1;
    switch (text[0]) {
        case 'l': case 'L': return 2;
        case 'r': case 'R': return 3;
        case 'c': case 'C': return 6;
        case 'b': case 'B': return 1;
        case 't': case 'T': return 0;
        default: return -1;
    }
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------

DynamicList::DynamicList(ListItem* prototype, int32_t listDirection, float listWidth, float listHeight)
    : List(listDirection, listWidth, listHeight), itemPrototype(prototype) {
    className_ = "DynamicList";
    kindCode = DisplayKind::kDynamicList;
    align = listDirection == 1 ? 1 : 2;
    indexName_ = "listIndex" + getIdString();
    selectionName_ = "listSelected" + getIdString();

    // The views live on a plain sprite: the list places them itself.
    DisplayObject* oldContent = getContent();
    setContent(new Sprite());
    if (oldContent) oldContent->destroy(true);

    focusManager.setOwner(this);
    focusManager.autoFocus = 0;
    focusManager.usePrimaryMoveAction();
    focusManager.addEventListener(FocusManager::FOCUS_MOVED, SpecificFunctor(this, &DynamicList::onFocusMoved));
}

DynamicList::~DynamicList() {
    if (DataCollection* source = dataSource.get()) source->removeListenersOf(this);
    if (DisplayObject* box = getContent()) {
        while (box->getNumChildren() > 0) box->destroyChild(box->getChildAt(0));
    }
    if (itemPrototype) itemPrototype->destroy(true);
    itemPrototype = nullptr;
    for (auto& view : itemViews)
        if (ListItem* v = view.get(); v && !v->parent) v->destroy(true);
    itemViews.clear();
    viewCells_.clear();
    focusManager.removeEventListener(FocusManager::FOCUS_MOVED, SpecificFunctor(this, &DynamicList::onFocusMoved));
    items.clear();
}

// --- Geometry --------------------------------------------------------------------------------

GridCells DynamicList::gridCells() const {
    GridCells g;
    g.direction = direction;
    g.rows = rows;
    g.cols = cols;
    g.margin = margin;
    g.spacing = spacing;
    if (itemPrototype) {
        g.cellWidth = itemPrototype->width * itemPrototype->scaleX;
        g.cellHeight = itemPrototype->height * itemPrototype->scaleY;
    }
    g.count = int32_t(items.size());
    g.rowCount = rowCount;
    g.columnCount = columnCount;
    return g;
}

int32_t DynamicList::updateContentSize() {
    GridCells g = gridCells();
    const Vector2 size = g.contentSize();
    rowCount = g.rowCount;
    columnCount = g.columnCount;
    if (DisplayObject* box = getContent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(box)) {
            sprite->setDimensions(size.x, size.y);
        } else {
            box->width = size.x;
            box->height = size.y;
            box->invalidateAnimated(AnimatedProperty::Dimension);
        }
    }
    return int32_t(items.size());
}

Vector2 DynamicList::cellOf(int32_t index) const { return gridCells().cellOf(index); }

Vector2 DynamicList::getItemPosition(int32_t index) const { return gridCells().itemPosition(index); }

Vector2 DynamicList::getItemSize(int32_t) const {
    const GridCells g = gridCells();
    return {g.cellWidth, g.cellHeight};
}

float DynamicList::getColumnWidth(int32_t columnsIn) const {
    const int32_t n = columnsIn <= 0 ? cols : columnsIn;
    const float w = width - 2.0f * margin;
    return n > 1 ? (w - float(n - 1) * spacing) / float(n) : w;
}

float DynamicList::getRowHeight(int32_t rowsIn) const {
    const int32_t n = rowsIn <= 0 ? rows : rowsIn;
    const float h = height - 2.0f * margin;
    return n > 1 ? (h - float(n - 1) * spacing) / float(n) : h;
}

void DynamicList::prepareVisibility(GridScreenMapping& mapping, Rectangle& test) const {
    auto* self = const_cast<DynamicList*>(this);
    DisplayObject* box = self->getContent();
    mapping.contentX = box ? box->x : 0.0f;
    mapping.contentY = box ? box->y : 0.0f;
    // The list's points on the screen: an origin and the two unit steps.
    const Vector2 o = self->localToGlobal2D(true, false, 0.0f, 0.0f);
    const Vector2 ex = self->localToGlobal2D(true, false, 1.0f, 0.0f);
    const Vector2 ey = self->localToGlobal2D(true, false, 0.0f, 1.0f);
    mapping.originX = o.x;
    mapping.originY = o.y;
    mapping.scaleX = ex.x - o.x;
    mapping.scaleY = ey.y - o.y;
    mapping.affine = std::fabs(ex.y - o.y) < 1e-6f && std::fabs(ey.x - o.x) < 1e-6f;
    if (clipContent && box) {
        test = Rectangle(box->clipRectUnits[0], box->clipRectUnits[1], box->clipRectUnits[2], box->clipRectUnits[3]);
    } else {
        // The points above are stage units (the layer carries the UI scale
        // and the safe area's offset): so is the screen they are tested on.
        const SafeAreaBounds& bounds = safeAreaBounds();
        const float scale = bounds.scale();
        test = Rectangle(0.0f, 0.0f, bounds.getScreenWidth() * scale, bounds.getScreenHeight() * scale);
        test.anchor = Rectangle::kBottomLeft;
    }
}

bool DynamicList::isIndexVisible(int32_t index) const {
    if (slotsLive_) return mappingNow_.isIndexVisible(cellsNow_, index, testNow_);
    GridScreenMapping mapping;
    Rectangle test;
    prepareVisibility(mapping, test);
    return mapping.isIndexVisible(gridCells(), index, test);
}

bool DynamicList::isItemVisible(const Object* item) const {
    return item && isIndexVisible(item->getIntProperty(indexName_));
}

// --- Layout and the scroll hook --------------------------------------------------------------------

void DynamicList::layout() {
    updateContentSize();
    lockScrollX = direction == 0;
    lockScrollY = direction == 1;
    ScrollPane::layout();
    updateViews();
    if (hideOutsideItems || fadeEdges) updateItemVisibility();
}

void DynamicList::update() {
    List::update();
    DisplayObject* box = getContent();
    if (!box) return;
    const Vector2 position = box->localToGlobal2D(true, false, 0.0f, 0.0f);
    const Rectangle clip(box->clipRectUnits[0], box->clipRectUnits[1], box->clipRectUnits[2], box->clipRectUnits[3]);
    const bool sameClip = clip.x == lastClipRect.x && clip.y == lastClipRect.y && clip.width == lastClipRect.width &&
                          clip.height == lastClipRect.height && clip.anchor == lastClipRect.anchor;
    if (position.x == lastContentPosition.x && position.y == lastContentPosition.y && (hideOutsideItems || sameClip))
        return;
    updateViews();
    if (hideOutsideItems || fadeEdges) updateItemVisibility();
    lastClipRect = clip;
    lastContentPosition = position;
}

void DynamicList::updateContentClip() {
    // Edge fading switches clipping off; the rectangle is still wanted.
    const bool clipWas = clipContent;
    if (fadeEdges) clipContent = true;
    List::updateContentClip();
    clipContent = clipWas;
}

// --- Views ----------------------------------------------------------------------------------------

void DynamicList::refreshViewSlots() {
    viewSlots_.resize(itemViews.size());
    for (size_t v = 0; v < itemViews.size(); ++v) {
        ListItem* view = itemViews[v].get();
        setViewSlot(v, view ? view->getData() : nullptr);
        viewSlots_[v].used = false;
    }
}

void DynamicList::setViewSlot(size_t v, const Object* item) {
    ViewSlot& slot = viewSlots_[v];
    slot.boundIndex = item ? item->getIntProperty(indexName_) : -1;
    slot.visible = item && mappingNow_.isIndexVisible(cellsNow_, slot.boundIndex, testNow_);
}

ListItem* DynamicList::obtainView(Object* item) {
    if (!itemPrototype || !item) return nullptr;
    const bool live = slotsLive_;
    if (!live) {
        cellsNow_ = gridCells();
        prepareVisibility(mappingNow_, testNow_);
        slotsLive_ = true;
        refreshViewSlots();
    }
    const int32_t wanted = item->getIntProperty(indexName_);
    ListItem* found = nullptr;
    ptrdiff_t candidate = -1;
    for (size_t v = 0; v < itemViews.size(); ++v) {
        ListItem* view = itemViews[v].get();
        if (!view) continue;
        if (view->getData() && viewSlots_[v].boundIndex == wanted) {
            found = view;
            break;
        }
        if (candidate < 0 && !viewSlots_[v].visible) candidate = ptrdiff_t(v);
    }
    if (!found && candidate >= 0) found = itemViews[size_t(candidate)].get();
    if (!found) {
        found = itemPrototype->clone(item);
        registerView(found);
        viewSlots_.push_back(ViewSlot{});
        setViewSlot(viewSlots_.size() - 1, found->getData());
    }
    if (!live) slotsLive_ = false;
    return found;
}

void DynamicList::registerView(ListItem* view) {
    view->addEventListener(ToggleButton::TOGGLED, SpecificFunctor(this, &DynamicList::onViewToggled));
    view->addEventListener(DisplayObject::FOCUS_CONFIRMED, SpecificFunctor(this, &DynamicList::onViewEvent3019));
    view->addEventListener(Button::HELD, SpecificFunctor(this, &DynamicList::onViewEvent1945));
    view->addEventListener(Button::DOUBLE_TAPPED, SpecificFunctor(this, &DynamicList::onViewEvent1944));
    itemViews.emplace_back(view);
    viewCells_.emplace_back();
    if (DisplayObject* box = getContent()) box->addChild(view);
}

int32_t DynamicList::indexOfView(const ListItem* view) const {
    for (size_t v = 0; v < itemViews.size(); ++v)
        if (itemViews[v].get() == view) return int32_t(v);
    return -1;
}

void DynamicList::showView(int32_t index, Object* item) {
    ListItem* view = obtainView(item);
    if (!view) return;
    const int32_t v = indexOfView(view);
    const Vector2 cell = cellsNow_.itemPosition(index);
    float px = cell.x + view->pivotX;
    float py = cell.y + view->pivotY;
    const float viewW = view->width, viewH = view->height;
    if (direction == 1) {
        if (align == 0) py += height - viewH - 2.0f * margin;
        else if (align == 6) py += (height - viewH) / 2.0f - margin;
    } else if (direction == 0) {
        if (align == 3) px += width - viewW - 2.0f * margin;
        else if (align == 6) px += (width - viewW) / 2.0f - margin;
    }
    const bool selected = item->getIntProperty(selectionName_) != 0;
    const bool stateBefore = view->isOn();
    Object* bound = view->getData();
    view->setCullMode(0, true);
    applySelectedState(view, selected);
    if (bound != item || stateBefore != selected) {
        view->setData(item);
        if (v >= 0) setViewSlot(size_t(v), item);
    }
    if (v >= 0) viewSlots_[size_t(v)].used = true;
    if (view->x != px || view->y != py) view->setPosition(px, py, view->z);
    const Vector2 gridCell = cellsNow_.cellOf(index);
    const int32_t column = int32_t(gridCell.x);
    const int32_t row = direction == 0 ? -(rowCount - int32_t(gridCell.y) - 1) : int32_t(gridCell.y);
    if (v >= 0) registerViewCell(size_t(v), view, column, row);
    else focusManager.addItem(view, column, row);
}

void DynamicList::registerViewCell(size_t v, ListItem* view, int32_t column, int32_t row) {
    ViewCell& cell = viewCells_[v];
    const FocusManagerItem* current = focusManager.currentItem();
    if (cell.registered && cell.column == column && cell.row == row && current && !current->isDead()) return;
    focusManager.addItem(view, column, row);
    cell = ViewCell{true, column, row};
}

void DynamicList::forgetViewCells() {
    for (ViewCell& cell : viewCells_) cell.registered = false;
}

void DynamicList::updateViews() {
    cellsNow_ = gridCells();
    prepareVisibility(mappingNow_, testNow_);
    slotsLive_ = true;
    refreshViewSlots();

    auto visit = [&](int32_t i) {
        Object* item = items[size_t(i)].get();
        if (!item) return;
        if (hideOutsideItems) {
            const Vector2 p = cellsNow_.itemPosition(i);
            const bool overlaps = direction == 1
                                      ? mappingNow_.contentX + p.x < width &&
                                            mappingNow_.contentX + p.x + cellsNow_.cellWidth > 0.0f
                                      : mappingNow_.contentY + p.y < height &&
                                            mappingNow_.contentY + p.y + cellsNow_.cellHeight > 0.0f;
            if (!overlaps) return;
        } else if (!mappingNow_.isIndexVisible(cellsNow_, i, testNow_)) {
            return;
        }
        showView(i, item);
    };
    if (testEveryItem) {
        for (int32_t i = 0; i < int32_t(items.size()); ++i) visit(i);
    } else {
        const GridCellRange range =
            hideOutsideItems
                ? gridCullRange(cellsNow_, mappingNow_.contentX, mappingNow_.contentY, width, height)
                : gridFivePointRange(cellsNow_, mappingNow_, testNow_);
        forEachGridIndex(cellsNow_, range, visit);
    }

    // Views left unused are set aside: hidden, deaf, out of navigation.
    for (size_t v = 0; v < itemViews.size(); ++v) {
        ListItem* view = itemViews[v].get();
        if (!view || viewSlots_[v].used) continue;
        view->setCullMode(2, true);
        view->setInputEnabled(false);
        if (viewCells_[v].registered) {
            focusManager.removeObject(view);
            viewCells_[v].registered = false;
        }
    }
    slotsLive_ = false;

    if (!placing && !isScrollAnimating() && FocusManager::navigationCount() > 0 && focusManager.isActive() &&
        !focusManager.currentItem()) {
        if (!focusManager.highlightVisible() || FocusManager::isNavigationInputActive()) {
            placing = true;
            focusManager.focusCell(int32_t(focusManager.rememberedCell.column),
                                   int32_t(focusManager.rememberedCell.row), false);
            placing = false;
        }
    }
}

ListItem* DynamicList::getViewForItem(const Object* item) const {
    if (!item) return nullptr;
    for (const auto& view : itemViews)
        if (ListItem* v = view.get(); v && v->getData() == item) return v;
    return nullptr;
}

ListItem* DynamicList::getViewAt(int32_t index) const {
    return index >= 0 && size_t(index) < itemViews.size() ? itemViews[size_t(index)].get() : nullptr;
}

void DynamicList::dispatchViewEvent(Event* event, int type) {
    auto* view = event ? dynamic_cast<ListItem*>(event->target) : nullptr;
    if (!view || view->cullMode == 2) return;
    dispatchEvent(type, view);
}

void DynamicList::onViewEvent3019(Event* event) { dispatchViewEvent(event, VIEW_CONFIRMED); }
void DynamicList::onViewEvent1945(Event* event) { dispatchViewEvent(event, VIEW_HELD); }
void DynamicList::onViewEvent1944(Event* event) { dispatchViewEvent(event, VIEW_DOUBLE_TAPPED); }

// --- Focus and scrolling ------------------------------------------------------------------------

void DynamicList::setFocused(bool focused, int32_t mode) {
    const bool was = isFocused();
    DisplayObject::setFocused(focused, mode);
    if (was == focused) return;
    if (!focused) {
        focusManager.deactivate();
        return;
    }
    focusManager.activate(false, false);
    if (focusManager.currentItem() || items.empty()) return;
    int32_t k = 0;
    if (!FocusManager::globalNavigation()) {
        const int32_t c = int32_t(focusManager.rememberedCell.column);
        const int32_t r = int32_t(focusManager.rememberedCell.row);
        k = direction == 1 ? c * rows + r : r * cols + c;
    }
    scrollToIndex(k, 6, kFocusScrollTime);
}

void DynamicList::scrollToIndex(int32_t index, int32_t alignTo, float time) {
    if (index < 0 || size_t(index) >= items.size()) return;
    scrollToItem(items[size_t(index)].get(), alignTo, time);
}

void DynamicList::scrollToItem(Object* item, int32_t alignTo, float time) {
    if (!item) return;
    const GridCells g = gridCells();
    const Vector2 p = g.itemPosition(item->getIntProperty(indexName_));
    const float w = g.cellWidth, h = g.cellHeight, s = spacing;
    DisplayObject* box = getContent();
    const float contentHeight = box ? box->height : 0.0f;
    float sx = 0.0f, sy = 0.0f;
    if (direction == 1) {
        sx = p.x - s;
        if (alignTo == 6) sx -= (width - 2.0f * s - w) / 2.0f;
        else if (alignTo == 3) sx -= width - 2.0f * s - w;
        sy = contentHeight - p.y - h;
    } else {
        sy = contentHeight - p.y - h - s;
        if (alignTo == 1) sy -= height - 2.0f * s - h;
        else if (alignTo == 6) sy -= (height - 2.0f * s - h) / 2.0f;
        sx = p.x;
    }
    scrollToPosition(sx, sy, time, 0.0f);
    stopInertia();
}

void DynamicList::onFocusMoved(Event*) {
    DisplayObject* focused = focusManager.focusedObject(false);
    auto* view = dynamic_cast<ListItem*>(focused);
    if (!view) return;
    Object* item = view->getData();
    if (maxSelected > 0 && item) {
        const std::vector<Object*> before = getSelectedItems();
        selectItem(item);
        const std::vector<Object*> after = getSelectedItems();
        dispatchEvent(SELECTION_CHANGED);
        if (!before.empty() && !after.empty()) {
            const FocusManager::Cell was = focusManager.cellOf(getViewForItem(before.front()));
            const FocusManager::Cell now = focusManager.cellOf(view);
            const float dc = was.column - now.column, dr = was.row - now.row;
            if (getViewForItem(before.front()) && std::sqrt(dc * dc + dr * dr) > 1.0f) {
                // The focus wrapped round among the shown views.
                Object* first = nullptr;
                Object* second = nullptr;
                Object* last = nullptr;
                Object* beforeLast = nullptr;
                for (const auto& entry : items) {
                    Object* o = entry.get();
                    if (!o) continue;
                    if (!first) first = o;
                    else if (!second) second = o;
                    beforeLast = last;
                    last = o;
                }
                Object* jumpTo = nullptr;
                if (before.front() == first) {
                    if (after.front() != second && !getViewForItem(last)) jumpTo = last;
                } else if (before.front() == last) {
                    if (after.front() != beforeLast && !getViewForItem(first)) jumpTo = first;
                }
                if (jumpTo) {
                    selectItem(jumpTo);
                    dispatchEvent(SELECTION_CHANGED);
                    FocusManager::suspendNavigation(kFocusScrollTime);
                    item = jumpTo;
                }
            }
        }
    }
    scrollToItem(item, 6, kFocusScrollTime);
}


// --- Layout documents -------------------------------------------------------------------------

void DynamicList::setProperties(const Data& entry) {
    if (const Data* n = entry.find("rows")) rows = n->intValue();
    if (const Data* n = entry.find("cols")) cols = n->intValue();
    if (const Data* n = entry.find("align")) {
        const int32_t code = dynamicListAlignOf(n->text());
        if (code >= 0) align = code;
    }
    List::setProperties(entry);
}

}  // namespace keld
