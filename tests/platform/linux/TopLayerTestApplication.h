#pragma once
// An application frame with nothing but a top layer (no transitions), its
// queues in the renderer's main pass: for tests of what the platform shows
// over the game.

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/KeldApplication.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/windows/TopLayer.h"

namespace keld::linux_platform {

struct TopLayerApplication : KeldApplication {
    TopLayerApplication() {
        setTopLayer(createTopLayer());
        if (IGraphics* graphics = graphicsInstance()) {
            attachLayerQueues(graphics->mainPass());
            graphics->dispatchEvent(IGraphics::EVENT_MAIN_PASS_REPLACED);
        }
    }
    LayerSlot* createTopLayer() override {
        auto* top = new TopLayer();
        top->transitionType = TopLayer::TRANSITION_NONE;
        return top;
    }
};

struct TopLayerBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new TopLayerApplication(); }
};

}  // namespace keld::linux_platform
