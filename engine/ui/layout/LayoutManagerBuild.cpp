// The build of a layout document's scene: the index of its objects, the walk
// that puts components after the components they are anchored to, the
// creation with registration, the child order, the placement and the
// hand-over of running entrance motions to the entries' offsets.
#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextStyle.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/layout/LayoutManager.h"

namespace keld {

namespace {

constexpr std::string_view kLayoutBuildTemplatePrefix = "uitemplate_";

std::string_view layoutBuildText(const Data& entry, std::string_view key) {
    const std::string* text = entry.findText(key);
    return text ? std::string_view(*text) : std::string_view();
}

// A "uicomponent" that starts a creation chain: switched on, passing the
// platform filter, its "self" holding an anchor kind of 0 or more.
bool layoutBuildStartsChain(const Data& entry) {
    const Data* self = entry.find("self");
    if (!self) return false;
    if (const Data* en = entry.find("en"); en && en->intValue() == 0) return false;
    if (!isEnabledOnPlatform(entry)) return false;
    const Data* ori = self->find("ori");
    return ori && ori->intValue() >= 0;
}

// The creation order: a list, so that a name goes in front of another at
// once; each name once.
class LayoutBuildOrder {
public:
    bool contains(std::string_view name) const { return at_.count(name) != 0; }
    void append(std::string_view name) {
        if (contains(name)) return;
        at_.emplace(name, names_.insert(names_.end(), name));
    }
    void insertBefore(std::string_view name, std::string_view before) {
        if (contains(name)) return;
        auto found = at_.find(before);
        auto position = found == at_.end() ? names_.end() : found->second;
        at_.emplace(name, names_.insert(position, name));
    }
    const std::list<std::string_view>& names() const { return names_; }

private:
    std::list<std::string_view> names_;
    std::unordered_map<std::string_view, std::list<std::string_view>::iterator> at_;
};

}  // namespace

void LayoutManager::applyAttributes(const Data& scene) {
    DisplayObject* buildParent = container_.get() ? container_.get() : target_.get();
    const Data* objects = scene.find("objects");
    const int count = objects ? std::min(objects->count(), int(kMaxDocumentObjects)) : 0;

    // 1. The name index; a repeated name keeps its last object.
    std::unordered_map<std::string_view, int> index;
    for (int i = 0; i < count; ++i) index[layoutBuildText(objects->element(i), "name")] = i;

    // 2. Styles, templates and variables now; components into the order,
    // each after the chain of components it is anchored to.
    LayoutBuildOrder order;
    std::unordered_set<std::string_view> chain;
    std::unordered_set<std::string_view> reportedCycles;
    for (int i = 0; i < count; ++i) {
        const Data& entry = objects->element(i);
        const std::string_view name = layoutBuildText(entry, "name");
        const std::string_view type = layoutBuildText(entry, "type");
        if (type == "textstyle") {
            index.erase(name);
            // The parser marks the node; the data file stays as it was read.
            Data style(entry);
            parseTextStyle(style);
        } else if (type.substr(0, kLayoutBuildTemplatePrefix.size()) == kLayoutBuildTemplatePrefix) {
            index.erase(name);
            registerTemplate(entry);
        } else if (type == "globaluivariables") {
            index.erase(name);
            setGlobalUIVariables(entry);
        } else if (type == "uicomponent" && layoutBuildStartsChain(entry)) {
            order.append(name);
            // A name comes up at most once a chain: a cycle of "ref"s ends
            // where it closes.
            chain.clear();
            chain.insert(name);
            const Data* current = &entry;
            std::string_view currentName = name;
            for (;;) {
                const Data* self = current->find("self");
                const std::string* ref = self ? self->findText("ref") : nullptr;
                if (!ref) break;
                const std::string_view refName = *ref;
                if (!chain.insert(refName).second) {
                    if (refName != currentName && reportedCycles.insert(refName).second) {
                        for (std::string_view member : chain) reportedCycles.insert(member);
                        KELD_LOG_ERROR("layout \"%s\": the \"ref\" names of \"%.*s\" form a cycle; it ends there",
                                       layoutName_.c_str(), int(refName.size()), refName.data());
                    }
                    break;
                }
                order.insertBefore(refName, currentName);
                auto referenced = index.find(refName);
                if (referenced == index.end()) break;
                current = &objects->element(referenced->second);
                currentName = refName;
            }
        }
    }

    // 3. Creation, registration and the child-order groups.
    std::map<int32_t, std::vector<DisplayObject*>> groups;
    for (const std::string_view name : order.names()) {
        auto found = index.find(name);
        if (found == index.end()) continue;
        const Data& entry = objects->element(found->second);
        UIComponent* component = buildComponent(entry, buildParent, nullptr, false);
        if (!component) continue;
        recordBuiltComponent(component);
        const Data* self = entry.find("self");
        if (!self) continue;
        const float z = component->z;
        component->setPosition(0.0f, 0.0f, z);
        if (const std::string* x = self->findText("x")) {
            component->setPosition(UIComponent::readAnimatedValue(LayoutValueKind::kX, *x, component, &component->x),
                                   component->y, z);
        }
        if (const std::string* y = self->findText("y")) {
            component->setPosition(component->x,
                                   UIComponent::readAnimatedValue(LayoutValueKind::kY, *y, component, &component->y),
                                   z);
        }
        DisplayObject* target = target_.get();
        if (const Data* ori = self->find("ori"); ori && target) {
            DisplayObject* anchor = target;
            if (const std::string* ref = self->findText("ref"); ref && buildParent) {
                DisplayObject* sibling = buildParent->getChildByName(*ref);
                if (sibling && sibling != component && sibling->parent == buildParent) anchor = sibling;
            }
            const std::string registered(name);
            if (anchor == target) {
                addComponent(component, registered, ori->intValue(), true, component->x, component->y, 0.0f);
            } else {
                addComponentTo(component, registered, anchor, ori->intValue(), true, component->x, component->y,
                               0.0f);
            }
            component->updateTransitionBases();
        }
        if (const Data* group = self->find("ci")) groups[group->intValue()].push_back(component);
    }

    // 4. Children by ascending group, each group in creation order.
    if (!groups.empty() && buildParent) buildParent->applyChildOrder(groups);

    // 5.
    layoutAll();

    // 6. A running entrance motion moves the placement instead of fighting it.
    AnimatorObject& animator = globalAnimator();
    for (const auto& [name, reference] : components_) {
        DisplayObject* component = reference.get();
        LayoutEntry* entry = component ? getEntry(name) : nullptr;
        if (!entry || entry->component.get() != component) continue;
        struct Axis {
            float* coordinate;
            float* offset;
        };
        for (const Axis axis : {Axis{&component->x, &entry->offsetX}, Axis{&component->y, &entry->offsetY}}) {
            Animation* running = animator.findAnimation(component, axis.coordinate);
            if (!running) continue;
            const float shift = *axis.offset - *axis.coordinate;
            running->setStartValue(running->startValue() + shift);
            running->setEndValue(running->endValue() + shift);
            running->setValueAddress(axis.offset);
        }
    }

    // 7. The builder's store, not this manager's saved positions.
    keld::clearOverrides();
}

}  // namespace keld
