#pragma once
// A layer as the display object of a texture's render-to-texture request:
// held weakly (a layer that goes ends the request), its own queues linked
// into the request's pass and filled with its camera.

#include <memory>

#include "engine/core/object/Reference.h"
#include "engine/resources/texture/TextureRenderSource.h"

namespace keld {

class Layer;

class LayerTextureSource : public TextureRenderSource {
public:
    explicit LayerTextureSource(Layer* layer);
    static std::unique_ptr<TextureRenderSource> of(Layer* layer) {
        return std::make_unique<LayerTextureSource>(layer);
    }

    bool alive() const override;
    void updateCamera() override;
    // The layer's own queues join the pass as they join a main pass, then
    // the layer renders into them and its camera joins the frame.
    void linkQueuesAndFill(RenderPass* pass) override;
    // Every one of the layer's queues leaves the pass (the passes of the
    // chain keep theirs).
    void unlinkQueues(RenderPass* pass) override;
    void destroyLater() override;

private:
    TypedReference<Layer> layer_;
};

}  // namespace keld
