#include "engine/display/InputActionLayerAcquisitionManager.h"

#include <algorithm>

#include "engine/display/InputLayerCalls.h"

namespace keld {

InputActionLayerAcquisitionManager::~InputActionLayerAcquisitionManager() { releaseAll(); }

bool InputActionLayerAcquisitionManager::lists(int layer) const {
    return std::find(layers_.begin(), layers_.end(), layer) != layers_.end();
}

void InputActionLayerAcquisitionManager::reacquireAll() {
    // Acquiring a listed layer never changes the list, but a call may reach
    // back into this manager: walk a copy.
    const std::vector<int32_t> listed = layers_;
    for (int32_t layer : listed) acquire(layer, true, -1);
}

void InputActionLayerAcquisitionManager::setAcquired(int layer, bool on, bool force) {
    if (on) {
        acquire(layer, force, -1);
    } else {
        release(layer);
    }
}

void InputActionLayerAcquisitionManager::acquireForAction(std::string_view name, bool force) {
    const InputLayerCalls& calls = inputLayerCalls();
    int layer = 0;
    if (calls.actionLayer && calls.actionLayer(name, layer)) acquire(layer, force, -1);
}

void InputActionLayerAcquisitionManager::acquire(int layer, bool force, int position) {
    const InputLayerCalls& calls = inputLayerCalls();
    const bool listed = layer == -1 || lists(layer);
    if (listed) {
        if (!force) return;
        if (calls.isTop && calls.isTop(layer, this)) return;
    } else {
        layers_.push_back(layer);
    }
    if (calls.acquire) calls.acquire(layer, this, position);
}

void InputActionLayerAcquisitionManager::release(int layer) {
    auto found = std::find(layers_.begin(), layers_.end(), layer);
    if (found == layers_.end()) return;
    layers_.erase(found);
    const InputLayerCalls& calls = inputLayerCalls();
    if (calls.release) calls.release(layer, this);
}

void InputActionLayerAcquisitionManager::releaseAll() {
    const InputLayerCalls& calls = inputLayerCalls();
    // The list is emptied first, so a release that reaches back sees it so.
    std::vector<int32_t> listed;
    listed.swap(layers_);
    if (!calls.release) return;
    for (int32_t layer : listed) calls.release(layer, this);
}

}  // namespace keld
