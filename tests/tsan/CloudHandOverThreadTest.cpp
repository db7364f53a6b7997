// The cloud's three threads at once: the look-up thread answers, the main
// thread lists, opens and saves, while the game thread steps, asks for
// uploads and reads the document's name and date. Every upload asked for is
// saved and reported on the game thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/data/DataManager.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

struct CloudUploadTally : ReferenceObject {
    int done = 0;
    int failed = 0;
    void onDone(Event*) { ++done; }
    void onFailed(Event*) { ++failed; }
};

TEST(CloudHandOverThreadTest, TheStepsHandOverThroughTheFlagsOnly) {
    const fs::path root = testing::freshTestFolder("keld_cloud_tsan");
    fs::create_directories(root / "documents");
    DataManager::setBackgroundSave(false);
    DataManager::installFileStorage((root / "documents").string());
    DataManager::setValue("gold", "12", "Keld.Player");
    ASSERT_TRUE(DataManager::save());
    LocalCloud::setDeviceName("desk-t");
    // A document already there: every save is one the game thread asked for.
    fs::create_directories(root / "account" / "cloud" / "Documents");
    std::ofstream(root / "account" / "cloud" / "Documents" / "rk.data") << "older";

    auto cloud = std::make_unique<LocalCloud>((root / "account").string(), (root / "documents").string());
    CloudUploadTally tally;
    cloud->addEventListener(ICloud::UPLOAD_DONE, SpecificFunctor(&tally, &CloudUploadTally::onDone));
    cloud->addEventListener(ICloud::UPLOAD_FAILED, SpecificFunctor(&tally, &CloudUploadTally::onFailed));

    constexpr int kUploads = 20;
    std::atomic<bool> stop{false};
    std::thread mainThread([&] {
        while (!stop.load()) {
            cloud->onMainThreadUpdate();
            std::this_thread::yield();
        }
    });
    int requested = 0;
    std::string names;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    cloud->init();
    while (tally.done + tally.failed < kUploads && std::chrono::steady_clock::now() < deadline) {
        cloud->onUpdate();
        if (requested - tally.done - tally.failed == 0 && cloud->requestUpload()) ++requested;
        names = cloud->getDocumentDeviceName();
        names += cloud->getDocumentDateText();
        (void)cloud->promptForTransfer();
        std::this_thread::yield();
    }
    // The last report reaches the game thread at its next step.
    for (int i = 0; i < 200 && tally.done + tally.failed < requested; ++i) {
        cloud->onUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    mainThread.join();
    EXPECT_EQ(tally.failed, 0);
    EXPECT_EQ(tally.done, requested);
    EXPECT_GE(tally.done, kUploads);
    EXPECT_EQ(cloud->getDocumentDeviceName(), "desk-t");

    cloud.reset();
    LocalCloud::setDeviceName("");
    DataManager::eraseAll();
    DataManager::resetIO();
    DataManager::setBackgroundSave(true);
    fs::remove_all(root);
}

}  // namespace
}  // namespace keld::linux_platform
