#pragma once
// What a renderer plugs into the application frame, so that the frame never
// includes it: the draw phase (begin frame, the layers' fill, then rendering
// and the end of draw under the renderer's lock) and the shutdown the
// application's destructor runs. Without hooks the frame draws as it would
// without a renderer.

namespace keld {

class KeldApplication;

// Runs the draw phase after DRAW_BEGIN: it must have the layers fill their
// queues (KeldApplication::fillLayerQueues), run their post-render step
// (afterLayersRendered) and fire DRAW_END.
using DrawHook = void (*)(KeldApplication& app);
// Run at the end of the application's destructor, after the resources were
// released.
using ShutdownHook = void (*)();

void setRendererHooks(DrawHook draw, ShutdownHook shutdown);
DrawHook rendererDrawHook();
ShutdownHook rendererShutdownHook();

}  // namespace keld
