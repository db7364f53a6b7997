#include "engine/graphics/gl/GlDeviceSteps.h"

#include <atomic>

#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"

namespace keld {

namespace {

std::atomic<uint32_t> epoch{1};
// The steps logged for the current device.
uint32_t logged = 0;

void nextDevice(Event*) {
    epoch.fetch_add(1);
    logged = 0;
}

[[maybe_unused]] const bool registered = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER,
                                          FunctionFunctor<Event*>(&nextDevice));
    return true;
}();

const char* const kSkipped[] = {
    "integer vertex attributes need OpenGL ES 3: read as float",
    "instance divisors need OpenGL ES 3: not set",
    "instanced draws need OpenGL ES 3: not drawn",
    "framebuffer blits need OpenGL ES 3: the depth copy is skipped",
    "glInvalidateFramebuffer needs OpenGL ES 3: nothing invalidated",
    "glReadBuffer needs OpenGL ES 3: a read-back of a colour attachment other than 0 is dropped",
    "glDrawBuffers needs OpenGL ES 3: only colour attachment 0 is drawn",
    "multisampled render buffers need OpenGL ES 3: allocated with one sample",
    "a colour attachment asks for a resolve but its framebuffer has no resolve framebuffer",
    "this OpenGL ES 2 device cannot resolve multisampled framebuffers",
    "a vertex buffer without storage was bound: the attribute keeps its source",
};
static_assert(sizeof(kSkipped) / sizeof(kSkipped[0]) == size_t(GlSkip::Count));

}  // namespace

uint32_t glDeviceEpoch() { return epoch.load(); }

bool glEs3() { return graphicsApiVersion() >= 30; }

bool glEs3Step(GlSkip step) {
    if (glEs3()) return true;
    logGlSkip(step);
    return false;
}

void logGlSkip(GlSkip step) {
    const uint32_t bit = 1u << uint32_t(step);
    if (logged & bit) return;
    logged |= bit;
    KELD_LOG_ERROR("%s", kSkipped[size_t(step)]);
}

}  // namespace keld
