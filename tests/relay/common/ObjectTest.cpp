// Typed values: equality, the typed face ValueObject, text forms, deep
// copies of nested arrays, and the empty custom type registry.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "relay/common/CustomTypeRegistry.h"
#include "relay/common/KeyObject.h"
#include "relay/common/MemoryManagement.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/Object.h"
#include "relay/common/ValueObject.h"
#include "relay/common/ValueToObject.h"
#include "relay/support/RelayLogCapture.h"

using namespace RelayKit::Common;
namespace MM = RelayKit::Common::MemoryManagement;

namespace {

std::wstring wideOfObjectText(const RelayString& s) { return std::wstring(s.data(), s.length()); }

// A 2-D int array [[1, 2], [3, 4]] in the nested layout an Object owns.
Object makeObjectGrid(int a, int b, int c, int d) {
    int rowA[] = {a, b};
    int rowB[] = {c, d};
    const void* rows[] = {rowA, rowB};
    const short sizes[] = {2, 2};
    return Object(rows, TypeCode::INTEGER, 0, 2, sizes, true);
}

// Counts pooled blocks for the lifetime of a test body.
struct ObjectBlockCount {
    size_t before = MM::Internal::MemoryPoolManager::instance().liveBlockCount();
    size_t now() const { return MM::Internal::MemoryPoolManager::instance().liveBlockCount(); }
};

}  // namespace

TEST(RelayObject, Equality) {
    const int zero = 0, five = 5;
    const short shortFive = 5;
    const int pair[] = {1, 2};
    const int otherPair[] = {1, 3};
    struct Case {
        const char* name;
        Object a;
        Object b;
        bool equal;
    };
    const Case cases[] = {
        {"two nulls", Object(), Object(), true},
        {"null vs int 0", Object(), ValueObject<int>(zero), false},
        {"int 0 vs null", ValueObject<int>(zero), Object(), false},
        {"null vs empty int array", Object(), Object(nullptr, TypeCode::INTEGER, 0, 0, true), false},
        {"int 5 vs short 5", ValueObject<int>(five), ValueObject<short>(shortFive), false},
        {"int 5 vs int 5", ValueObject<int>(five), ValueObject<int>(five), true},
        {"empty int arrays", Object(nullptr, TypeCode::INTEGER, 0, 0, true), Object(nullptr, TypeCode::INTEGER, 0, 0, true),
         true},
        {"empty int vs empty byte array", Object(nullptr, TypeCode::INTEGER, 0, 0, true),
         Object(nullptr, TypeCode::BYTE, 0, 0, true), false},
        {"int array vs scalar", ValueObject<const int*>(pair, 1), ValueObject<int>(pair[0]), false},
        {"int arrays", ValueObject<const int*>(pair, 2), ValueObject<const int*>(pair, 2), true},
        {"int arrays differ in an element", ValueObject<const int*>(pair, 2), ValueObject<const int*>(otherPair, 2),
         false},
        {"int arrays differ in size", ValueObject<const int*>(pair, 2), ValueObject<const int*>(pair, 1), false},
        {"strings", ValueObject<RelayString>(RelayString(L"ab")), Helpers::ValueToObject::get("ab"), true},
        {"strings differ", ValueObject<RelayString>(RelayString(L"ab")), Helpers::ValueToObject::get(L"abc"), false},
        {"string key and value", Helpers::KeyToObject::get(L"k"), Helpers::ValueToObject::get(L"k"), true},
        {"2-D grids", makeObjectGrid(1, 2, 3, 4), makeObjectGrid(1, 2, 3, 4), true},
        {"2-D grids differ in the last", makeObjectGrid(1, 2, 3, 4), makeObjectGrid(1, 2, 3, 5), false},
        {"2-D vs 1-D", makeObjectGrid(1, 2, 3, 4), ValueObject<const int*>(pair, 2), false},
        {"doubles", ValueObject<double>(0.5), ValueObject<double>(0.5), true},
        {"bools", ValueObject<bool>(true), ValueObject<bool>(false), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    }
}

TEST(RelayObject, ValueObjectReadsOnlyItsOwnType) {
    const short shortFive = 5;
    const int five = 5;
    const Object fromShort(&shortFive, TypeCode::SHORT, 0, true);
    const Object fromInt(&five, TypeCode::INTEGER, 0, true);

    const ValueObject<int> a(&fromShort);
    EXPECT_EQ(a.getType(), TypeCode::EG_NULL);
    EXPECT_EQ(a.getValueCopy(), 0);
    EXPECT_EQ(a.getValueAddress(), nullptr);
    const ValueObject<int> b(&fromInt);
    EXPECT_EQ(b.getValueCopy(), 5);
    EXPECT_EQ(*b.getValueAddress(), 5);
    EXPECT_EQ(ValueObject<int>(static_cast<const Object*>(nullptr)).getValueCopy(), 0);

    ValueObject<bool> flag(true);
    flag = Helpers::ValueToObject::get(L"text");  // a string: left unchanged
    EXPECT_EQ(flag.getType(), TypeCode::BOOLEAN);
    EXPECT_TRUE(flag.getValueCopy());
    Object& asObject = flag;
    asObject = Helpers::ValueToObject::get(L"text");  // through the base as well
    EXPECT_TRUE(flag.getValueCopy());
    asObject = ValueObject<bool>(false);
    EXPECT_FALSE(flag.getValueCopy());

    const int pair[] = {1, 2};
    ValueObject<int> scalar(7);
    scalar = ValueObject<const int*>(pair, 2);  // the type code fits, the dimensions do not
    EXPECT_EQ(scalar.getValueCopy(), 7);

    const ValueObject<RelayString> s(RelayString(L"name"));
    EXPECT_EQ(wideOfObjectText(s.getValueCopy()), L"name");
    EXPECT_EQ(wideOfObjectText(ValueObject<RelayString>(fromInt).getValueCopy()), L"");

    const ValueObject<const unsigned char*> bytes(Helpers::ValueToObject::get(reinterpret_cast<const unsigned char*>("abc"), 3));
    EXPECT_EQ(bytes.getSize(), 3);
    const unsigned char* copy = bytes.getValueCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[2], 'c');
    MM::deallocateArray(const_cast<unsigned char*>(copy));
    EXPECT_EQ(ValueObject<int*>(fromInt).getValueCopy(), nullptr);

    const KeyObject<RelayString> key(RelayString(L"k"));
    EXPECT_EQ(key.getType(), TypeCode::STRING);
    EXPECT_EQ(wideOfObjectText(*key.getValueAddress()), L"k");
}

TEST(RelayObject, TextForms) {
    struct Case {
        const char* name;
        Object value;
        bool withTypes;
        const wchar_t* text;
    };
    const int pair[] = {1, 2};
    const RelayString strings[] = {RelayString(L"a"), RelayString(L"b")};
    const unsigned char byte = 200;
    const long long big = -5000000000;
    const Case cases[] = {
        {"int 7", ValueObject<int>(7), true, L"(int)7"},
        {"bool true", ValueObject<bool>(true), true, L"(bool)true"},
        {"null", Object(), true, L"(NULL)NULL"},
        {"null untyped", Object(), false, L"NULL"},
        {"int array", ValueObject<const int*>(pair, 2), false, L"[1, 2]"},
        {"int array typed", ValueObject<const int*>(pair, 2), true, L"(int)[1, 2]"},
        {"2-D", makeObjectGrid(1, 2, 3, 4), false, L"[[1, 2], [3, 4]]"},
        {"empty array", Object(nullptr, TypeCode::INTEGER, 0, 0, true), false, L"[]"},
        {"string", Helpers::ValueToObject::get(L"x"), false, L"\"x\""},
        {"string typed", Helpers::ValueToObject::get(L"x"), true, L"(RelayKit::Common::RelayString)\"x\""},
        {"string array", ValueObject<const RelayString*>(strings, 2), false, L"[\"a\", \"b\"]"},
        {"uchar", ValueObject<unsigned char>(byte), true, L"(uchar)200"},
        {"longlong", ValueObject<long long>(big), true, L"(longlong)-5000000000"},
        {"float", ValueObject<float>(0.5f), true, L"(float)0.500000"},
        {"short", ValueObject<short>(static_cast<short>(-3)), true, L"(short)-3"},
    };
    for (const Case& c : cases) EXPECT_EQ(wideOfObjectText(c.value.toString(c.withTypes)), c.text) << c.name;

    EXPECT_EQ(wideOfObjectText(Object().typeToString()), L"(RelayKit::Common::Object)");
    EXPECT_EQ(wideOfObjectText(ValueObject<int>(1).typeToString()), L"(RelayKit::Common::ValueObject<int>)");

    RelayLogCapture capture;
    const Object foreign(nullptr, 0x01, 0, 0, true);  // an empty array of a type code nobody knows
    EXPECT_EQ(foreign.getType(), 0x01);
    EXPECT_EQ(wideOfObjectText(foreign.toString(true)).rfind(L"Error: unsupported type", 0), 0u);
    EXPECT_TRUE(capture.has(1, L"payloadTypeToString"));
    EXPECT_TRUE(capture.has(1, L"Error: unsupported type"));
}

TEST(RelayObject, SettingWithoutDataForANonEmptyValueGivesNull) {
    const Object noData(nullptr, TypeCode::INTEGER, 0, 3, true);
    EXPECT_EQ(noData.getType(), TypeCode::EG_NULL);
    EXPECT_EQ(noData.getDimensions(), 0u);
    EXPECT_EQ(noData.getSize(), 0);
    EXPECT_EQ(noData.getData(), nullptr);
    EXPECT_EQ(Object(nullptr, TypeCode::INTEGER, 0, false).getType(), TypeCode::EG_NULL);
    const int x = 1;
    EXPECT_EQ(Object(&x, TypeCode::INTEGER, 0, -1, true).getType(), TypeCode::EG_NULL);
    const short badSizes[] = {2, -1};
    const void* rows[] = {&x, &x};
    EXPECT_EQ(Object(rows, TypeCode::INTEGER, 0, 2, badSizes, true).getType(), TypeCode::EG_NULL);
    // Rows that are missing though their size says otherwise.
    const void* missingRows[] = {&x, nullptr};
    const short oneEach[] = {2, 1};
    EXPECT_EQ(Object(missingRows, TypeCode::INTEGER, 0, 2, oneEach, true).getType(), TypeCode::EG_NULL);
    EXPECT_EQ(Object(&x, 0x01, 0, true).getType(), TypeCode::EG_NULL);  // data of an unknown type
}

TEST(RelayObject, CopiesAreDeepAndReleaseEveryBlock) {
    ObjectBlockCount blocks;
    {
        Object original = makeObjectGrid(1, 2, 3, 4);
        Object copy(original);
        EXPECT_EQ(copy, original);
        EXPECT_EQ(copy.getSizes()[1], 2);
        int* row = static_cast<int* const*>(const_cast<void*>(copy.getData()))[1];
        row[0] = 99;
        EXPECT_NE(copy, original);
        EXPECT_EQ(wideOfObjectText(original.toString()), L"[[1, 2], [3, 4]]");
        EXPECT_EQ(wideOfObjectText(copy.toString()), L"[[1, 2], [99, 4]]");

        std::vector<unsigned char> big(100000);
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7);
        const Object bytes = Helpers::ValueToObject::get(big.data(), static_cast<int>(big.size()));
        Object bytesCopy;
        bytesCopy = bytes;
        EXPECT_EQ(bytesCopy.getSize(), 100000);
        EXPECT_EQ(MM::arrayCount(bytesCopy.getData()), 100000u);
        EXPECT_EQ(static_cast<const unsigned char*>(bytesCopy.getData())[99999], big[99999]);
        EXPECT_EQ(bytesCopy, bytes);

        // Objects as elements, one of them an array itself.
        Object elements[2] = {ValueObject<int>(1), ValueObject<const int*>(static_cast<const int*>(nullptr), 0)};
        elements[1] = makeObjectGrid(5, 6, 7, 8);
        const Object nested(elements, TypeCode::OBJECT, 0, 2, true);
        Object nestedCopy(nested);
        EXPECT_EQ(nestedCopy, nested);
        EXPECT_EQ(wideOfObjectText(nestedCopy.toString()), L"[1, [[5, 6], [7, 8]]]");
        // Assigning a value that lives inside this one.
        nestedCopy = static_cast<const Object*>(nestedCopy.getData())[1];
        EXPECT_EQ(nestedCopy, makeObjectGrid(5, 6, 7, 8));

        // Taking ownership instead of copying.
        auto* owned = MM::allocateArray<int>(2);
        owned[0] = 4;
        owned[1] = 5;
        const Object taken(owned, TypeCode::INTEGER, 0, 2, false);
        EXPECT_EQ(taken.getData(), owned);
        auto* ownedString = MM::allocate<RelayString>(L"mine");
        const Object takenString(ownedString, TypeCode::STRING, 0, false);
        EXPECT_EQ(takenString.getData(), ownedString);
    }
    EXPECT_EQ(blocks.now(), blocks.before);
}

TEST(RelayObject, CustomTypesAreNeverRegistered) {
    RelayLogCapture capture;
    EXPECT_FALSE(CustomTypeRegistry::instance().checkType(5));
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].first, 1);
    EXPECT_NE(capture.lines[0].second.find(L"checkType()"), std::wstring::npos);
    EXPECT_NE(capture.lines[0].second.find(L"Custom type 5 is not registered!"), std::wstring::npos);

    const int payload = 3;
    const Object custom(&payload, TypeCode::CUSTOM, 5, true);
    EXPECT_EQ(custom.getType(), TypeCode::EG_NULL);
    EXPECT_EQ(CustomTypeRegistry::instance().createArray(7, 2), nullptr);
    EXPECT_EQ(CustomTypeRegistry::instance().instanceSize(255), 0u);
    EXPECT_TRUE(capture.has(1, L"Custom type 255 is not registered!"));
}
