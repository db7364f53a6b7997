#pragma once
// The headless context on Mesa's software rasteriser (the same pixels on
// every machine), made current with gl() loaded from it. Tests and
// benchmarks share it; it needs no test framework.

#include <cstdlib>

#include "platform/linux/HeadlessEglContext.h"

namespace keld::test {

// Null when no context can be made current.
inline linux_platform::HeadlessEglContext* softwareGlContext() {
    static const bool software = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        return true;
    }();
    (void)software;
    linux_platform::HeadlessEglContext* context = linux_platform::HeadlessEglContext::get();
    if (!context || !context->makeCurrent()) return nullptr;
    context->loadFunctions();
    return context;
}

}  // namespace keld::test
