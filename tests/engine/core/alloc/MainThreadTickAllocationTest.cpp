// The main thread's tick with nothing queued (the rotation request, the
// main-thread update, the two work queues, the timer event) touches no heap,
// with the orientation controller of this machine in place.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/ApplicationTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/OrientationController.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "platform/linux/HeadlessPlugin.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

struct TickBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new KeldApplication(); }
};

TEST(MainThreadTickAllocation, AnIdleTickDoesNotAllocate) {
    keld::testing::resetApplicationFrame();
    TickBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    const auto root = keld::testing::freshTestFolder("keld_tick_alloc");
    {
        HeadlessPlugin plugin((root / "bundle").string(), (root / "documents").string());
        plugin.useServices({});
        ASSERT_TRUE(plugin.startStepMode());
        ASSERT_NE(OrientationController::current(), nullptr);
        EXPECT_EQ(countAllocations([&] { plugin.mainThreadTick(); }), 0);
        plugin.stopStepMode();
    }
    keld::testing::resetApplicationFrame();
    // The start made the shader types: a later test's materials would take them.
    releaseShaderTypes();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace keld::linux_platform
