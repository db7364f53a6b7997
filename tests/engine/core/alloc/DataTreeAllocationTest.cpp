// Reading data trees allocates per container, not per number or short
// string: they live in the values, and list entries come from pools.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>

#include "engine/data/Data.h"
#include "engine/data/Data2.h"

namespace {

constexpr int kValues = 1000;

std::string jsonObject() {
    std::string s = "{";
    for (int i = 0; i < kValues; ++i) {
        if (i) s += ',';
        s += "\"k" + std::to_string(i) + "\":" + (i % 2 ? std::to_string(i * 7) : "\"s" + std::to_string(i) + "\"");
    }
    return s + "}";
}

std::string jsonArray() {
    std::string s = "[";
    for (int i = 0; i < kValues; ++i) s += (i ? "," : "") + std::to_string(i) + ".5";
    return s + "]";
}

// A list of numbers and short texts: occurrences of one element.
std::string markup() {
    std::string s = "<r>";
    for (int i = 0; i < kValues; ++i) s += "<v>" + (i % 2 ? std::to_string(i) + ".25" : "s" + std::to_string(i)) + "</v>";
    return s + "</r>";
}

}  // namespace

TEST(DataTreeAllocation, ReadingAllocatesPerContainerNotPerValue) {
    ASSERT_EQ(countAllocations([] { delete new int(1); }), 100);  // the counter works
    // countAllocations runs each reading 100 times; a handful of blocks per
    // reading is the budget, far below one per value.
    const long budget = 100 * 40;
    const std::string object = jsonObject();
    EXPECT_LT(countAllocations([&] {
                  keld::Data2 value;
                  ASSERT_TRUE(value.parse(object));
              }),
              budget);
    const std::string array = jsonArray();
    EXPECT_LT(countAllocations([&] {
                  keld::Data tree;
                  ASSERT_TRUE(tree.fromJson(array));
              }),
              budget);
    const std::string text = markup();
    EXPECT_LT(countAllocations([&] {
                  keld::Data tree;
                  ASSERT_TRUE(tree.parseMarkup(text));
              }),
              budget);
}
