#include "engine/app/RendererHooks.h"

#include <atomic>

namespace keld {

namespace {

std::atomic<DrawHook> drawHook{nullptr};
std::atomic<ShutdownHook> shutdownHook{nullptr};
std::atomic<PreDrawHook> preDraw{nullptr};

}  // namespace

void setRendererHooks(DrawHook draw, ShutdownHook shutdown) {
    drawHook.store(draw);
    shutdownHook.store(shutdown);
}

DrawHook rendererDrawHook() { return drawHook.load(); }
ShutdownHook rendererShutdownHook() { return shutdownHook.load(); }

void setPreDrawHook(PreDrawHook hook) { preDraw.store(hook); }
PreDrawHook preDrawHook() { return preDraw.load(); }

}  // namespace keld
