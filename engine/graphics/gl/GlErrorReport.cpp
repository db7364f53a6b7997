#include "engine/graphics/gl/GlErrorReport.h"

#include <utility>

namespace keld {

namespace {

GlErrorHandler& currentHandler() {
    static GlErrorHandler* handler = new GlErrorHandler;
    return *handler;
}

void GL_APIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei length, const GLchar* message,
                                const void*) {
    if (type != GL_DEBUG_TYPE_ERROR_KHR || !currentHandler()) return;
    currentHandler()(length >= 0 ? std::string_view(message, std::size_t(length)) : std::string_view(message));
}

}  // namespace

bool reportGlErrors(GlErrorHandler handler, GlFunctions& table) {
    if (!table.glDebugMessageCallbackKHR || !table.glEnable || !table.glDisable) return false;
    const bool on = static_cast<bool>(handler);
    currentHandler() = std::move(handler);
    if (on) {
        table.glEnable(GL_DEBUG_OUTPUT_KHR);
        table.glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
        table.glDebugMessageCallbackKHR(&onDebugMessage, nullptr);
    } else {
        table.glDebugMessageCallbackKHR(nullptr, nullptr);
        table.glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
        table.glDisable(GL_DEBUG_OUTPUT_KHR);
    }
    return true;
}

}  // namespace keld
