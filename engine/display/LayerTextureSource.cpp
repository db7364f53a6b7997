#include "engine/display/LayerTextureSource.h"

#include "engine/display/Layer.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/scene/Camera.h"

namespace keld {

LayerTextureSource::LayerTextureSource(Layer* layer) : layer_(layer) {}

bool LayerTextureSource::alive() const { return layer_.get() != nullptr; }

void LayerTextureSource::updateCamera() {
    Layer* layer = layer_.get();
    if (layer && layer->camera) layer->camera->updateMatrices();
}

void LayerTextureSource::linkQueuesAndFill(RenderPass* pass) {
    Layer* layer = layer_.get();
    if (!layer || !pass) return;
    layer->attachQueuesToPass(pass);
    layer->fillQueues();
}

void LayerTextureSource::unlinkQueues(RenderPass* pass) {
    Layer* layer = layer_.get();
    if (!layer || !pass) return;
    for (const auto& queue : layer->getRenderQueues()) pass->removeQueue(queue.get());
}

void LayerTextureSource::destroyLater() {
    if (Layer* layer = layer_.get()) layer->destroy(true);
}

}  // namespace keld
