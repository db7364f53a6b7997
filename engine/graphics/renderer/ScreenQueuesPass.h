#pragma once
// The main pass until the forward-lighting pass exists: clears the screen
// framebuffer to one colour and renders its four queue lists into it, in
// list order, with no targets of its own.

#include <memory>

#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class ScreenQueuesPass : public RenderPass {
public:
    ScreenQueuesPass();

    void render() override;
    void releaseTargets() override {}
    void resize() override {}

    // RGBA 0-1.
    void setClearColor(float r, float g, float b, float a);

    // Makes a pass the renderer's main pass (at the end of the chain; the
    // layers' queues join it) and takes it out again; null when no renderer
    // runs.
    static std::unique_ptr<ScreenQueuesPass> install();
    static void uninstall(std::unique_ptr<ScreenQueuesPass>& pass);

    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace keld
