// The save thread racing setters, readers and loads on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/DataManagerIO.h"
#include "engine/data/SaveTestHelpers.h"
#include "engine/data/SaveFormat.h"
#include "engine/data/SaveStore.h"

namespace keld {
namespace {

using test::MemoryIO;

TEST(DataManagerRaceTest, BackgroundSavesRaceOneThousandSetters) {
    SaveStore store;
    auto owned = std::make_unique<MemoryIO>();
    MemoryIO* storage = owned.get();
    store.setIO(std::move(owned));

    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&store, t] {
            const std::string section = "t" + std::to_string(t);
            for (int i = 0; i < kPerThread; ++i) {
                if (i % 50 == 0) store.beginBatch();
                store.setInt("k" + std::to_string(i), i, section);
                if (i % 50 == 49) store.endBatch();
            }
        });
    }
    threads.emplace_back([&store] {
        for (int i = 0; i < 200; ++i) {
            store.getKeys("t1", "k");
            store.getValue("k1", "t2");
            if (i % 40 == 0) store.save();
        }
    });
    threads.emplace_back([&store] {
        for (int i = 0; i < 20; ++i) {
            const FileBuffer blob = store.load();
            if (blob.hasBuffer() && blob.size() > 0) {
                EXPECT_TRUE(isValidSave(blob.view()));
            }
        }
    });
    for (auto& thread : threads) thread.join();

    EXPECT_TRUE(store.waitForSave());
    SaveValues saved;
    ASSERT_TRUE(decodeSave(storage->blob(), saved));
    EXPECT_EQ(saved.size(), static_cast<std::size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; i += 37)
            EXPECT_EQ(saved["t" + std::to_string(t) + "::k" + std::to_string(i)], std::to_string(i));
    EXPECT_FALSE(store.hasUnsavedChanges());
}

// A writer closing batches back to back and another thread asking for saves
// at any moment: every save the storage is given holds whole batches.
TEST(DataManagerRaceTest, SavesAskedMidBatchWaitForTheBatchToClose) {
    constexpr int kBatches = 300;
    constexpr int kKeys = 8;
    struct CheckingIO : MemoryIO {
        std::atomic<int> saves{0};
        std::atomic<int> torn{0};
        bool write(std::string_view blob) override {
            SaveValues values;
            if (!decodeSave(blob, values)) ++torn;
            for (int k = 1; k < kKeys; ++k)
                if (values["s::k" + std::to_string(k)] != values["s::k0"]) ++torn;
            ++saves;
            return MemoryIO::write(blob);
        }
    };
    SaveStore store;
    auto owned = std::make_unique<CheckingIO>();
    CheckingIO* storage = owned.get();
    store.setIO(std::move(owned));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int b = 1; b <= kBatches; ++b) {
            store.beginBatch();
            for (int k = 0; k < kKeys; ++k) {
                store.setInt("k" + std::to_string(k), b, "s");
                std::this_thread::yield();  // the game works on inside its batch
            }
            store.endBatch();
        }
        done = true;
    });
    std::thread asker([&] {
        while (!done) store.save();
    });
    writer.join();
    asker.join();
    EXPECT_TRUE(store.waitForSave());
    EXPECT_GT(storage->saves.load(), 1);
    EXPECT_EQ(storage->torn.load(), 0);
    SaveValues saved;
    ASSERT_TRUE(decodeSave(storage->blob(), saved));
    EXPECT_EQ(saved["s::k7"], std::to_string(kBatches));
}

}  // namespace
}  // namespace keld
