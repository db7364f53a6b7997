#include "engine/display/InputActionLayerAcquisitionManager.h"

namespace keld {

InputActionLayerAcquisitionManager::~InputActionLayerAcquisitionManager() { releaseAll(); }

bool InputActionLayerAcquisitionManager::holds(const AcquirableInputLayer* layer) const {
    if (!layer) return false;
    for (const Held& h : held_) {
        if (h.layer.get() == layer) return true;
    }
    return false;
}

int InputActionLayerAcquisitionManager::heldCount() const {
    int count = 0;
    for (const Held& h : held_) count += h.layer ? 1 : 0;
    return count;
}

bool InputActionLayerAcquisitionManager::acquire(AcquirableInputLayer* layer, bool exclusive) {
    if (!layer || holds(layer)) return false;
    // Layers that died meanwhile leave no entry behind.
    std::erase_if(held_, [](const Held& h) { return !h.layer; });
    Held entry;
    entry.layer.reset(layer);
    entry.exclusive = exclusive;
    held_.push_back(entry);
    layer->acquiredBy(this, exclusive);
    return true;
}

void InputActionLayerAcquisitionManager::releaseAt(size_t index) {
    AcquirableInputLayer* layer = held_[index].layer.get();
    held_.erase(held_.begin() + std::ptrdiff_t(index));
    // Told after the entry is gone, so a layer that acquires or releases in
    // return sees the list as it is.
    if (layer) layer->releasedBy(this);
}

bool InputActionLayerAcquisitionManager::release(AcquirableInputLayer* layer) {
    if (!layer) return false;
    for (size_t i = 0; i < held_.size(); ++i) {
        if (held_[i].layer.get() == layer) {
            releaseAt(i);
            return true;
        }
    }
    return false;
}

bool InputActionLayerAcquisitionManager::releaseById(int32_t id) {
    for (size_t i = 0; i < held_.size(); ++i) {
        const AcquirableInputLayer* layer = held_[i].layer.get();
        if (layer && layer->inputLayerId() == id) {
            releaseAt(i);
            return true;
        }
    }
    return false;
}

void InputActionLayerAcquisitionManager::releaseAll() {
    // Newest first; a layer's answer may change the list, so take one at a time.
    while (!held_.empty()) releaseAt(held_.size() - 1);
}

}  // namespace keld
