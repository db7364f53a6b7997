#include "engine/core/string/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace keld {
namespace {

struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648, section 10.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, PublishedVectorsEncodeAndDecode) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(base64Encode(v.plain), v.encoded);
        const FileBuffer decoded = base64Decode(v.encoded.data(), v.encoded.size());
        if (v.encoded.empty()) {
            EXPECT_FALSE(decoded.hasBuffer());
            continue;
        }
        ASSERT_TRUE(decoded.hasBuffer());
        EXPECT_EQ(decoded.view(), v.plain);
        EXPECT_EQ(decoded.data()[decoded.size()], 0) << "the decoded bytes are followed by a zero byte";
    }
}

TEST(Base64Test, RefusedTextsGiveNoBuffer) {
    const char* const refused[] = {
        "Zm9",           // length not a multiple of 4
        "Zm9vY",         // length not a multiple of 4
        "Zm9v\n",        // a line break makes the length wrong too
        "Zm9*",          // character outside the alphabet
        "Zm9v Zg=",      // space
        "Zm-_",          // the URL-safe alphabet is not this one
        "Zg==Zm9v",      // padding in the middle
        "Z=9v",          // padding inside a group
        "Zm=v",          // padding followed by data
        "Z===",          // three padding characters
        "====",          // nothing but padding
        "Zm9v\xc3\xa9Zg",  // a byte above 127
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        const FileBuffer decoded = base64Decode(std::string_view(text));
        EXPECT_FALSE(decoded.hasBuffer());
        EXPECT_EQ(decoded.size(), 0);
        EXPECT_EQ(decoded.data(), nullptr);
    }
    const FileBuffer three = base64Decode("Zm9", 3);
    EXPECT_FALSE(three.hasBuffer());
    EXPECT_EQ(three.size(), 0);
    EXPECT_FALSE(base64Decode(nullptr, 0).hasBuffer());
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Each tail length (0, 1, 2 bytes past a group) goes through the padding paths.
    for (std::size_t cut : {std::size_t{256}, std::size_t{255}, std::size_t{254}}) {
        const std::string plain = all.substr(0, cut);
        const std::string encoded = base64Encode(plain.data(), plain.size());
        EXPECT_EQ(encoded.size() % 4, 0u);
        const FileBuffer decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded.hasBuffer());
        EXPECT_EQ(decoded.view(), plain);
    }
}

}  // namespace
}  // namespace keld
