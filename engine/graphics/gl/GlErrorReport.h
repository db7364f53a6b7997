#pragma once
// Turns the GL errors that a driver reports through KHR_debug into calls of a
// handler, synchronously on the thread whose call caused them. The back end
// never queries errors; tests and debug runs use this to see them.

#include <functional>
#include <string_view>

#include "engine/graphics/gl/GlFunctions.h"

namespace keld {

using GlErrorHandler = std::function<void(std::string_view message)>;

// Enables synchronous debug output on the current context and sends every
// message of type error to `handler` (others are ignored); an empty handler
// stops it. False when the table has no glDebugMessageCallbackKHR.
bool reportGlErrors(GlErrorHandler handler, GlFunctions& table = gl());

}  // namespace keld
