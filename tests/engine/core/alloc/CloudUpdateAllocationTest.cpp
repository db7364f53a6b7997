// The cloud's game-thread step with nothing pending, before the cloud was
// found and with its document open, touches no heap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AllocationCounter.h"

#include "engine/data/DataManager.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "support/BoundedWait.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

TEST(CloudUpdateAllocation, AnIdleStepDoesNotAllocate) {
    namespace fs = std::filesystem;
    const fs::path root = testing::freshTestFolder("keld_cloud_alloc");
    fs::create_directories(root / "account" / "cloud" / "Documents");
    std::ofstream(root / "account" / "cloud" / "Documents" / "rk.data") << std::string(200, 'd');
    LocalCloud cloud((root / "account").string(), (root / "documents").string());
    EXPECT_EQ(countAllocations([&] { cloud.onUpdate(); }), 0) << "not available yet";

    cloud.init();
    ASSERT_TRUE(eventually(
        [&] {
            cloud.onMainThreadUpdate();
            return !cloud.lookupRunning();
        },
        5.0));
    cloud.onUpdate();
    cloud.onMainThreadUpdate();
    ASSERT_TRUE(cloud.hasDocument());
    cloud.autoUpload = true;
    EXPECT_EQ(countAllocations([&] { cloud.onUpdate(); }), 0) << "document open, nothing asked";
    EXPECT_EQ(countAllocations([&] { cloud.onMainThreadUpdate(); }), 0);
    fs::remove_all(root);
}

}  // namespace
}  // namespace keld::linux_platform
