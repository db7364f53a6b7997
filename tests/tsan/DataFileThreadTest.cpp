#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"

namespace keld {
namespace {

// Threads loading the same data file at once share one parsed tree, and the
// global UI variables table takes writers and readers together.
TEST(DataFileThreadTest, ConcurrentLoadsShareOneTree) {
    auto path = std::filesystem::temp_directory_path() / "keld_datafile_thread_test.keld";
    std::ofstream(path, std::ios::binary) << "<k><version>3</version><v a=\"1\"/></k>";
    std::vector<const Data*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, &seen, &path] {
            seen[i] = loadDataFile(path.string());
            Data entry;
            entry.child("tsan_var" + std::to_string(i % 2)).setText(std::to_string(i));
            setGlobalUIVariables(entry);
            lookupGlobalUIVariable("tsan_var0", true);
            currentDataFileVersion();
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (const Data* d : seen) EXPECT_EQ(d, seen[0]);
    EXPECT_EQ(seen[0]->child("v").child("a").intValue(), 1);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace keld
