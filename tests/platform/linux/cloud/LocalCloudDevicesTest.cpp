// Two devices of one account: the test binary starts itself again as the
// second device (its own documents folder and device name, the same account
// folder), so the two share the cloud folder as two machines would.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/data/SaveFormat.h"
#include "platform/linux/cloud/CloudDocument.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "support/BoundedWait.h"
#include "support/TestFolder.h"
#include "CloudTransferTopLayer.h"

extern char** environ;

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDeviceRole = "KELD_CLOUD_DEVICE";

std::string deviceEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string readDeviceFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A device's cloud, started until its document is open (or made).
std::unique_ptr<LocalCloud> startDevice(const fs::path& account, const fs::path& documents, const std::string& gold) {
    DataManager::setBackgroundSave(false);
    DataManager::installFileStorage(documents.string());
    DataManager::setValue("gold", gold, "Keld.Player");
    DataManager::save();
    auto cloud = std::make_unique<LocalCloud>(account.string(), documents.string());
    cloud->init();
    eventually(
        [&] {
            cloud->onMainThreadUpdate();
            return !cloud->lookupRunning();
        },
        5.0);
    cloud->onUpdate();
    cloud->onMainThreadUpdate();
    cloud->onUpdate();
    return cloud;
}

// The device that saved a whole document: its name, when the save in it
// decodes and holds that device's gold; empty for a mixed or partial one.
// (Each upload stores the document's date in the save, so the bytes change
// from one save to the next.)
std::string wholeDocumentDevice(const std::string& bytes) {
    const std::string name = CloudDocument::deviceNameOf(bytes, true);
    SaveValues values;
    if (!decodeSave(CloudDocument::saveDataOf(bytes, true), values)) return {};
    const std::string gold = values["Keld.Player::gold"];
    if ((name == "desk-a" && gold == "12") || (name == "desk-b" && gold == "77")) return name;
    return {};
}

bool saveOnce(LocalCloud& cloud) {
    if (!cloud.requestUpload()) return false;
    cloud.onMainThreadUpdate();
    const int event = cloud.pendingUploadEvent;
    cloud.onUpdate();
    return event == ICloud::UPLOAD_DONE;
}

// The second device. "save": one save; "race": saves until told to stop.
// Its document's bytes go to "<documents>/expected" before it saves.
TEST(LocalCloudDevice, Run) {
    const std::string role = deviceEnv(kDeviceRole);
    if (role.empty()) GTEST_SKIP() << "runs only as the second device of a two-device test";
    const fs::path documents = deviceEnv("KELD_CLOUD_DOCUMENTS");
    LocalCloud::setDeviceName(deviceEnv("KELD_CLOUD_NAME"));
    std::unique_ptr<LocalCloud> cloud = startDevice(deviceEnv("KELD_CLOUD_ACCOUNT"), documents, "77");
    ASSERT_TRUE(cloud->documentOpened);
    const FileBuffer save = DataManager::load();
    const std::string bytes = CloudDocument::build(true, LocalCloud::deviceName(), save.view());
    std::ofstream(documents / ".expected", std::ios::binary) << bytes;
    fs::rename(documents / ".expected", documents / "expected");
    if (role == "save") {
        EXPECT_TRUE(saveOnce(*cloud));
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(documents / "stop") && std::chrono::steady_clock::now() < deadline)
            EXPECT_TRUE(saveOnce(*cloud));
    }
    cloud.reset();
    DataManager::eraseAll();
    DataManager::resetIO();
    DataManager::setBackgroundSave(true);
}

class LocalCloudDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing::freshTestFolder("keld_cloud_devices");
        account = root / "account";
        documentsA = root / "a";
        documentsB = root / "b";
        for (const fs::path& folder : {account, documentsA, documentsB}) fs::create_directories(folder);
        LocalCloud::setDeviceName("desk-a");
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        cloud.reset();
        LocalCloud::setDeviceName("");
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        fs::remove_all(root);
    }

    void startDeviceB(const std::string& role) {
        std::vector<std::string> settings = {std::string(kDeviceRole) + "=" + role,
                                             "KELD_CLOUD_ACCOUNT=" + account.string(),
                                             "KELD_CLOUD_DOCUMENTS=" + documentsB.string(),
                                             "KELD_CLOUD_NAME=desk-b"};
        std::vector<char*> env;
        for (std::string& setting : settings) env.push_back(setting.data());
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("KELD_CLOUD_", 0) != 0) env.push_back(*e);
        env.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=LocalCloudDevice.Run";
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(failed, 0);
    }
    // Device B's exit status, or -1 when it did not end in time.
    int waitForDeviceB(double seconds = 10.0) {
        int status = 0;
        const bool ended = eventually(
            [&] {
                if (::waitpid(child, &status, WNOHANG) != child) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return false;
                }
                return true;
            },
            seconds);
        if (!ended) return -1;
        child = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    fs::path root, account, documentsA, documentsB;
    pid_t child = 0;
    std::unique_ptr<LocalCloud> cloud;
};

TEST_F(LocalCloudDevicesTest, AnotherDevicesSaveShowsItsNameAndTime) {
    startDeviceB("save");
    ASSERT_EQ(waitForDeviceB(), 0);
    const fs::path document = account / "cloud" / "Documents" / "rk.data";
    ASSERT_EQ(readDeviceFile(document), readDeviceFile(documentsB / "expected"));
    cloud = startDevice(account, documentsA, "12");
    ASSERT_TRUE(cloud->hasDocument());
    EXPECT_EQ(cloud->getDocumentDeviceName(), "desk-b");
    EXPECT_EQ(cloud->getDocumentDateText(), LocalCloud::formatCloudDate(CloudDocument::fileDate(document.string())));
    EXPECT_EQ(cloud->documentData(), readDeviceFile(documentsB / "expected"));
    EXPECT_FALSE(fs::exists(documentsA / "expected"));
}

TEST_F(LocalCloudDevicesTest, AnotherDevicesSaveIsOfferedOnceAndLoadedHere) {
    startDeviceB("save");
    ASSERT_EQ(waitForDeviceB(), 0);
    const fs::path document = account / "cloud" / "Documents" / "rk.data";
    const double date = CloudDocument::fileDate(document.string());
    registerBuiltInLabels();
    CloudTransferTopLayer layer;
    setTopLayerInterface(&layer);
    struct LayerRemoval {
        ~LayerRemoval() { setTopLayerInterface(nullptr); }
    } removal;
    cloud = startDevice(account, documentsA, "12");
    const std::string ours(DataManager::load().view());
    ASSERT_TRUE(cloud->promptForTransfer());
    ASSERT_EQ(layer.calls.size(), 1u);
    EXPECT_NE(layer.calls[0].find("device:\ndesk-b - " + LocalCloud::formatCloudDate(date) + "\nWould"),
              std::string::npos)
        << layer.calls[0];
    layer.window(LocalCloud::kPromptKey)->close(false);
    EXPECT_TRUE(cloud->promptForTransfer());
    EXPECT_EQ(layer.calls.size(), 1u) << "offered once";

    layer.window(LocalCloud::kPromptKey)->open(false, -1);
    layer.answer(LocalCloud::kPromptKey, true);
    cloud->onMainThreadUpdate();
    cloud->onUpdate();
    cloud->onUpdate();
    EXPECT_EQ(DataManager::getValue("gold", "Keld.Player"), "77");
    EXPECT_EQ(DataManager::getDouble(LocalCloud::kDateKey, "Keld.Device"), date);
    EXPECT_EQ(readDeviceFile(documentsA / LocalCloud::kBackupFileName), ours);
    EXPECT_FALSE(layer.isOpen(LocalCloud::kDownloadingKey));
    cloud.reset();
}

TEST_F(LocalCloudDevicesTest, TwoDevicesSavingAtOnceLeaveOneWholeVersion) {
    cloud = startDevice(account, documentsA, "12");
    ASSERT_TRUE(cloud->documentOpened);
    startDeviceB("race");
    ASSERT_TRUE(eventually([&] { return fs::exists(documentsB / "expected"); }, 10.0));
    const fs::path document = account / "cloud" / "Documents" / "rk.data";
    int oursSeen = 0;
    int theirsSeen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(saveOnce(*cloud));
        for (int read = 0; read < 20; ++read) {
            const std::string seen = readDeviceFile(document);
            const std::string device = wholeDocumentDevice(seen);
            ASSERT_FALSE(device.empty()) << "a mixed or partial document of " << seen.size() << " bytes";
            (device == "desk-a" ? oursSeen : theirsSeen)++;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::ofstream(documentsB / "stop") << "";
    ASSERT_EQ(waitForDeviceB(), 0);
    EXPECT_GT(oursSeen + theirsSeen, 0);
    EXPECT_FALSE(wholeDocumentDevice(readDeviceFile(document)).empty());
    for (const auto& entry : fs::directory_iterator(account / "cloud" / "Documents")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "rk.data" || name == ".lock") << "left behind: " << name;
    }
}

}  // namespace
}  // namespace keld::linux_platform
