#include "engine/display/Layer.h"

namespace keld {

Layer::Layer() {
    className_ = "Layer";
    layer = this;
}

bool Layer::cameraView(LayerCameraView& out) const {
    // The scene's camera fills this in; until it exists a layer has nothing
    // to face.
    (void)out;
    return false;
}

}  // namespace keld
