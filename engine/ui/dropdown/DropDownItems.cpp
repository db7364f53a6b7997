// Drop-downs: the rows (choices, text rows, other list children), the
// selection and the list's size and place.
#include <algorithm>
#include <string>

#include "engine/data/Data.h"
#include "engine/display/Layer.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/dropdown/DropDown.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/Window.h"

namespace keld {

namespace {

// A text row's font size and the room it keeps from the row's right edge.
constexpr int32_t kDropDownTextRowSize = 10;
constexpr float kDropDownTextRowRoom = 10.0f;

}  // namespace

// --- Rows ---------------------------------------------------------------------------------------------------

LabelToggle* DropDown::createItem(float itemWidth, float itemHeight) {
    auto* row = new LabelToggle();
    if (itemProperties.children().empty()) {
        if (itemWidth <= 0.0f) itemWidth = width;
        if (itemHeight <= 0.0f) itemHeight = height;
        const DisplayObject* back = background();
        if (back && !back->getTextureName().empty()) {
            row->setChildImage(kBackgroundId, back->getTextureName(), itemWidth, itemHeight);
        } else {
            const int32_t rgb = back ? back->getColor() : 0xFFFFFF;
            row->setChildColorAlpha(kBackgroundId, rgb, back ? back->alpha : 1.0f, itemWidth, itemHeight);
        }
        row->setOnOffColors(onColor, offColor);
        row->setOnOffScale(onScale, offScale);
        const TextField* labels[2] = {onLabel(), offLabel()};
        for (int32_t id = kOnLabelId; id <= kOffLabelId; ++id) {
            const TextField* own = labels[id];
            if (!own) continue;
            row->setChildText(id, std::string(), own->fontName, own->fontSize, own->getColor());
        }
    } else {
        if (itemWidth > width) fitListToItems = true;
        // The map's size for the moment, so that layout values resolve in
        // the drop-down's context; the stored texts go back afterwards.
        const Data* oldWidth = itemProperties.find("w");
        const Data* oldHeight = itemProperties.find("h");
        const std::string savedWidth = oldWidth ? oldWidth->text() : std::string();
        const std::string savedHeight = oldHeight ? oldHeight->text() : std::string();
        const bool hadWidth = oldWidth != nullptr, hadHeight = oldHeight != nullptr;
        if (itemWidth > 0.0f) itemProperties.child("w").setText(std::to_string(int32_t(itemWidth)));
        if (itemHeight > 0.0f) itemProperties.child("h").setText(std::to_string(int32_t(itemHeight)));
        DisplayObject* home = parent;
        if (home) home->addChild(row);
        row->setProperties(itemProperties);
        if (home) home->removeChild(row);
        if (hadWidth) {
            itemProperties.child("w").setText(savedWidth);
        } else {
            itemProperties.remove("w");
        }
        if (hadHeight) {
            itemProperties.child("h").setText(savedHeight);
        } else {
            itemProperties.remove("h");
        }
    }
    row->setActionsAndPromptEnabled(actionsEnabled, promptEnabled);
    return row;
}

void DropDown::fitAfterChange() {
    if (fitListToItems) fitListHeight(-1.0f);
}

void DropDown::addItem(LabelToggle* toggle, bool relayout) { insertItem(toggle, -1, relayout); }

void DropDown::insertItem(LabelToggle* toggle, int32_t index, bool relayout) {
    List* rows = list.get();
    if (!toggle || !rows) return;
    toggleManager.insertToggle(toggle, index);
    rows->insertItem(toggle, index, relayout && !fitListToItems);
    fitAfterChange();
    if (rows->getItemCount() == 1) updateLabel(false);
}

void DropDown::addListChild(DisplayObject* child, bool relayout) { insertListChild(child, -1, relayout); }

void DropDown::insertListChild(DisplayObject* child, int32_t index, bool relayout) {
    List* rows = list.get();
    if (!child || !rows) return;
    rows->insertItem(child, index, relayout && !fitListToItems);
    fitAfterChange();
}

TextField* DropDown::addTextRow(const std::string& text, const std::string& fontName, bool relayout,
                                float extraHeight, float offsetY, float offsetX) {
    List* rows = list.get();
    if (!rows) return nullptr;
    auto* field = new TextField(fontName, kDropDownTextRowSize, 8, 9);
    field->setText(text);
    const float room = width - offsetX - kDropDownTextRowRoom;
    const float textWidth = field->getTextWidth(true);
    if (textWidth > room && textWidth > 0.0f && room > 0.0f) {
        const float factor = room / textWidth;
        field->setScale(field->scaleX * factor, field->scaleY * factor, field->scaleZ);
    }
    auto* row = new DisplayObject();
    resizePart(row, rows->getColumnWidth(-1), field->getTextHeight(true) + extraHeight + offsetY);
    field->setPosition(offsetX, offsetY, field->z);
    row->addChild(field);
    rows->addItem(row, relayout && !fitListToItems);
    fitAfterChange();
    return field;
}

bool DropDown::removeItem(LabelToggle* toggle) {
    if (!toggle) return false;
    const ToggleButton* selected = toggleManager.getSelectedToggle();
    toggleManager.removeToggle(toggle);
    if (List* rows = list.get()) rows->removeItem(toggle, true, true);
    fitAfterChange();
    if (selected == toggle) updateLabel(false);
    return true;
}

void DropDown::removeAllItems() {
    toggleManager.removeAllToggles();
    if (List* rows = list.get()) rows->clear();
    fitAfterChange();
    updateLabel(false);
}

void DropDown::setListChildren(const std::vector<DisplayObject*>& children) {
    List* rows = list.get();
    toggleManager.removeAllToggles();
    if (!rows) return;
    rows->clear();
    for (DisplayObject* child : children) rows->addItem(child, false);
    if (fitListToItems) {
        fitListHeight(-1.0f);
    } else {
        rows->layout();
    }
    rows->scrollToPosition(0.0f, 0.0f, 0.0f, 0.0f);
    updateLabel(false);
}

std::vector<DisplayObject*> DropDown::getItems() const {
    const List* rows = list.get();
    return rows ? rows->getItems() : std::vector<DisplayObject*>();
}

DisplayObject* DropDown::getItemAt(int32_t index) const {
    const List* rows = list.get();
    return rows ? rows->getItemAt(index) : nullptr;
}

DisplayObject* DropDown::findItemByName(const std::string& itemName) const {
    const List* rows = list.get();
    return rows ? rows->findItemByName(itemName) : nullptr;
}

int32_t DropDown::getItemCount() const {
    const List* rows = list.get();
    return rows ? rows->getItemCount() : 0;
}

bool DropDown::hasItems() const {
    const List* rows = list.get();
    return rows && rows->hasItems();
}

// --- Selection ------------------------------------------------------------------------------------------

ToggleButton* DropDown::getSelectedToggle() { return toggleManager.getSelectedToggle(); }
std::string DropDown::getSelectedName() { return toggleManager.getSelectedName(); }
int32_t DropDown::getSelectedId() { return toggleManager.getSelectedId(); }
int32_t DropDown::getSelectedIndex() { return toggleManager.firstOnIndex(); }

bool DropDown::select(ToggleButton* toggle, bool notify) {
    const bool result = toggleManager.toggle(toggle, false);
    updateLabel(false);
    if (notify) dispatchEvent(DROPDOWN_SELECTION_CHANGED);
    return result;
}

bool DropDown::selectByName(std::string_view itemName, bool notify) {
    const bool result = toggleManager.toggleByName(itemName, false);
    updateLabel(false);
    if (notify) dispatchEvent(DROPDOWN_SELECTION_CHANGED);
    return result;
}

bool DropDown::selectById(int32_t id, bool notify) {
    const bool result = toggleManager.toggleById(id, false);
    updateLabel(false);
    if (notify) dispatchEvent(DROPDOWN_SELECTION_CHANGED);
    return result;
}

bool DropDown::selectAt(int32_t index, bool notify) {
    const bool result = toggleManager.toggleAt(index, false);
    updateLabel(false);
    if (notify) dispatchEvent(DROPDOWN_SELECTION_CHANGED);
    return result;
}

void DropDown::deselectAll() {
    toggleManager.deselectAll();
    for (int32_t i = 0, n = toggleManager.getToggleCount(); i < n; ++i) {
        if (ToggleButton* member = toggleManager.getToggleAt(i)) member->setState(false);
    }
    updateLabel(false);
    close();
}

void DropDown::clearSelection(const std::string& text) {
    deselectAll();
    setLabelText(text, std::string());
}

// --- The list's size and place ---------------------------------------------------------------------------

void DropDown::fitListHeight(float maxHeight) {
    List* rows = list.get();
    if (pickerMode || !rows) return;
    rows->layout();
    const DisplayObject* content = rows->getContent();
    float h = content ? content->height : 0.0f;
    if (maxHeight > 0.0f) h = std::min(h, maxHeight);
    setListHeight(h);
}

void DropDown::setListHeight(float newHeight) {
    List* rows = list.get();
    if (!rows) return;
    if (pickerMode) newHeight = safeAreaBounds().getHeightInLayoutUnits();
    rows->setSize(rows->width, newHeight);
    if (DisplayObject* back = rows->getChildById(kBackgroundId)) resizePart(back, rows->width, rows->height);
    positionList();
}

void DropDown::positionList() {
    List* rows = list.get();
    if (!rows) return;
    // 1.
    if (pickerMode) {
        rows->setPosition(0.0f, 0.0f, 0.0f);
        return;
    }
    // 2.
    rows->setScale(scaleX, scaleY, scaleZ);
    const bool horizontal = rows->direction == List::kHorizontal;
    // 3. Under the layer, at the drop-down's point.
    if (listAtRoot) {
        DisplayObject* home = layer;
        if (!home) {
            home = parent;
            while (home && home->parent) home = home->parent;
        }
        if (home && rows->parent != home) {
            rows->removeFromParent();
            home->addChild(rows);
        }
        const float px = horizontal ? listOffsetX + width : listOffsetX;
        const float py = horizontal ? listOffsetY : listOffsetY - rows->height;
        const Vector3 p = localToScreen(px, py, 0.0f, false);
        rows->setPosition(p.x, p.y, p.z);
        return;
    }
    // 4. A child of the drop-down.
    float px = listOffsetX, py = listOffsetY;
    if (horizontal) {
        px += width;
    } else {
        py -= rows->height;
    }
    rows->setPosition(px, py, 0.0f);
}

}  // namespace keld
