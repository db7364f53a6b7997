#pragma once
// Starting and stopping the renderer, and its place in the application
// frame. initGraphics has the chosen back end make the factory and the
// driver, probes the device, makes the screen framebuffers and IGraphics,
// and installs the renderer's draw and shutdown hooks into the application
// frame; shutdownGraphics undoes it all. Without a renderer the frame draws
// as it would without one. The hooks are kept here, beneath everything that
// installs or runs them; the start-up, the shutdown and the draw phase are
// the renderer's own (renderer/GraphicsStartup.cpp).

namespace keld {

class KeldApplication;
class RenderPass;

// Once per process run (a second call while running returns at once). Stops
// the program when no interface was chosen or no back end answered it.
void initGraphics(int screenFramebufferCount, int colorFormat, int depthFormat);
// Frees every GPU object while the back end that made it still exists, then
// deletes IGraphics, the driver and the factory; removes the hooks.
void shutdownGraphics();

// Hooks later subsystems install (one each; null removes it).
using GraphicsHook = void (*)();
// Right after IGraphics::beginFrame in the draw phase (render-to-texture
// requests start there).
void setFrameStartHook(GraphicsHook hook);
// After each render-to-texture pass's finish step in the final render: the
// request's end (which may delete the pass). The renderer forgets the passes
// once all of them ended.
using RenderPassHook = void (*)(RenderPass* pass);
void setRenderToTextureEndHook(RenderPassHook hook);
void runRenderToTextureEndHook(RenderPass* pass);
// At the start of every final render (shared quad index buffers).
void setFinalRenderStartHook(GraphicsHook hook);
// First step of the end of draw, under the graphics lock (the render
// queues are cleared there).
void setEndOfDrawHook(GraphicsHook hook);
// In initGraphics, right after IGraphics exists: the texture registry probes
// the device's texture formats.
void setTextureProbeHook(GraphicsHook hook);
// The renderer's environment map changed: models that reflect it take the
// new cube texture.
void setEnvironmentReflectionHook(GraphicsHook hook);
void runEnvironmentReflectionHook();
// The renderer's lighting option changed (renderSettings()->fullLighting):
// the model cache resumes or suspends its models' detail maps.
void setModelLightingHook(GraphicsHook hook);
void runModelLightingHook();
void runFinalRenderStartHook();
void runFrameStartHook();
void runEndOfDrawHook();
void runTextureProbeHook();

// The application frame's draw phase with a renderer: begin frame, the
// frame-start hook, the layers fill their queues; then under the graphics
// lock final render, end frame and the end of draw (the end-of-draw hook,
// each layer's post-render step, IGraphics::afterFrame, DRAW_END).
void drawFrameWithRenderer(KeldApplication& app);

}  // namespace keld
