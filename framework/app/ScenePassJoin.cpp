#include "framework/app/ScenePassJoin.h"

#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

void ScenePassJoin::update(const LayerSlot* layer2D, const LayerSlot* layer3D) {
    if (layer2D == joined_[0] && layer3D == joined_[1]) return;
    joined_[0] = layer2D;
    joined_[1] = layer3D;
    if (IGraphics* graphics = graphicsInstance(); graphics && graphics->mainPass()) {
        detachLayerQueues();
        attachLayerQueues(graphics->mainPass());
        graphics->dispatchEvent(IGraphics::EVENT_MAIN_PASS_REPLACED);
    }
}

}  // namespace keld
