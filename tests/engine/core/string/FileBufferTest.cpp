#include "engine/core/string/FileBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace keld {
namespace {

TEST(FileBufferTest, SizesAndTerminatingZero) {
    const FileBuffer none;
    EXPECT_FALSE(none.hasBuffer());
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(none.length(), 0);
    EXPECT_STREQ(none.text(), "");

    // An empty file still has a buffer: one byte holding 0.
    const FileBuffer empty = FileBuffer::allocate(0);
    ASSERT_TRUE(empty.hasBuffer());
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.data()[0], 0);

    const FileBuffer text = FileBuffer::copyOf("abc", 3);
    ASSERT_TRUE(text.hasBuffer());
    EXPECT_EQ(text.size(), 3);
    EXPECT_EQ(text.length(), 3);
    EXPECT_STREQ(text.text(), "abc");
    EXPECT_EQ(text.data()[3], 0);
}

TEST(FileBufferTest, SizesBeyondTheSignedRangeGiveNoBuffer) {
    // No overflow on size + 1 and no attempt to allocate.
    for (std::size_t size : {std::size_t{FileBuffer::kMaxSize} + 1, SIZE_MAX, SIZE_MAX - 1}) {
        SCOPED_TRACE(size);
        const FileBuffer b = FileBuffer::allocate(size);
        EXPECT_FALSE(b.hasBuffer());
        EXPECT_EQ(b.size(), 0);
        EXPECT_EQ(b.length(), 0);
    }
}

TEST(FileBufferTest, OwnershipMovesAndReleases) {
    FileBuffer a = FileBuffer::copyOf("hello", 5);
    FileBuffer b = std::move(a);
    EXPECT_FALSE(a.hasBuffer());  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty by design
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(b.view(), "hello");

    b.truncate(2);
    EXPECT_STREQ(b.text(), "he");
    b.truncate(10);
    EXPECT_EQ(b.size(), 2);

    std::unique_ptr<std::uint8_t[]> bytes = b.release();
    EXPECT_FALSE(b.hasBuffer());
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(bytes[0], 'h');
    EXPECT_EQ(bytes[2], 0);
}

}  // namespace
}  // namespace keld
