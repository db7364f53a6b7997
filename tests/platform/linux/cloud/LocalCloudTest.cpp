// This machine's cloud: the folder look-up, the listing and the choice of the
// document, its open, creation and save through the two steps, the lock that
// keeps another device's half-written save out of sight, extra files, the
// game thread's events and the periodic upload.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Reference.h"
#include "engine/data/DataManager.h"
#include "platform/linux/cloud/CloudDocument.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "support/BoundedWait.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

std::string readLocalCloudFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeLocalCloudFile(const fs::path& path, const std::string& bytes, time_t seconds = 0) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (seconds != 0) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

struct CloudEventLog : ReferenceObject {
    std::vector<int> seen;
    void onEvent(Event* event) { seen.push_back(event->type); }
    void listen(ICloud& cloud) {
        for (int id = ICloud::PROMPT_SHOWN; id <= ICloud::UPLOAD_DUE; ++id)
            cloud.addEventListener(id, SpecificFunctor(this, &CloudEventLog::onEvent));
    }
};

class LocalCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing::freshTestFolder("keld_local_cloud");
        account = root / "account";
        documents = root / "documents";
        fs::create_directories(account);
        fs::create_directories(documents);
        DataManager::setBackgroundSave(false);
        DataManager::installFileStorage(documents.string());
        DataManager::setValue("gold", "12", "Keld.Player");
        ASSERT_TRUE(DataManager::save());
        LocalCloud::setDeviceName("desk-a");
    }
    void TearDown() override {
        cloud.reset();
        LocalCloud::setDeviceName("");
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        fs::remove_all(root);
    }

    fs::path cloudFolder() const { return account / "cloud" / "Documents"; }

    LocalCloud& make() {
        cloud = std::make_unique<LocalCloud>(account.string(), documents.string());
        events.listen(*cloud);
        return *cloud;
    }
    // init, then main-thread steps until the look-up answered.
    bool lookUp() {
        cloud->init();
        return eventually(
            [&] {
                cloud->onMainThreadUpdate();
                return !cloud->lookupRunning();
            },
            5.0);
    }
    // Look-up, the game step's load request, the main step's listing and open.
    void start() {
        make();
        ASSERT_TRUE(lookUp());
        ASSERT_TRUE(cloud->isAvailable());
        cloud->onUpdate();
        EXPECT_TRUE(cloud->queryRequested);
        cloud->onMainThreadUpdate();
    }
    std::string ourDocumentBytes() {
        const FileBuffer save = DataManager::load();
        return CloudDocument::build(true, "desk-a", save.view());
    }

    fs::path root, account, documents;
    std::unique_ptr<LocalCloud> cloud;
    CloudEventLog events;
};

TEST_F(LocalCloudTest, ALookUpMakesThePrivateFolderOnceAndIsAskedAgainAfterFailing) {
    make();
    EXPECT_TRUE(cloud->enabled);
    EXPECT_TRUE(cloud->supportsAutoSync());
    EXPECT_EQ(cloud->getServiceName(), "Cloud");
    cloud->init();
    cloud->init();  // still looking: no second look-up
    EXPECT_EQ(cloud->lookupsStarted(), 1);
    EXPECT_FALSE(cloud->isAvailable()) << "only the main-thread step takes the answer";
    ASSERT_TRUE(lookUp());
    EXPECT_EQ(cloud->lookupsStarted(), 1);
    EXPECT_TRUE(cloud->isAvailable());
    EXPECT_TRUE(cloud->loadRequested);
    struct stat info {};
    ASSERT_EQ(::stat(cloudFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    cloud->init();  // available: nothing to do
    EXPECT_EQ(cloud->lookupsStarted(), 1);
}

TEST_F(LocalCloudTest, AnAccountFolderThatCannotHoldTheCloudIsNotAvailableUntilRetried) {
    // A file where the folder should be: no user, root included, can make it.
    fs::remove_all(account);
    writeLocalCloudFile(account, "not a folder");
    make();
    test::LogCapture log;
    ASSERT_TRUE(lookUp());
    EXPECT_FALSE(cloud->isAvailable());
    EXPECT_FALSE(cloud->loadRequested);
    EXPECT_EQ(log.matching("LocalCloud::initWithUrl - Cloud is not available").size(), 1u);
    EXPECT_FALSE(cloud->requestUpload());
    EXPECT_FALSE(cloud->eraseFileFromCloud("x"));

    fs::remove(account);
    fs::create_directories(account);
    ASSERT_TRUE(lookUp());
    EXPECT_EQ(cloud->lookupsStarted(), 2);
    EXPECT_TRUE(cloud->isAvailable());
}

TEST_F(LocalCloudTest, TheListingChoosesTheLastCurrentDocumentOrElseTheFirstOldOne) {
    struct File {
        const char* name;
        time_t seconds;
    };
    const struct {
        std::vector<File> files;
        const char* opened;  // "" a new "rk.data" is made
    } cases[] = {
        {{{"app.data", 1000}, {"rk.data", 2000}}, "rk.data"},
        {{{"rk.data", 1000}, {"app.data", 2000}}, "rk.data"},
        {{{"app_v2.data", 1000}, {"app.data", 2000}}, "app_v2.data"},
        {{{"app.data", 1000}, {"app_v2.data", 2000}}, "app.data"},
        {{{"RK.DATA", 1000}, {"rk.data.1", 2000}}, "rk.data.1"},
        {{{"rk.data.1", 1000}, {"RK.DATA", 2000}}, "RK.DATA"},
        // Same time: the name decides the order.
        {{{"b.rk.data", 1000}, {"a.rk.data", 1000}}, "b.rk.data"},
        // Hidden names (our temporary files, the lock) are never listed.
        {{{"app.data", 1000}, {".rk.data.77.tmp", 2000}, {".lock", 3000}}, "app.data"},
        {{{"notes.txt", 1000}, {"overwritten_data.rk", 2000}}, ""},
        {{}, ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index++);
        fs::remove_all(account);
        fs::create_directories(cloudFolder());
        for (const File& file : c.files)
            writeLocalCloudFile(cloudFolder() / file.name, CloudDocument::build(true, file.name, "save"), file.seconds);
        cloud.reset();
        start();
        EXPECT_TRUE(cloud->documentOpened);
        EXPECT_FALSE(cloud->busy);
        EXPECT_FALSE(cloud->queryResults()) << "the listing is let go once used";
        const std::string expected = std::string(c.opened).empty() ? "rk.data" : c.opened;
        EXPECT_EQ(fs::path(cloud->documentPath()).filename().string(), expected);
        if (std::string(c.opened).empty()) {
            // A new document asks for its first upload, which the same
            // main-thread step saves.
            EXPECT_EQ(readLocalCloudFile(cloudFolder() / "rk.data"), ourDocumentBytes());
            EXPECT_EQ(cloud->pendingUploadEvent, ICloud::UPLOAD_DONE);
        } else {
            EXPECT_FALSE(cloud->saveRequested);
            EXPECT_EQ(cloud->pendingUploadEvent, 0);
            EXPECT_EQ(cloud->documentData(), readLocalCloudFile(cloudFolder() / c.opened));
        }
    }
}

TEST_F(LocalCloudTest, AnUploadSavesOnTheMainThreadAndReportsOnTheGameThread) {
    fs::create_directories(cloudFolder());
    writeLocalCloudFile(cloudFolder() / "rk.data", CloudDocument::build(true, "desk-b", "theirs"), 1000);
    writeLocalCloudFile(documents / "extra.rk", "extra bytes");
    start();
    EXPECT_EQ(cloud->getDocumentDeviceName(), "desk-b");
    cloud->addCloudFile("extra.rk");
    cloud->addCloudFile("extra.rk");
    EXPECT_EQ(cloud->cloudFileNames(), std::vector<std::string>{"extra.rk"});

    ASSERT_TRUE(cloud->requestUpload());
    cloud->onUpdate();
    EXPECT_TRUE(events.seen.empty());
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "rk.data"), CloudDocument::build(true, "desk-b", "theirs"))
        << "the game thread never writes";
    cloud->onMainThreadUpdate();
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "rk.data"), ourDocumentBytes());
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "extra.rk"), "extra bytes");
    EXPECT_FALSE(cloud->busy);
    EXPECT_FALSE(cloud->saveRequested);
    EXPECT_EQ(cloud->lastSeenDocumentDate, CloudDocument::fileDate((cloudFolder() / "rk.data").string()));
    EXPECT_EQ(cloud->getDocumentDeviceName(), "desk-a");
    EXPECT_TRUE(events.seen.empty()) << "events reach the game thread in its step";
    cloud->onUpdate();
    EXPECT_EQ(events.seen, std::vector<int>{ICloud::UPLOAD_DONE});
    cloud->onUpdate();
    EXPECT_EQ(events.seen.size(), 1u);
    for (const auto& entry : fs::directory_iterator(cloudFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "rk.data" || name == "extra.rk" || name == ".lock") << name;
    }
}

TEST_F(LocalCloudTest, AFailedSaveReportsUploadFailed) {
    start();
    ASSERT_TRUE(cloud->requestUpload());
    // The cloud folder turned into a file: nothing can be written there.
    fs::remove_all(cloudFolder());
    writeLocalCloudFile(cloudFolder(), "in the way");
    test::LogCapture log;
    cloud->onMainThreadUpdate();
    EXPECT_FALSE(cloud->busy);
    EXPECT_EQ(log.matching("Failed to save local data to the cloud").size(), 1u);
    cloud->onUpdate();
    EXPECT_EQ(events.seen, std::vector<int>{ICloud::UPLOAD_FAILED});
}

TEST_F(LocalCloudTest, NoUploadBeforeTheDocumentWasOpenedOrWithoutASave) {
    make();
    EXPECT_FALSE(cloud->requestUpload());
    ASSERT_TRUE(lookUp());
    EXPECT_FALSE(cloud->requestUpload()) << "available, but nothing opened yet";
    cloud->onUpdate();
    cloud->onMainThreadUpdate();
    ASSERT_TRUE(cloud->documentOpened);
    cloud->onUpdate();  // the new document's first save, made in that step
    EXPECT_EQ(events.seen, std::vector<int>{ICloud::UPLOAD_DONE});
    // A document there, but its open has not completed.
    cloud->documentOpened = false;
    EXPECT_FALSE(cloud->requestUpload());
    cloud->documentOpened = true;
    DataManager::eraseAll();
    DataManager::resetIO();
    EXPECT_FALSE(cloud->requestUpload()) << "the save store keeps no save";
}

TEST_F(LocalCloudTest, AnOldDocumentIsNeverOverwrittenButReplacedByANewOne) {
    fs::create_directories(cloudFolder());
    writeLocalCloudFile(cloudFolder() / "app_v2.data", "old save", 1000);
    start();
    EXPECT_EQ(cloud->getDocumentDeviceName(), "") << "old documents name nobody";
    ASSERT_TRUE(cloud->requestUpload());
    cloud->onMainThreadUpdate();
    EXPECT_EQ(fs::path(cloud->documentPath()).filename(), "rk.data");
    EXPECT_FALSE(fs::exists(cloudFolder() / "rk.data")) << "made at this tick, saved at the next";
    EXPECT_TRUE(cloud->saveRequested);
    cloud->onMainThreadUpdate();
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "rk.data"), ourDocumentBytes());
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "app_v2.data"), "old save");
}

TEST_F(LocalCloudTest, ALongDeviceNameIsCutTo127Bytes) {
    LocalCloud::setDeviceName(std::string(200, 'n'));
    start();
    const std::string bytes = readLocalCloudFile(cloudFolder() / "rk.data");
    ASSERT_GE(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 128), std::string(127, 'n') + '\0');
    EXPECT_EQ(cloud->getDocumentDeviceName(), std::string(127, 'n'));
}

TEST_F(LocalCloudTest, AShortCurrentDocumentNamesNobody) {
    fs::create_directories(cloudFolder());
    writeLocalCloudFile(cloudFolder() / "rk.data", std::string(100, 'x'), 1000);
    start();
    ASSERT_TRUE(cloud->hasDocument());
    EXPECT_EQ(cloud->documentData().size(), 100u);
    EXPECT_EQ(cloud->getDocumentDeviceName(), "");
}

TEST_F(LocalCloudTest, AnotherDevicesSaveInProgressTimesTheOpenOut) {
    fs::create_directories(cloudFolder());
    writeLocalCloudFile(cloudFolder() / "rk.data", CloudDocument::build(true, "desk-b", "theirs"), 1000);
    make();
    cloud->setLockWaitSeconds(0.2);
    ASSERT_TRUE(lookUp());
    // Another open file description holds the lock, as another process would.
    const int other = ::open((cloudFolder() / ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    test::LogCapture log;
    cloud->onUpdate();
    cloud->onMainThreadUpdate();
    EXPECT_EQ(log.matching("LocalCloud::loadDataFromCloud - Timed out waiting for document to become available").size(),
              1u);
    EXPECT_FALSE(cloud->busy);
    EXPECT_FALSE(cloud->hasDocument());
    EXPECT_FALSE(cloud->documentOpened);
    ASSERT_TRUE(cloud->queryResults()) << "the listing stays";
    // While it stays the periodic checks wait.
    cloud->autoDownload = true;
    cloud->promptTimer = 10.0f;
    cloud->onUpdate();
    EXPECT_EQ(cloud->promptTimer > 5.0f, true);

    ::close(other);
    cloud->loadDataFromCloud();
    EXPECT_TRUE(cloud->documentOpened);
    EXPECT_EQ(cloud->getDocumentDeviceName(), "desk-b");
    EXPECT_FALSE(cloud->queryResults());
}

TEST_F(LocalCloudTest, ASaveOverAnotherDevicesNewerSaveIsAConflictThisDeviceWins) {
    fs::create_directories(cloudFolder());
    writeLocalCloudFile(cloudFolder() / "rk.data", CloudDocument::build(true, "desk-b", "first"), 1000);
    start();
    writeLocalCloudFile(cloudFolder() / "rk.data", CloudDocument::build(true, "desk-b", "second"), 2000);
    ASSERT_TRUE(cloud->requestUpload());
    test::LogCapture log;
    cloud->onMainThreadUpdate();
    EXPECT_EQ(log.matching("rk.data: In Conflict").size(), 1u);
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "rk.data"), ourDocumentBytes());
    // Saved by this device since: no conflict.
    ASSERT_TRUE(cloud->requestUpload());
    cloud->onMainThreadUpdate();
    EXPECT_EQ(log.matching("In Conflict").size(), 1u);
}

TEST_F(LocalCloudTest, ExtraFilesMoveBetweenTheFoldersAndAreErased) {
    start();
    writeLocalCloudFile(documents / "x", "local x");
    EXPECT_TRUE(cloud->uploadFileToCloud("x"));
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "x"), "local x");
    EXPECT_FALSE(cloud->uploadFileToCloud("missing"));
    writeLocalCloudFile(cloudFolder() / "x", "cloud x");
    EXPECT_TRUE(cloud->downloadFileFromCloud("x"));
    EXPECT_EQ(readLocalCloudFile(documents / "x"), "cloud x");
    EXPECT_FALSE(cloud->downloadFileFromCloud("missing"));
    EXPECT_FALSE(fs::exists(documents / "missing")) << "a failed download makes nothing";

    cloud->addCloudFile("x");
    EXPECT_TRUE(cloud->eraseFileFromCloud("x"));
    EXPECT_FALSE(fs::exists(cloudFolder() / "x"));
    EXPECT_TRUE(cloud->cloudFileNames().empty());
    EXPECT_FALSE(cloud->eraseFileFromCloud("x")) << "already gone";

    // Names that would leave the folders, or reach our hidden files.
    writeLocalCloudFile(account / "cloud" / "outside", "keep");
    for (const char* name : {"../outside", "/etc/hostname", ".lock", "a/../../outside", "", "dir/"}) {
        EXPECT_FALSE(cloud->eraseFileFromCloud(name)) << name;
        EXPECT_FALSE(cloud->uploadFileToCloud(name)) << name;
        cloud->addCloudFile(name);
    }
    EXPECT_TRUE(cloud->cloudFileNames().empty());
    EXPECT_TRUE(fs::exists(account / "cloud" / "outside"));
    EXPECT_TRUE(fs::exists(cloudFolder() / ".lock"));
    // A file in a sub-folder of the documents keeps its place.
    fs::create_directories(documents / "maps");
    writeLocalCloudFile(documents / "maps" / "m1", "map");
    EXPECT_TRUE(cloud->uploadFileToCloud("maps/m1"));
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "maps" / "m1"), "map");
}

// The save store reaches the current cloud through the hook the cloud
// service installs: a file written for the cloud is copied with the next
// save, one written without it no longer, and an erase takes its cloud copy
// only when asked.
TEST_F(LocalCloudTest, TheSaveStoresFilesReachTheCurrentCloud) {
    start();
    LocalCloud* current = cloud.release();
    ICloud::setInstance(current);
    struct Current {
        ~Current() { ICloud::resetInstance(); }
    } restore;
    const std::string bytes = "extra bytes";
    ASSERT_TRUE(DataManager::writeFile("extra.rk", bytes.data(), bytes.size(), true, false));
    EXPECT_EQ(current->cloudFileNames(), std::vector<std::string>{"extra.rk"});
    ASSERT_TRUE(current->requestUpload());
    current->onUpdate();
    current->onMainThreadUpdate();
    EXPECT_EQ(readLocalCloudFile(cloudFolder() / "extra.rk"), "extra bytes");

    ASSERT_TRUE(DataManager::writeFile("extra.rk", bytes.data(), bytes.size(), false, false));
    EXPECT_TRUE(current->cloudFileNames().empty());
    ASSERT_TRUE(DataManager::writeFile("extra.rk", bytes.data(), bytes.size(), true, false));

    // Erased locally only: the cloud copy stays.
    writeLocalCloudFile(documents / "kept.rk", "kept");
    writeLocalCloudFile(cloudFolder() / "kept.rk", "kept");
    ASSERT_TRUE(DataManager::eraseFile("kept.rk", false));
    EXPECT_TRUE(fs::exists(cloudFolder() / "kept.rk"));
    // With its cloud copy: both gone, and no longer copied.
    ASSERT_TRUE(DataManager::eraseFile("extra.rk", true));
    EXPECT_FALSE(fs::exists(documents / "extra.rk"));
    EXPECT_FALSE(fs::exists(cloudFolder() / "extra.rk"));
    EXPECT_TRUE(current->cloudFileNames().empty());
    // A cloud copy whose local file is already gone goes too.
    EXPECT_FALSE(DataManager::eraseFile("kept.rk", true));
    EXPECT_FALSE(fs::exists(cloudFolder() / "kept.rk"));
}

TEST_F(LocalCloudTest, ThePeriodicUploadFallsDueOnlyWithAnInterval) {
    make();  // not available
    cloud->autoUpload = true;
    for (int i = 0; i < 20; ++i) {
        cloud->uploadTimer = 1000.0f;
        cloud->onUpdate();
    }
    EXPECT_TRUE(events.seen.empty()) << "interval 0: uploads follow the saves instead";
    cloud->uploadInterval = 30;
    cloud->uploadTimer = 29.0f;
    cloud->onUpdate();
    EXPECT_TRUE(events.seen.empty() || cloud->uploadTimer == 0.0f);
    cloud->uploadTimer = 30.0f;
    cloud->onUpdate();
    EXPECT_EQ(events.seen.back(), ICloud::UPLOAD_DUE);
    EXPECT_EQ(cloud->uploadTimer, 0.0f);
    const std::size_t before = events.seen.size();
    cloud->periodicUpload = false;
    cloud->uploadTimer = 100.0f;
    cloud->onUpdate();
    EXPECT_EQ(events.seen.size(), before);
}

TEST_F(LocalCloudTest, TheDueUploadIsRequestedWhenTheCloudIsThere) {
    start();
    cloud->onUpdate();  // the new document's first upload
    events.seen.clear();
    cloud->autoUpload = true;
    cloud->uploadInterval = 10;
    cloud->uploadTimer = 10.0f;
    cloud->onUpdate();
    EXPECT_TRUE(cloud->saveRequested);
    EXPECT_TRUE(events.seen.empty());
    cloud->onMainThreadUpdate();
    // Refused (no save kept): UPLOAD_DUE instead.
    DataManager::eraseAll();
    DataManager::resetIO();
    cloud->onUpdate();
    EXPECT_EQ(events.seen, std::vector<int>{ICloud::UPLOAD_DONE});
    cloud->uploadTimer = 10.0f;
    cloud->onUpdate();
    EXPECT_EQ(events.seen, (std::vector<int>{ICloud::UPLOAD_DONE, ICloud::UPLOAD_DUE}));
}

TEST_F(LocalCloudTest, DatesAreShownInLocalTime) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(LocalCloud::formatCloudDate(0.0), "01/01 at 00:00");
    // 2024-07-04 13:45:59 UTC.
    EXPECT_EQ(LocalCloud::formatCloudDate(1720100759.0 - 978307200.0), "07/04 at 13:45");
    EXPECT_EQ(LocalCloud::formatCloudDate(1e300), "");
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    EXPECT_EQ(LocalCloud::formatCloudDate(1720100759.0 - 978307200.0), "07/04 at 14:45");
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    make();
    cloud->lastSeenDocumentDate = 1000.0;
    EXPECT_EQ(cloud->getLastSyncDateText(), LocalCloud::formatCloudDate(1000.0));
    EXPECT_EQ(cloud->getDocumentDateText(), "") << "no document";
    EXPECT_NE(cloud->getHelpText(0), "");
    EXPECT_EQ(cloud->getHelpText(1), "");
}

TEST_F(LocalCloudTest, TheStepsFollowTheGlobalEventsUntilDestroyed) {
    fs::create_directories(cloudFolder());
    writeLocalCloudFile(cloudFolder() / "rk.data", CloudDocument::build(true, "desk-b", "theirs"), 1000);
    make();
    ASSERT_TRUE(lookUp());
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE);
    EXPECT_TRUE(cloud->hasDocument());
    cloud->lastSeenDocumentDate = 5.0;
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
    EXPECT_FALSE(cloud->hasDocument());
    EXPECT_FALSE(cloud->isAvailable());
    EXPECT_FALSE(cloud->initialized);
    EXPECT_EQ(cloud->lastSeenDocumentDate, 0.0);
}

}  // namespace
}  // namespace keld::linux_platform
