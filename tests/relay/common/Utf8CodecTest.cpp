// The UTF-8 codec on buffers of exactly the input's size: a run cut at the
// end of the input must not look at the byte after it. A string's terminator
// would hide such a read, so each input lives in a heap block of its own
// length, where AddressSanitizer reports a read one past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "relay/common/Utf8Codec.h"

namespace RelayKit::Common::Utf8 {
namespace {

// A heap block holding exactly these bytes, nothing after them.
std::unique_ptr<unsigned char[]> utf8ExactBlock(const std::vector<unsigned char>& bytes) {
    auto block = std::make_unique<unsigned char[]>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) block[i] = bytes[i];
    return block;
}

TEST(Utf8Codec, RunsCutAtTheEndOfAnExactBufferStopThere) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"two-byte lead alone", {0xC3}, L"\uFFFD"},
        {"three-byte run cut after one", {0xE2}, L"\uFFFD"},
        {"three-byte run cut after two", {0xE2, 0x82}, L"\uFFFD"},
        {"four-byte run cut after three", {0xF0, 0x9F, 0x98}, L"\uFFFD"},
        {"ASCII then a cut run", {0x61, 0xF0, 0x9F}, L"a\uFFFD"},
        {"whole run then a cut one", {0xC3, 0xA9, 0xE2, 0x82}, L"\u00e9\uFFFD"},
        {"whole four-byte run", {0xF0, 0x9F, 0x98, 0x80}, std::wstring(1, static_cast<wchar_t>(0x1F600))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = utf8ExactBlock(c.bytes);
        const size_t size = c.bytes.size();

        size_t used = 0;
        decodeOne(block.get(), size, used);
        EXPECT_GE(used, 1u);
        EXPECT_LE(used, size);

        ASSERT_EQ(countCharacters(block.get(), size), c.expected.size());
        std::vector<wchar_t> out(c.expected.size());
        ASSERT_EQ(decode(block.get(), size, out.data()), c.expected.size());
        EXPECT_EQ(std::wstring(out.begin(), out.end()), c.expected);
    }
}

// Every prefix of a text of one-, two-, three- and four-byte characters, each
// in its own exact block: a cut anywhere gives the whole characters before it
// and at most one replacement.
TEST(Utf8Codec, EveryPrefixDecodesWithinItsBytes) {
    const std::vector<unsigned char> text = {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x90, 0x8D, 0x88};
    const std::vector<size_t> whole = {1, 3, 6, 10};  // where characters end
    for (size_t n = 1; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<unsigned char> prefix(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        const auto block = utf8ExactBlock(prefix);
        size_t complete = 0;
        for (size_t end : whole) complete += end <= n ? 1 : 0;
        const bool cut = std::find(whole.begin(), whole.end(), n) == whole.end();
        EXPECT_EQ(countCharacters(block.get(), n), complete + (cut ? 1 : 0));
    }
}

}  // namespace
}  // namespace RelayKit::Common::Utf8
