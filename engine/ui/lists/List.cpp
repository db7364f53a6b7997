// Lists: construction, the items, the layout, scrolling to an item, the
// fits that keep the property map's layout, and the items' visibility at
// the viewport's edges.
#include "engine/ui/lists/List.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/DisplayKinds.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/focus/FocusManagerItem.h"
#include "engine/ui/layout/Layout.h"

namespace keld {

namespace {

// The pane's size while the list sets itself up.
constexpr float kListInitialSide = 200.0f;

float listFadeShare(float share, float exponent) {
    const float f = std::clamp(share, 0.0f, 1.0f);
    return f != 1.0f && exponent != 1.0f ? std::pow(f, exponent) : f;
}

void listSetAlpha(DisplayObject* child, float value) {
    if (child->alpha == value) return;
    child->alpha = value;
    child->queueCumulative();
}

}  // namespace

// --- Life -------------------------------------------------------------------------------------------------

List::List(int32_t listDirection, float listWidth, float listHeight)
    : ScrollPane(kListInitialSide, kListInitialSide) {
    direction = listDirection;
    className_ = "List";
    kindCode = DisplayKind::kList;
    snapAlign = direction == kHorizontal ? 6 : 0;
    auto* arranged = new Layout(0, 0.0f, 0.0f);
    layout_.reset(arranged);
    setContent(arranged);
    if (FocusManager* focus = arranged->focusManagerOfLayout()) {
        focus->addEventListener(FocusManager::FOCUS_MOVED,
                                SpecificFunctor<List, Event*>(this, &List::onItemFocused));
    }
    setSize(listWidth, listHeight);
    applicationEvents().addEventListener(ApplicationEventIds::WINDOW_OPENED,
                                         SpecificFunctor<List, Event*>(this, &List::onWindowShown));
}

List::~List() {
    setFocusSource(nullptr);
    applicationEvents().removeEventListener(ApplicationEventIds::WINDOW_OPENED,
                                            SpecificFunctor<List, Event*>(this, &List::onWindowShown));
    dropLayoutChildren();
    if (Layout* arranged = layout_.get()) {
        if (FocusManager* focus = arranged->focusManagerOfLayout()) {
            focus->removeEventListener(FocusManager::FOCUS_MOVED,
                                       SpecificFunctor<List, Event*>(this, &List::onItemFocused));
        }
    }
    items.clear();
}

void List::dropLayoutChildren() {
    Layout* arranged = layout_.get();
    if (!arranged) return;
    if (ownsItems) {
        arranged->destroyAllChildren();
    } else {
        arranged->removeAllChildren();
    }
}

// --- Items -------------------------------------------------------------------------------------------------

Vector2 List::getItemPosition(int32_t index) const {
    const DisplayObject* item = items[size_t(index)];
    return {item->x, item->y};
}

Vector2 List::getItemSize(int32_t index) const {
    const DisplayObject* item = items[size_t(index)];
    return {item->width, item->height};
}

void List::clear() {
    setItems({});
    stopInertia();
    if (FocusManager* focus = getLayoutFocusManager()) {
        focus->clearItems();
        focus->rememberedCell = {};
    }
}

void List::removeAllItems(bool destroy) {
    while (!items.empty()) removeItem(items.front(), destroy, false);
    layout();
}

bool List::removeItem(DisplayObject* item, bool destroy, bool relayout) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (!item || found == items.end()) {
        if (relayout) layout();
        return false;
    }
    if (destroy) {
        if (item->parent) item->parent->destroyChild(item);
        else item->destroyLater();
    } else {
        item->removeFromParent();
    }
    items.erase(std::find(items.begin(), items.end(), item));
    if (DisplayObject* shown = content.get()) {
        AnimatorObject& animator = globalAnimator();
        animator.stopPropertyAnimationsOf(shown, &shown->x, false);
        animator.stopPropertyAnimationsOf(shown, &shown->y, false);
    }
    if (relayout) layout();
    return true;
}

void List::setItems(const std::vector<DisplayObject*>& newItems) {
    items.clear();
    dropLayoutChildren();
    Layout* arranged = layout_.get();
    for (DisplayObject* item : newItems) {
        if (!item) continue;
        items.push_back(item);
        if (arranged) arranged->addChild(item);
    }
    layout();
    scrollToPosition(0.0f, 0.0f, 0.0f, 0.0f);
}

DisplayObject* List::addItem(DisplayObject* item, bool relayout) {
    if (!item) return nullptr;
    item->setVisible(1);
    items.push_back(item);
    if (Layout* arranged = layout_.get()) {
        const uint8_t saved = arranged->autoArrange;
        if (!relayout) arranged->autoArrange = 0;
        arranged->addChild(item);
        arranged->autoArrange = saved;
    }
    if (relayout) layout();
    return item;
}

DisplayObject* List::insertItem(DisplayObject* item, int32_t index, bool relayout) {
    if (index < 0 || index >= getCreatedItemCount() || size_t(index) >= items.size()) return addItem(item, relayout);
    if (!item) return nullptr;
    item->setVisible(1);
    DisplayObject* before = items[size_t(index)];
    items.insert(items.begin() + index, item);
    if (Layout* arranged = layout_.get()) {
        const uint8_t saved = arranged->autoArrange;
        if (!relayout) arranged->autoArrange = 0;
        const int32_t childIndex = before->parent == arranged ? arranged->getChildIndex(before) : -1;
        if (childIndex >= 0) {
            arranged->addChildAt(item, childIndex);
        } else {
            arranged->addChild(item);
        }
        arranged->autoArrange = saved;
    }
    if (relayout) layout();
    return item;
}

void List::moveItem(DisplayObject* item, int32_t index, bool relayout) {
    const int32_t old = indexOf(item);
    if (old < 0 || old == index) return;
    removeItem(item, false, true);
    insertItem(item, old < index ? index - 1 : index, relayout);
}

int32_t List::indexOf(const DisplayObject* item) const {
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int32_t(found - items.begin());
}

DisplayObject* List::getItemAt(int32_t index) const {
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

DisplayObject* List::findItemByName(const std::string& itemName) const {
    for (DisplayObject* item : items) {
        if (item->getName() == itemName) return item;
    }
    return nullptr;
}

DisplayObject* List::findItemById(int32_t serialId) const {
    for (DisplayObject* item : items) {
        if (item->getId() == serialId) return item;
    }
    return nullptr;
}

// --- Settings ------------------------------------------------------------------------------------------------

void List::unlockScroll() {
    autoLockCrossAxis = false;
    lockScrollX = false;
    lockScrollY = false;
}

void List::enablePaging(int32_t align, float threshold, float rearmDistance, float duration) {
    pagingEnabled = true;
    pageAlign = align;
    pageThreshold = threshold;
    pageRearmDistance = rearmDistance;
    pageScrollDuration = duration;
}

void List::setPagingArea(float minX, float maxX, float minY, float maxY) {
    pagingArea[0] = minX;
    pagingArea[1] = maxX;
    pagingArea[2] = minY;
    pagingArea[3] = maxY;
}

void List::enableEdgeFade(float exponent) {
    clipContent = false;
    fadeEdges = true;
    fadeExponent = exponent;
    updateItemVisibility();
}

void List::disableEdgeFade() {
    clipContent = true;
    fadeEdges = false;
    updateItemVisibility();
}

void List::setHideOutsideItems(bool on) {
    hideOutsideItems = on;
    updateItemVisibility();
}

void List::setClipping(bool on) {
    Layout* arranged = layout_.get();
    if (!arranged) return;
    arranged->setClipEnabled(on);
    clipContent = arranged->clipRect.width != 0;
    clipHanded_ = false;
}

// --- Scrolling to items ---------------------------------------------------------------------------------------

void List::scrollToItemIndex(int32_t index, int32_t align, float duration, float delay, float offset) {
    if (DisplayObject* item = getItemAt(index)) scrollToItem(item, align, duration, delay, offset);
}

void List::scrollToItemNamed(const std::string& itemName, int32_t align, float duration, float delay, float offset) {
    if (DisplayObject* item = findItemByName(itemName)) scrollToItem(item, align, duration, delay, offset);
}

Vector2 List::alignedScrollFor(const DisplayObject* item, int32_t align) const {
    const DisplayObject* shown = content.get();
    const float contentHeight = shown ? shown->height : 0.0f;
    Vector2 to{0.0f, 0.0f};
    to.y = contentHeight - item->y - item->height - spacing + item->pivotY;
    if (direction == kVertical) {
        to.x = item->x;
        switch (align) {
            case -1:
            case 0: to.y -= margin; break;
            case 6: to.y -= (height - item->height) * 0.5f; break;
            case 1: to.y -= height - item->height - margin; break;
            default: break;
        }
    } else if (direction == kHorizontal) {
        to.x = item->x - item->pivotX;
        switch (align) {
            case -1:
            case 2: to.x -= margin; break;
            case 3: to.x -= width - item->width - margin; break;
            case 6: to.x -= (width - item->width) * 0.5f; break;
            default: break;
        }
    }
    return to;
}

void List::scrollToItem(DisplayObject* item, int32_t align, float duration, float delay, float offset) {
    if (!item) return;
    if (direction != kVertical && direction != kHorizontal) {
        stopInertia();
        return;
    }
    Vector2 to = alignedScrollFor(item, align);
    (direction == kVertical ? to.y : to.x) += offset;
    scrollToPosition(to.x, to.y, duration, delay);
    stopInertia();
}

void List::scrollToPosition(float toX, float toY, float duration, float delay) {
    const bool moves = toX != scrollX || toY != scrollY;
    scrollTo(-1, toX, toY, duration, delay);
    if (fadeEdges && duration == 0.0f && moves) layout();
}

// --- Fitting ------------------------------------------------------------------------------------------------------

bool List::fitToContent(bool fitWidth, bool fitHeight) {
    const float oldWidth = width, oldHeight = height;
    setSize(fitWidth ? 0.0f : oldWidth, fitHeight ? 0.0f : oldHeight);
    const bool result = ScrollPane::fitToContent(fitWidth, fitHeight);
    setSize(fitWidth ? width : oldWidth, fitHeight ? height : oldHeight);
    return result;
}

bool List::shrinkToContent(bool fitWidth, bool fitHeight) {
    const float oldWidth = width, oldHeight = height;
    setSize(fitWidth ? 0.0f : oldWidth, fitHeight ? 0.0f : oldHeight);
    const bool result = ScrollPane::shrinkToContent(fitWidth, fitHeight);
    setSize(fitWidth ? std::min(oldWidth, width) : oldWidth, fitHeight ? std::min(oldHeight, height) : oldHeight);
    return result;
}

namespace {

// The float property's value; false when there is none of that type.
bool listStoredFloat(const List& list, std::string_view name, float& out) {
    const Property* property = list.findProperty(name);
    if (!property || property->type() != PropertyType::Float) return false;
    out = property->floatValue();
    return true;
}

}  // namespace

void List::applyStoredShares() {
    float ratioX = 0.0f, ratioY = 0.0f;
    if (listStoredFloat(*this, "sdkRx", ratioX)) {
        listStoredFloat(*this, "sdkRy", ratioY);
        setPivot(ratioX * width, ratioY * height, pivotZ);
        flags |= kFlagLocalTransform;
        markWorldMoved();
    }
    float shareW = 0.0f, shareH = 0.0f;
    if (listStoredFloat(*this, "sdkBgW", shareW)) {
        listStoredFloat(*this, "sdkBgH", shareH);
        if (Sprite* back = backgroundLayer.get()) back->setDimensions(shareW * width, shareH * height);
    }
}

bool List::fitToContentKeepingLayout(bool fitWidth, bool fitHeight) {
    float storedWidth = 0.0f, storedHeight = 0.0f;
    if (!listStoredFloat(*this, "sdkW", storedWidth)) return false;
    listStoredFloat(*this, "sdkH", storedHeight);
    setSize(storedWidth, storedHeight);
    const bool result = fitToContent(fitWidth, fitHeight);
    applyStoredShares();
    return result;
}

bool List::shrinkToContentKeepingLayout(bool fitWidth, bool fitHeight) {
    float storedWidth = 0.0f, storedHeight = 0.0f;
    if (!listStoredFloat(*this, "sdkW", storedWidth)) return false;
    listStoredFloat(*this, "sdkH", storedHeight);
    setSize(storedWidth, storedHeight);
    const bool result = shrinkToContent(fitWidth, fitHeight);
    applyStoredShares();
    return result;
}

bool List::restoreLayoutSize() {
    float storedWidth = 0.0f, storedHeight = 0.0f;
    if (!listStoredFloat(*this, "sdkW", storedWidth)) return false;
    listStoredFloat(*this, "sdkH", storedHeight);
    setSize(storedWidth, storedHeight);
    return true;
}

Layout* List::getLayout() const { return layout_.get(); }

float List::getColumnWidth(int32_t columns) const {
    const Layout* arranged = layout_.get();
    if (columns <= 0) columns = arranged ? arranged->cols : 1;
    const float usable = width - 2.0f * margin;
    if (arranged && columns >= 2) return (usable - float(columns - 1) * arranged->spacing) / float(columns);
    return usable;
}

float List::getRowHeight(int32_t rows) const {
    const Layout* arranged = layout_.get();
    if (rows <= 0) rows = arranged ? arranged->rows : 1;
    const float usable = height - 2.0f * margin;
    if (arranged && rows >= 2) return (usable - float(rows - 1) * arranged->spacing) / float(rows);
    return usable;
}

// --- Layout and the frame ---------------------------------------------------------------------------------------

void List::layout() {
    Layout* arranged = layout_.get();
    if (!arranged) {
        ScrollPane::layout();
        return;
    }
    // 1-2. The layout's settings.
    const bool vertical = direction != kHorizontal;
    const bool mirrored = vertical != reverseOrder;
    arranged->order = mirrored ? Layout::kOrderMirrored : Layout::kOrderNormal;
    arranged->margin = margin;
    arranged->spacing = spacing;
    arranged->direction = direction == kHorizontal ? 1 : 0;
    if (vertical) {
        arranged->minWidth = arranged->cols >= 2 ? 0.0f : width;
        arranged->minHeight = 0.0f;
    } else {
        arranged->minHeight = arranged->rows >= 2 ? 0.0f : height;
        arranged->minWidth = 0.0f;
    }
    // 3. Arranged.
    arranged->arrange();
    // 4. The highlight follows its item to its new place.
    if (FocusManager* focus = arranged->focusManagerOfLayout()) {
        if (FocusManagerItem* current = focus->currentItem()) {
            DisplayObject* object = current->object.get();
            if (object && object->isVisibleInHierarchy()) {
                focus->focusItem(current, false);
            } else if (object) {
                focus->resetFocus();
            }
        }
    }
    // 5. The cross axis.
    if (autoLockCrossAxis) {
        lockScrollX = vertical;
        lockScrollY = !vertical;
    } else {
        lockScrollX = lockScrollY = false;
    }
    // 6-7.
    ScrollPane::layout();
    if (tracksItemVisibility()) updateItemVisibility();
}

void List::update() {
    ScrollPane::update();
    const DisplayObject* shown = content.get();
    if (!tracksItemVisibility() || !shown) return;
    if (shown->x != lastContentPosition.x || shown->y != lastContentPosition.y) updateItemVisibility();
    lastContentPosition = {shown->x, shown->y};
}

void List::updateItemVisibility() {
    // The content, not the layout: a grid list shows its views in a plain box.
    DisplayObject* box = getContent();
    if (!box) return;
    const float contentX = box->x, contentY = box->y;
    const bool horizontal = direction == kHorizontal;
    for (DisplayObject* c : box->children()) {
        float value = 1.0f;
        if (horizontal) {
            const float left = contentX + c->x;
            if (fadeEdges) {
                const float w = c->width * c->scaleX;
                const float share = w != 0.0f ? std::min((width - left) / w, (left + w) / w) : 1.0f;
                value = listFadeShare(std::isnan(share) ? 1.0f : share, fadeExponent);
            } else if (hideOutsideItems) {
                value = left >= width ? 0.0f : (left + c->width > 0.0f ? 1.0f : 0.0f);
            }
        } else {
            const float bottom = contentY + c->y;
            if (fadeEdges) {
                const float h = c->height * c->scaleY;
                const float share = h != 0.0f ? std::min(((height - margin) - bottom + c->pivotY) / h,
                                                         (contentY + margin + c->y - c->pivotY + h) / h)
                                              : 1.0f;
                value = listFadeShare(std::isnan(share) ? 1.0f : share, fadeExponent);
            } else if (hideOutsideItems) {
                value = bottom >= height ? 0.0f : (bottom + c->height > 0.0f ? 1.0f : 0.0f);
            }
        }
        listSetAlpha(c, value);
    }
}

FocusManager* List::getLayoutFocusManager() const {
    const Layout* arranged = layout_.get();
    return arranged ? arranged->focusManagerOfLayout() : nullptr;
}

FocusManagerBase* List::getFocusManager() const { return getLayoutFocusManager(); }

}  // namespace keld
