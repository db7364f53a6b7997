// Real writer processes killed at random moments: every reload afterwards
// finds a save the writer had completed, never a damaged or mixed one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SaveTestHelpers.h"
#include "engine/data/SaveFileStorage.h"
#include "engine/data/SaveFormat.h"
#include "engine/data/SaveStore.h"

namespace keld {
namespace {

constexpr int kKeys = 60;

std::string valueOf(int number, int key) { return std::to_string(number) + std::string(key * 7, 'x'); }

// Forks a writer, lets it report `reports` ints through a pipe, spins for a
// random while and kills it. Returns the last int reported.
template <class Writer>
int killAfter(int reports, std::mt19937& random, Writer writer) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(pipeEnds[0]);
        writer(pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    int reported = 0;
    for (int got = 0; got < reports && ::read(pipeEnds[0], &reported, sizeof reported) == sizeof reported; ++got) {
    }
    const unsigned spin = random() % 400000;
    volatile unsigned sink = 0;
    for (unsigned i = 0; i < spin; ++i) sink = i;
    (void)sink;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    int more;
    while (::read(pipeEnds[0], &more, sizeof more) == sizeof more) reported = more;
    ::close(pipeEnds[0]);
    return reported;
}

// The number of the batch a kept save holds, or -1 when the save is damaged
// or holds parts of two batches.
int wholeBatchOf(const std::string& text) {
    SaveValues values;
    if (!decodeSave(text, values)) return -1;
    const int number = std::atoi(values["s::number"].c_str());
    for (int k = 0; k < kKeys; ++k)
        if (values["s::k" + std::to_string(k)] != valueOf(number, k)) return -1;
    return number;
}

// One batch: every key holds the batch's number.
void writeBatch(SaveStore& store, int number) {
    store.beginBatch();
    for (int k = 0; k < kKeys; ++k) store.setValue("k" + std::to_string(k), valueOf(number, k), "s");
    store.setInt("number", number, "s");
    store.endBatch();
}

// Writes numbered saves forever, each key holding the save's number, and
// reports each number once its save is kept.
[[noreturn]] void runWriter(const std::string& folder, int report) {
    SaveStore store;
    store.setBackgroundSave(false);
    store.setIO(std::make_unique<SaveFileStorage>(folder));
    store.loadStored();
    int number = store.getInt("number", "s");
    for (;;) {
        writeBatch(store, ++number);
        if (!store.hasUnsavedChanges() && ::write(report, &number, sizeof number) != sizeof number) _exit(1);
    }
}

TEST(SaveCrashTest, KilledWriterLeavesACompletedSave) {
    test::TempFolder folder;
    std::mt19937 random(20261214);
    int lastReported = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Kill a few saves in, after a random spin, somewhere inside a later save.
        const int reported = killAfter(1 + static_cast<int>(random() % 15), random,
                                       [&](int report) { runWriter(folder.path(), report); });
        ASSERT_GT(reported, lastReported) << "the writer made no progress";

        // Each file is replaced whole: none is ever left half written.
        for (const std::string& name : {std::string("data.rk"), std::string("~data.rk"), SaveFileStorage::historyName(0)})
            if (folder.has(name)) {
                EXPECT_TRUE(isValidSave(folder.read(name))) << name;
            }

        SaveStore store;
        store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
        const FileBuffer blob = store.load();
        ASSERT_TRUE(blob.hasBuffer());
        ASSERT_TRUE(store.loadFromBuffer(blob.data(), blob.bytes().size(), false));
        const int number = store.getInt("number", "s");
        // The last reported save, or the one that was kept just before the kill.
        EXPECT_TRUE(number == reported || number == reported + 1) << number << " after " << reported;
        for (int k = 0; k < kKeys; ++k) ASSERT_EQ(store.getValue("k" + std::to_string(k), "s"), valueOf(number, k));
        lastReported = number;
    }
}

// The file storage, reporting through a pipe how many saves it kept.
class ReportingStorage : public SaveFileStorage {
public:
    ReportingStorage(const std::string& folder, int report) : SaveFileStorage(folder), report_(report) {}
    bool write(std::string_view blob) override {
        if (!SaveFileStorage::write(blob)) return false;
        ++kept_;
        if (::write(report_, &kept_, sizeof kept_) != sizeof kept_) _exit(1);
        return true;
    }

private:
    int report_;
    int kept_ = 0;
};

// Opens and closes batches back to back, never waiting, while the save
// thread saves in the background.
[[noreturn]] void runBatchWriter(const std::string& folder, int report) {
    SaveStore store;
    store.setIO(std::make_unique<ReportingStorage>(folder, report));
    store.loadStored();
    for (int number = store.getInt("number", "s") + 1;; ++number) writeBatch(store, number);
}

TEST(SaveCrashTest, KilledBackgroundSavesHoldWholeBatchesOnly) {
    test::TempFolder folder;
    std::mt19937 random(20261215);
    int lastKept = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const int saves = killAfter(2 + static_cast<int>(random() % 6), random,
                                    [&](int report) { runBatchWriter(folder.path(), report); });
        ASSERT_GT(saves, 0) << "the save thread kept nothing";
        // Every file the store keeps holds one whole batch.
        std::vector<std::string> names = {"data.rk", "~data.rk"};
        for (int i = 0; i < SaveFileStorage::kHistoryCount; ++i) names.push_back(SaveFileStorage::historyName(i));
        for (const std::string& name : names)
            if (folder.has(name)) {
                EXPECT_GE(wholeBatchOf(folder.read(name)), 1) << name;
            }
        const int kept = wholeBatchOf(folder.read("data.rk"));
        EXPECT_GT(kept, lastKept) << "the next run goes on from the kept batch";
        lastKept = kept;
    }
}

}  // namespace
}  // namespace keld
