#include "engine/input/actions/ActionLayer.h"

#include "engine/core/string/Strings.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/Labels.h"

namespace keld {

namespace {

constexpr int kGlobalLayerLabel = 208;

}  // namespace

ActionLayer::ActionLayer(int id, bool acquirable) : id_(id), keyName_(keyNameOf(id)), acquirable_(acquirable) {
    actions_.reserve(10);
    keyHash_ = hashInputName(keyName_);
}

ActionLayer::~ActionLayer() {
    for (InputAction* action : actions_) delete action;
}

InputAction* ActionLayer::addAction(std::string_view name, int key, int padButton, int menuFlag) {
    auto* action = new InputAction();
    action->configure(name, id_, -1, -1, key, padButton, menuFlag);
    actions_.push_back(action);
    byHash_[action->hash] = action;
    noteActionLayerChanged();
    return action;
}

InputAction* ActionLayer::findAction(std::string_view name) const {
    for (InputAction* action : actions_) {
        if (action->name == name) return action;
    }
    return nullptr;
}

InputAction* ActionLayer::findActionByHash(uint32_t hash) const {
    auto found = byHash_.find(hash);
    return found == byHash_.end() ? nullptr : found->second;
}

std::string ActionLayer::getDisplayName() const {
    if (id_ == kGlobalActionLayer) return getLabel(kGlobalLayerLabel);
    return getGroupLabel(inputActionLayerGroup, id_, 0);
}

std::string ActionLayer::keyNameOf(int id) {
    if (id == kGlobalActionLayer) return "global";
    return replaceAll(" ", "_", toLowerCase(getDefaultGroupLabel(inputActionLayerGroup, id, 0)));
}

}  // namespace keld
