#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/core/os/FrameClock.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "platform/linux/HeadlessPlugin.h"

namespace keld {
namespace {

struct PlainBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new KeldApplication(); }
};

// The main thread ticks, the game thread runs frames, and a third thread
// throws interrupts (some waiting for their hand-over), input records and
// game-thread work at both until the frame limit quits the run.
TEST(ApplicationFrameThreadTest, InterruptsInputAndWorkDuringARun) {
    const auto folder = std::filesystem::temp_directory_path() / "keld_tsan_frame";
    std::filesystem::remove_all(folder);
    PlainBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    for (int run = 0; run < 3; ++run) {
        clearQuitRequest();
        resetFrameClock();
        setFrameRate(0.0f);
        std::atomic<int> workRan{0};
        std::atomic<int> ranElsewhere{0};
        std::atomic<bool> done{false};
        auto work = [&] {
            workRan.fetch_add(1);
            if (!isGameThread()) ranElsewhere.fetch_add(1);
        };
        int code;
        int frames;
        {
            linux_platform::HeadlessPlugin plugin((folder / "bundle").string(), (folder / "documents").string());
            plugin.setFrameLimit(300);
            plugin.setInterruptWaitSeconds(5.0);
            // Queued before the run: the first frame must take it.
            runOnThread(kWorkGameThread, work);
            std::thread noise([&] {
                int i = 0;
                while (!done.load()) {
                    plugin.interrupt(i % 4, i % 8 == 0);
                    InputEvent record;
                    record.device = kInputDevicePointer;
                    record.index = i;
                    inputEventBuffer().post(record);
                    runOnThread(kWorkGameThread, work);
                    ++i;
                    std::this_thread::yield();
                }
            });
            code = plugin.runMainLoop();
            frames = plugin.framesRun();
            done.store(true);
            noise.join();
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(frames, 300);
        EXPECT_GE(workRan.load(), 1) << "game-thread work never ran";
        EXPECT_EQ(ranElsewhere.load(), 0) << "game-thread work ran on another thread";
        EXPECT_EQ(KeldApplication::current(), nullptr);
        resetWorkQueues();
        inputEventBuffer().clear();
    }
    KeldApplication::setBootUpInterface(nullptr);
    File::setDocumentsDirectory("");
    File::setResourceRoot("");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace keld
