// Layouts: construction, the keys of layout documents, the child list kept
// in step with the arrangement order, gaps, spacers, the background and the
// focus manager.
#include "engine/ui/layout/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/display/DisplayKinds.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

namespace {

// A document's number held within the layout's limit (not a number: 0).
float layoutDocumentValue(double value) {
    if (!(value == value)) return 0.0f;
    return float(std::clamp(value, -double(Layout::kDocumentValueLimit), double(Layout::kDocumentValueLimit)));
}

// The child type of layout documents: a column without margin or spacing.
DisplayObject* makeLayoutChild() { return new Layout(0, 0.0f, 0.0f); }

void registerLayoutChildType() { registerChildType("layout", &makeLayoutChild); }
void removeLayoutChildType() {
    // Another factory registered since stays.
    const ChildFactory previous = registerChildType("layout", nullptr);
    if (previous != &makeLayoutChild) registerChildType("layout", previous);
}

}  // namespace

INITIALIZER(registerLayoutChildType, removeLayoutChildType);

Layout::Layout(int32_t directionIn, float marginIn, float spacingIn)
    : direction(directionIn), margin(marginIn), spacing(spacingIn) {
    className_ = "Layout";
    kindCode = DisplayKind::kLayout;
    alignment = direction == 0 ? kAlignLeft : kAlignBottom;
    focus_ = new FocusManager();
    focus_->setOwner(this);
}

Layout::~Layout() {
    order_.clear();
    if (focus_) {
        focus_->destroy(false);
        focus_ = nullptr;
    }
}

// --- Layout documents ------------------------------------------------------------------------

void Layout::setProperties(const Data& entry) {
    UIComponent::setProperties(entry);
    minWidth = layoutDocumentValue(width);
    minHeight = layoutDocumentValue(height);
    if (const Data* value = entry.find("enabled")) setEnabled(value->intValue() != 0);
    const Data* vertical = entry.find("list_dirV");
    direction = vertical && vertical->intValue() == 0 ? 1 : 0;
    if (const Data* value = entry.find("sp")) spacing = layoutDocumentValue(value->doubleValue());
    if (const Data* value = entry.find("margin")) margin = layoutDocumentValue(value->doubleValue());
    if (const Data* value = entry.find("rows")) rows = value->intValue();
    if (const Data* value = entry.find("cols")) cols = value->intValue();
    if (const std::string* text = entry.findText("align"); text && !text->empty()) {
        switch ((*text)[0]) {
            case 'l': case 'L': alignment = kAlignLeft; break;
            case 'r': case 'R': alignment = kAlignRight; break;
            case 'c': case 'C': alignment = kAlignCentre; break;
            case 'b': case 'B': alignment = kAlignBottom; break;
            case 't': case 'T': alignment = kAlignTop; break;
            default: break;
        }
    }
    if (const std::string* icon = entry.findText("icon"); icon && kindCode != DisplayKind::kDynamicList) {
        const Data* countValue = entry.find("iconNum");
        const int32_t count = std::min(countValue ? countValue->intValue() : 1, kMaxDocumentIcons);
        for (int32_t i = 0; i < count; ++i) addChild(new Sprite(*icon, 0.0f, 0.0f));
    }
}

// --- Visibility and focus ----------------------------------------------------------------------

void Layout::setVisible(int32_t counter) {
    const bool wasShown = visibilityCounter >= 1;
    UIComponent::setVisible(counter);
    if (wasShown && visibilityCounter < 1 && focus_) focus_->deactivate();
}

FocusManagerBase* Layout::getFocusManager() const { return focus_; }

void Layout::enableFocusItems(DisplayObject* owner) {
    focusItems = 1;
    if (owner && focus_) focus_->setOwner(owner);
}

// --- The child list ------------------------------------------------------------------------------

void Layout::eraseFromOrder(const DisplayObject* child) { std::erase(order_, child); }

void Layout::arrangeAfterChange(DisplayObject* added) {
    if (!autoArrange) return;
    DisplayObject* const previous = childBeingAdded;
    childBeingAdded = added;
    arrange();
    childBeingAdded = previous;
}

DisplayObject* Layout::addChild(DisplayObject* child) {
    if (baseCallDepth_ > 0) return UIComponent::addChild(child);
    UIComponent::addChild(child);
    if (!child || child->parent != this) return child;
    if (std::find(order_.begin(), order_.end(), child) == order_.end()) order_.push_back(child);
    arrangeAfterChange(child);
    return child;
}

DisplayObject* Layout::addChildAt(DisplayObject* child, int32_t index) {
    if (baseCallDepth_ > 0) return UIComponent::addChildAt(child, index);
    if (!child) return child;
    if (child->parent == this) {
        // Only re-indexed.
        setChildIndex(child, index);
        return child;
    }
    ++baseCallDepth_;
    UIComponent::addChildAt(child, index);
    --baseCallDepth_;
    if (child->parent != this) return child;
    insertInOrder(child, index);
    arrangeAfterChange(child);
    return child;
}

DisplayObject* Layout::removeChild(DisplayObject* child) {
    if (baseCallDepth_ > 0) return UIComponent::removeChild(child);
    DisplayObject* removed = UIComponent::removeChild(child);
    if (!removed) return nullptr;
    eraseFromOrder(removed);
    if (childBeingAdded == removed) childBeingAdded = nullptr;
    arrangeAfterChange(nullptr);
    return removed;
}

DisplayObject* Layout::removeChildAt(int32_t index) { return removeChild(getChildAt(index)); }

void Layout::removeAllChildren() {
    order_.clear();
    childBeingAdded = nullptr;
    UIComponent::removeAllChildren();
}

void Layout::destroyAllChildren() {
    order_.clear();
    childBeingAdded = nullptr;
    UIComponent::destroyAllChildren();
}

void Layout::setChildIndex(DisplayObject* child, int32_t index) {
    if (baseCallDepth_ > 0) {
        UIComponent::setChildIndex(child, index);
        return;
    }
    if (!child || child->parent != this) return;
    UIComponent::setChildIndex(child, index);
    if (useChildOrder) insertInOrder(child, index);
    arrangeAfterChange(nullptr);
}

void Layout::insertInOrder(DisplayObject* child, int32_t index) {
    if (!child) return;
    eraseFromOrder(child);
    if (child->parent != this) return;
    const int32_t length = int32_t(order_.size());
    if (index < 1) {
        order_.insert(order_.begin(), child);
    } else if (index < length) {
        const int32_t at = std::clamp(getChildIndex(child), 0, length);
        order_.insert(order_.begin() + at, child);
    } else {
        order_.push_back(child);
    }
}

// --- Gaps --------------------------------------------------------------------------------------------

Layout::Gap Layout::gapOf(const DisplayObject* child) const {
    if (!child || gaps_.empty()) return Gap{};
    auto it = gaps_.find(child->getId());
    return it == gaps_.end() ? Gap{} : it->second;
}

void Layout::setGapBefore(DisplayObject* child, float gap) {
    if (rows > 1 || cols > 1 || !child) return;
    gaps_[child->getId()].before = gap;
    if (child->parent == this) arrange();
}

void Layout::setGapAfter(DisplayObject* child, float gap) {
    if (rows > 1 || cols > 1 || !child) return;
    gaps_[child->getId()].after = gap;
    if (child->parent == this) arrange();
}

void Layout::clearGapBefore(DisplayObject* child) { clearGap(child, true); }

void Layout::clearGapAfter(DisplayObject* child) { clearGap(child, false); }

void Layout::clearGap(DisplayObject* child, bool before) {
    if (!child) return;
    auto it = gaps_.find(child->getId());
    if (it != gaps_.end()) {
        float& cleared = before ? it->second.before : it->second.after;
        const float other = before ? it->second.after : it->second.before;
        if (other == 0.0f) {
            gaps_.erase(it);
        } else {
            cleared = 0.0f;
        }
    }
    if (child->parent == this) arrange();
}

// --- Spacers and background ------------------------------------------------------------------------

DisplayObject* Layout::addSpacer(int32_t index, bool subtractSpacing, float length) {
    if (subtractSpacing) length -= spacing;
    auto* spacer = new DisplayObject();
    spacer->setName("spacer");
    if (direction == 1) {
        spacer->width = length;
        spacer->height = 1.0f;
    } else {
        spacer->width = 1.0f;
        spacer->height = length;
    }
    if (index < 0) {
        addChild(spacer);
    } else {
        addChildAt(spacer, index);
    }
    return spacer;
}

void Layout::removeSpacers() {
    while (DisplayObject* spacer = getChildByName("spacer")) {
        removeChild(spacer);
        spacer->destroy(true);
    }
}

void Layout::setBackgroundColor(int32_t rgb) {
    if (rgb < 0) {
        setUntextured(false);
        return;
    }
    setUntextured(true);
    setColorHex(rgb & 0xFFFFFF);
}

void Layout::setBackgroundTexture(const std::string& name) {
    const float keptWidth = width, keptHeight = height;
    clearNineSlice();
    setTexture(name, 0.0f, 0.0f);
    setDimensions(keptWidth, keptHeight);
}

void Layout::setBackgroundNineSlice(const std::string& name, float vertical, float horizontal) {
    const float keptWidth = width, keptHeight = height;
    setTexture(name, 0.0f, 0.0f);
    setDimensions(keptWidth, keptHeight);
    setNineSlice(vertical, horizontal);
}

}  // namespace keld
