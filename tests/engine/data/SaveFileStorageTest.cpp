#include "engine/data/SaveFileStorage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SaveTestHelpers.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/core/string/Base64.h"
#include "engine/data/DataManager.h"
#include "engine/data/SaveFormat.h"
#include "engine/localisation/BuiltInLabels.h"
#include "support/TestClock.h"

namespace keld {
namespace {

using test::FaultyOps;
using test::TempFolder;
using Fault = FaultyOps::Fault;

SaveValues decoded(const FileBuffer& buffer) {
    SaveValues values;
    if (buffer.hasBuffer()) {
        EXPECT_TRUE(decodeSave(buffer.view(), values));
    }
    return values;
}

// Saves with the same keys and different values, so that a mix of two would show.
SaveValues generation(int n) {
    SaveValues values;
    for (int i = 0; i < 40; ++i) values["s::key" + std::to_string(i)] = std::to_string(n * 1000 + i);
    return values;
}

// The number of a save made by generation(), 0 when the text is no save.
int generationOf(const std::string& text) {
    SaveValues values;
    if (!decodeSave(text, values)) return 0;
    return std::stoi(values["s::key0"]) / 1000;
}

TEST(SaveFileStorageTest, EveryFailedWriteLeavesTheOldOrTheNewSaveWhole) {
    const std::vector<Fault> faults = {Fault::Open,  Fault::ShortWrite, Fault::WriteError, Fault::Sync,
                                       Fault::Close, Fault::Rename,     Fault::SyncFolder, Fault::FullDisk};
    for (Fault fault : faults) {
        // The first save of a run writes the second copy, the save, turns the
        // backups over and writes the first backup: every call of the kind
        // fails once, until none is left.
        for (int occurrence = 1;; ++occurrence) {
            SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(fault) << " at call " << occurrence);
            const bool compress = occurrence % 2 == 0;
            TempFolder folder;
            {
                SaveFileStorage earlier(folder.path());
                ASSERT_TRUE(earlier.write(encodeSave(generation(1), compress)));
            }
            for (int i = 1; i <= 3; ++i)
                folder.write(SaveFileStorage::historyName(i), encodeSave(generation(10 + i), true));
            FaultyOps ops;
            SaveFileStorage storage(folder.path(), ops);
            ops.arm(fault, occurrence);
            const bool kept = storage.write(encodeSave(generation(2), !compress));
            if (ops.fired() == 0) {
                EXPECT_TRUE(kept);
                EXPECT_GT(occurrence, 1) << "the fault never struck";
                break;
            }

            SaveFileStorage reader(folder.path());
            const int loaded = generationOf(std::string(reader.read().view()));
            EXPECT_TRUE(loaded == 1 || loaded == 2) << loaded;
            if (kept) {
                EXPECT_EQ(loaded, 2);
            }
            // Each copy on its own is whole: the old save or the new one.
            for (const char* name : {"data.rk", "~data.rk"}) {
                const int found = generationOf(folder.read(name));
                EXPECT_TRUE(found == 1 || found == 2) << name << " holds " << found;
            }
            // No backup is lost or damaged: the turnover moves them all or stops.
            std::vector<int> backups;
            for (int i = 0; i < SaveFileStorage::kHistoryCount; ++i) {
                if (!folder.has(SaveFileStorage::historyName(i))) continue;
                const int found = generationOf(folder.read(SaveFileStorage::historyName(i)));
                EXPECT_NE(found, 0) << SaveFileStorage::historyName(i);
                backups.push_back(found);
            }
            for (int old : {1, 11, 12, 13})
                EXPECT_NE(std::find(backups.begin(), backups.end(), old), backups.end()) << "lost backup " << old;
            for (const std::string& name : {std::string("data.rk"), std::string("~data.rk"), SaveFileStorage::historyName(0)})
                EXPECT_FALSE(folder.has(name + ".tmp")) << name;
        }
    }
    drainThreadQueue(kWorkGameThread);  // the full disk's notices, shown nowhere
}

TEST(SaveFileStorageTest, ReadFallsBackPastDamagedCopies) {
    std::string flipped = encodeSaveRecord(generation(9));
    flipped[12] ^= 0x01;
    // Damaged contents and why the log says each is refused.
    const std::pair<std::string, const char*> damaged[] = {
        {"", "empty"},
        {"A", "not base64"},
        {"!!!!", "not base64"},
        {encodeSave(generation(9), true).substr(0, 40), "inflate failed"},
        {base64Encode(flipped), "checksum mismatch"},
    };
    struct Case {
        const char* name;
        bool saveOk, secondOk, firstBackupOk;
        int expected;  // generation read, 0 for none
    };
    const std::vector<Case> cases = {
        {"all good", true, true, true, 3},
        {"save damaged", false, true, true, 2},
        {"both copies damaged", false, false, true, 1},
        {"newest backup damaged too", false, false, false, 4},
    };
    for (const auto& [bad, reason] : damaged) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " with '" << bad << "'");
            TempFolder folder;
            folder.write("data.rk", c.saveOk ? encodeSave(generation(3), true) : bad);
            folder.write("~data.rk", c.secondOk ? encodeSave(generation(2), false) : bad);
            folder.write("data.rk.history.0", c.firstBackupOk ? encodeSave(generation(1), true) : bad);
            folder.write("data.rk.history.1", encodeSave(generation(4), true));
            test::LogCapture log;
            SaveFileStorage storage(folder.path());
            EXPECT_EQ(decoded(storage.read()), generation(c.expected));
            const std::string line = "ignoring damaged save file " + folder.file("data.rk") + ": " + reason;
            EXPECT_EQ(log.matching(line).size(), c.saveOk ? 0u : 1u) << line;
        }
    }
}

TEST(SaveFileStorageTest, EverythingDamagedReadsAsNothing) {
    TempFolder folder;
    for (const char* name : {"data.rk", "~data.rk", "data.rk.history.0", "data.rk.history.4"})
        folder.write(name, "{not a save}");
    SaveFileStorage storage(folder.path());
    EXPECT_TRUE(storage.hasStoredData());
    EXPECT_FALSE(storage.read().hasBuffer());
}

TEST(SaveFileStorageTest, BackupsTurnOverOncePerRunAndEveryTenMinutes) {
    TempFolder folder;
    FakeClockScope time;
    auto backups = [&] {
        std::vector<int> found;
        for (int i = 0; i <= SaveFileStorage::kHistoryCount; ++i) {
            SaveValues values;
            if (folder.has(SaveFileStorage::historyName(i)) &&
                decodeSave(folder.read(SaveFileStorage::historyName(i)), values))
                found.push_back(std::stoi(values["s::key0"]) / 1000);
        }
        return found;
    };
    {
        SaveFileStorage storage(folder.path());
        ASSERT_TRUE(storage.write(encodeSave(generation(1), true)));
        EXPECT_EQ(backups(), std::vector<int>({1}));
        // A burst of saves inside ten minutes leaves the backups alone.
        for (int n = 2; n <= 30; ++n) ASSERT_TRUE(storage.write(encodeSave(generation(n), true)));
        EXPECT_EQ(backups(), std::vector<int>({1}));
        time.clock.advance(599.0);
        ASSERT_TRUE(storage.write(encodeSave(generation(31), true)));
        EXPECT_EQ(backups(), std::vector<int>({1}));
        time.clock.advance(1.0);
        ASSERT_TRUE(storage.write(encodeSave(generation(32), true)));
        EXPECT_EQ(backups(), std::vector<int>({32, 1}));
    }
    // A new run turns them over with its first save; five are kept at most.
    for (int run = 33; run <= 38; ++run) {
        SaveFileStorage storage(folder.path());
        ASSERT_TRUE(storage.write(encodeSave(generation(run), true)));
        ASSERT_TRUE(storage.write(encodeSave(generation(run + 100), true)));
    }
    EXPECT_EQ(backups(), std::vector<int>({38, 37, 36, 35, 34}));
}

TEST(SaveFileStorageTest, StorageModesChooseThePlaces) {
    struct Case {
        int mode;
        bool files, settingsCopy;
    };
    const std::vector<Case> cases = {{0, true, false}, {1, false, false}, {2, false, true},
                                     {3, true, true},  {4, true, true},   {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempFolder folder;
        SaveFileStorage storage(folder.path(), posixSaveFileOps(), [&] { return c.mode; });
        ASSERT_TRUE(storage.write(encodeSave(generation(1), true)));
        EXPECT_EQ(folder.has("data.rk"), c.files);
        EXPECT_EQ(folder.has("~data.rk"), c.files);
        EXPECT_EQ(folder.has("data.defaults.rk"), c.settingsCopy);
        EXPECT_EQ(decoded(storage.read()), c.mode == 1 ? SaveValues{} : generation(1));
        EXPECT_EQ(storage.hasStoredData(), c.mode != 1);
    }
    // Mode 3 reads the settings copy when neither file gives a save.
    TempFolder folder;
    folder.write("data.defaults.rk", encodeSave(generation(7), false));
    SaveFileStorage storage(folder.path(), posixSaveFileOps(), [] { return 3; });
    EXPECT_TRUE(storage.hasStoredData());
    EXPECT_EQ(decoded(storage.read()), generation(7));
}

TEST(SaveFileStorageTest, RefusesAnEmptySave) {
    TempFolder folder;
    SaveFileStorage storage(folder.path());
    ASSERT_TRUE(storage.write(encodeSave(generation(1), true)));
    EXPECT_FALSE(storage.write(""));
    EXPECT_EQ(decoded(storage.read()), generation(1));
}

TEST(SaveFileStorageTest, FreeSpaceComparesWholeKilobytes) {
    struct SpaceOps : SaveFileOps {
        std::int64_t free = 0;
        std::int64_t freeBytes(const std::string&) override { return free; }
    };
    struct Case {
        std::int64_t free;
        double needed;
        bool enough;
    };
    const std::vector<Case> cases = {{1023, 1000, true}, {2047, 2048, false}, {-1, 1e12, true}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        SpaceOps ops;
        ops.free = c.free;
        SaveFileStorage storage("/nonexistent", ops);
        EXPECT_EQ(storage.hasFreeSpace(c.needed), c.enough);
    }
    drainThreadQueue(kWorkGameThread);  // the notices, shown nowhere
}

TEST(SaveFileStorageTest, SecureValuesPersistPrivately) {
    TempFolder folder;
    {
        SaveFileStorage storage(folder.path());
        storage.setSecureValue("com.example.gems", "5");
        storage.setSecureValue("com.example.gems", "7");
        storage.setSecureValue("other", "1");
        storage.deleteSecureValue("other");
    }
    SaveFileStorage storage(folder.path());
    std::string value = "stale";
    storage.getSecureValue("com.example.gems", value);
    EXPECT_EQ(value, "7");
    storage.getSecureValue("other", value);
    EXPECT_EQ(value, "");
    struct stat info;
    ASSERT_EQ(::stat(folder.file("secure.rk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SaveFileStorageTest, DamagedSecureValuesReadAsMissingUntilReplaced) {
    SaveValues values{{"gems", "5"}};
    std::string flipped = encodeSaveRecord(values);
    flipped[9] ^= 0x10;
    for (const std::string& damaged : {std::string(""), std::string("{not secure}"), base64Encode(flipped),
                                       encodeSave(values, true).substr(0, 12)}) {
        SCOPED_TRACE(damaged);
        TempFolder folder;
        folder.write("secure.rk", damaged);
        {
            test::LogCapture log;
            SaveFileStorage storage(folder.path());
            std::string value = "stale";
            storage.getSecureValue("gems", value);
            EXPECT_EQ(value, "");
            EXPECT_EQ(log.matching("ignoring damaged secure values in " + folder.file("secure.rk")).size(), 1u);
            EXPECT_EQ(folder.read("secure.rk"), damaged) << "reading leaves the file alone";
            storage.setSecureValue("gems", "7");
        }
        SaveFileStorage storage(folder.path());
        std::string value;
        storage.getSecureValue("gems", value);
        EXPECT_EQ(value, "7");
        struct stat info;
        ASSERT_EQ(::stat(folder.file("secure.rk").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST(SaveFileStorageTest, SecureValuesLiveInTheSecureFolder) {
    TempFolder documents;
    TempFolder secure;
    {
        SaveFileStorage storage(documents.path(), posixSaveFileOps(), {}, secure.path());
        EXPECT_EQ(storage.secureFolder(), secure.path());
        storage.setSecureValue("gems", "5");
        storage.setSecureValue("gems", "7");
    }
    EXPECT_FALSE(documents.has("secure.rk"));
    SaveValues kept;
    ASSERT_TRUE(decodeSave(secure.read("secure.rk"), kept));
    EXPECT_EQ(kept, (SaveValues{{"gems", "7"}}));
    struct stat info;
    ASSERT_EQ(::stat(secure.file("secure.rk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A new documents folder (a reinstall) finds them still.
    TempFolder fresh;
    SaveFileStorage storage(fresh.path(), posixSaveFileOps(), {}, secure.path());
    std::string value;
    storage.getSecureValue("gems", value);
    EXPECT_EQ(value, "7");
}

TEST(SaveFileStorageTest, SecureValuesLeftInTheDocumentsFolderMoveOnce) {
    const std::string older = encodeSave({{"gems", "4"}}, false);
    const std::string newer = encodeSave({{"gems", "9"}}, false);
    struct Case {
        const char* name;
        bool inDocuments, inSecure, secureMissing;
        const char* value;
        bool leftInDocuments;
    };
    const Case cases[] = {
        {"only in the documents folder", true, false, false, "4", false},
        {"in both: the secure folder's wins", true, true, false, "9", true},
        {"only in the secure folder", false, true, false, "9", false},
        {"the secure folder cannot be written", true, false, true, "4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder documents;
        TempFolder secureRoot;
        const std::string secure = c.secureMissing ? secureRoot.file("missing") : secureRoot.path();
        if (c.inDocuments) documents.write("secure.rk", older);
        if (c.inSecure) secureRoot.write("secure.rk", newer);
        SaveFileStorage storage(documents.path(), posixSaveFileOps(), {}, secure);
        EXPECT_EQ(documents.has("secure.rk"), c.leftInDocuments);
        if (c.inDocuments && !c.inSecure && !c.secureMissing) {
            EXPECT_EQ(secureRoot.read("secure.rk"), older);
            struct stat info;
            ASSERT_EQ(::stat(secureRoot.file("secure.rk").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        std::string value;
        storage.getSecureValue("gems", value);
        EXPECT_EQ(value, c.value);
    }
    // Through the save store, as the platform installs it.
    TempFolder documents;
    TempFolder secure;
    documents.write("secure.rk", older);
    ASSERT_TRUE(DataManager::installFileStorage(documents.path(), secure.path()));
    EXPECT_EQ(DataManager::getSecureInt("gems"), 4);
    DataManager::setSecureInt("gems", 6);
    DataManager::eraseAll();
    DataManager::resetIO();
    EXPECT_FALSE(documents.has("secure.rk"));
    SaveValues kept;
    ASSERT_TRUE(decodeSave(secure.read("secure.rk"), kept));
    EXPECT_EQ(kept["gems"], "6");
}

// Records the notices shown and the thread that showed them.
class NoticeTopLayer : public ITopLayer {
public:
    std::vector<std::string> shown;
    std::vector<std::thread::id> threads;

    Object* showAlert(const std::string&, int) override { return nullptr; }
    Object* showAlertLabel(int, int) override { return nullptr; }
    Object* showConfirm(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    Object* showPrompt(const std::string&, int) override { return nullptr; }
    Object* showConfirmPrompt(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    void setConfirmMessage(const std::string&, const std::string&) override {}
    Object* showMessage(const std::string& text, int kind, float seconds) override {
        shown.push_back(text + " kind " + std::to_string(kind) + " for " + std::to_string(static_cast<int>(seconds)));
        threads.push_back(std::this_thread::get_id());
        return nullptr;
    }
    bool hideMessage(const std::string&) override { return false; }
    void hideMessages(float) override {}
    bool closeWindowNamed(const std::string&) override { return false; }
    void closeAllWindows() override {}
    bool isUiBusy() const override { return false; }
};

TEST(SaveFileStorageTest, NoFreeSpaceIsShownOnTheGameThreadAtMostEveryTenSeconds) {
    struct FullOps : SaveFileOps {
        std::int64_t freeBytes(const std::string&) override { return 10; }
    };
    registerBuiltInLabels();
    FakeClockScope time;
    drainThreadQueue(kWorkGameThread);  // notices of other storages, shown nowhere
    NoticeTopLayer layer;
    setTopLayerInterface(&layer);
    recordGameThread();
    TempFolder folder;
    FullOps ops;
    SaveFileStorage storage(folder.path(), ops);
    const std::string save = encodeSave(generation(1), true);
    auto saveOnTheSaveThread = [&] {
        bool kept = true;
        std::thread([&] { kept = storage.write(save); }).join();
        EXPECT_FALSE(kept);
    };

    saveOnTheSaveThread();
    EXPECT_TRUE(layer.shown.empty()) << "never from the save thread";
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), 1);
    saveOnTheSaveThread();
    time.clock.advance(9.0);
    saveOnTheSaveThread();
    EXPECT_EQ(drainThreadQueue(kWorkGameThread), 1);
    EXPECT_EQ(layer.shown, std::vector<std::string>{"Error! mb kind -1 for 2"});
    EXPECT_EQ(layer.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    time.clock.advance(1.0);
    saveOnTheSaveThread();
    // Asked on the game thread itself, it shows at once.
    time.clock.advance(10.0);
    EXPECT_FALSE(storage.hasFreeSpace(100000));
    EXPECT_EQ(layer.shown.size(), 2u);
    EXPECT_EQ(drainThreadQueue(kWorkGameThread), 1);
    EXPECT_EQ(layer.shown.size(), 3u);
    EXPECT_FALSE(folder.has("data.rk"));

    clearGameThread();
    setTopLayerInterface(nullptr);
}

TEST(SaveFileStorageTest, SafeRelativePaths) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"data.txt", true},   {"sub/data.txt", true}, {"", false},       {"/etc/passwd", false},
        {"..", false},        {"../x", false},        {"a/../../x", false}, {"a//b", false},
        {"./x", false},       {"a/", false},          {"a\\..\\x", false},  {std::string("a\0b", 3), false},
        {"..hidden", true},
    };
    for (const auto& [name, safe] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(isSafeRelativePath(name), safe);
    }
}

}  // namespace
}  // namespace keld
