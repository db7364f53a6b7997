// The grid list's data: selection, the bound collection and item changes.
#include <algorithm>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/UniqueId.h"
#include "engine/data/DataCollection.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/lists/DynamicList.h"

namespace keld {

// --- Selection -------------------------------------------------------------------------------------

void DynamicList::onViewToggled(Event* event) {
    auto* view = event ? dynamic_cast<ListItem*>(event->target) : nullptr;
    if (!view || view->cullMode == 2) return;
    if (Object* item = view->getData()) item->setIntProperty(selectionName_, view->isOn() ? nextUniqueId() : 0);
    applySelectionLimit();
    dispatchEvent(SELECTION_CHANGED, view);
}

void DynamicList::applySelectionLimit() {
    if (maxSelected > 0) {
        const auto& picked = collectSelection();
        const size_t drop = picked.size() > size_t(maxSelected) ? picked.size() - size_t(maxSelected) : 0;
        for (size_t k = 0; k < drop; ++k)
            if (Object* o = items[size_t(picked[k].second)].get()) o->setIntProperty(selectionName_, 0);
    }
    if (refreshOnSelection) refreshViewStates(true);
}

void DynamicList::selectItem(Object* item) {
    if (!item) return;
    item->setIntProperty(selectionName_, nextUniqueId());
    applySelectionLimit();
}

void DynamicList::selectIndex(int32_t index) {
    if (items.empty()) return;
    selectItem(getDataItemAt(std::min(index, int32_t(items.size()) - 1)));
}

void DynamicList::clearSelection() { clearSelectionNow(); }

void DynamicList::clearSelectionNow() {
    for (auto& entry : items)
        if (Object* o = entry.get()) o->setIntProperty(selectionName_, 0, true);
    applySelectionLimit();
}

const std::vector<std::pair<int32_t, int32_t>>& DynamicList::collectSelection() const {
    auto& picked = selectionScratch_;
    picked.clear();
    for (size_t i = 0; i < items.size(); ++i)
        if (const Object* o = items[i].get()) {
            const int32_t number = o->getIntProperty(selectionName_);
            if (number > 0) picked.emplace_back(number, int32_t(i));
        }
    // The oldest selections first: smallest number, then lowest index.
    std::sort(picked.begin(), picked.end());
    return picked;
}

std::vector<Object*> DynamicList::getSelectedItems() const {
    const auto& picked = collectSelection();
    std::vector<Object*> out;
    out.reserve(picked.size());
    for (const auto& p : picked) out.push_back(items[size_t(p.second)].get());
    return out;
}

std::vector<int32_t> DynamicList::getSelectedIndices() const {
    const auto& picked = collectSelection();
    std::vector<int32_t> out;
    out.reserve(picked.size());
    for (const auto& p : picked) out.push_back(p.second);
    return out;
}

int32_t DynamicList::getSelectedCount() const {
    int32_t n = 0;
    for (const auto& entry : items)
        if (const Object* o = entry.get(); o && o->getIntProperty(selectionName_) > 0) ++n;
    return n;
}

Object* DynamicList::getFirstSelectedItem() const {
    const std::vector<Object*> selected = getSelectedItems();
    return selected.empty() ? nullptr : selected.front();
}

void DynamicList::applySelectedState(ListItem* view, bool selected) {
    if (!view) return;
    view->setState(selected);
    view->setInputEnabled(true);
    if (selected && focusManager.isActive() && FocusManager::isNavigationInputActive())
        focusManager.focusObject(view, false);
}

void DynamicList::refreshViewStates(bool relayout) {
    for (auto& entry : itemViews) {
        ListItem* view = entry.get();
        if (!view) continue;
        const Object* item = view->getData();
        applySelectedState(view, item && item->getIntProperty(selectionName_) != 0);
        view->refresh();
    }
    if (relayout) layout();
}

void DynamicList::refreshViewStateOf(Object* item, bool relayout) {
    if (ListItem* view = getViewForItem(item)) {
        applySelectedState(view, item->getIntProperty(selectionName_) != 0);
        view->refresh();
    }
    if (relayout) layout();
}

// --- The bound collection ------------------------------------------------------------------------

void DynamicList::setDataSource(DataCollection* collection) {
    if (DataCollection* old = dataSource.get()) old->removeListenersOf(this);
    if (collection) {
        setItemsFromCopy(collection->members());
        if (!collection->hasChangeListener(this))
            collection->addChangeListener(SpecificFunctor(this, &DynamicList::onDataChanged));
        if (!collection->hasPropertyListener("size", this))
            collection->addPropertyListener("size", SpecificFunctor(this, &DynamicList::onDataSizeChanged));
    } else {
        clear();
    }
    dataSource.reset(collection);
}

void DynamicList::onDataChanged() {
    applySelectionLimit();
    if (!refreshOnSelection) refreshViewStates(true);
}

void DynamicList::onDataSizeChanged(int32_t) {
    DataCollection* source = dataSource.get();
    if (!source) return;
    const float keptX = getScrollX(), keptY = getScrollY();
    setItemsFromCopy(source->members());
    scrollToPosition(keptX, keptY, 0.0f, 0.0f);
}

// --- Item changes ---------------------------------------------------------------------------------

void DynamicList::setItemsFromCopy(const std::vector<Object*>& objects) {
    const std::vector<Object*> copy = objects;
    setItems(copy);
}

void DynamicList::setItems(const std::vector<Object*>& objects) {
    clear();
    items.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        Object* o = objects[i];
        if (o) {
            o->addIntProperty(indexName_, int32_t(i), true);
            o->addIntProperty(selectionName_, 0, true);
        }
        items.emplace_back(o);
    }
    scrollToPosition(0.0f, 0.0f, 0.0f, 0.0f);
    layout();
}

void DynamicList::addItem(Object* item, bool relayout) { appendItem(item, relayout); }

void DynamicList::insertItem(Object* item, int32_t index, bool relayout) { insertItemAt(item, index, relayout); }

void DynamicList::appendItem(Object* item, bool relayout) {
    if (item) {
        item->addIntProperty(indexName_, int32_t(items.size()), true);
        item->addIntProperty(selectionName_, 0, true);
    }
    items.emplace_back(item);
    if (relayout) layout();
}

void DynamicList::insertItemAt(Object* item, int32_t index, bool relayout) {
    // Outside the entries the item joins the end.
    const size_t at = index < 0 || size_t(index) > items.size() ? items.size() : size_t(index);
    items.emplace(items.begin() + ptrdiff_t(at), item);
    renumberFrom(at);
    if (relayout) layout();
}

void DynamicList::renumberFrom(size_t first) {
    for (size_t i = first; i < items.size(); ++i)
        if (Object* o = items[i].get()) {
            o->addIntProperty(indexName_, int32_t(i), true);
            o->addIntProperty(selectionName_, 0, true);
        }
}

void DynamicList::removeItemWith(Object* item, bool relayout) {
    if (!item) return;
    size_t firstRemoved = items.size();
    bool removed = false;
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].get() == item) {
            items.erase(items.begin() + ptrdiff_t(i));
            firstRemoved = i;
            removed = true;
        }
    ListItem* dropped = nullptr;
    if (relayout) {
        for (size_t v = 0; v < itemViews.size(); ++v)
            if (ListItem* view = itemViews[v].get(); view && view->getData() == item) {
                dropped = view;
                itemViews.erase(itemViews.begin() + ptrdiff_t(v));
                viewCells_.erase(viewCells_.begin() + ptrdiff_t(v));
                dropped->destroy(true);
                break;
            }
    }
    // Only the entries after a removed one move.
    for (size_t i = firstRemoved; i < items.size(); ++i)
        if (Object* o = items[i].get()) o->addIntProperty(indexName_, int32_t(i), true);
    if (dropped) focusManager.removeObject(dropped);
    if (removed && relayout) layout();
}

bool DynamicList::removeItem(Object* item) {
    removeItemWith(item, true);
    return true;
}

void DynamicList::removeAllItems() {
    clearSelectionNow();
    items.clear();
    focusManager.clearItems();
    forgetViewCells();
    focusManager.focusCell(0, 0, false);
    scrollToPosition(0.0f, 0.0f, 0.0f, 0.0f);
    layout();
}

void DynamicList::clear() {
    clearSelectionNow();
    items.clear();
    // The views are the list's own whatever the flag says: dropped from the
    // list, nothing else would ever release them.
    for (auto& entry : itemViews)
        if (ListItem* view = entry.get(); view && !ownsItems) {
            view->removeFromParent();
            view->destroy(true);
        }
    itemViews.clear();
    viewCells_.clear();
    focusManager.clearItems();
    focusManager.rememberedCell = FocusManager::Cell{};
    if (DisplayObject* box = getContent()) {
        if (ownsItems) box->destroyAllChildren();
        else box->removeAllChildren();
    }
    scrollX = 0.0f;
    scrollY = 0.0f;
    stopInertia();
    scrollToPosition(0.0f, 0.0f, 0.0f, 0.0f);
    layout();
}

Object* DynamicList::getDataItemAt(int32_t index) const {
    if (items.empty()) return nullptr;
    return items[size_t(std::clamp(index, 0, int32_t(items.size()) - 1))].get();
}

std::vector<Object*> DynamicList::getDataItems() const {
    std::vector<Object*> out;
    out.reserve(items.size());
    for (const auto& entry : items) out.push_back(entry.get());
    return out;
}

}  // namespace keld
