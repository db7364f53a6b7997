#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/data/Data.h"

namespace keld {
namespace {

// A markup tree reads each node's numbers when first asked for: threads that
// share a tree and ask at the same moment all see the right numbers.
TEST(DataNumbersThreadTest, FirstReadsFromManyThreadsAgree) {
    std::string markup = "<r>";
    for (int i = 0; i < 200; ++i) markup += "<v x=\"" + std::to_string(i) + ".5\">" + std::to_string(-i) + "</v>";
    markup += "</r>";
    Data tree;
    ASSERT_TRUE(tree.parseMarkup(markup));
    const Data& values = tree.child("v");
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const Data& v = values.element(i);
                if (v.intValue() != -i || v.child("x").doubleValue() != i + 0.5) ++wrong[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
}  // namespace keld
