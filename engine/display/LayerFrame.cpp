// Layer as one of the application frame's three slots.
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/providers/RenderCamera.h"

namespace keld {

void Layer::init() { onActivated(); }

bool Layer::transitionOut() { return onStateChangeRequested(); }

bool Layer::transitionIn() { return onStateEntered(); }

void Layer::onSceneSet() {
    KeldApplication* app = KeldApplication::current();
    if (!app) return;
    LayerSlot* self = this;
    LayerSlot* other = app->sceneLayer2D() == self   ? app->sceneLayer3D()
                       : app->sceneLayer3D() == self ? app->sceneLayer2D()
                                                     : nullptr;
    auto* partner = dynamic_cast<Layer*>(other);
    if (!partner || partner == this) return;
    const SpecificFunctor<DisplayObject, Event*> forward(partner, &DisplayObject::onEvent);
    // Once, however often the scene is set with the same pair.
    removeEventListener(Event::ANY_TYPE, forward);
    addEventListenerForAll(forward);
}

void Layer::fillQueues() {
    // A layer requested into a texture is filled at the frame's start; the
    // application's fill later in the same frame finds its queues full.
    const int frame = renderFrameNumber();
    if (filledFrame_ == frame) return;
    filledFrame_ = frame;
    render();
    registerCameraForFrame(renderCamera());
}

void Layer::afterRender() {
    clearRenderQueues();
    filledFrame_ = -1;
}

bool Layer::offerInput(InputEvent& event, bool capture) {
    // The tree answers false once something consumed the record.
    if (capture && !dispatchInputCapture(event)) return true;
    return !dispatchInput(event);
}

void Layer::releaseLayer() { destroy(true); }

}  // namespace keld
