// The transfer of another device's save to this one: when the check offers
// it, what the prompt shows, and what confirming, cancelling, a failed open,
// a damaged or empty cloud save and a finished upload do to the local save,
// its backup, the stored date, the windows and the events.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/app/Reachability.h"
#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManager.h"
#include "engine/data/SaveFileStorage.h"
#include "engine/data/SaveFormat.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/ui/windows/Window.h"
#include "platform/linux/cloud/CloudDocument.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "support/BoundedWait.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"
#include "CloudTransferTopLayer.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

// 2001-09-09 01:46:40 UTC in seconds since 1970.
constexpr time_t kCloudSeconds = 1000000000;
constexpr double kCloudDate = 1000000000.0 - CloudDocument::kEpoch2001;

std::string readTransferFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeTransferFile(const fs::path& path, const std::string& bytes, time_t seconds = 0) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (seconds != 0) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

std::string saveHolding(const std::string& gold) { return encodeSave({{"Keld.Player::gold", gold}}, true); }

std::string goldOf(const std::string& blob) {
    SaveValues values;
    return decodeSave(blob, values) ? values["Keld.Player::gold"] : "undecodable";
}

struct TransferEventLog : ReferenceObject {
    std::vector<int> seen;
    void onEvent(Event* event) { seen.push_back(event->type); }
    void listen(ICloud& cloud) {
        for (int id = ICloud::PROMPT_SHOWN; id <= ICloud::UPLOAD_DUE; ++id)
            cloud.addEventListener(id, SpecificFunctor(this, &TransferEventLog::onEvent));
    }
};

struct PurchaseReloads : IStore {
    std::vector<std::string>* reloads;
    explicit PurchaseReloads(std::vector<std::string>* log) : reloads(log) {}
    void loadPurchaseCounts(const std::string& productId) override { reloads->push_back(productId); }
};

struct SwitchedReachability : IReachability {
    bool reachable = false;
    bool isReachable() override { return reachable; }
};

// Counts the saves that reach the files.
struct CountingStorage : SaveFileStorage {
    int* writes;
    CountingStorage(const std::string& folder, int* count) : SaveFileStorage(folder), writes(count) {}
    bool write(std::string_view blob) override {
        ++*writes;
        return SaveFileStorage::write(blob);
    }
};

struct StateRecordingApplication : KeldApplication {
    std::vector<int> states;
    bool setState(int state) override {
        states.push_back(state);
        return true;
    }
};

class LocalCloudTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltInLabels();
        layer.calls.clear();
        layer.texts.clear();
        layer.windows.clear();
        events.seen.clear();
        reloads.clear();
        writes = 0;
        root = testing::freshTestFolder("keld_cloud_transfer");
        account = root / "account";
        documents = root / "documents";
        fs::create_directories(cloudFolder());
        fs::create_directories(documents);
        DataManager::setBackgroundSave(false);
        DataManager::installFileStorage(documents.string());
        DataManager::setIO(std::make_unique<CountingStorage>(documents.string(), &writes));
        DataManager::loadStored();
        DataManager::setValue("gold", "12", "Keld.Player");
        localSave = std::string(DataManager::load().view());
        LocalCloud::setDeviceName("A");
        setTopLayerInterface(&layer);
        IStore::setInstance(new PurchaseReloads(&reloads));
    }
    void TearDown() override {
        cloud.reset();
        IStore::resetInstance();
        IReachability::resetInstance();
        setTopLayerInterface(nullptr);
        LocalCloud::setDeviceName("");
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        fs::remove_all(root);
    }

    fs::path cloudFolder() const { return account / "cloud" / "Documents"; }

    void putDocument(const std::string& device, const std::string& save, const char* name = "rk.data") {
        const bool current = CloudDocument::isCurrentFormatName(name);
        writeTransferFile(cloudFolder() / name, CloudDocument::build(current, device, save), kCloudSeconds);
    }
    // Up to the first open of the document.
    void start() {
        cloud = std::make_unique<LocalCloud>(account.string(), documents.string());
        events.listen(*cloud);
        cloud->init();
        ASSERT_TRUE(eventually(
            [&] {
                cloud->onMainThreadUpdate();
                return !cloud->lookupRunning();
            },
            5.0));
        cloud->onUpdate();
        cloud->onMainThreadUpdate();
        ASSERT_TRUE(cloud->documentOpened);
    }
    // The prompt answered yes; then the steps until the transfer completed.
    void confirmAndTransfer() {
        layer.answer(LocalCloud::kPromptKey, true);
        cloud->onMainThreadUpdate();  // the new listing and open
        cloud->onUpdate();            // the transfer
        cloud->onUpdate();            // its completion
    }
    std::string storedSave() { return readTransferFile(documents / "data.rk"); }
    double storedDate() { return DataManager::getDouble(LocalCloud::kDateKey, SaveStore::kDeviceSection); }

    fs::path root, account, documents;
    std::unique_ptr<LocalCloud> cloud;
    CloudTransferTopLayer layer;
    TransferEventLog events;
    std::vector<std::string> reloads;
    std::string localSave;
    int writes = 0;
};

TEST_F(LocalCloudTransferTest, TheCheckOffersOnlyASaveThisDeviceHasNotSeenFromAnotherDevice) {
    struct Case {
        const char* name;
        const char* device;   // the document's; nullptr: an old document, which names none
        double storedDate;    // "iCloudDate" in the save; 0 none
        double lastSeen;      // before the check
        bool offered;
        const char* shownName;
    };
    const Case cases[] = {
        {"seen here", "B", kCloudDate, 0.0, false, ""},
        {"own name, date differs", "A", kCloudDate - 60, 0.0, false, ""},
        {"another device, date differs", "B", kCloudDate - 60, 0.0, true, "B"},
        {"another device, nothing stored", "B", 0.0, 0.0, true, "B"},
        {"own name, forced by the load button", "A", kCloudDate, -1.0, true, "A"},
        {"own name, nothing stored (reinstall)", "A", 0.0, 0.0, true, "A"},
        {"old document, nothing stored", nullptr, 0.0, 0.0, true, "Device"},
        {"old document, a date stored", nullptr, kCloudDate - 60, 0.0, false, ""},
        {"old document, forced", nullptr, kCloudDate - 60, -1.0, true, "Device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.reset();
        layer.calls.clear();
        layer.windows.clear();
        events.seen.clear();
        fs::remove_all(cloudFolder());
        fs::create_directories(cloudFolder());
        if (c.device)
            putDocument(c.device, saveHolding("77"));
        else
            putDocument("", saveHolding("77"), "app_v2.data");
        DataManager::setDouble(LocalCloud::kDateKey, SaveStore::kDeviceSection, c.storedDate);
        start();
        cloud->lastSeenDocumentDate = c.lastSeen;
        EXPECT_TRUE(cloud->promptForTransfer());
        ASSERT_EQ(layer.isOpen(LocalCloud::kPromptKey), c.offered);
        EXPECT_EQ(events.seen, c.offered ? std::vector<int>{ICloud::PROMPT_SHOWN} : std::vector<int>{});
        if (c.offered) {
            EXPECT_EQ(layer.calls.back(), std::string("confirmPrompt iCloudAlert: There is a game saved by the "
                                                      "following device:\n") +
                                              c.shownName + " - " + LocalCloud::formatCloudDate(kCloudDate) +
                                              "\nWould you like to load your game from that data?");
            EXPECT_EQ(cloud->promptWindow.get(), layer.window(LocalCloud::kPromptKey));
            EXPECT_EQ(cloud->lastSeenDocumentDate, kCloudDate);
            // While the prompt is open a check is answered at once.
            EXPECT_TRUE(cloud->promptForTransfer());
            layer.window(LocalCloud::kPromptKey)->close(false);
        }
        // The same document is not offered twice.
        const std::size_t shown = layer.calls.size();
        EXPECT_TRUE(cloud->promptForTransfer());
        EXPECT_EQ(layer.calls.size(), shown);
    }
}

TEST_F(LocalCloudTransferTest, ADeviceNameReachesThePromptAsPlainEscapedAscii) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bob\u2019s \u2603 ?Pad", "Bob's  Pad"},
        {"[b]Bold[/b] \u00e9", "(b)Bold(/b) "},
        {"\u2018Q\u2019?", "'Q'"},
        {"??", ""},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LocalCloud::shownDeviceName(name), shown);
    }
    EXPECT_EQ(LocalCloud::shownDeviceName(""), "Device");

    putDocument("Bob\u2019s \u2603 ?Pad", saveHolding("77"));
    start();
    EXPECT_TRUE(cloud->promptForTransfer());
    ASSERT_FALSE(layer.calls.empty());
    EXPECT_NE(layer.calls.back().find("device:\nBob's  Pad - "), std::string::npos) << layer.calls.back();
}

TEST_F(LocalCloudTransferTest, ACancelledPromptChangesNothingAndIsNotOfferedAgain) {
    putDocument("B", saveHolding("77"));
    start();
    ASSERT_TRUE(cloud->promptForTransfer());
    Window* prompt = layer.window(LocalCloud::kPromptKey);
    ASSERT_TRUE(prompt && prompt->isOpen());
    layer.answer(LocalCloud::kPromptKey, false);
    for (int i = 0; i < 3; ++i) {
        cloud->onMainThreadUpdate();
        cloud->onUpdate();
    }
    EXPECT_TRUE(cloud->promptForTransfer());
    EXPECT_EQ(events.seen, std::vector<int>{ICloud::PROMPT_SHOWN});
    EXPECT_EQ(storedSave(), localSave);
    EXPECT_FALSE(fs::exists(documents / LocalCloud::kBackupFileName));
    // Its listeners are gone: a late confirmation of the reused window is ignored.
    prompt->open(false, -1);
    layer.answer(LocalCloud::kPromptKey, true);
    EXPECT_FALSE(cloud->transferAccepted);
    EXPECT_EQ(events.seen, std::vector<int>{ICloud::PROMPT_SHOWN});
}

TEST_F(LocalCloudTransferTest, AConfirmedTransferKeepsTheLocalSaveAsBackupAndRestarts) {
    putDocument("B", saveHolding("77"));
    // An older backup in the cloud, and an extra file that comes with the save.
    writeTransferFile(cloudFolder() / LocalCloud::kBackupFileName, saveHolding("3"));
    writeTransferFile(cloudFolder() / "extra.rk", "cloud extra");
    auto* application = new StateRecordingApplication();
    start();
    cloud->addCloudFile(LocalCloud::kBackupFileName);
    cloud->addCloudFile("extra.rk");
    ASSERT_TRUE(cloud->promptForTransfer());

    layer.answer(LocalCloud::kPromptKey, true);
    EXPECT_EQ(events.seen, (std::vector<int>{ICloud::PROMPT_SHOWN, ICloud::DOWNLOAD_STARTED}));
    EXPECT_EQ(layer.calls.back(), "prompt iCloudDownloadingAlert: Downloading...");
    EXPECT_TRUE(layer.isOpen(LocalCloud::kDownloadingKey));
    EXPECT_TRUE(cloud->transferAccepted);
    EXPECT_FALSE(cloud->hasDocument()) << "closed, to be found again";
    // A top layer that shows the same window again does not reach the cloud.
    layer.window(LocalCloud::kPromptKey)->open(false, -1);
    layer.answer(LocalCloud::kPromptKey, true);
    EXPECT_EQ(events.seen.size(), 2u);

    cloud->onMainThreadUpdate();
    EXPECT_TRUE(cloud->transferPending);
    writes = 0;
    cloud->onUpdate();
    EXPECT_EQ(readTransferFile(documents / LocalCloud::kBackupFileName), localSave);
    EXPECT_EQ(goldOf(storedSave()), "77");
    EXPECT_EQ(DataManager::getValue("gold", "Keld.Player"), "77");
    EXPECT_EQ(storedDate(), kCloudDate);
    EXPECT_EQ(readTransferFile(documents / "extra.rk"), "cloud extra");
    EXPECT_EQ(reloads, std::vector<std::string>{""});
    // The replaced save, then the batch's one save of the date and counts.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(events.seen.size(), 2u) << "completion comes with the next frame";
    EXPECT_TRUE(application->states.empty());

    cloud->onUpdate();
    EXPECT_EQ(events.seen.back(), ICloud::TRANSFER_DONE);
    EXPECT_FALSE(layer.isOpen(LocalCloud::kDownloadingKey));
    EXPECT_EQ(application->states, std::vector<int>{KeldApplication::DEFAULT_STATE});
    // The loaded document is the one seen: no new offer.
    const std::size_t shown = layer.calls.size();
    EXPECT_TRUE(cloud->promptForTransfer());
    EXPECT_EQ(layer.calls.size(), shown);
    cloud.reset();
    delete application;
}

TEST_F(LocalCloudTransferTest, ACloudSaveThatDoesNotDecodeLeavesEveryLocalFile) {
    const std::string damaged[] = {"not a save at all", saveHolding("77").substr(0, 30), "{\"gold\":77}"};
    for (const std::string& save : damaged) {
        SCOPED_TRACE(save);
        cloud.reset();
        layer.calls.clear();
        layer.windows.clear();
        events.seen.clear();
        putDocument("B", save);
        writeTransferFile(documents / LocalCloud::kBackupFileName, "earlier backup");
        DataManager::setDouble(LocalCloud::kDateKey, SaveStore::kDeviceSection, 5.0);
        localSave = std::string(DataManager::load().view());
        start();
        ASSERT_TRUE(cloud->promptForTransfer());
        confirmAndTransfer();
        EXPECT_EQ(storedSave(), localSave);
        EXPECT_EQ(readTransferFile(documents / LocalCloud::kBackupFileName), "earlier backup");
        EXPECT_EQ(storedDate(), 5.0);
        EXPECT_EQ(DataManager::getValue("gold", "Keld.Player"), "12");
        EXPECT_FALSE(layer.isOpen(LocalCloud::kDownloadingKey));
        EXPECT_EQ(layer.calls.back(), "alert Error!");
        EXPECT_EQ(events.seen, (std::vector<int>{ICloud::PROMPT_SHOWN, ICloud::DOWNLOAD_STARTED,
                                                 ICloud::DOWNLOAD_FAILED}));
        EXPECT_TRUE(reloads.empty());
    }
}

TEST_F(LocalCloudTransferTest, ADocumentWithoutASaveKeepsTheLocalOneWithoutCompletion) {
    putDocument("B", "");
    start();
    ASSERT_TRUE(cloud->promptForTransfer());
    test::LogCapture log;
    confirmAndTransfer();
    EXPECT_EQ(log.matching("No data saved on the cloud, keeping local data").size(), 1u);
    EXPECT_EQ(storedSave(), localSave);
    EXPECT_FALSE(fs::exists(documents / LocalCloud::kBackupFileName));
    EXPECT_EQ(events.seen, (std::vector<int>{ICloud::PROMPT_SHOWN, ICloud::DOWNLOAD_STARTED}));
    EXPECT_TRUE(layer.isOpen(LocalCloud::kDownloadingKey)) << "no completion closes it";
}

TEST_F(LocalCloudTransferTest, AFailedOpenIsReportedOnlyWhileDownloadingIsShown) {
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "the player asked" : "an open of its own");
        TearDown();
        SetUp();
        putDocument("B", saveHolding("77"));
        start();
        cloud->autoUpload = true;
        cloud->autoDownload = true;
        if (asked) {
            ASSERT_TRUE(cloud->promptForTransfer());
            layer.answer(LocalCloud::kPromptKey, true);
        } else {
            cloud->loadDataFromCloud();
        }
        // Too large to open, as a file another device left half-made could be.
        fs::resize_file(cloudFolder() / "rk.data", CloudDocument::kMaxFileSize + 1);
        cloud->onMainThreadUpdate();
        EXPECT_TRUE(cloud->openFailed);
        cloud->onUpdate();
        EXPECT_FALSE(cloud->autoUpload);
        EXPECT_FALSE(cloud->autoDownload);
        EXPECT_FALSE(layer.isOpen(LocalCloud::kDownloadingKey));
        const bool reported = !events.seen.empty() && events.seen.back() == ICloud::DOWNLOAD_FAILED;
        EXPECT_EQ(reported, asked);
        EXPECT_EQ(!layer.calls.empty() && layer.calls.back() == "alert Error!", asked);
        EXPECT_EQ(storedSave(), localSave);
    }
}

TEST_F(LocalCloudTransferTest, AnUploadEndingUnderTheOpenPromptLeavesItInert) {
    putDocument("B", saveHolding("77"));
    start();
    ASSERT_TRUE(cloud->promptForTransfer());
    ASSERT_TRUE(cloud->requestUpload());
    cloud->onMainThreadUpdate();
    const double uploaded = cloud->lastSeenDocumentDate;
    ASSERT_NE(uploaded, kCloudDate);
    cloud->onUpdate();
    EXPECT_TRUE(layer.isOpen(LocalCloud::kPromptKey));
    EXPECT_EQ(storedDate(), uploaded);
    EXPECT_EQ(goldOf(storedSave()), "12");
    EXPECT_EQ(events.seen, (std::vector<int>{ICloud::PROMPT_SHOWN, ICloud::UPLOAD_DONE}));
    layer.answer(LocalCloud::kPromptKey, true);
    EXPECT_FALSE(cloud->transferAccepted);
    EXPECT_EQ(events.seen.size(), 2u);

    // With no prompt open the upload closes any prompt window left.
    layer.calls.clear();
    ASSERT_TRUE(cloud->requestUpload());
    cloud->onMainThreadUpdate();
    cloud->onUpdate();
    EXPECT_EQ(layer.calls, std::vector<std::string>{"close iCloudAlert"});
}

TEST_F(LocalCloudTransferTest, AnUploadEndingWhileSuspendedStoresTheDateWithoutSaving) {
    auto* application = new StateRecordingApplication();
    start();
    ASSERT_TRUE(cloud->requestUpload());
    cloud->onMainThreadUpdate();
    application->suspend();
    writes = 0;
    cloud->onUpdate();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(storedDate(), cloud->lastSeenDocumentDate);
    EXPECT_EQ(DataManager::store().batchDepth(), 0);
    application->resume();
    cloud.reset();
    delete application;
}

TEST_F(LocalCloudTransferTest, BeforeTheFirstOpenACheckOnlyStartsALoadWhenReachable) {
    auto* reachability = new SwitchedReachability();
    IReachability::setInstance(reachability);
    cloud = std::make_unique<LocalCloud>(account.string(), documents.string());
    cloud->init();
    ASSERT_TRUE(eventually(
        [&] {
            cloud->onMainThreadUpdate();
            return !cloud->lookupRunning();
        },
        5.0));
    EXPECT_FALSE(cloud->promptForTransfer());
    EXPECT_FALSE(cloud->busy);
    EXPECT_FALSE(cloud->queryRequested);
    reachability->reachable = true;
    EXPECT_FALSE(cloud->promptForTransfer());
    EXPECT_TRUE(cloud->queryRequested);
    EXPECT_TRUE(layer.calls.empty());
}

}  // namespace
}  // namespace keld::linux_platform
