// The renderer's hooks into the application frame and into later
// subsystems; the start-up itself is the renderer's (renderer/GraphicsStartup.cpp).
#include "engine/graphics/context/GraphicsStartup.h"

#include <atomic>

namespace keld {

namespace {

std::atomic<GraphicsHook> frameStartHook{nullptr};
std::atomic<GraphicsHook> finalRenderStartHook{nullptr};
std::atomic<GraphicsHook> endOfDrawHook{nullptr};
std::atomic<GraphicsHook> textureProbeHook{nullptr};
std::atomic<GraphicsHook> modelLightingHook{nullptr};
std::atomic<GraphicsHook> environmentReflectionHook{nullptr};
std::atomic<RenderPassHook> renderToTextureEndHook{nullptr};

void run(const std::atomic<GraphicsHook>& hook) {
    if (GraphicsHook h = hook.load()) h();
}

}  // namespace

void setFrameStartHook(GraphicsHook hook) { frameStartHook.store(hook); }
void setFinalRenderStartHook(GraphicsHook hook) { finalRenderStartHook.store(hook); }
void setEndOfDrawHook(GraphicsHook hook) { endOfDrawHook.store(hook); }
void setTextureProbeHook(GraphicsHook hook) { textureProbeHook.store(hook); }
void setModelLightingHook(GraphicsHook hook) { modelLightingHook.store(hook); }
void setEnvironmentReflectionHook(GraphicsHook hook) { environmentReflectionHook.store(hook); }
void runEnvironmentReflectionHook() { run(environmentReflectionHook); }
void runFinalRenderStartHook() { run(finalRenderStartHook); }
void setRenderToTextureEndHook(RenderPassHook hook) { renderToTextureEndHook.store(hook); }
void runRenderToTextureEndHook(RenderPass* pass) {
    if (RenderPassHook h = renderToTextureEndHook.load()) h(pass);
}
void runModelLightingHook() { run(modelLightingHook); }

void runFrameStartHook() { run(frameStartHook); }
void runEndOfDrawHook() { run(endOfDrawHook); }
void runTextureProbeHook() { run(textureProbeHook); }

}  // namespace keld
