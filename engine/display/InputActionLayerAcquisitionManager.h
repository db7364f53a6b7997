#pragma once
// The input action layers a display object holds. An object acquires the
// layers whose actions it wants while it is on screen (a window its
// shortcuts, say) and lets them go when it dies. The input subsystem's
// layers derive from AcquirableInputLayer and count their acquirers.

#include <cstdint>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"

namespace keld {

class InputActionLayerAcquisitionManager;

class AcquirableInputLayer : public Object {
public:
    virtual int32_t inputLayerId() const = 0;
    // An exclusive acquirer hides the layers below this one while it holds it.
    virtual void acquiredBy(const InputActionLayerAcquisitionManager* acquirer, bool exclusive) = 0;
    virtual void releasedBy(const InputActionLayerAcquisitionManager* acquirer) = 0;
};

class InputActionLayerAcquisitionManager {
public:
    InputActionLayerAcquisitionManager() = default;
    // Releases every layer still held.
    ~InputActionLayerAcquisitionManager();
    InputActionLayerAcquisitionManager(const InputActionLayerAcquisitionManager&) = delete;
    InputActionLayerAcquisitionManager& operator=(const InputActionLayerAcquisitionManager&) = delete;

    // A layer is held once; false for null or one already held.
    bool acquire(AcquirableInputLayer* layer, bool exclusive);
    // False when the layer is not held.
    bool release(AcquirableInputLayer* layer);
    // The first held layer with the id.
    bool releaseById(int32_t id);
    void releaseAll();

    bool holds(const AcquirableInputLayer* layer) const;
    // Held layers that are still alive.
    int heldCount() const;

private:
    struct Held {
        TypedReference<AcquirableInputLayer> layer;
        bool exclusive = false;
    };
    // Drops the entry at the index, telling its layer when it is alive.
    void releaseAt(size_t index);

    std::vector<Held> held_;
};

}  // namespace keld
