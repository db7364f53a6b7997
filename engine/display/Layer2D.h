#pragma once
// The layer of a user interface: sized and scaled to the UI bounds, with a
// screen-aligned camera that shows the stage (stage units, not pixels) and
// four queues. Three are drawn over the 3D world
// from bottom to top ("l2dBottom", "l2d", "l2dTop"); the fourth,
// "l2dTempAlpha", only gathers depth-tested blended drawables for whoever
// draws them (a model in a 2D layer empties it itself). Its windows, alerts
// and messages build on it.

#include <memory>

#include "engine/display/Layer.h"

namespace keld {

class RenderQueue;

class Layer2D : public Layer {
public:
    enum Queue : int { kMain, kTop, kBottom, kTempAlpha, kQueueCount };
    // The phase all three drawn queues join a pass with.
    static constexpr int kPassPhase = 3;

    // At the UI bounds' corner (in pixels) and size (in UI units), scaled by
    // their scale, never culled, taking input.
    Layer2D();
    ~Layer2D() override;

    RenderQueue* queue(Queue which) const { return queues_[which]; }

    // "l2dBottom", "l2d", "l2dTop", each in the same phase.
    void attachQueuesToPass(RenderPass* pass) override;
    // The visible thread walked into the queues with the camera aimed at the
    // stage (at the layer's own size once it stopped following the screen).
    void render() override;
    // Aims the camera so that the plane z = 0 shows the stage:
    // stageWidth() x stageHeight() units fill the viewport, offset by the
    // layer's corner (its own width x height once it stopped following the
    // screen).
    void aimCamera();
    void clearRenderQueues() override;
    void markOrderedQueueChanged() override;

protected:
    // Back at the UI bounds' corner and scale, as the layer was made, then
    // their size: positions in the layer stay measured from the safe area.
    void onScreenResized(Event* event) override;

private:
    RenderQueue* queues_[kQueueCount] = {};
    // Selected but in no drawing list: owned here.
    std::unique_ptr<RenderQueue> tempAlpha_;
};

}  // namespace keld
