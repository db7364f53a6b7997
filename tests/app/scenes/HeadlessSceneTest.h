#pragma once
// A launch scene started in-process on Mesa's headless context: the software
// driver chosen, the application frame reset before and after, the scene's
// boot-up installed. Skips where no headless context can be made.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/graphics/context/GraphicsContext.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/PlatformTestSupport.h"

namespace keld::app {

template <class BootUp>
class HeadlessSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        if (!linux_platform::HeadlessEglContext::get()) GTEST_SKIP() << linux_platform::HeadlessEglContext::failure();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
    }
    void TearDown() override {
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
    }

    BootUp bootUp;
    keld::testing::TemporaryFolder folder;
};

}  // namespace keld::app
