#pragma once
// The root of a display tree, as far as the tree reads it: every node's
// `layer` points at it, its flags say whether it is a 3D layer
// (kFlagIn3DLayer, copied to its nodes), and it holds the camera that
// billboards face. The layer's render queues, lights, updates and the
// application-frame slot come with the layer itself.

#include "engine/display/DisplayObject.h"

namespace keld {

class Camera;

// What display objects read of their layer's camera.
struct LayerCameraView {
    float rotationX = 0.0f;  // degrees
    float rotationY = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The distance objects take as their far distance.
    float viewDistance = 0.0f;
};

class Layer : public DisplayObject {
public:
    Layer();

    // False while the layer has no camera.
    bool cameraView(LayerCameraView& out) const;

    Camera* camera = nullptr;
};

}  // namespace keld
