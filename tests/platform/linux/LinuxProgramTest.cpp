// The program as a newcomer runs it: on a machine without a display, and
// what it says when it ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "platform/linux/LinuxProgram.h"
#include "platform/linux/TerminationSignals.h"
#include "support/LogCapture.h"

namespace keld::linux_platform {
namespace {

// Removes the variables through which SDL finds a display while it lives.
class NoDisplay {
public:
    NoDisplay() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~NoDisplay() {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            if (saved_[i]) ::setenv(kNames[i], saved_[i]->c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::optional<std::string>> saved_;
};

class LinuxProgramTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        setFrameRate(0.0f);  // unpaced: the frames do not wait for the clock
        log = std::make_unique<keld::test::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        clearTerminationRequest();
        keld::testing::undoProgramStart();
        PluginTest::TearDown();
    }
    LaunchOptions options(int frames, bool headless) const {
        LaunchOptions o;
        o.frames = frames;
        o.headless = headless;
        o.bundle = KELD_TEST_BUNDLE_DIR;
        o.documents = folder.text() + "documents";
        return o;
    }
    std::string lastLine() const {
        const std::vector<std::string> lines = log->lines();
        return lines.empty() ? std::string() : lines.back();
    }
    std::unique_ptr<keld::test::LogCapture> log;
};

TEST_F(LinuxProgramTest, WithoutADisplayTheProgramRunsItsFramesHeadless) {
    NoDisplay noDisplay;
    const RunResult result = runLinuxProgram(options(30, false));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.frames, 30);
    EXPECT_EQ(result.reason, StopReason::FrameLimit);
    EXPECT_EQ(lastLine(), "30 frames ran; stopped because the frame count was reached");
}

TEST_F(LinuxProgramTest, ASignalStopsTheRunAndIsNamed) {
    installTerminationHandlers();
    std::raise(SIGTERM);
    const RunResult result = runLinuxProgram(options(0, true));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.reason, StopReason::Signal);
    EXPECT_EQ(lastLine(), std::to_string(result.frames) + (result.frames == 1 ? " frame" : " frames") +
                              " ran; stopped because a termination signal arrived");
}

// A bundle folder with nothing in it (or none at all) gives nothing to run:
// the program says so, naming the folder, and ends with exit code 1.
TEST_F(LinuxProgramTest, AnEmptyBundleIsRefusedByName) {
    std::filesystem::create_directories(folder.path / "empty");
    for (const std::string& bundle : {folder.text() + "empty", folder.text() + "missing"}) {
        SCOPED_TRACE(bundle);
        LaunchOptions o = options(3, true);
        o.bundle = bundle;
        const RunResult result = runLinuxProgram(o);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.frames, 0);
        EXPECT_EQ(result.reason, StopReason::StartFailed);
        EXPECT_EQ(log->matching("the bundle index is empty: no resources in \"" + bundle).size(), 1u);
        log->take();
    }
}

}  // namespace
}  // namespace keld::linux_platform
