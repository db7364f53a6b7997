#pragma once
// What the renderer reads of the application's three layers (3D scene, 2D
// scene, top): the camera and the lights. The display list's layers
// implement it beside the frame's LayerSlot; the renderer finds them in the
// current application's slots.

#include <cstdint>

namespace keld {

struct RenderCamera;
class RenderLight;
class RenderPass;
class RenderQueue;

class RenderLayer {
public:
    virtual ~RenderLayer() = default;
    // The layer's camera, or null.
    virtual RenderCamera* renderCamera() { return nullptr; }
    // The lights attached to the layer, in list order.
    virtual int lightCount() const { return 0; }
    virtual RenderLight* light(int index) { return nullptr; }
    // The layer's queue that gathers this frame's records of one draw order
    // (`created` tells whether this call made it), or null when the layer
    // keeps none.
    virtual RenderQueue* getNestedQueue(int32_t key, bool& created) {
        created = false;
        return nullptr;
    }
    // When the renderer installs or replaces its main pass: the layer's
    // queues leave every pass, then join the new one with their phases.
    virtual void attachQueuesToPass(RenderPass* pass) {}
    virtual void detachQueuesFromPasses() {}
    // The renderer's lighting state changed: the queues' shader keys follow.
    virtual void updateQueueShaderKeys() {}
};

enum class LayerRole { Scene3D, Scene2D, Top };
// The render layer in that slot of the current application, or null.
RenderLayer* renderLayer(LayerRole role);

// The main pass changed. detachLayerQueues takes the 3D, 2D and top layers'
// queues out of every pass, in that order; attachLayerQueues then hands them
// to the new pass in the same order (nothing for a null pass). The frame
// holds the layers but cannot name a pass, so the renderer runs both.
void detachLayerQueues();
void attachLayerQueues(RenderPass* pass);

}  // namespace keld
