// The real launcher starts programs from an argument vector, never through a
// shell, and reaps them without waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/linux/online/DesktopLauncher.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

TEST(DesktopLauncher, StartsFromAnArgumentVectorAndReaps) {
    DesktopLauncher launcher;
    EXPECT_TRUE(launcher.hasProgram("sh"));
    EXPECT_FALSE(launcher.hasProgram("keld-no-such-program"));
    EXPECT_FALSE(launcher.launch({"keld-no-such-program"}));
    EXPECT_FALSE(launcher.launch({}));

    const auto folder = keld::testing::freshTestFolder("launcher");
    // A shell would split the name at ";" and run a second command.
    const std::string marker = (folder / "made; touch made-by-a-shell").string();
    ASSERT_TRUE(launcher.launch({"touch", marker}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (launcher.runningChildren() > 0 && std::chrono::steady_clock::now() < deadline) {
        launcher.reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(launcher.runningChildren(), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace keld::linux_platform
