// The layout manager's life, loading, registration and registry.
#include "engine/ui/layout/LayoutManager.h"

#include <optional>

#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/button/ToggleManager.h"

namespace keld {

namespace {

constexpr const char* kLayoutManagerDeletedProperty = "deleted";
constexpr const char* kLayoutManagerToggleTypeProperty = "toggleManagerType";

DisplayObject* layoutManagerLayerObject(LayerSlot* slot) { return dynamic_cast<DisplayObject*>(slot); }

}  // namespace

LayoutManager::LayoutManager(const std::string& layoutName, DisplayObject* target, bool createContainer) {
    className_ = "LayoutManager";
    Object::setTag(kEditNone);
    scale = componentScale();
    setLayoutName(layoutName, target, createContainer);
    onScreenResized();
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, SpecificFunctor(this, &LayoutManager::onPostUpdate));
    GlobalEvents::addEventListener(GlobalEvents::SCREEN_RESIZED,
                                   SpecificFunctor(this, &LayoutManager::onScreenResized));
}

LayoutManager::~LayoutManager() {
    if (editMode() == kEditDragging) saveOverrides();
    setEditMode(kEditNone);
    removeAllEntries();
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE,
                                      SpecificFunctor(this, &LayoutManager::onPostUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::SCREEN_RESIZED,
                                      SpecificFunctor(this, &LayoutManager::onScreenResized));
    // The groups hold the toggles weakly; the toggles stay with their parents.
    toggleGroups_.clear();
}

// --- Names, target, container, loading ------------------------------------------------------------

void LayoutManager::setLayoutName(const std::string& name, DisplayObject* target, bool createContainer) {
    layoutName_ = name;
    ++entriesGeneration_;
    if (!target) {
        KeldApplication* app = KeldApplication::current();
        target = app ? layoutManagerLayerObject(app->sceneLayer2D()) : nullptr;
    }
    target_ = target;
    if (createContainer && !container_ && target) {
        auto* made = new DisplayObject();
        target->addChild(made);
        container_ = made;
        layoutAll();
    }
    if (!name.empty()) loadOverrides();
}

void LayoutManager::setContainer(DisplayObject* container) {
    DisplayObject* previous = container_.get();
    if (previous && previous != container) previous->destroy(true);
    container_ = container;
    DisplayObject* target = target_.get();
    if (container && !container->parent && target && container != target) target->addChild(container);
}

void LayoutManager::loadLayout(const std::string& sceneName, const std::string& dataFileName) {
    // Restores the file current before, whatever the build does meanwhile.
    std::optional<ScopedDataFile> restore;
    if (!dataFileName.empty()) restore.emplace(dataFileName);
    const Data* scene = findDataFileScene(sceneName);
    if (!scene) return;
    setLayoutName(sceneName, target_.get(), true);
    applyAttributes(*scene);
    loadOverrides();
}

// --- Registration -----------------------------------------------------------------------------------

LayoutEntry* LayoutManager::addComponent(DisplayObject* component, const std::string& name, int32_t anchorKind,
                                         bool scaled, float x, float y, float moveTime) {
    return addComponentTo(component, name, target_.get(), anchorKind, scaled, x, y, moveTime);
}

LayoutEntry* LayoutManager::addComponentTo(DisplayObject* component, const std::string& name, DisplayObject* parent,
                                           int32_t anchorKind, bool scaled, float x, float y, float moveTime) {
    if (!component) return nullptr;
    component->setName(name);
    auto found = entries_.find(name);
    LayoutEntry* entry = nullptr;
    if (found == entries_.end()) {
        auto made = std::make_unique<LayoutEntry>();
        made->uiScaled = uiScaleByDefault;
        entry = made.get();
        entries_.emplace(name, std::move(made));
    } else {
        entry = found->second.get();
        DisplayObject* old = entry->component.get();
        if (old && old != component) {
            old->removePropertyListener(kLayoutManagerDeletedProperty,
                                        SpecificFunctor(this, &LayoutManager::onComponentDeleted));
        }
    }
    ++entriesGeneration_;
    entry->name = name;
    entry->component = component;
    entry->parent = parent;
    entry->componentId = component->getId();
    entry->anchorKind = anchorKind;
    entry->scaled = scaled ? 1 : 0;
    entry->offsetX = x;
    entry->offsetY = y;
    entry->storedX = kNoStoredPosition;
    entry->storedY = kNoStoredPosition;
    entry->baseScaleX = component->scaleX;
    entry->baseScaleY = component->scaleY;
    if (!component->hasPropertyListener(kLayoutManagerDeletedProperty, this)) {
        component->addPropertyListener(kLayoutManagerDeletedProperty,
                                       SpecificFunctor(this, &LayoutManager::onComponentDeleted));
    }
    if (DisplayObject* container = container_.get(); container && container != component) {
        container->addChild(component);
    }
    rememberEntryState(*entry);
    applySavedOverride(*entry);
    entry->moveTime = 0.0f;
    layoutAll();
    // layoutAll may have run code that dropped the entry (a component
    // destroyed meanwhile): look it up again.
    LayoutEntry* placed = getEntry(name);
    if (placed) placed->moveTime = moveTime;
    return placed;
}

void LayoutManager::removeEntry(const std::string& name) {
    forgetPositionProperties();
    auto found = entries_.find(name);
    if (found != entries_.end()) {
        if (DisplayObject* component = found->second->component.get()) {
            component->removePropertyListener(kLayoutManagerDeletedProperty,
                                              SpecificFunctor(this, &LayoutManager::onComponentDeleted));
        }
    }
    dragBounds_.erase(name);
    editHandles_.erase(name);
    if (found != entries_.end()) {
        endOffsetAnimations(*found->second, false);
        entries_.erase(found);
        ++entriesGeneration_;
    }
}

void LayoutManager::removeEntryOf(DisplayObject* component) {
    if (component) removeEntry(component->getName());
}

void LayoutManager::removeComponent(const std::string& name) {
    if (DisplayObject* component = getComponent(name)) component->destroy(true);
    removeEntry(name);
}

void LayoutManager::removeAllEntries() {
    while (!entries_.empty()) removeEntry(entries_.begin()->first);
}

void LayoutManager::removeAllComponents() {
    while (!entries_.empty()) removeComponent(entries_.begin()->first);
}

LayoutEntry* LayoutManager::getEntry(const std::string& name) {
    auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : found->second.get();
}

DisplayObject* LayoutManager::getComponent(const std::string& name) {
    if (LayoutEntry* entry = getEntry(name)) return entry->component.get();
    auto found = components_.find(name);
    return found == components_.end() ? nullptr : found->second.get();
}

ToggleManager* LayoutManager::getToggleGroup(const std::string& typeName) const {
    auto found = toggleGroups_.find(typeName);
    return found == toggleGroups_.end() ? nullptr : found->second.get();
}

void LayoutManager::onComponentDeleted(int32_t id) {
    // The component is past its own destructors: only its id is compared.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second->componentId != id) continue;
        forgetPositionProperties();
        const std::string name = it->first;
        endOffsetAnimations(*it->second, false);
        entries_.erase(it);
        ++entriesGeneration_;
        editHandles_.erase(name);
        return;
    }
}

void LayoutManager::forwardComponentEvent(Event* event) {
    if (!event) return;
    // The same record, so that listeners see the child as its target; what
    // they do to its propagation stays with the manager's listeners.
    const bool propagate = event->propagate;
    dispatch(*event);
    event->propagate = propagate;
}

// --- Built components ---------------------------------------------------------------------------------

ToggleManager* LayoutManager::toggleGroupFor(const std::string& typeName) {
    auto found = toggleGroups_.find(typeName);
    if (found != toggleGroups_.end()) return found->second.get();
    // At most one selected, a selection required.
    auto group = std::make_unique<ToggleManager>(1, true);
    group->setName(typeName);
    group->addEventListenerForAll(SpecificFunctor(this, &LayoutManager::forwardComponentEvent));
    ToggleManager* made = group.get();
    toggleGroups_.emplace(typeName, std::move(group));
    return made;
}

void LayoutManager::recordBuiltComponent(DisplayObject* component) {
    components_[component->getName()] = component;
    for (DisplayObject* child : component->children()) {
        components_[child->getName()] = child;
        child->addEventListenerForAll(SpecificFunctor(this, &LayoutManager::forwardComponentEvent));
        if (auto* toggle = dynamic_cast<ToggleButton*>(child)) {
            if (toggle->findProperty(kLayoutManagerToggleTypeProperty)) {
                toggleGroupFor(toggle->getStringProperty(kLayoutManagerToggleTypeProperty))->addToggle(toggle);
            }
        }
        if (child->isLayout()) {
            for (DisplayObject* item : child->children()) components_[item->getName()] = item;
        }
    }
}

}  // namespace keld
