#pragma once
// Resources on Mesa's software OpenGL ES through the headless context: the
// renderer started on the GL back end as the program starts it (recorded as
// version 30 or 20), resources loaded and uploaded through it, and their
// textures drawn and read back by the GL tests' drawing helpers. Skips where
// no GL context can be made; any GL error fails the test.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "tests/engine/graphics/gl/GlTextureDrawing.h"
#include "support/GlTestSupport.h"

namespace keld::testing {

class ResourceMesaTest : public ::testing::TestWithParam<int>, protected test::GlTextureDrawing {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        beforeGraphics();
        setGraphicsApi(kGraphicsApiOpenGlEs, GetParam());
        initGraphics(1, 9, 61);
        ASSERT_NE(graphicsInstance(), nullptr);
        ASSERT_NE(GraphicsDriver_Gl::instance(), nullptr);
        ASSERT_TRUE(startDrawing(GraphicsDriver_Gl::instance()));
    }
    void TearDown() override {
        if (!driver) return;
        stopDrawing();
        releaseResources();
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        // Options the test set are kept in the boot prefs, which the next
        // renderer would restore.
        resetBootGraphicsPrefs();
        afterGraphics();
    }
    // What the test sets up before graphics starts (the bundle, which the
    // start-up probes) and puts back once it stopped.
    virtual void beforeGraphics() {}
    virtual void afterGraphics() {}
    // Lets go of the resources while the renderer still runs.
    virtual void releaseResources() = 0;
};

inline std::string versionName(const ::testing::TestParamInfo<int>& info) { return "Es" + std::to_string(info.param); }

}  // namespace keld::testing
