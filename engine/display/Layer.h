#pragma once
// The root of a display tree, as far as the tree reads it: every node's
// `layer` points at it, its flags say whether it is a 3D layer
// (kFlagIn3DLayer, copied to its nodes), and it holds the camera that
// billboards face and the renderer draws with. To the renderer it is a RenderLayer, which keeps this
// frame's nested queues: one batched queue per draw order. The layer's
// render queues, lights, updates and the application-frame slot come with
// the layer itself.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/providers/RenderLayer.h"

namespace keld {

class Camera;
class RenderQueue;

// What display objects read of their layer's camera.
struct LayerCameraView {
    float rotationX = 0.0f;  // degrees
    float rotationY = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The distance objects take as their far distance.
    float viewDistance = 0.0f;
    // The fog's end: the far distance while fog applies.
    float fogEnd = 0.0f;
};

class Layer : public DisplayObject, public RenderLayer {
public:
    Layer();
    // A camera still set is told to forget the layer; it is not deleted here.
    ~Layer() override;

    // False while the layer has no camera.
    bool cameraView(LayerCameraView& out) const;
    RenderCamera* renderCamera() override;

    // The nested queue of a draw order, made on first request in a frame:
    // an unordered batched queue "nested" that picks nothing by itself
    // (mask 0), depth-tested in a 3D layer, drawing with the layer's camera.
    RenderQueue* getNestedQueue(int32_t key, bool& created) override;
    // Deletes the nested queues. Runs after the frame's queues were cleared
    // (an ordered queue's clear empties the nested queues it carries).
    void deleteNestedQueues();
    int nestedQueueCount() const { return int(nestedQueues_.size()); }
    // A 2D object is drawn that changes the order of the layer's ordered
    // queue; the layer's queues mark it changed.
    virtual void markOrderedQueueChanged() {}

    // Made and deleted by the concrete layer; the camera points back.
    Camera* camera = nullptr;

private:
    // By draw order, ascending.
    std::vector<std::pair<int32_t, std::unique_ptr<RenderQueue>>> nestedQueues_;
};

}  // namespace keld
