#pragma once
// What a renderer plugs into the application frame, so that the frame never
// includes it: the draw phase (begin frame, the layers' fill, then rendering
// and the end of draw under the renderer's lock) and the shutdown the
// application's destructor runs. Without hooks the frame draws as it would
// without a renderer. The display list adds the pre-draw hook: its flush of
// the frame's invalidations, which must run before anything is drawn.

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

// Runs after DRAW_BEGIN and before the renderer's draw hook (or, without a
// renderer, the layers' fill): nothing is drawn before it returns.
using PreDrawHook = void (*)(KeldApplication& app);
void setPreDrawHook(PreDrawHook hook);
PreDrawHook preDrawHook();

}  // namespace keld
