#pragma once
// The main pass while lighting is forward: every 3D queue drawn in one go,
// optionally multisampled and followed by bloom, then the user interface on
// the screen.

#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class RenderPassForwardLighting : public RenderPass {
public:
    RenderPassForwardLighting();
    ~RenderPassForwardLighting() override;

    void render() override;
    void releaseTargets() override;
    void resize() override;
};

}  // namespace keld
