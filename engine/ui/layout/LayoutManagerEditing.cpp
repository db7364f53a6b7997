// Arranging and dragging: drag bounds, the edit modes with their overlay,
// handles, edit buttons and prompt, and the positions saved per device
// model under the layout's name.
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace keld {

namespace {

constexpr const char* kLayoutEditOverlayName = "layoutManagerEditOverlay";
constexpr const char* kLayoutEditPromptName = "layoutPromptText";
constexpr const char* kLayoutEditDefaultFont = "Arial.ttf";
constexpr const char* kLayoutEditDeletedProperty = "deleted";
constexpr float kLayoutEditDimFactor = 0.25f;
constexpr int32_t kLayoutEditFillId = 1000;
constexpr int32_t kLayoutEditLabelId = 1001;
constexpr int32_t kLayoutEditButtonColour = 0x008800;
constexpr float kLayoutEditButtonWidth = 100.0f;
constexpr float kLayoutEditButtonHeight = 40.0f;
constexpr int32_t kLayoutEditSaveLabel = 21;
constexpr int32_t kLayoutEditCancelLabel = 1;
constexpr int32_t kLayoutEditDefaultsLabel = 204;
constexpr int32_t kLayoutEditPromptLabel = 1132;
constexpr float kLayoutEditPromptMargin = 10.0f;
constexpr float kLayoutEditPromptFade = 0.5f;
constexpr float kLayoutEditPromptDelay = 4.0f;

enum class LayoutEditRole { Save, Cancel, Defaults };

DisplayObject* layoutEditLayer(LayerSlot* slot) { return dynamic_cast<DisplayObject*>(slot); }

// The layer that arranging on `target` hides: the top layer for the 2D
// scene layer and the other way round; null for any other target.
DisplayObject* layoutEditOtherLayer(const DisplayObject* target) {
    KeldApplication* app = KeldApplication::current();
    if (!app || !target) return nullptr;
    DisplayObject* scene = layoutEditLayer(app->sceneLayer2D());
    DisplayObject* top = layoutEditLayer(app->topLayer());
    if (target == scene) return top;
    if (target == top) return scene;
    return nullptr;
}

void layoutEditSetAlpha(DisplayObject* object, float alpha) {
    object->alpha = alpha;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

// Off its parent and released at the end of the frame.
void layoutEditDestroy(DisplayObject* object) {
    if (!object) return;
    object->removeFromParent();
    object->destroy(true);
}

std::string layoutEditPropertyName(const std::string& name, const char* axis) {
    const Device* device = Device::instance();
    return std::to_string(device ? device->modelId : 0) + "." + name + axis;
}

bool layoutEditSavingAllowed() { return Device::deviceClass() != 2; }

LabelButton* layoutEditMakeButton(int32_t labelId) {
    auto* button = new LabelButton();
    button->setChildColorAlpha(kLayoutEditFillId, kLayoutEditButtonColour, 1.0f, kLayoutEditButtonWidth,
                               kLayoutEditButtonHeight);
    button->setChildLabel(kLayoutEditLabelId, labelId, kLayoutEditDefaultFont, 8, 0xFFFFFF);
    return button;
}

}  // namespace

// --- Drag bounds ----------------------------------------------------------------------------------------

bool LayoutManager::hasDragBounds() { return !dragBounds_.empty(); }

bool LayoutManager::isDraggable(const std::string& name) {
    return dragBounds_.find(name) != dragBounds_.end() && getComponent(name) != nullptr;
}

void LayoutManager::setDragBounds(DisplayObject* component, float x1, float y1, float x2, float y2) {
    if (!component) return;
    dragBounds_[component->getName()] = Rectangle(x1, y1, x2 - x1, y2 - y1);
    if (editMode() == kEditDragging) makeDraggable(component);
}

void LayoutManager::setDragBoundsByName(const std::string& name, float x1, float y1, float x2, float y2) {
    if (DisplayObject* component = getComponent(name)) setDragBounds(component, x1, y1, x2, y2);
}

void LayoutManager::setDragBoundsForAll(float x1, float y1, float x2, float y2) {
    for (auto& [name, entry] : entries_) {
        if (auto* sprite = dynamic_cast<Sprite*>(entry->component.get())) setDragBounds(sprite, x1, y1, x2, y2);
    }
}

void LayoutManager::clearDragBounds(DisplayObject* component) {
    if (!component) return;
    dragBounds_.erase(component->getName());
    if (LayoutEntry* entry = getEntry(component->getName())) {
        entry->storedX = kNoStoredPosition;
        entry->storedY = kNoStoredPosition;
    }
}

void LayoutManager::clearDragBoundsByName(const std::string& name) {
    if (DisplayObject* component = getComponent(name)) clearDragBounds(component);
}

void LayoutManager::makeDraggable(DisplayObject* component) {
    // A button's drag flag is its sprite's: set, it hands the pointer input
    // it does not use to the dragging.
    auto* sprite = dynamic_cast<Sprite*>(component);
    if (!sprite) return;
    const Rectangle& bounds = dragBounds_[component->getName()];
    sprite->setDraggable(true, bounds, false);
}

Button* LayoutManager::getEditHandleByName(const std::string& name) {
    auto found = editHandles_.find(name);
    return found == editHandles_.end() ? nullptr : found->second.get();
}

Button* LayoutManager::getEditHandle(DisplayObject* component) {
    return component ? getEditHandleByName(component->getName()) : nullptr;
}

// --- Edit modes -------------------------------------------------------------------------------------------

bool LayoutManager::setEditMode(int32_t mode) {
    const int32_t old = editMode();
    if (mode == old) return false;
    DisplayObject* target = target_.get();
    // Leaving: a direct switch between 1 and 2 undoes the old mode too, or
    // its overlay and dimming would stay for good.
    if (old == kEditArranging) {
        for (auto& [name, handle] : editHandles_) layoutEditDestroy(handle.get());
        editHandles_.clear();
        layoutEditDestroy(backdropButton_.get());
        backdropButton_ = nullptr;
        if (target) layoutEditDestroy(target->getChildByName(kLayoutEditOverlayName));
        // Each dimmed child gets its alpha back unless it was changed meanwhile.
        for (const DimmedChild& dimmed : dimmedChildren_) {
            DisplayObject* child = dimmed.child.get();
            if (child && child->alpha == dimmed.dimmed) layoutEditSetAlpha(child, dimmed.before);
        }
        dimmedChildren_.clear();
        if (target) layoutEditDestroy(target->getChildByName(kLayoutEditPromptName));
        if (DisplayObject* other = layoutEditOtherLayer(target)) {
            layoutEditSetAlpha(other, 1.0f);
            other->setInputEnabled(true);
        }
        // Whatever was hidden comes back, whichever layer the target is:
        // windows of a layer outside the slots would stay hidden otherwise.
        for (const TypedReference<DisplayObject>& hidden : hiddenWindows_) {
            if (DisplayObject* object = hidden.get()) {
                object->setCullMode(0, false);
                object->setInputEnabled(true);
            }
        }
        hiddenWindows_.clear();
    } else if (old == kEditDragging) {
        for (auto& [name, bounds] : dragBounds_) {
            if (auto* sprite = dynamic_cast<Sprite*>(getComponent(name))) sprite->setDraggableOnly(false);
        }
    }
    if (old != kEditNone) {
        for (Button* button : {saveButton_.get(), cancelButton_.get(), defaultsButton_.get()}) {
            if (button) layoutEditSetAlpha(button, 0.0f);
        }
    }

    if (mode == kEditDragging) {
        for (auto& [name, bounds] : dragBounds_) {
            if (DisplayObject* component = getComponent(name)) makeDraggable(component);
        }
    } else if (mode == kEditArranging && target) {
        // 1. Dim what cannot move.
        const int32_t n = target->getNumChildren();
        dimmedChildren_.clear();
        for (DisplayObject* child : target->children()) {
            if (isDraggable(child->getName())) continue;
            const float before = child->alpha;
            layoutEditSetAlpha(child, before * kLayoutEditDimFactor);
            dimmedChildren_.push_back({TypedReference<DisplayObject>(child), before, child->alpha});
        }
        // 2. The backdrop takes the input meant for what lies below.
        auto* backdrop = new Button();
        backdrop->setChildColorAlpha(kLayoutEditFillId, 0xFF0000, 0.0f, target->width, target->height);
        target->addChild(backdrop);
        backdropButton_ = backdrop;
        // 3. The overlay, over the whole screen on a screen layer.
        auto* overlay = new Fill(0x000000, target->width, target->height, 0.5f);
        overlay->setName(kLayoutEditOverlayName);
        if (isScreenLayer(target)) {
            const SafeAreaBounds& bounds = safeAreaBounds();
            overlay->setDimensions(bounds.getScreenWidthInLayoutUnits(), bounds.getScreenHeightInLayoutUnits());
            overlay->setPosition(-bounds.getXInLayoutUnits(), -bounds.getYInLayoutUnits(), overlay->z);
        }
        target->addChildAt(overlay, 0);
        // 4. The other screen layer is hidden.
        if (DisplayObject* other = layoutEditOtherLayer(target)) {
            layoutEditSetAlpha(other, 0.0f);
            other->setInputEnabled(false);
        }
        // 5. So are a UI layer's open windows, from the top down, and its
        // window screen.
        hiddenWindows_.clear();
        if (auto* ui = dynamic_cast<UILayer2D*>(target)) {
            for (Window* window = ui->getTopWindow(); window; window = ui->getWindowBelow(window))
                hiddenWindows_.emplace_back(window);
            if (Button* screen = ui->getWindowScreen()) hiddenWindows_.emplace_back(screen);
            for (const TypedReference<DisplayObject>& hidden : hiddenWindows_) {
                hidden.get()->setCullMode(2, false);
                hidden.get()->setInputEnabled(false);
            }
        }
        // 6. The edit buttons, made once.
        if (!saveButton_ && !cancelButton_ && !defaultsButton_) {
            setSaveButton(layoutEditMakeButton(kLayoutEditSaveLabel));
            setCancelButton(layoutEditMakeButton(kLayoutEditCancelLabel));
            setDefaultsButton(layoutEditMakeButton(kLayoutEditDefaultsLabel));
        }
        for (Button* button : {saveButton_.get(), cancelButton_.get(), defaultsButton_.get()}) {
            if (!button) continue;
            layoutEditSetAlpha(button, 1.0f);
            target->setChildIndex(button, n);
        }
        // 7. An invisible handle over each movable component.
        for (auto& [name, bounds] : dragBounds_) {
            DisplayObject* component = getComponent(name);
            if (!component) continue;
            auto* handle = new Button();
            handle->setName(name);
            handle->setChildColorAlpha(kLayoutEditFillId, 0x00FF00, 0.0f, component->width, component->height);
            handle->setPosition(component->x, component->y, component->z);
            handle->setScale(component->scaleX, component->scaleY, component->scaleZ);
            handle->pivotX = component->pivotX;
            handle->pivotY = component->pivotY;
            target->addChild(handle);
            editHandles_[name] = handle;
            makeDraggable(handle);
        }
        // 8. The prompt, faded out after a while.
        auto* prompt = promptFont.empty() ? new TextField(kLayoutEditDefaultFont, 8) : new TextField(promptFont, 10);
        if (promptFont.empty()) prompt->setColorHex(0x000000, 1.0f);
        prompt->setName(kLayoutEditPromptName);
        prompt->setAlign(6, -1);
        prompt->width = target->width;
        prompt->invalidateAnimated(AnimatedProperty::Dimension);
        prompt->setText(promptText.empty() ? getLabel(kLayoutEditPromptLabel) : promptText);
        prompt->setPosition(0.0f, target->height - prompt->getTextHeight(false) - kLayoutEditPromptMargin,
                            prompt->z);
        target->addChild(prompt);
        if (Animation* fade = animateAlpha(prompt, 0, 0, kLayoutEditPromptFade, 0.0f, kLayoutEditPromptDelay)) {
            fade->addEventListener(Animation::EVENT_FINISHED, SpecificFunctor(this, &LayoutManager::onPromptFaded));
        }
    }
    Object::setTag(int16_t(mode));
    return true;
}

void LayoutManager::onPromptFaded() {
    if (DisplayObject* target = target_.get()) layoutEditDestroy(target->getChildByName(kLayoutEditPromptName));
}

void LayoutManager::followEditHandles() {
    for (auto& [name, handle] : editHandles_) {
        Button* button = handle.get();
        LayoutEntry* entry = getEntry(name);
        DisplayObject* component = entry ? entry->component.get() : nullptr;
        if (button && component) component->setPosition(button->x, button->y, component->z);
    }
}

// --- Edit buttons ---------------------------------------------------------------------------------------------

namespace {

// Installs `button` in `slot`; the same button again changes nothing.
void layoutEditInstall(LayoutManager& manager, TypedReference<Button>& slot, Button* button, LayoutEditRole role,
                       const Button* cancel, DisplayObject* target) {
    Button* previous = slot.get();
    if (previous == button) return;
    const auto listener = role == LayoutEditRole::Save     ? SpecificFunctor(&manager, &LayoutManager::saveAndEndEditing)
                          : role == LayoutEditRole::Cancel ? SpecificFunctor(&manager, &LayoutManager::cancelEditing)
                                                           : SpecificFunctor(&manager, &LayoutManager::resetToDefaults);
    if (previous) {
        previous->removeEventListener(Button::CLICKED, listener);
        layoutEditDestroy(previous);
    }
    slot = button;
    if (!button) return;
    layoutEditSetAlpha(button, 0.0f);
    button->addEventListener(Button::CLICKED, listener);
    if (button->x == 0.0f && button->y == 0.0f) {
        const SafeAreaBounds& bounds = safeAreaBounds();
        const float centre = bounds.getHeightInLayoutUnits() * 0.5f;
        const float spacing = manager.editButtonSpacing;
        const float px = (bounds.getWidthInLayoutUnits() - button->width) * 0.5f + button->pivotX;
        float py = 0.0f;
        switch (role) {
            case LayoutEditRole::Save: py = centre + button->height * 0.5f + spacing; break;
            case LayoutEditRole::Cancel: py = centre - button->height * 0.5f; break;
            case LayoutEditRole::Defaults: {
                // Without a cancel button, as if it were 0 high.
                const float cancelHeight = cancel ? cancel->height : 0.0f;
                py = centre - cancelHeight * 0.5f - button->height - spacing;
                break;
            }
        }
        button->setPosition(px, py + button->pivotY, button->z);
    }
    if (target) target->addChild(button);
}

}  // namespace

void LayoutManager::setSaveButton(Button* button) {
    layoutEditInstall(*this, saveButton_, button, LayoutEditRole::Save, cancelButton_.get(), target_.get());
}

void LayoutManager::setCancelButton(Button* button) {
    layoutEditInstall(*this, cancelButton_, button, LayoutEditRole::Cancel, cancelButton_.get(), target_.get());
}

void LayoutManager::setDefaultsButton(Button* button) {
    layoutEditInstall(*this, defaultsButton_, button, LayoutEditRole::Defaults, cancelButton_.get(), target_.get());
}

void LayoutManager::saveAndEndEditing() {
    saveOverrides();
    setEditMode(kEditNone);
    dispatchEvent(EDITING_FINISHED);
}

void LayoutManager::cancelEditing() {
    loadOverrides();
    setEditMode(kEditNone);
    dispatchEvent(EDITING_FINISHED);
}

void LayoutManager::resetToDefaults() { clearOverrides(); }

// --- Saved positions ------------------------------------------------------------------------------------------

namespace {

// Reads the text into the bound properties; a coordinate the text would
// make non-finite keeps the value it had.
void layoutEditReadOverrides(LayoutManager& manager, const std::string& text) {
    struct Kept {
        LayoutEntry* entry;
        float x, y;
    };
    std::vector<Kept> kept;
    kept.reserve(manager.entries().size());
    for (const auto& [name, entry] : manager.entries()) kept.push_back({entry.get(), entry->storedX, entry->storedY});
    manager.deserializeProperties(text);
    for (const Kept& k : kept) {
        if (!std::isfinite(k.entry->storedX)) k.entry->storedX = k.x;
        if (!std::isfinite(k.entry->storedY)) k.entry->storedY = k.y;
    }
}

}  // namespace

void LayoutManager::forgetPositionProperties() {
    // Every property but "deleted", whose listeners watch the manager's end.
    std::vector<std::string> names;
    forEachProperty([&names](const Property& p) {
        if (p.name() != kLayoutEditDeletedProperty) names.push_back(p.name());
    });
    for (const std::string& name : names) removeProperty(name);
}

void LayoutManager::captureOverrides() {
    forgetPositionProperties();
    for (auto& [name, bounds] : dragBounds_) {
        LayoutEntry* entry = getEntry(name);
        DisplayObject* component = entry ? entry->component.get() : nullptr;
        if (!component) continue;
        const Vector2 computed = computeComponentPosition(*entry);
        if (computed.x == component->x && computed.y == component->y) continue;
        bindFloat(layoutEditPropertyName(name, ".x"), &entry->storedX, component->x, PropertyFlags::Saved);
        bindFloat(layoutEditPropertyName(name, ".y"), &entry->storedY, component->y, PropertyFlags::Saved);
    }
}

void LayoutManager::applySavedOverride(LayoutEntry& entry) {
    if (savedOverrideText.empty() || !Profile::current()) return;
    forgetPositionProperties();
    bindFloat(layoutEditPropertyName(entry.name, ".x"), &entry.storedX, entry.storedX, PropertyFlags::Saved);
    bindFloat(layoutEditPropertyName(entry.name, ".y"), &entry.storedY, entry.storedY, PropertyFlags::Saved);
    layoutEditReadOverrides(*this, savedOverrideText);
}

void LayoutManager::saveOverrides() {
    if (dragBounds_.empty() || layoutName_.empty()) return;
    // Captured even where nothing is stored, so this run keeps the places.
    captureOverrides();
    if (!layoutEditSavingAllowed() || !Profile::current()) return;
    savedOverrideText = serializeProperties();
    DataManager::setValue(layoutName_, savedOverrideText);
}

void LayoutManager::loadOverrides() {
    if (!layoutEditSavingAllowed() || layoutName_.empty()) return;
    captureOverrides();
    if (Profile::current()) {
        savedOverrideText.clear();
        DataManager::readString(layoutName_, savedOverrideText);
        if (!savedOverrideText.empty()) {
            layoutEditReadOverrides(*this, savedOverrideText);
        } else {
            clearOverrides();
        }
    }
    layoutAll();
}

void LayoutManager::clearOverrides() {
    for (auto& [name, bounds] : dragBounds_) {
        if (LayoutEntry* entry = getEntry(name)) {
            entry->storedX = kNoStoredPosition;
            entry->storedY = kNoStoredPosition;
        }
    }
    layoutAll();
}

}  // namespace keld
