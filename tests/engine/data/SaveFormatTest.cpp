#include "engine/data/SaveFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Checksum.h"
#include "engine/core/string/Compression.h"

namespace keld {
namespace {

void appendUint32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A record with the given body after the magic and a checksum that matches,
// so only the parser can object.
std::string sealedRecord(const std::string& afterMagic) {
    std::string record = "KSV1" + afterMagic;
    appendUint32(record, crc32(record.data(), record.size()));
    return record;
}

std::string pair(const std::string& key, const std::string& value) {
    std::string out;
    appendUint32(out, static_cast<std::uint32_t>(key.size()));
    out += key;
    appendUint32(out, static_cast<std::uint32_t>(value.size()));
    out += value;
    return out;
}

std::string countOf(std::uint32_t count) {
    std::string out;
    appendUint32(out, count);
    return out;
}

std::string deflatedText(const std::string& bytes) {
    const std::vector<std::uint8_t> packed = zlibCompress(bytes.data(), bytes.size());
    return base64Encode(packed.data(), packed.size());
}

TEST(SaveFormatTest, RoundTripsWithAndWithoutCompression) {
    const std::vector<SaveValues> stores = {
        {},
        {{"Keld.Device::firstSession", "1"}},
        {{"a::x", std::string("zero\0inside", 11)}, {"a::", ""}, {"b::y", std::string(70000, 'q')}},
    };
    for (const SaveValues& values : stores) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(testing::Message() << values.size() << " values, compress " << compress);
            const std::string text = encodeSave(values, compress);
            ASSERT_FALSE(text.empty());
            SaveValues back{{"stale", "value"}};
            ASSERT_TRUE(decodeSave(text, back));
            EXPECT_EQ(back, values);
        }
    }
}

TEST(SaveFormatTest, CompressedFormIsDetectedFromTheData) {
    const SaveValues values{{"s::k", "v"}};
    const FileBuffer plain = base64Decode(encodeSave(values, false));
    const FileBuffer packed = base64Decode(encodeSave(values, true));
    EXPECT_EQ(plain.view().substr(0, 4), "KSV1");
    EXPECT_EQ(packed.data()[0], 0x78);  // a zlib stream
}

TEST(SaveFormatTest, DamagedInputChangesNothing) {
    const std::string good = encodeSaveRecord({{"s::k", "v"}, {"s::n", "12"}});
    std::string flipped = good;
    flipped[10] ^= 0x04;
    std::string flippedChecksum = good;
    flippedChecksum.back() ^= 0x80;
    std::vector<std::uint8_t> bomb(kMaxSaveRecordBytes + 1, 0);
    std::copy_n("KSV1", 4, bomb.begin());
    const std::vector<std::uint8_t> bombPacked = zlibCompress(bomb.data(), bomb.size());
    const std::string deflated = deflatedText(good);

    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"one byte", "A"},
        {"not base64", "KSV1!!!!"},
        {"base64 of a short record", base64Encode(std::string("KSV1"))},
        {"bad magic", base64Encode("XSV1" + good.substr(4))},
        {"bad deflate", base64Encode(std::string("\x78\x9c\x01\x02\x03\x04\x05\x06", 8))},
        {"truncated deflate", deflated.substr(0, deflated.size() / 8 * 4)},
        {"flipped data bit", base64Encode(flipped)},
        {"flipped checksum bit", base64Encode(flippedChecksum)},
        {"truncated record", base64Encode(good.substr(0, good.size() - 3))},
        {"count beyond the pairs", base64Encode(sealedRecord(countOf(3) + pair("s::k", "v")))},
        {"huge count", base64Encode(sealedRecord(countOf(0xffffffffu) + pair("s::k", "v")))},
        {"key length past the end", base64Encode(sealedRecord(countOf(1) + countOf(1000) + "abc"))},
        {"value length past the end", base64Encode(sealedRecord(countOf(1) + countOf(1) + "k" + countOf(99)))},
        {"trailing bytes", base64Encode(sealedRecord(countOf(1) + pair("s::k", "v") + "xx"))},
        {"inflates past the cap", base64Encode(bombPacked.data(), bombPacked.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveValues out{{"kept", "yes"}};
        std::string error;
        EXPECT_FALSE(decodeSave(c.text, out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, (SaveValues{{"kept", "yes"}}));
    }
}

TEST(SaveFormatTest, RefusesToEncodeWhatCouldNotBeReadBack) {
    EXPECT_TRUE(encodeSaveRecord({{"k", std::string(kMaxSaveRecordBytes, 'x')}}).empty());
    EXPECT_TRUE(encodeSave({{"k", std::string(kMaxSaveRecordBytes, 'x')}}, true).empty());
    EXPECT_FALSE(encodeSaveRecord({{"k", std::string(kMaxSaveRecordBytes - 64, 'x')}}).empty());
}

TEST(SaveFormatTest, RecordAcceptsWhatTheParserChecks) {
    // The hand-built record the damaged cases start from is itself valid.
    SaveValues out;
    ASSERT_TRUE(decodeSave(base64Encode(sealedRecord(countOf(1) + pair("s::k", "v"))), out));
    EXPECT_EQ(out, (SaveValues{{"s::k", "v"}}));
}

}  // namespace
}  // namespace keld
