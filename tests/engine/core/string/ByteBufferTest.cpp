// The growable byte block that serialisers fill.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/core/string/ByteBuffer.h"

namespace keld {
namespace {

TEST(ByteBuffer, AppendStringAddsTheTerminatingZero) {
    ByteBuffer b;
    ASSERT_TRUE(b.appendString("abc"));
    ASSERT_EQ(b.length(), 4);
    EXPECT_EQ(b.capacity(), 4);
    EXPECT_EQ(std::memcmp(b.data(), "abc", 4), 0);
    EXPECT_EQ(b.data()[3], 0);
    ASSERT_TRUE(b.appendString(""));
    EXPECT_EQ(b.length(), 5);
    EXPECT_EQ(b.data()[4], 0);
}

TEST(ByteBuffer, GrowsToExactlyWhatAnAppendNeedsAndKeepsTheContent) {
    ByteBuffer b;
    ASSERT_TRUE(b.append("hello", 5));
    EXPECT_EQ(b.capacity(), 5);
    ASSERT_TRUE(b.reserve(16));
    EXPECT_EQ(b.capacity(), 16);
    EXPECT_EQ(b.length(), 5);
    const uint8_t* before = b.data();
    ASSERT_TRUE(b.append(", world", 7));  // fits: same block
    EXPECT_EQ(b.data(), before);
    EXPECT_EQ(b.capacity(), 16);
    ASSERT_TRUE(b.append("!!!!!", 5));
    EXPECT_EQ(b.capacity(), 17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), size_t(b.length())), "hello, world!!!!!");
}

TEST(ByteBuffer, ReserveSmallerChangesNothing) {
    ByteBuffer b;
    ASSERT_TRUE(b.append("abcdef", 6));
    const uint8_t* before = b.data();
    EXPECT_TRUE(b.reserve(3));
    EXPECT_EQ(b.data(), before);
    EXPECT_EQ(b.length(), 6);
    EXPECT_EQ(b.capacity(), 6);
}

TEST(ByteBuffer, ReleaseForgetsLengthAndCapacitySoAppendsAllocateAgain) {
    ByteBuffer b;
    ASSERT_TRUE(b.reserve(64));
    ASSERT_TRUE(b.append("abc", 3));
    b.release();
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.length(), 0);
    EXPECT_EQ(b.capacity(), 0);
    ASSERT_TRUE(b.append("xy", 2));
    ASSERT_NE(b.data(), nullptr);
    EXPECT_EQ(b.length(), 2);
    EXPECT_EQ(std::memcmp(b.data(), "xy", 2), 0);
}

TEST(ByteBuffer, RefusesAppendsPastTheSizeLimit) {
    ByteBuffer b;
    ASSERT_TRUE(b.append("abc", 3));
    EXPECT_FALSE(b.append("x", -1));
    EXPECT_FALSE(b.append("x", std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(b.length(), 3);
    EXPECT_TRUE(b.append("x", 0));
    EXPECT_EQ(b.length(), 3);
}

TEST(ByteBuffer, Base64OfTheBytesInUse) {
    ByteBuffer b;
    EXPECT_EQ(b.toBase64(), "");
    ASSERT_TRUE(b.reserve(32));
    EXPECT_EQ(b.toBase64(), "");
    ASSERT_TRUE(b.append("foobar", 6));
    EXPECT_EQ(b.toBase64(), "Zm9vYmFy");
}

TEST(ByteBuffer, MovesHandOverTheBytes) {
    ByteBuffer a;
    ASSERT_TRUE(a.appendString("abc"));
    ByteBuffer b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.length(), 0);
    EXPECT_EQ(b.length(), 4);
    ByteBuffer c;
    ASSERT_TRUE(c.append("zz", 2));
    c = std::move(b);
    EXPECT_EQ(c.length(), 4);
    EXPECT_EQ(c.toBase64(), "YWJjAA==");
}

}  // namespace
}  // namespace keld
