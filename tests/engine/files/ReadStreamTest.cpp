#include "engine/files/ReadStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace keld {
namespace {

ReadStream over(const std::string& s) { return ReadStream(s.data(), static_cast<int32_t>(s.size())); }

TEST(ReadStream, TypedValuesAreLittleEndian) {
    const std::string data("\x01\x00\x00\x00"
                           "\xFF\xFF"
                           "\xFF\xFF"
                           "\x00\x00\x80\x3F"
                           "\x02\x00\x00\x00\x00\x00\x00\x80"
                           "\x00\x00\x00\x00\x00\x00\xF0\x3F"
                           "\xFE",
                           29);
    ReadStream s = over(data);
    EXPECT_EQ(s.readInt(), 1);
    EXPECT_EQ(s.readUInt16(), 65535);
    EXPECT_EQ(s.readInt16(), -1);
    float f = 0;
    s.readFloat(f);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(s.readInt64(), INT64_MIN + 2);
    EXPECT_EQ(s.readDouble(), 1.0);
    EXPECT_EQ(s.readInt8(), -2);
    EXPECT_EQ(s.remaining(), 0);
    EXPECT_FALSE(s.failed);
}

TEST(ReadStream, ReadsPastTheEndGiveZerosAndFail) {
    struct Case {
        const char* what;
        int32_t available;
        std::function<bool(ReadStream&)> readGivesZero;
    };
    const std::vector<Case> cases = {
        {"int from 3 bytes", 3, [](ReadStream& s) { return s.readInt() == 0; }},
        {"int64 from 7 bytes", 7, [](ReadStream& s) { return s.readInt64() == 0; }},
        {"uint16 from 1 byte", 1, [](ReadStream& s) { return s.readUInt16() == 0; }},
        {"float from 0 bytes", 0, [](ReadStream& s) { return s.readFloat() == 0.0f; }},
        {"double from 4 bytes", 4, [](ReadStream& s) { return s.readDouble() == 0.0; }},
        {"byte from 0 bytes", 0, [](ReadStream& s) { return s.readUInt8() == 0; }},
        {"raw 5 from 4 bytes", 4,
         [](ReadStream& s) {
             uint8_t out[5] = {7, 7, 7, 7, 7};
             bool ok = s.read(out, 5);
             return !ok && out[0] == 0 && out[4] == 0;
         }},
    };
    const std::string data(8, '\x55');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadStream s(data.data(), c.available);
        EXPECT_TRUE(c.readGivesZero(s));
        EXPECT_TRUE(s.failed);
        EXPECT_EQ(s.remaining(), 0);
        EXPECT_EQ(s.readInt(), 0);  // stays at the end
    }
    ReadStream none;
    EXPECT_EQ(none.readInt(), 0);
    EXPECT_TRUE(none.failed);
    uint8_t b = 1;
    ReadStream negative(data.data(), 8);
    EXPECT_FALSE(negative.read(&b, -1));
    EXPECT_EQ(negative.remaining(), 8);
}

TEST(ReadStream, LineFormsOnMixedLineEnds) {
    const std::string text = "a\r\nb\n\nc";
    ReadStream s = over(text);
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) got.push_back(s.readLine());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c", "", ""}));

    ReadStream t = over(text);
    char buf[16];
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        int32_t n = t.readLine(buf, sizeof buf);
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(buf)));
        lines.push_back(buf);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", ""}));
}

TEST(ReadStream, TextReadEdges) {
    struct Case {
        const char* what;
        std::string data;
        std::function<std::string(ReadStream&)> run;
        std::string result;
        int32_t cursorAfter;
    };
    char buf[8];
    const std::vector<Case> cases = {
        {"buffer line cut at size - 1", "abcdef", [&](ReadStream& s) { s.readLine(buf, 4); return std::string(buf); },
         "abc", 3},
        {"buffer line stops at zero", std::string("ab\0c", 4),
         [&](ReadStream& s) { s.readLine(buf, 8); return std::string(buf); }, "ab", 2},
        {"lone CR ends a line", "a\rb", [](ReadStream& s) { return s.readLine(); }, "a", 2},
        {"string form keeps zero bytes", std::string("a\0b\n", 4), [](ReadStream& s) { return s.readLine(); },
         std::string("a\0b", 3), 4},
        {"string then rest", std::string("hi\0j", 4),
         [](ReadStream& s) {
             std::string first = s.readString();
             return first + "|" + s.readString();
         }, "hi|j", 4},
        {"whitespace stops at VT", " \t\r\n\vx", [](ReadStream& s) { s.skipWhitespace(); return std::string(); }, "",
         4},
        {"whitespace stops at FF", " \fx", [](ReadStream& s) { s.skipWhitespace(); return std::string(); }, "", 1},
        {"skip line over blank lines", "ab\r\n\r\ncd", [](ReadStream& s) { s.skipLine(); return s.readLine(); },
         "cd", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadStream s = over(c.data);
        EXPECT_EQ(c.run(s), c.result);
        EXPECT_EQ(s.cursor - s.bytes, c.cursorAfter);
    }
}

TEST(ReadStream, EmptyStreamTextReads) {
    const char* where = "";
    ReadStream s(where, 0);
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(s.readLine(buf, 4), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(s.readLine(), "");
    EXPECT_EQ(s.readString(), "");
    s.skipLine();
    s.skipWhitespace();
    EXPECT_EQ(s.cursor, s.bytes);
    EXPECT_FALSE(s.failed);
}

TEST(ReadStream, Base64) {
    ReadStream s;
    s.setBase64("AQAAAGhp");  // 01 00 00 00 'h' 'i'
    ASSERT_EQ(s.length, 6);
    EXPECT_EQ(s.readInt(), 1);
    EXPECT_EQ(s.readString(), "hi");
    delete[] s.bytes;
    for (const char* bad : {"AQA", "", "A=AA", "AQ!A"}) {
        SCOPED_TRACE(bad);
        s.setBase64(bad);
        EXPECT_EQ(s.bytes, nullptr);
        EXPECT_EQ(s.length, 0);
    }
    s.setBase64("aGk=");
    EXPECT_EQ(s.length, 2);
    EXPECT_EQ(s.readString(), "hi");
    delete[] s.bytes;
}

}  // namespace
}  // namespace keld
