#include "engine/data/SaveFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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
            SCOPED_TRACE(::testing::Message() << values.size() << " values, compress " << compress);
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
    // A small limit stands for kMaxSaveRecordBytes, which works the same way.
    constexpr std::size_t kLimit = 4096;
    const std::string good = encodeSaveRecord({{"s::k", "v"}, {"s::n", "12"}});
    std::string flipped = good;
    flipped[10] ^= 0x04;
    std::string flippedChecksum = good;
    flippedChecksum.back() ^= 0x80;
    const std::string deflated = deflatedText(good);
    // Whole and sealed, only too large for the limit once inflated.
    const std::string large = encodeSaveRecord({{"s::big", std::string(kLimit, 'x')}}, 2 * kLimit);

    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"one byte", "A", "not base64"},
        {"not base64", "KSV1!!!!", "not base64"},
        {"base64 of a short record", base64Encode(std::string("KSV1")), "record too short"},
        {"bad magic", deflatedText("XSV1" + good.substr(4)), "bad magic"},
        {"bad deflate", base64Encode(std::string("\x78\x9c\x01\x02\x03\x04\x05\x06", 8)), "inflate failed"},
        {"truncated deflate", deflated.substr(0, deflated.size() / 8 * 4), "inflate failed"},
        {"flipped data bit", base64Encode(flipped), "checksum mismatch"},
        {"flipped checksum bit", base64Encode(flippedChecksum), "checksum mismatch"},
        {"truncated record", base64Encode(good.substr(0, good.size() - 3)), "checksum mismatch"},
        {"count beyond the pairs", base64Encode(sealedRecord(countOf(3) + pair("s::k", "v"))),
         "pair count larger than the record"},
        {"huge count", base64Encode(sealedRecord(countOf(0xffffffffu) + pair("s::k", "v"))),
         "pair count larger than the record"},
        {"key length past the end", base64Encode(sealedRecord(countOf(1) + countOf(1000) + "abcdefgh")), "truncated pair"},
        {"value length past the end", base64Encode(sealedRecord(countOf(1) + countOf(1) + "k" + countOf(99))),
         "truncated pair"},
        {"trailing bytes", base64Encode(sealedRecord(countOf(1) + pair("s::k", "v") + "xx")),
         "bytes after the last pair"},
        {"inflates past the limit", deflatedText(large), "inflate failed"},
        {"plain record past the limit", base64Encode(large), "text too long"},
        {"text past the limit", std::string(maxSaveTextBytes(kLimit) + 4, 'A'), "text too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveValues out{{"kept", "yes"}};
        std::string error;
        EXPECT_FALSE(decodeSave(c.text, out, &error, kLimit));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(out, (SaveValues{{"kept", "yes"}}));
    }
    // The rows past the limit are sound saves otherwise.
    SaveValues out;
    EXPECT_TRUE(decodeSave(deflatedText(large), out, nullptr, 2 * kLimit));
    EXPECT_TRUE(decodeSave(base64Encode(large), out, nullptr, 2 * kLimit));
}

TEST(SaveFormatTest, EncodesOnlyWhatReadsBack) {
    constexpr std::size_t kLimit = 4096;
    // Magic, count, a pair with a one-byte key and the checksum take 21 bytes.
    EXPECT_TRUE(encodeSaveRecord({{"k", std::string(kLimit - 20, 'x')}}, kLimit).empty());
    EXPECT_TRUE(encodeSave({{"k", std::string(kLimit - 20, 'x')}}, true, kLimit).empty());
    EXPECT_EQ(encodeSaveRecord({{"k", std::string(kLimit - 21, 'x')}}, kLimit).size(), kLimit);

    // A record of the limit's size that deflate cannot shrink is kept plain,
    // so its text stays within what a reader accepts.
    std::mt19937 random(7);
    std::string noise(kLimit - 21, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const SaveValues values{{"k", noise}};
    const std::string text = encodeSave(values, true, kLimit);
    SaveValues back;
    std::string error;
    ASSERT_TRUE(decodeSave(text, back, &error, kLimit)) << error;
    EXPECT_EQ(back, values);
}

TEST(SaveFormatTest, RecordAcceptsWhatTheParserChecks) {
    // The hand-built record the damaged cases start from is itself valid.
    SaveValues out;
    ASSERT_TRUE(decodeSave(base64Encode(sealedRecord(countOf(1) + pair("s::k", "v"))), out));
    EXPECT_EQ(out, (SaveValues{{"s::k", "v"}}));
}

}  // namespace
}  // namespace keld
