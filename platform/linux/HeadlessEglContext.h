#pragma once
// An OpenGL ES context without a window: Mesa's surfaceless EGL platform (the
// default display where that platform is missing), a 1 x 1 pbuffer whose
// config has 8-bit colour, 24-bit depth and 8-bit stencil, OpenGL ES 3 asked
// for (2 where 3 cannot be had). Made once and kept for the process; tests
// and the headless program draw through it. Where no EGL display or no such
// context exists, get() answers null and failure() says why.

#include <string>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"

namespace keld::linux_platform {

class HeadlessEglContext {
public:
    // The process's context, current on the thread that first asked, with
    // gl() loaded through eglGetProcAddress. Null when none can be made.
    static HeadlessEglContext* get();
    // Why get() answers null; empty otherwise.
    static const std::string& failure();

    // OpenGL ES version of the context, times ten (32 on Mesa).
    int version() const { return version_; }
    // Makes the context current on the calling thread; false when EGL refuses
    // (it is current on another thread).
    bool makeCurrent();
    // Lets go of the context on the calling thread, where it is current
    // there. A thread that ends must: a context left current on a thread
    // that is gone can never be made current again.
    void releaseCurrent();
    // Fills `table` through eglGetProcAddress, with the hidden extensions
    // left out of the extension queries.
    void loadFunctions(GlFunctions& table = gl());

    // Test hook: the extension queries of gl() (glGetString(GL_EXTENSIONS),
    // glGetStringi and GL_NUM_EXTENSIONS) leave these names out, so a
    // capability probe sees a device without them. An empty list shows every
    // extension again. Reloads gl().
    void hideExtensions(std::vector<std::string> names);

private:
    HeadlessEglContext() = default;
    bool create(std::string& why);

    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int version_ = 0;
};

}  // namespace keld::linux_platform
