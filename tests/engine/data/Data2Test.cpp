#include "engine/core/os/SlabHeap.h"
#include "engine/data/Data2.h"
#include "engine/data/JsonParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using keld::Data2;
using keld::SlabHeap;
using Type = Data2::Type;

TEST(Data2, ParsesValues) {
    Data2 v;
    ASSERT_TRUE(v.parse(R"({"b":[1,2.5,"s",null,true,false],"a":{"x":-3},"big":9007199254740993})"));
    EXPECT_EQ(v.type(), Type::Object);
    const Data2& b = v.member("b");
    ASSERT_EQ(b.size(), 6);
    EXPECT_EQ(b.elementAt(0)->type(), Type::Int);
    EXPECT_EQ(b.elementAt(1)->type(), Type::Double);
    EXPECT_EQ(b.elementAt(2)->stringValue(), "s");
    EXPECT_TRUE(b.elementAt(3)->isNull());
    EXPECT_EQ(b.elementAt(4)->intValue(), 1);
    EXPECT_EQ(b.elementAt(5)->intValue(), 0);
    EXPECT_EQ(v.member("a").member("x").intValue(), -3);
    EXPECT_EQ(v.member("big").intValue(), 9007199254740993LL);  // exact beyond 2^53
    EXPECT_EQ(v.member("big").toString(0), "9007199254740993");
    std::string keys;
    for (const auto& [key, member] : v.members()) keys += key;
    EXPECT_EQ(keys, "abbig");  // ascending key order
}

TEST(Data2, KeysOrderByteWiseBeyondTheirFirstBytes) {
    // Keys that agree in their first eight bytes, differ only by length or an
    // escaped zero byte, and repeat past eight bytes (the last one wins).
    Data2 v;
    ASSERT_TRUE(v.parse(R"({"settings_b":1,"settings_a":2,"settings":3,"a\u0000":4,"a":5,"\u00e9":6,)"
                        R"("settings_a":7,"z":8,"settingsZ":9})"));
    std::vector<std::string> keys;
    for (const auto& [key, member] : v.members()) keys.push_back(key);
    const std::vector<std::string> expected = {"a", std::string("a\0", 2), "settings", "settingsZ",
                                               "settings_a", "settings_b", "z", "\xC3\xA9"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(v.find("settings_a")->intValue(), 7);
    EXPECT_EQ(v.find(std::string_view("a\0", 2))->intValue(), 4);
}

TEST(Data2, EdgeInputsHaveDefinedResults) {
    struct Case {
        const char* name;
        std::string json;
        bool ok;
        Type type;
        std::string text;  // toString(3) of the value, or of member "k"
    };
    const Case cases[] = {
        {"surrogate pair", R"("\uD83D\uDE00")", true, Type::String, "\xF0\x9F\x98\x80"},
        {"lone high surrogate", R"("a\uD83Db")", true, Type::String, "a\xEF\xBF\xBD" "b"},
        {"lone low surrogate", R"("\uDE00")", true, Type::String, "\xEF\xBF\xBD"},
        {"high then non-low", R"("\uD83D\u0041")", true, Type::String, "\xEF\xBF\xBD" "A"},
        {"escapes", R"("\"\\\/\b\f\n\r\t\u00e9")", true, Type::String, "\"\\/\b\f\n\r\t\xC3\xA9"},
        {"nul escape", R"("a\u0000b")", true, Type::String, std::string("a\0b", 3)},
        {"byte-order mark", "\xEF\xBB\xBF{\"k\":1}", true, Type::Object, "1"},
        {"duplicate key keeps last", R"({"k":1,"k":"two"})", true, Type::Object, "two"},
        {"1e400", "1e400", true, Type::Double, "inf"},
        {"-1e400", "-1e400", true, Type::Double, "-inf"},
        {"1e-400", "1e-400", true, Type::Double, "0.000"},
        {"int64 max", "9223372036854775807", true, Type::Int, "9223372036854775807"},
        {"int64 min", "-9223372036854775808", true, Type::Int, "-9223372036854775808"},
        {"int64 overflow", "9223372036854775808", true, Type::Double, "9223372036854775808.000"},
        {"exponent", "2E+2", true, Type::Double, "200.000"},
        {"minus zero", "-0", true, Type::Int, "0"},
        {"whitespace", " \t\r\n[ ] \n", true, Type::Array, ""},
        {"trailing comma in array", "[1,2,]", false, Type::Null, ""},
        {"trailing comma in object", R"({"k":1,})", false, Type::Null, ""},
        {"invalid utf-8", "\"\xC3\x28\"", false, Type::Null, ""},
        {"raw control character", "\"a\nb\"", false, Type::Null, ""},
        {"bad escape", R"("\x")", false, Type::Null, ""},
        {"short unicode escape", R"("\u12")", false, Type::Null, ""},
        {"leading zero", "01", false, Type::Null, ""},
        {"plus sign", "+1", false, Type::Null, ""},
        {"bare point", "1.", false, Type::Null, ""},
        {"nan", "NaN", false, Type::Null, ""},
        {"single quotes", "'a'", false, Type::Null, ""},
        {"comment", "[1] // c", false, Type::Null, ""},
        {"two values", "1 2", false, Type::Null, ""},
        {"unclosed", R"({"k":[1)", false, Type::Null, ""},
        {"empty", "", false, Type::Null, ""},
        {"truncated literal", "tru", false, Type::Null, ""},
    };
    for (const Case& c : cases) {
        Data2 v;
        v.setString("stale");
        EXPECT_EQ(v.parse(c.json), c.ok) << c.name;
        EXPECT_EQ(v.type(), c.type) << c.name;
        const Data2* shown = v.type() == Type::Object ? v.find("k") : &v;
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_EQ(shown->toString(3), c.text) << c.name;
    }
}

TEST(Data2, ParsesTextItHoldsItself) {
    // A JSON document carried as a string inside another one, read back into the same value.
    Data2 v;
    v.setString(R"({"a":[1,2]})");
    ASSERT_TRUE(v.parse(v.stringValue()));
    EXPECT_EQ(v.member("a").size(), 2);
    ASSERT_TRUE(v.parse(R"({"inner":"{\"x\":5}"})"));
    ASSERT_TRUE(v.parse(v.member("inner").stringValue()));
    EXPECT_EQ(v.member("x").intValue(), 5);
    v.setString("[1,");
    EXPECT_FALSE(v.parse(v.stringValue()));
    EXPECT_TRUE(v.isNull());
}

TEST(Data2, DepthLimit) {
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    Data2 v;
    EXPECT_TRUE(v.parse(nested(keld::JsonParser::kMaxDepth)));
    EXPECT_FALSE(v.parse(nested(keld::JsonParser::kMaxDepth + 1)));
    EXPECT_TRUE(v.isNull());
    EXPECT_FALSE(v.parse(std::string(1000000, '{')));
}

TEST(Data2, ToStringOfScalars) {
    struct Case {
        Data2 value;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {Data2(3.14159), 2, "3.14"},
        {Data2(2.5), 0, "2"},      // round half to even
        {Data2(-0.125), 2, "-0.12"},
        {Data2(int64_t(-42)), 5, "-42"},
        {Data2(std::string("text")), 2, "text"},
        {Data2(), 2, ""},
        {Data2(3.5), -4, "4"},  // a negative precision counts as 0
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toString(c.precision), c.text);
    // The largest magnitudes still print in full, in fixed notation.
    std::string huge = Data2(-1.7976931348623157e308).toString(2);
    EXPECT_EQ(huge.size(), 1u + 309u + 3u);
    EXPECT_EQ(huge.substr(0, 6), "-17976");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
    Data2 array;
    array.element(0);
    EXPECT_EQ(array.toString(2), "");
    Data2 object;
    object.member("a");
    EXPECT_EQ(object.toString(2), "");
}

TEST(Data2, MemberElementAndLookupsWithoutCreating) {
    Data2 v;
    EXPECT_FALSE(v.has("a"));
    EXPECT_EQ(v.findString("a"), nullptr);
    EXPECT_TRUE(v.isNull());  // looking created nothing

    v.member("a").setString("x");
    EXPECT_EQ(v.type(), Type::Object);
    EXPECT_TRUE(v.member("missing").isNull());
    EXPECT_TRUE(v.has("missing"));
    ASSERT_NE(v.findString("a"), nullptr);
    EXPECT_EQ(*v.findString("a"), "x");
    v.member("n").setInt(1);
    EXPECT_EQ(v.findString("n"), nullptr);  // not a string
    EXPECT_EQ(v.size(), 0);                 // not an array

    Data2 list;
    list.element(2).setInt(7);
    EXPECT_EQ(list.size(), 3);
    EXPECT_TRUE(list.elementAt(0)->isNull());
    EXPECT_EQ(list.elementAt(3), nullptr);
    EXPECT_EQ(list.findString("a"), nullptr);

    Data2 scalar(std::string("s"));
    scalar.member("k");  // a scalar gives way to an object
    EXPECT_EQ(scalar.type(), Type::Object);
}

TEST(Data2, WriterRoundTrips) {
    const char* documents[] = {
        R"({"a":[1,-2,3.5,"x\"y\\z\n\u0001",null,{}],"b":{"c":[]},"big":9007199254740993})",
        R"([1e999,-1e999,0.1,2.0,-0.0,1e-300,123456789012345678901234567890])",
        R"("\uD83D\uDE00 \u00e9")",
        "[]",
        "null",
    };
    for (const char* json : documents) {
        Data2 first;
        ASSERT_TRUE(first.parse(json)) << json;
        std::string written = first.toJson();
        Data2 second;
        ASSERT_TRUE(second.parse(written)) << written;
        EXPECT_EQ(first, second) << json << " -> " << written;
        EXPECT_EQ(second.toJson(), written);
    }
    Data2 d;
    d.setDouble(2.0);
    EXPECT_EQ(d.toJson(), "2.0");  // stays a double when read back
    d.setDouble(std::nan(""));
    EXPECT_EQ(d.toJson(), "null");
}

TEST(Data2, CopiesMovesAndGrowsParsedValues) {
    Data2 parsed;
    ASSERT_TRUE(parsed.parse(R"({"list":[1,"a long string past the short size",{"k":[true]}],"n":2.5})"));
    Data2 copy(parsed);
    EXPECT_EQ(copy, parsed);
    copy.member("list").element(1).setString("changed");
    EXPECT_EQ(parsed.member("list").elementAt(1)->stringValue(), "a long string past the short size");

    // A parsed array is sized exactly; growing it keeps what it held.
    Data2& list = copy.member("list");
    list.element(40).setInt(40);
    EXPECT_EQ(list.size(), 41);
    EXPECT_EQ(list.elementAt(0)->intValue(), 1);
    EXPECT_TRUE(list.elementAt(39)->isNull());
    EXPECT_EQ(list.elementAt(2)->find("k")->elementAt(0)->intValue(), 1);

    // New members go in key order among parsed ones.
    copy.member("a");
    copy.member("m");
    copy.member("z");
    std::string keys;
    for (const auto& [key, value] : copy.members()) keys += key + ",";
    EXPECT_EQ(keys, "a,list,m,n,z,");
    EXPECT_DOUBLE_EQ(copy.find("n")->doubleValue(), 2.5);

    // A value takes over a part of itself, by copy and by move.
    Data2 whole(parsed);
    whole = Data2(whole.member("list"));
    EXPECT_EQ(whole.size(), 3);
    whole = std::move(whole.element(2));
    EXPECT_TRUE(whole.has("k"));
    const Data2& same = whole;
    whole = same;
    EXPECT_TRUE(whole.has("k"));
    Data2 moved(std::move(whole));
    EXPECT_TRUE(whole.isNull());
    EXPECT_TRUE(moved.has("k"));
}

TEST(Data2, ParsedTreesCanBeEditedAndOutlivedByTheirParts) {
    const size_t slabsBefore = SlabHeap::liveSlabs();
    Data2 kept;
    {
        Data2 parsed;
        ASSERT_TRUE(parsed.parse(R"({"b":{"s":"a long string past the short size","list":[1,"two"]},"d":[3]})"));
        // Edits that replace what the reading made.
        parsed.member("a").setInt(1);
        parsed.member("d").element(5).setString("grown past the parsed size of the array");
        parsed.member("b").member("s").setString("replaced, and long enough to need the heap");
        EXPECT_EQ(parsed.toJson(),
                  R"({"a":1,"b":{"list":[1,"two"],"s":"replaced, and long enough to need the heap"},)"
                  R"("d":[3,null,null,null,null,"grown past the parsed size of the array"]})");
        kept = std::move(parsed.member("b"));
    }
    // The part taken out lives on after its tree, and still edits.
    kept.member("list").element(2).setString("three");
    kept.member("c");
    EXPECT_EQ(kept.toJson(), R"({"c":null,"list":[1,"two","three"],"s":"replaced, and long enough to need the heap"})");
    kept.setNull();
    // This thread's reader keeps its current slab for the next reading.
    EXPECT_LE(SlabHeap::liveSlabs(), slabsBefore + 1);
}
