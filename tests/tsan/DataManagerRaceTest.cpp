// The save thread racing setters, readers and loads on other threads.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace keld
