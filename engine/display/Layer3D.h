#pragma once
// The layer of the 3D world: a perspective camera and sixteen queues, from
// opaque geometry through silhouettes, sky box and blended geometry to three
// queues drawn over the world. Its queues join the main pass with a phase
// that depends on forward or deferred lighting, their shader keys follow the
// renderer's lighting state, and each frame the visible thread is walked so
// that objects submit their drawables.

#include <cstdint>

#include "engine/core/object/Reference.h"
#include "engine/display/Layer.h"

namespace keld {

class Event;
class IGraphics;

class Layer3D : public Layer {
public:
    // Queues by name, in the order of the table that makes them.
    enum Queue : int {
        kBottom,
        kOpaqueFirst,
        kOpaqueObscured,
        kOpaque,
        kOpaqueNoDepthWrite,
        kOrderedOpaque,
        kDlAfter,
        kManualShader,
        kSkybox,
        kDiscreteAlpha,
        kDiscreteAlphaIgnoreLighting,
        kSkyboxAlpha,
        kAlpha,
        kTopWithDepthSortedMasks,
        kTop,
        kTopUi,
        kQueueCount
    };
    static constexpr int kSelectionEntries = 17;
    // The phase of the queues drawn over the interface.
    static constexpr int kTopUiPhase = 3;

    Layer3D();
    ~Layer3D() override;

    RenderQueue* queue(Queue which) const { return queues_[which]; }

    // Takes ownership; the old camera is deleted.
    virtual void setCamera(Camera* newCamera);
    // Built-in shader 0 everywhere, the deferred first pass on the seven
    // lit queues while deferred lighting is on; then the keys.
    void resetQueueShaders();
    void updateQueueShaderKeys() override;
    void attachQueuesToPass(RenderPass* pass) override;
    void render() override;

    // The renderer's event 5; the display objects' own step stays callable.
    virtual void onLightingModeChanged(Event* event);
    using DisplayObject::onLightingModeChanged;
    virtual void onGraphicsEvent8(Event*) {}
    virtual void onGraphicsEvent4(Event*) { updateQueueShaderKeys(); }
    virtual void onGraphicsEvent0(Event*) { updateQueueShaderKeys(); }
    virtual void onGraphicsEvent3(Event*) { updateQueueShaderKeys(); }

private:
    void listenToGraphics(bool on);

    RenderQueue* queues_[kQueueCount] = {};
    TypedReference<IGraphics> graphics_;
};

// The battle's 3D world layer, where spawned units are added. Held weakly:
// null once that layer has died, and null until one is set.
Layer3D* currentWorldLayer();
void setCurrentWorldLayer(Layer3D* layer);

}  // namespace keld
