// A real writer process killed at random moments: every reload afterwards
// finds a save the writer had completed, never a damaged or mixed one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "SaveTestHelpers.h"
#include "engine/data/SaveFileStorage.h"
#include "engine/data/SaveFormat.h"
#include "engine/data/SaveStore.h"

namespace keld {
namespace {

constexpr int kKeys = 60;

void loadInto(SaveStore& store) {
    const FileBuffer blob = store.load();
    if (blob.hasBuffer()) store.loadFromBuffer(blob.data(), blob.bytes().size(), false);
}

// Writes numbered saves forever, each key holding the save's number, and
// reports each number once its save is kept.
[[noreturn]] void runWriter(const std::string& folder, int report) {
    SaveStore store;
    store.setBackgroundSave(false);
    store.setIO(std::make_unique<SaveFileStorage>(folder));
    loadInto(store);
    int number = store.getInt("number", "s");
    for (;;) {
        ++number;
        store.beginBatch();
        for (int k = 0; k < kKeys; ++k)
            store.setValue("k" + std::to_string(k), std::to_string(number) + std::string(k * 7, 'x'), "s");
        store.setInt("number", number, "s");
        store.endBatch();
        if (!store.hasUnsavedChanges() && ::write(report, &number, sizeof number) != sizeof number) _exit(1);
    }
}

TEST(SaveCrashTest, KilledWriterLeavesACompletedSave) {
    test::TempFolder folder;
    std::mt19937 random(20261214);
    int lastReported = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            runWriter(folder.path(), pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // Kill a few saves in, after a random spin, somewhere inside a later save.
        const int target = lastReported + 1 + static_cast<int>(random() % 15);
        int reported = lastReported;
        while (reported < target && ::read(pipeEnds[0], &reported, sizeof reported) == sizeof reported) {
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
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(store.getValue("k" + std::to_string(k), "s"), std::to_string(number) + std::string(k * 7, 'x'));
        lastReported = number;
    }
}

}  // namespace
}  // namespace keld
