// The relay service's binary grammar: byte-exact writing of every kind of
// value, reading back, the reader's bounds on hostile input, the buffer's
// growth, and round trips of generated value trees.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "relay/common/DeSerializer.h"
#include "relay/common/Dictionary.h"
#include "relay/common/DirectAllocator.h"
#include "relay/common/Hashtable.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/Serializer.h"
#include "relay/common/ValueObject.h"
#include "relay/support/RelayLogCapture.h"

using namespace RelayKit::Common;
namespace MM = RelayKit::Common::MemoryManagement;

namespace {

using WireBytes = std::vector<uint8_t>;

WireBytes wireFromHex(const char* hex) {
    WireBytes out;
    unsigned int b;
    int used;
    while (std::sscanf(hex, " %2x%n", &b, &used) == 1) {
        out.push_back(static_cast<uint8_t>(b));
        hex += used;
    }
    return out;
}

std::string wireHex(const uint8_t* data, size_t n) {
    std::string out;
    char part[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(part, sizeof part, i ? " %02X" : "%02X", data[i]);
        out += part;
    }
    return out;
}

std::string wireEncode(const Object& v, bool* ok = nullptr) {
    Serializer s;
    const bool pushed = s.push(v);
    if (ok) *ok = pushed;
    return wireHex(s.getData(), s.getSize());
}

std::wstring wireText(const RelayString& s) { return std::wstring(s.data(), s.length()); }

Object wireInt(int v) { return ValueObject<int>(v); }
Object wireString(const wchar_t* s) { return ValueObject<RelayString>(RelayString(s)); }

Object wireIntGrid2x1(int a, int b) {
    int rowA[] = {a};
    int rowB[] = {b};
    const void* rows[] = {rowA, rowB};
    const short sizes[] = {2, 1};
    return Object(rows, TypeCode::INTEGER, 0, 2, sizes, true);
}

size_t wireLiveBlocks() { return MM::Internal::MemoryPoolManager::instance().liveBlockCount(); }

struct WireRow {
    const char* name;
    Object value;
    const char* hex;
};

std::vector<WireRow> writingRows() {
    const unsigned char three[] = {0xAA, 0xBB, 0xCC};
    const int pair[] = {1, 2};
    const RelayString strings[] = {RelayString(L"a"), RelayString(L"bc")};
    const Object mixed[] = {wireInt(1), Object()};
    Hashtable oneEntry;
    oneEntry.put(1, L"x");
    Dictionary<unsigned char, Object> byCode;
    byCode.put(5, ValueObject<bool>(true));
    Dictionary<RelayString, int> byName;
    byName.put(RelayString(L"a"), 1);
    Dictionary<unsigned char, int*> arrays;
    const int seven[] = {7};
    arrays.put(1, seven, 1);
    const short one = 1;
    return {
        {"int 1", wireInt(1), "69 00 00 00 01"},
        {"short 1", ValueObject<short>(one), "6B 00 01"},
        {"true", ValueObject<bool>(true), "6F 01"},
        {"null", Object(), "2A"},
        {"abc", wireString(L"abc"), "73 00 03 61 62 63"},
        {"empty string", wireString(L""), "73 00 00"},
        {"e acute", wireString(L"\u00e9"), "73 00 02 C3 A9"},
        {"emoji", wireString(L"\U0001F600"), "73 00 04 F0 9F 98 80"},
        {"float 1.5", ValueObject<float>(1.5f), "66 3F C0 00 00"},
        {"double 1.5", ValueObject<double>(1.5), "64 3F F8 00 00 00 00 00 00"},
        {"int64 -1", ValueObject<long long>(-1), "6C FF FF FF FF FF FF FF FF"},
        {"short -2", ValueObject<short>(static_cast<short>(-2)), "6B FF FE"},
        {"uchar 200", ValueObject<unsigned char>(static_cast<unsigned char>(200)), "62 C8"},
        {"empty hashtable", ValueObject<Hashtable>(Hashtable()), "68 00 00"},
        {"hashtable", ValueObject<Hashtable>(oneEntry), "68 00 01 69 00 00 00 01 73 00 01 78"},
        {"dictionary uchar any", ValueObject<Dictionary<unsigned char, Object>>(byCode), "44 62 00 00 01 05 6F 01"},
        {"dictionary string int", ValueObject<Dictionary<RelayString, int>>(byName),
         "44 73 69 00 01 00 01 61 00 00 00 01"},
        {"dictionary of int arrays", ValueObject<Dictionary<unsigned char, int*>>(arrays),
         "44 62 79 69 00 01 01 79 00 01 69 00 00 00 07"},
        {"int array", ValueObject<const int*>(pair, 2), "79 00 02 69 00 00 00 01 00 00 00 02"},
        {"2x1 int array", wireIntGrid2x1(7, 8), "79 00 02 79 00 01 69 00 00 00 07 00 01 69 00 00 00 08"},
        {"empty int array", Object(nullptr, TypeCode::INTEGER, 0, 0, true), "79 00 00 69"},
        {"string array", ValueObject<const RelayString*>(strings, 2), "79 00 02 73 00 01 61 00 02 62 63"},
        {"object array", Object(mixed, TypeCode::OBJECT, 0, 2, true), "7A 00 02 69 00 00 00 01 2A"},
        {"three bytes", ValueObject<const unsigned char*>(three, 3), "78 00 00 00 03 AA BB CC"},
        {"empty bytes", Object(nullptr, TypeCode::BYTE, 0, 0, true), "78 00 00 00 00"},
    };
}

// Reads one typed value; the reader must use every byte.
bool wireDecode(const WireBytes& bytes, Object& out) {
    DeSerializer d(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return d.pop(out) && d.bytesLeft() == 0;
}

}  // namespace

TEST(RelaySerializer, WritesEveryKindByteForByteAndReadsItBack) {
    for (const WireRow& row : writingRows()) {
        bool ok = false;
        EXPECT_EQ(wireEncode(row.value, &ok), row.hex) << row.name;
        EXPECT_TRUE(ok) << row.name;
        Object back;
        EXPECT_TRUE(wireDecode(wireFromHex(row.hex), back)) << row.name;
        EXPECT_EQ(back, row.value) << row.name;
    }
}

TEST(RelaySerializer, UntypedPushesAndTheBufferGrowth) {
    Serializer s;
    EXPECT_TRUE(s.push(wireInt(1), true));
    EXPECT_EQ(s.getCapacity(), 8u);
    EXPECT_TRUE(s.push(wireInt(2), false));
    EXPECT_TRUE(s.push(Object(), false));  // a null is always typed
    EXPECT_EQ(wireHex(s.getData(), s.getSize()), "69 00 00 00 01 00 00 00 02 2A");

    Serializer full;
    ASSERT_TRUE(full.reserve(20));
    EXPECT_EQ(full.getCapacity(), 32u);  // the smallest power of two above 20
    ASSERT_TRUE(full.reserve(32));       // fits: no growth
    EXPECT_EQ(full.getCapacity(), 32u);

    Serializer reversed;
    const uint16_t word = 0x1234;
    reversed.reserve(2);  // 4
    reversed.writeReversed(&word, 2);
    EXPECT_EQ(wireHex(reversed.getData(), reversed.getSize()), "12 34");
    reversed.writeReversed(&word, 1);
    reversed.writeReversed(&word, 2);  // no room: nothing written
    EXPECT_EQ(reversed.getSize(), 3u);
    EXPECT_EQ(wireText(reversed.toString()), L"[18, 52, 52]");
}

TEST(RelaySerializer, PushGrowsAFullBufferOfTwentyToTwentyEight) {
    const unsigned char zero[16] = {};
    Serializer s;
    ASSERT_TRUE(s.reserve(8));  // 16
    s.writeReversed(zero, 16);
    ASSERT_TRUE(s.reserve(2));  // 16 + 4
    s.writeReversed(zero, 4);
    ASSERT_EQ(s.getCapacity(), 20u);
    ASSERT_EQ(s.getSize(), 20u);
    EXPECT_TRUE(s.push(wireInt(1)));
    EXPECT_EQ(s.getCapacity(), 28u);
    EXPECT_EQ(s.getSize(), 25u);
    // The new room was zeroed.
    EXPECT_EQ(wireHex(s.getData() + 20, 8), "69 00 00 00 01 00 00 00");
}

TEST(RelaySerializer, RefusesWhatCannotBeWritten) {
    RelayLogCapture capture;
    struct Case {
        const char* name;
        Object value;
    };
    // Rows a value claims but does not hold, taken over as they are.
    void** rows = MM::allocateArray<void*>(2);
    const short sizes[] = {2, 3};
    std::wstring longText(32768, L'a');
    std::wstring longestText(32767, L'a');
    // Filling a hashtable past the width costs a key search per entry;
    // an object array of nulls shows the same count check cheaply.
    Object* nulls = MM::allocateArray<Object>(32768);
    std::vector<int> manyInts(32768, 1);
    Dictionary<unsigned char, Object> withoutTypes;
    DictionaryBase untyped;
    untyped.put(wireInt(1), wireInt(2));
    DictionaryBase mistyped(Dictionary<unsigned char, int>().getTypeInfo()->getKeyTypes(),
                            Dictionary<unsigned char, int>().getTypeInfo()->getValueTypes(),
                            Dictionary<unsigned char, int>().getTypeInfo()->getValueDimensions(), 1);
    mistyped.put(ValueObject<unsigned char>(static_cast<unsigned char>(1)), wireString(L"not an int"));
    DictionaryBase nullValue(*mistyped.getTypeInfo());
    nullValue.put(ValueObject<unsigned char>(static_cast<unsigned char>(1)), Object());
    const short emptyOuter[] = {0, 2};
    const Case cases[] = {
        {"missing rows", Object(rows, TypeCode::INTEGER, 0, 2, sizes, false)},
        {"custom 5", Object(nullptr, TypeCode::CUSTOM, 5, 0, true)},
        {"string of 32768 bytes", wireString(longText.c_str())},
        {"string of 16384 two-byte characters", wireString(std::wstring(16384, L'\u00e9').c_str())},
        {"object array of 32768", Object(nulls, TypeCode::OBJECT, 0, 32768, false)},
        {"int array of 32768", ValueObject<const int*>(manyInts.data(), 32768)},
        {"dictionary without types", Object(&untyped, TypeCode::DICTIONARY, 0, true)},
        {"value not of the header's type", Object(&mistyped, TypeCode::DICTIONARY, 0, true)},
        {"null where the header fixes the type", Object(&nullValue, TypeCode::DICTIONARY, 0, true)},
        {"empty outer level of a 2-D array", Object(nullptr, TypeCode::INTEGER, 0, 2, emptyOuter, true)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.value.getType(), TypeCode::EG_NULL) << c.name;
        Serializer s;
        EXPECT_TRUE(s.push(wireInt(9)));
        EXPECT_FALSE(s.push(c.value)) << c.name;
        EXPECT_EQ(s.getSize(), 5u) << c.name << ": nothing of a refused value stays";
        Hashtable holder;
        holder.put(1, c.value);
        if (holder[0].getType() == TypeCode::EG_NULL) continue;  // a copy cannot hold missing rows
        EXPECT_FALSE(s.push(ValueObject<Hashtable>(holder))) << c.name << " inside a hashtable";
    }
    EXPECT_TRUE(capture.has(1, L"Custom type 5 is not registered!"));
    EXPECT_TRUE(capture.has(1, L"checkType"));

    bool ok = false;
    const std::string longest = wireEncode(wireString(longestText.c_str()), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(longest.substr(0, 8), "73 7F FF");
}

TEST(RelayDeSerializer, ReadingRules) {
    RelayLogCapture capture;
    Object v;

    // A repeated key replaces; a null key is ignored.
    ASSERT_TRUE(wireDecode(wireFromHex("68 00 02 69 00 00 00 01 73 00 01 61 69 00 00 00 01 73 00 01 62"), v));
    Hashtable expected;
    expected.put(1, L"b");
    EXPECT_EQ(v, ValueObject<Hashtable>(expected));
    ASSERT_TRUE(wireDecode(wireFromHex("68 00 01 2A 69 00 00 00 01"), v));
    EXPECT_EQ(v, ValueObject<Hashtable>(Hashtable()));

    // Any non-zero byte is true.
    ASSERT_TRUE(wireDecode(wireFromHex("6F 07"), v));
    EXPECT_EQ(v, ValueObject<bool>(true));

    // An unknown element type in an object array: null, and reading goes on.
    ASSERT_TRUE(wireDecode(wireFromHex("7A 00 02 FF 69 00 00 00 01"), v));
    const Object nullThenOne[] = {Object(), wireInt(1)};
    EXPECT_EQ(v, Object(nullThenOne, TypeCode::OBJECT, 0, 2, true));
    EXPECT_TRUE(capture.has(1, L"Internal deserialization error! wrong type handle 255"));
    EXPECT_TRUE(capture.has(1, L"popObjectArray"));

    // An unknown element type in a typed array: refused, target unchanged.
    capture.lines.clear();
    Object target = wireInt(42);
    const WireBytes badArray = wireFromHex("79 00 01 FF");
    DeSerializer d(badArray.data(), static_cast<unsigned int>(badArray.size()));
    EXPECT_FALSE(d.pop(target));
    EXPECT_EQ(target, wireInt(42));
    EXPECT_EQ(d.getPosition(), -1);
    EXPECT_TRUE(capture.has(1, L"popArray"));
    EXPECT_TRUE(capture.has(1, L"wrong type handle 255"));

    // A custom value: consumed, logged, null.
    capture.lines.clear();
    const WireBytes custom = wireFromHex("63 05 00 02 AB CD 6F 01");
    DeSerializer c(custom.data(), static_cast<unsigned int>(custom.size()));
    target = wireInt(42);
    EXPECT_TRUE(c.pop(target));
    EXPECT_EQ(target.getType(), TypeCode::EG_NULL);
    EXPECT_EQ(c.getPosition(), 5);
    EXPECT_TRUE(capture.has(1, L"Custom type 5 is not registered!"));
    EXPECT_TRUE(c.pop(target));
    EXPECT_EQ(target, ValueObject<bool>(true));
    // Every byte read: nothing more.
    EXPECT_FALSE(c.pop(target));
    EXPECT_EQ(target, ValueObject<bool>(true));
    EXPECT_EQ(c.getPosition(), 7);

    // A byte array inside a dictionary of byte arrays, and a typed face
    // as the target.
    ASSERT_TRUE(wireDecode(wireFromHex("44 73 79 62 00 01 00 01 6B 78 00 00 00 02 01 02"), v));
    Dictionary<RelayString, unsigned char*> blobs;
    const unsigned char twoBytes[] = {1, 2};
    blobs.put(RelayString(L"k"), twoBytes, 2);
    EXPECT_EQ(v, (ValueObject<Dictionary<RelayString, unsigned char*>>(blobs)));
    const ValueObject<Dictionary<RelayString, unsigned char*>> typed(v);
    EXPECT_EQ(typed.getValueCopy().getSize(), 1u);

    // A nested dictionary value repeats its header.
    Dictionary<unsigned char, Dictionary<RelayString, int>> outer;
    Dictionary<RelayString, int> inner;
    inner.put(RelayString(L"z"), 3);
    outer.put(2, inner);
    const std::string nested = wireEncode(ValueObject<Dictionary<unsigned char, Dictionary<RelayString, int>>>(outer));
    EXPECT_EQ(nested, "44 62 44 73 69 00 01 02 73 69 00 01 00 01 7A 00 00 00 03");
    ASSERT_TRUE(wireDecode(wireFromHex(nested.c_str()), v));
    EXPECT_EQ(v, (ValueObject<Dictionary<unsigned char, Dictionary<RelayString, int>>>(outer)));
    EXPECT_TRUE((ValueObject<Dictionary<unsigned char, Dictionary<RelayString, int>>>(v).getValueAddress()));

    // An unregistered custom value where the header fixes the type: the
    // entry is dropped, the rest read.
    ASSERT_TRUE(wireDecode(wireFromHex("44 62 63 00 02 01 05 00 00 02 05 00 00"), v));
    EXPECT_EQ((ValueObject<Dictionary<unsigned char, Object>>(v).getType()), TypeCode::EG_NULL);
    EXPECT_EQ(static_cast<const DictionaryBase*>(v.getData())->getSize(), 0u);
}

TEST(RelayDeSerializer, ByteLevelReads) {
    const WireBytes bytes = wireFromHex("07 FF FE 62 80 69 00 00 00 05");
    DeSerializer d(bytes.data(), static_cast<unsigned int>(bytes.size()));
    EXPECT_EQ(d.popByte(), 7);
    EXPECT_EQ(d.popShort(), -2);
    Object v;
    EXPECT_TRUE(d.popObject(v));
    EXPECT_EQ(v, ValueObject<unsigned char>(static_cast<unsigned char>(0x80)));
    EXPECT_EQ(d.popByteObject(), ValueObject<unsigned char>(static_cast<unsigned char>(0x69)));
    EXPECT_TRUE(d.popType(TypeCode::INTEGER, v));
    EXPECT_EQ(v, wireInt(5));
    EXPECT_EQ(d.popByte(), 0);  // past the end: nothing read
    EXPECT_EQ(d.popShort(), 0);
    EXPECT_EQ(d.getPosition(), 9);
    EXPECT_FALSE(d.popType(0x01, v));
    EXPECT_EQ(v, wireInt(5));

    const WireBytes two = wireFromHex("69 00 00 00 01 6F 01");
    DeSerializer t(two.data(), static_cast<unsigned int>(two.size()));
    EXPECT_EQ(wireText(t.toString(true)), L"(int)1, (bool)true");
    EXPECT_EQ(t.getPosition(), -1);
    EXPECT_TRUE(t.pop(v));
    EXPECT_EQ(wireText(t.toString(false)), L"true");
    EXPECT_EQ(t.getPosition(), -1);
    // It stops at the first value it cannot read.
    const WireBytes broken = wireFromHex("69 00 00 00 01 73 00 09 61");
    DeSerializer b(broken.data(), static_cast<unsigned int>(broken.size()));
    EXPECT_EQ(wireText(b.toString(false)), L"1");
}

TEST(RelayDeSerializer, RefusesHostileInputWithoutAllocatingForIt) {
    struct Case {
        const char* name;
        WireBytes bytes;
    };
    std::vector<Case> cases = {
        {"string past the end", wireFromHex("73 00 05 61")},
        {"negative string length", wireFromHex("73 FF FF")},
        {"byte array of 2 GB", wireFromHex("78 7F FF FF FF 00")},
        {"negative byte array", wireFromHex("78 80 00 00 00")},
        {"hashtable of 32767", wireFromHex("68 7F FF 00")},
        {"negative hashtable count", wireFromHex("68 FF FF")},
        {"object array past the end", wireFromHex("7A 7F FF 2A")},
        {"int array past the end", wireFromHex("79 7F FF 69 00 00 00 01")},
        {"string array past the end", wireFromHex("79 00 03 73 00 01 61")},
        {"jagged 2-D", wireFromHex("79 00 02 79 00 01 69 00 00 00 07 00 02 69 00 00 00 08 00 00 00 09")},
        {"2-D mixing element types", wireFromHex("79 00 02 79 00 01 69 00 00 00 07 00 01 6B 00 08")},
        {"2-D then deeper", wireFromHex("79 00 02 79 00 01 69 00 00 00 07 00 01 79 00 01 69 00 00 00 08")},
        {"empty outer array of arrays", wireFromHex("79 00 00 79")},
        {"array of objects as a typed array", wireFromHex("79 00 01 7A 2A")},
        {"dictionary header cut", wireFromHex("44 62")},
        {"dictionary key type unknown", wireFromHex("44 01 00 00 00")},
        {"dictionary of int arrays holding a string", wireFromHex("44 62 79 69 00 01 01 73 00 01 61")},
        {"dictionary array element headers differ",
         wireFromHex("79 00 02 79 00 01 44 62 69 00 00 00 01 44 62 6B 00 00")},
        {"custom length past the end", wireFromHex("63 05 00 09 01")},
        {"truncated int", wireFromHex("69 00 00")},
        {"hashtable missing its value", wireFromHex("68 00 01 69 00 00 00 01")},
    };
    std::string deep;
    for (int i = 0; i < 33; ++i) deep += "68 00 01 2A ";
    cases.push_back({"33 nested hashtables", wireFromHex((deep + "2A").c_str())});
    std::string deepArray = "79 00 01 ";
    for (int i = 0; i < 33; ++i) deepArray += "79 00 01 ";
    cases.push_back({"34 nested typed arrays", wireFromHex((deepArray + "69 00 00 00 01").c_str())});
    std::string deepObjects;
    for (int i = 0; i < 33; ++i) deepObjects += "7A 00 01 ";
    cases.push_back({"33 nested object arrays", wireFromHex((deepObjects + "2A").c_str())});

    auto& direct = MM::Internal::DirectAllocator::instance();
    RelayLogCapture quiet;
    for (const Case& c : cases) {
        const size_t blocks = wireLiveBlocks();
        const size_t served = direct.bytesServed();
        Object target = wireInt(42);
        DeSerializer d(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
        EXPECT_FALSE(d.pop(target)) << c.name;
        EXPECT_EQ(target, wireInt(42)) << c.name;
        EXPECT_EQ(d.getPosition(), -1) << c.name;
        EXPECT_EQ(direct.bytesServed(), served) << c.name;
        EXPECT_EQ(wireLiveBlocks(), blocks) << c.name;
    }

    // 32 levels are fine.
    std::string ok;
    for (int i = 0; i < 32; ++i) ok += "68 00 01 2A ";
    Object v;
    EXPECT_TRUE(wireDecode(wireFromHex((ok + "2A").c_str()), v));
    // An empty byte array, and an empty pop.
    EXPECT_TRUE(wireDecode(wireFromHex("78 00 00 00 00"), v));
    DeSerializer empty(nullptr, 5);
    EXPECT_FALSE(empty.pop(v));
}

namespace {

// Generated value trees: every kind the grammar writes, nested to depth 4.
struct WireTreeGenerator {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int pick(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

    RelayString text() {
        static const wchar_t* const pool[] = {L"", L"a", L"key", L"\u00e9t\u00e9", L"\U0001F600!", L"long text 123"};
        return RelayString(pool[pick(6)]);
    }

    Object scalar() {
        switch (pick(9)) {
            case 0: return ValueObject<unsigned char>(static_cast<unsigned char>(next()));
            case 1: return ValueObject<bool>(next() & 1);
            case 2: return ValueObject<short>(static_cast<short>(next()));
            case 3: return ValueObject<int>(static_cast<int>(next()) - (1 << 23));
            case 4: return ValueObject<long long>(static_cast<long long>(next()) << 30);
            case 5: return ValueObject<float>(static_cast<float>(pick(1000)) / 8.0f);
            case 6: return ValueObject<double>(static_cast<double>(next()) / 3.0);
            case 7: return ValueObject<RelayString>(text());
            default: return Object();
        }
    }

    Object value(int depth) {
        if (depth >= 4) return scalar();
        switch (pick(10)) {
            case 0: {
                Hashtable t;
                for (int i = pick(4); i > 0; --i) t.put(scalarKey(), value(depth + 1));
                return ValueObject<Hashtable>(t);
            }
            case 1: {
                Dictionary<unsigned char, Object> d;
                for (int i = pick(4); i > 0; --i) d.put(static_cast<unsigned char>(pick(256)), value(depth + 1));
                return ValueObject<Dictionary<unsigned char, Object>>(d);
            }
            case 2: {
                Dictionary<RelayString, int*> d;
                for (int i = pick(3); i > 0; --i) {
                    const int values[] = {pick(9), pick(9), pick(9)};
                    d.put(text(), values, pick(4));
                }
                return ValueObject<Dictionary<RelayString, int*>>(d);
            }
            case 3: {
                const int n = pick(4);
                Object elements[3];
                for (int i = 0; i < n; ++i) elements[i] = value(depth + 1);
                return Object(n ? elements : nullptr, TypeCode::OBJECT, 0, n, true);
            }
            case 4: {
                const int n = pick(5);
                double values[4];
                for (int i = 0; i < n; ++i) values[i] = pick(100) * 0.25;
                return Object(n ? values : nullptr, TypeCode::DOUBLE, 0, n, true);
            }
            case 5: {
                const int n = pick(4);
                RelayString values[3];
                for (int i = 0; i < n; ++i) values[i] = text();
                return Object(n ? values : nullptr, TypeCode::STRING, 0, n, true);
            }
            case 6: {
                const int n = pick(6);
                unsigned char bytes[5];
                for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(next());
                return Object(n ? bytes : nullptr, TypeCode::BYTE, 0, n, true);
            }
            case 7: {
                const short sizes[] = {static_cast<short>(1 + pick(3)), static_cast<short>(pick(3))};
                short rows[3][2];
                const void* pointers[3];
                for (int r = 0; r < sizes[0]; ++r) {
                    for (int c = 0; c < sizes[1]; ++c) rows[r][c] = static_cast<short>(next());
                    pointers[r] = rows[r];
                }
                return Object(pointers, TypeCode::SHORT, 0, 2, sizes, true);
            }
            case 8: {
                const int n = pick(3);
                Hashtable tables[2];
                for (int i = 0; i < n; ++i) tables[i].put(scalarKey(), value(depth + 1));
                return Object(n ? tables : nullptr, TypeCode::HASHTABLE, 0, n, true);
            }
            default: return scalar();
        }
    }

    Object scalarKey() {
        Object k = scalar();
        return k.getType() == TypeCode::EG_NULL ? ValueObject<int>(pick(50)) : k;
    }
};

}  // namespace

TEST(RelaySerializer, GeneratedTreesRoundTrip) {
    const size_t before = wireLiveBlocks();
    {
        WireTreeGenerator gen{12345};
        for (int i = 0; i < 300; ++i) {
            const Object tree = gen.value(0);
            Serializer s;
            ASSERT_TRUE(s.push(tree)) << i;
            DeSerializer d(s.getData(), s.getSize());
            Object back;
            ASSERT_TRUE(d.pop(back)) << i;
            EXPECT_EQ(d.bytesLeft(), 0u) << i;
            EXPECT_EQ(back, tree) << i << ": " << std::string(wireHex(s.getData(), s.getSize()));
            Serializer again;
            ASSERT_TRUE(again.push(back)) << i;
            EXPECT_EQ(wireHex(again.getData(), again.getSize()), wireHex(s.getData(), s.getSize())) << i;
        }
    }
    EXPECT_EQ(wireLiveBlocks(), before);
}

TEST(RelaySerializer, TwoDimensionalObjectArraysReadBackAsArraysOfArrays) {
    const Object a[] = {wireInt(1), Object()};
    const Object b[] = {wireString(L"x"), wireInt(2)};
    const void* rows[] = {a, b};
    const short sizes[] = {2, 2};
    const Object grid(rows, TypeCode::OBJECT, 0, 2, sizes, true);
    const std::string hex = wireEncode(grid);
    EXPECT_EQ(hex, "7A 00 02 7A 00 02 69 00 00 00 01 2A 7A 00 02 73 00 01 78 69 00 00 00 02");
    Object back;
    ASSERT_TRUE(wireDecode(wireFromHex(hex.c_str()), back));
    const Object nested[] = {Object(a, TypeCode::OBJECT, 0, 2, true), Object(b, TypeCode::OBJECT, 0, 2, true)};
    EXPECT_EQ(back, Object(nested, TypeCode::OBJECT, 0, 2, true));

    // Arrays of dictionaries share the first element's header.
    Dictionary<unsigned char, int> d[2];
    d[0].put(1, 10);
    d[1].put(2, 20);
    const Object dictionaries(d, TypeCode::DICTIONARY, 0, 2, true);
    const std::string dictHex = wireEncode(dictionaries);
    EXPECT_EQ(dictHex, "79 00 02 44 62 69 00 01 01 00 00 00 0A 00 01 02 00 00 00 14");
    ASSERT_TRUE(wireDecode(wireFromHex(dictHex.c_str()), back));
    EXPECT_EQ(back, dictionaries);
}

TEST(RelayDeSerializer, TablesHoldAtMostTheirEntryBound) {
    // A hashtable of n int keys to null values, and a dictionary of n byte
    // keys (repeated: the count is what is bounded) to null.
    auto table = [](int n) {
        WireBytes out = {0x68, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        for (int i = 0; i < n; ++i) {
            out.insert(out.end(), {0x69, static_cast<uint8_t>(i >> 24), static_cast<uint8_t>(i >> 16),
                                   static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i), 0x2A});
        }
        return out;
    };
    auto dictionary = [](int n) {
        WireBytes out = {0x44, 0x62, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        for (int i = 0; i < n; ++i) out.insert(out.end(), {static_cast<uint8_t>(i), 0x2A});
        return out;
    };
    const int bound = Helpers::DeSerializerImplementation::kMaxTableEntries;
    for (int n : {bound - 1, bound, bound + 1, 32767}) {
        SCOPED_TRACE(n);
        Object out;
        EXPECT_EQ(wireDecode(table(n), out), n <= bound);
        if (n <= bound) {
            ASSERT_EQ(out.getType(), TypeCode::HASHTABLE);
            const Hashtable& read = *static_cast<const Hashtable*>(out.getData());
            EXPECT_EQ(read.getSize(), static_cast<unsigned int>(n));
            EXPECT_NE(read.lookUp(n - 1), nullptr);
        }
        Object d;
        EXPECT_EQ(wireDecode(dictionary(n), d), n <= bound);
    }
}
