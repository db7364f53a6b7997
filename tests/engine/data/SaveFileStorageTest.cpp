#include "engine/data/SaveFileStorage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "SaveTestHelpers.h"
#include "engine/core/os/Clock.h"
#include "engine/data/SaveFormat.h"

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

// Installs a clock that moves only when the test says so.
struct FakeTime {
    FakeClock clock{100.0};
    FakeTime() { setProcessClock(&clock); }
    ~FakeTime() { setProcessClock(nullptr); }
};

TEST(SaveFileStorageTest, EveryFailedWriteLeavesTheOldOrTheNewSaveWhole) {
    const SaveValues oldSave = generation(1);
    const SaveValues newSave = generation(2);
    const std::vector<Fault> faults = {Fault::Open,  Fault::ShortWrite, Fault::WriteError, Fault::Sync,
                                       Fault::Close, Fault::Rename,     Fault::SyncFolder, Fault::FullDisk};
    for (Fault fault : faults) {
        // Each save makes three files (second copy, save, first backup): the
        // occurrences reach every step of every file.
        for (int occurrence = 1; occurrence <= 4; ++occurrence) {
            SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(fault) << " at call " << occurrence);
            TempFolder folder;
            for (bool compress : {true, false}) {
                FaultyOps ops;
                SaveFileStorage storage(folder.path(), ops);
                ASSERT_TRUE(storage.write(encodeSave(oldSave, compress)));
                ops.arm(fault, occurrence);
                const bool kept = storage.write(encodeSave(newSave, !compress));

                SaveFileStorage reader(folder.path());
                const SaveValues loaded = decoded(reader.read());
                EXPECT_TRUE(loaded == oldSave || loaded == newSave);
                if (kept) {
                    EXPECT_EQ(loaded, newSave);
                }
                // Each file on its own is whole: the old save or the new one.
                for (const std::string& name : {std::string("data.rk"), std::string("~data.rk"),
                                                SaveFileStorage::historyName(0), SaveFileStorage::historyName(1)}) {
                    SCOPED_TRACE(name);
                    // Both copies existed before this save; backups may have moved on.
                    if (name.find("history") == std::string::npos) {
                        EXPECT_TRUE(folder.has(name));
                    }
                    if (!folder.has(name)) continue;
                    SaveValues values;
                    EXPECT_TRUE(decodeSave(folder.read(name), values));
                    EXPECT_TRUE(values == oldSave || values == newSave);
                }
                EXPECT_FALSE(folder.has("~data.rk.tmp"));
                EXPECT_FALSE(folder.has("data.rk.tmp"));
            }
        }
    }
}

TEST(SaveFileStorageTest, ReadFallsBackPastDamagedCopies) {
    const std::string damaged[] = {"", "A", "!!!!", encodeSave(generation(9), true).substr(0, 40)};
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
    for (const auto& bad : damaged) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " with '" << bad << "'");
            TempFolder folder;
            folder.write("data.rk", c.saveOk ? encodeSave(generation(3), true) : bad);
            folder.write("~data.rk", c.secondOk ? encodeSave(generation(2), false) : bad);
            folder.write("data.rk.history.0", c.firstBackupOk ? encodeSave(generation(1), true) : bad);
            folder.write("data.rk.history.1", encodeSave(generation(4), true));
            SaveFileStorage storage(folder.path());
            EXPECT_EQ(decoded(storage.read()), generation(c.expected));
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
    FakeTime time;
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
