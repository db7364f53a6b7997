#pragma once
// OpenGL ES in tests: the headless context on Mesa's software rasteriser (the
// same pixels on every machine), with every GL error the driver reports and
// every shader that cannot be built (nor its fallback) made a failure of the
// running test instead of the end of the test program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Device.h"
#include "engine/files/PictureWriter.h"
#include "engine/graphics/gl/GlErrorReport.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "platform/linux/HeadlessEglContext.h"

namespace keld::test {

// Writes RGBA pixels read back bottom row first as an upright PNG, for a
// person to look at.
inline void writeReadBackPng(const std::vector<uint8_t>& pixels, int width, int height, const std::string& path) {
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height && size_t(y + 1) * row <= pixels.size(); ++y) {
        std::copy_n(pixels.begin() + long(y * row), row, flipped.begin() + long((height - 1 - y) * row));
    }
    const std::vector<uint8_t> png = encodePngPicture(flipped.data(), width, height);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// Any GL error reported through KHR_debug fails the current test.
// The drawable as the platform's view reports it: layers and their cameras
// take the device's screen size, the screen framebuffer the committed one.
inline void useDrawableSize(int width, int height) {
    setDeviceScreenSize(width, height, true);
    setPendingScreenSize(width, height);
    setForceScreenResize(true);
    commitScreenSize();
}

inline void failOnGlErrors(GlFunctions& table = gl()) {
    reportGlErrors([](std::string_view message) { ADD_FAILURE() << "GL error: " << message; }, table);
}

// A shader whose build and fallback both failed fails the current test.
inline void failOnShaderBuildFailures() {
    setShaderBuildFailureHook([](const KdShader_Gl& shader) {
        ADD_FAILURE() << "shader " << shader.name << " and its fallback failed to build (see the log)";
    });
}

// The headless context, current, with gl() loaded from it and errors failing
// the test; null (the test should skip with contextFailure()) without one.
inline linux_platform::HeadlessEglContext* glTestContext() {
    static const bool software = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        return true;
    }();
    (void)software;
    linux_platform::HeadlessEglContext* context = linux_platform::HeadlessEglContext::get();
    if (!context || !context->makeCurrent()) return nullptr;
    context->loadFunctions();
    failOnGlErrors();
    failOnShaderBuildFailures();
    return context;
}

inline std::string contextFailure() {
    const std::string& failure = linux_platform::HeadlessEglContext::failure();
    return failure.empty() ? "the headless context cannot be made current" : failure;
}

}  // namespace keld::test
