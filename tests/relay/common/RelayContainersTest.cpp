// The relay client's containers: the growable vector and its bad indices,
// hashtables (put, equality, plain-type keys, filters), dictionaries and
// their type texts, values holding containers, and the message records.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "relay/common/Dictionary.h"
#include "relay/common/EventData.h"
#include "relay/common/Hashtable.h"
#include "relay/common/HashtableFilters.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/OperationRequest.h"
#include "relay/common/OperationResponse.h"
#include "relay/common/RelayVector.h"
#include "relay/common/ValueObject.h"
#include "relay/support/RelayLogCapture.h"

using namespace RelayKit::Common;

namespace {

std::wstring containerText(const RelayString& s) { return std::wstring(s.data(), s.length()); }

size_t containerLiveBlocks() {
    return MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount();
}

Object containerInt(int v) { return ValueObject<int>(v); }
Object containerText(const wchar_t* s) { return ValueObject<RelayString>(RelayString(s)); }

}  // namespace

TEST(RelayVector, GrowsByItsIncrementAndCopies) {
    RelayVector<int> v(0, 1);
    EXPECT_EQ(v.getCapacity(), 0u);
    EXPECT_EQ(v.getCArray(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        v.append(i * 10);
        EXPECT_EQ(v.getCapacity(), static_cast<unsigned int>(i));
    }
    RelayVector<int> stepped(0, 4);
    for (int i = 0; i < 5; ++i) stepped.append(i);
    EXPECT_EQ(stepped.getCapacity(), 8u);

    RelayVector<RelayString> texts;
    texts.append(RelayString(L"a"));
    texts.append(RelayString(L"bc"));
    RelayVector<RelayString> copy(texts);
    copy[0] = RelayString(L"changed");
    EXPECT_EQ(containerText(texts[0]), L"a");
    EXPECT_EQ(containerText(texts.toString()), L"[\"a\", \"bc\"]");
    RelayVector<RelayString> assigned;
    assigned.append(RelayString(L"old"));
    assigned = texts;
    EXPECT_EQ(assigned.getSize(), 2u);
    EXPECT_EQ(containerText(assigned[1]), L"bc");

    v.removeAt(0);
    EXPECT_EQ(v.getSize(), 2u);
    EXPECT_EQ(v[0], 20);
    EXPECT_EQ(v[1], 30);
    EXPECT_EQ(v.getCapacity(), 3u);
    v.removeAllElements();
    EXPECT_EQ(v.getSize(), 0u);
    EXPECT_EQ(v.getCapacity(), 3u);
    EXPECT_EQ(v.getCArray(), nullptr);
}

TEST(RelayVector, AnIndexOutOfRangeIsLoggedAndTouchesNothing) {
    RelayLogCapture capture;
    RelayVector<int> v;
    v.append(1);
    v.append(2);
    int& outside = v.at(5);
    EXPECT_EQ(outside, 0);
    outside = 77;  // lost: the next bad read gives a fresh default
    EXPECT_EQ(v[9], 0);
    EXPECT_TRUE(capture.has(1, L"verifyIndex"));
    EXPECT_TRUE(capture.has(1, L"RelayVector: Index Out Of Bounds"));
    v.removeAt(2);
    EXPECT_EQ(v.getSize(), 2u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    const RelayVector<int> empty;
    EXPECT_EQ(empty.at(0), 0);
}

TEST(RelayHashtable, PutKeepsOneEntryPerKey) {
    Hashtable t;
    t.put(containerInt(1), containerText(L"a"));
    t.put(containerInt(2), containerText(L"b"));
    t.put(containerInt(1), containerText(L"c"));  // replaces in place
    ASSERT_EQ(t.getSize(), 2u);
    EXPECT_EQ(t.keys()[0], containerInt(1));
    EXPECT_EQ(t[0], containerText(L"c"));
    EXPECT_EQ(t[1], containerText(L"b"));

    t.put(Object(), containerText(L"ignored"));
    EXPECT_EQ(t.getSize(), 2u);

    // An int 5 and a short 5 are two keys; so are 64-bit keys that differ
    // only in their high half, and 0.0 and -0.0 are one.
    t.put(5, 1);
    t.put(static_cast<short>(5), 2);
    EXPECT_EQ(t.getSize(), 4u);
    t.put(1LL, 1);
    t.put((1LL << 32) | 1, 2);
    EXPECT_EQ(t.getSize(), 6u);
    t.put(0.0, 1);
    t.put(-0.0, 2);
    EXPECT_EQ(t.getSize(), 7u);

    // Plain keys are wrapped by their own type: uchar 255 is not int 255.
    Hashtable props;
    props.put(255, L"int key");
    EXPECT_EQ(props.lookUp(static_cast<unsigned char>(255)), nullptr);
    EXPECT_FALSE(props.contains(static_cast<unsigned char>(255)));
    ASSERT_NE(props.lookUp(255), nullptr);
    EXPECT_EQ(*props.lookUp(255), containerText(L"int key"));
    props.put("name", true);
    EXPECT_TRUE(props.contains(L"name"));
    EXPECT_EQ(props.lookUp(L"missing"), nullptr);

    const int values[] = {7, 8};
    props.put(1, values, 2);
    EXPECT_EQ(props.lookUp(1)->getSize(), 2);
}

TEST(RelayHashtable, EqualityIgnoresOrderAndMergeKeepsIt) {
    Hashtable a, b;
    a.put(1, L"x");
    a.put(L"k", 2.5);
    b.put(L"k", 2.5);
    b.put(1, L"x");
    EXPECT_EQ(a, b);
    b.put(1, L"y");
    EXPECT_NE(a, b);
    Hashtable shorter;
    shorter.put(1, L"x");
    EXPECT_NE(a, shorter);
    EXPECT_NE(shorter, a);

    Hashtable merged;
    merged.put(L"k", 0);
    merged.put(9, 9);
    merged.merge(a);
    ASSERT_EQ(merged.getSize(), 3u);
    EXPECT_EQ(merged.keys()[0], containerText(L"k"));
    EXPECT_EQ(merged[0], ValueObject<double>(2.5));
    EXPECT_EQ(merged.keys()[2], containerInt(1));
    merged.merge(merged);
    EXPECT_EQ(merged.getSize(), 3u);

    EXPECT_EQ(containerText(shorter.toString()), L"{1=\"x\"}");
    EXPECT_EQ(containerText(shorter.toString(true)), L"{(int)1=(RelayKit::Common::RelayString)\"x\"}");
}

TEST(RelayHashtable, Filters) {
    Hashtable props;
    props.put(L"a", Object());
    props.put(L"b", 1);
    props.put(7, L"x");
    props.put(L"k", L"y");
    const Hashtable kept = keepStringKeys(props);
    ASSERT_EQ(kept.getSize(), 3u);
    EXPECT_EQ(kept.keys()[0], containerText(L"a"));
    EXPECT_EQ(kept.keys()[2], containerText(L"k"));
    const Hashtable live = dropNullValues(props);
    ASSERT_EQ(live.getSize(), 3u);
    EXPECT_EQ(live.keys()[0], containerText(L"b"));
    EXPECT_EQ(live.keys()[1], containerInt(7));

    Hashtable pair;
    pair.put(L"a", Object());
    pair.put(L"b", 1);
    Hashtable onlyB;
    onlyB.put(L"b", 1);
    EXPECT_EQ(dropNullValues(pair), onlyB);
    Hashtable mixed;
    mixed.put(1, L"x");
    mixed.put(L"k", L"y");
    Hashtable onlyK;
    onlyK.put(L"k", L"y");
    EXPECT_EQ(keepStringKeys(mixed), onlyK);
}

TEST(RelayDictionary, TypesAndTexts) {
    struct Case {
        const char* name;
        RelayString text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"uchar to any", Dictionary<unsigned char, Object>().typeToString(), L"(Dictionary<uchar, Object>)"},
        {"string to any", Dictionary<RelayString, Object>().typeToString(), L"(Dictionary<RelayString, Object>)"},
        {"any to any", Dictionary<Object, Object>().typeToString(), L"(Dictionary<Object, Object>)"},
        {"int arrays", Dictionary<unsigned char, int*>().typeToString(), L"(Dictionary<uchar, int*>)"},
        {"nested", Dictionary<int, Dictionary<RelayString, Hashtable>>().typeToString(),
         L"(Dictionary<int, Dictionary<RelayString, Hashtable>>)"},
        {"base without types", DictionaryBase().typeToString(), L"(Dictionary<>)"},
    };
    for (const Case& c : cases) EXPECT_EQ(containerText(c.text), c.expected) << c.name;

    Dictionary<unsigned char, Object> d;
    EXPECT_TRUE((Dictionary<unsigned char, Object>::mStaticMembersHaveBeenInitialized));
    EXPECT_EQ((Dictionary<unsigned char, Object>::mpKeyTypes[0]), TypeCode::BYTE);
    EXPECT_EQ((Dictionary<unsigned char, Object>::mpValueTypes[0]), TypeCode::OBJECT);
    EXPECT_EQ((Dictionary<unsigned char, Object>::mpValueDimensions[0]), 0u);
    using Nested = Dictionary<int, Dictionary<RelayString, bool**>>;
    const Nested nested;
    ASSERT_EQ(nested.getLevels(), 2u);
    EXPECT_EQ(nested.getValueTypes()[0], TypeCode::DICTIONARY);
    EXPECT_EQ(nested.getKeyTypes()[1], TypeCode::STRING);
    EXPECT_EQ(nested.getValueTypes()[1], TypeCode::BOOLEAN);
    EXPECT_EQ(nested.getValueDimensions()[1], 2u);

    d.put(1, ValueObject<int>(2));
    d.put(3, containerText(L"s"));
    EXPECT_EQ(containerText(d.toString()), L"{1=2, 3=\"s\"}");
    EXPECT_EQ(containerText(d.toString(true)), L"{1=(int)2, 3=(RelayKit::Common::RelayString)\"s\"}");
    ASSERT_NE(d.lookUp(1), nullptr);
    EXPECT_TRUE(d.contains(3));
    EXPECT_FALSE(d.contains(2));

    Dictionary<unsigned char, Object> same;
    same.put(3, containerText(L"s"));
    same.put(1, ValueObject<int>(2));
    EXPECT_EQ(static_cast<const DictionaryBase&>(same), static_cast<const DictionaryBase&>(d));
}

TEST(RelayDictionary, HeldByObjectsAndReadBackByType) {
    Dictionary<RelayString, int> scores;
    scores.put(RelayString(L"a"), 1);
    const ValueObject<Dictionary<RelayString, int>> held(scores);
    EXPECT_EQ(held.getType(), TypeCode::DICTIONARY);
    EXPECT_EQ(containerText(held.toString(true)), L"(Dictionary<RelayString, int>){\"a\"=(int)1}");
    const Dictionary<RelayString, int> back = held.getValueCopy();
    EXPECT_EQ(back.getSize(), 1u);
    ASSERT_NE(back.lookUp(RelayString(L"a")), nullptr);
    EXPECT_EQ(*back.lookUp(RelayString(L"a")), containerInt(1));

    // Another instance's dictionary does not read as this one.
    const ValueObject<Dictionary<RelayString, Object>> other(static_cast<const Object&>(held));
    EXPECT_EQ(other.getType(), TypeCode::EG_NULL);
    EXPECT_EQ(other.getValueCopy().getSize(), 0u);
    EXPECT_EQ(other.getValueAddress(), nullptr);

    // Arrays of dictionaries copy, compare and release each element.
    const size_t before = containerLiveBlocks();
    {
        Dictionary<RelayString, int> rows[2];
        rows[0].put(RelayString(L"x"), 1);
        rows[1].put(RelayString(L"y"), 2);
        const Object array(rows, TypeCode::DICTIONARY, 0, 2, true);
        Object copy(array);
        EXPECT_EQ(copy, array);
        EXPECT_EQ(containerText(copy.toString()), L"[{\"x\"=1}, {\"y\"=2}]");
        rows[1].put(RelayString(L"y"), 3);
        const Object changed(rows, TypeCode::DICTIONARY, 0, 2, true);
        EXPECT_NE(changed, array);
        DictionaryBase* made = rows[0].makeArray(2, rows);
        EXPECT_EQ(made[1], static_cast<const DictionaryBase&>(rows[1]));
        EXPECT_EQ(made[1].typeToString(), rows[1].typeToString());
        MemoryManagement::deallocateArray(made);
    }
    EXPECT_EQ(containerLiveBlocks(), before);
}

TEST(RelayHashtable, HeldByObjectsAsDeepCopies) {
    const size_t before = containerLiveBlocks();
    {
        Hashtable inner;
        inner.put(1, L"x");
        const Object original = ValueObject<Hashtable>(inner);
        Object copy(original);
        EXPECT_EQ(copy, original);
        Hashtable changed = ValueObject<Hashtable>(copy).getValueCopy();
        changed.put(2, L"y");
        copy = ValueObject<Hashtable>(changed);
        EXPECT_NE(copy, original);
        EXPECT_EQ(ValueObject<Hashtable>(original).getValueCopy().getSize(), 1u);
        EXPECT_EQ(ValueObject<Hashtable>(copy).getValueCopy().getSize(), 2u);
        EXPECT_EQ(containerText(original.toString(true)), L"(RelayKit::Common::Hashtable){(int)1=(RelayKit::Common::RelayString)\"x\"}");
        EXPECT_NE(original, Object());
        EXPECT_NE(original, ValueObject<Hashtable>(Hashtable()));

        // A value may be assigned from inside itself.
        Hashtable outer;
        outer.put(1, original);
        Object nest = ValueObject<Hashtable>(outer);
        nest = *ValueObject<Hashtable>(nest).getValueAddress()->lookUp(1);
        EXPECT_EQ(nest, original);
        Object moved(std::move(nest));
        EXPECT_EQ(nest.getType(), TypeCode::EG_NULL);
        EXPECT_EQ(moved, original);

        // Moving into a typed face still checks the type.
        ValueObject<int> typed(3);
        Object& asObject = typed;
        asObject = std::move(moved);
        EXPECT_EQ(typed.getValueCopy(), 3);
    }
    EXPECT_EQ(containerLiveBlocks(), before);
}

TEST(RelayRecords, TextsAndParameters) {
    OperationResponse response(5, -1);
    EXPECT_EQ(containerText(response.toString(true)), L"OperationResponse - operationCode: 5, returnCode: -1");
    response.setMessage(RelayString(L"bad"));
    EXPECT_EQ(containerText(response.toString(true)), L"OperationResponse - operationCode: 5, returnCode: -1 (bad)");
    EXPECT_EQ(containerText(response.toString(false)), L"OperationResponse - operationCode: 5, returnCode: -1");
    response.addParameter(9, containerText(L"v"));
    EXPECT_EQ(response.findParameter(9), containerText(L"v"));
    EXPECT_EQ(response.findParameter(8).getType(), TypeCode::EG_NULL);
    EXPECT_EQ(containerText(response.toString(false, true)),
              L"OperationResponse - operationCode: 5, returnCode: -1 {9=\"v\"}");

    OperationRequest::Parameters parameters;
    parameters.put(1, ValueObject<int>(2));
    const OperationRequest request(7, parameters);
    parameters.put(2, ValueObject<int>(3));  // copied: the request keeps its own
    EXPECT_EQ(request.parameters().getSize(), 1u);
    EXPECT_EQ(request.operationCode(), 7);
    EXPECT_EQ(containerText(request.toString(true, true)), L"OperationRequest - operationCode: 7 {1=(int)2}");
    EXPECT_EQ(containerText(request.toString()), L"OperationRequest - operationCode: 7");

    const EventData event(200, parameters);
    EXPECT_EQ(event.code(), 200);
    EXPECT_EQ(event.findParameter(2), containerInt(3));
    EXPECT_EQ(event.findParameter(4).getType(), TypeCode::EG_NULL);
    EXPECT_EQ(containerText(event.toString(true)), L"EventData - code: 200 {1=2, 2=3}");
}

TEST(RelayHashtable, EqualKeysHashAlikeAndLargeTablesFindEveryKey) {
    // Pairs that compare equal hash alike, whatever builds them.
    Hashtable ab, ba;
    ab.put(1, L"a");
    ab.put(L"b", 2.5);
    ba.put(L"b", 2.5);
    ba.put(1, L"a");
    const int three[] = {1, 2, 3};
    const int threeAgain[] = {1, 2, 3};
    const std::pair<Object, Object> equal[] = {
        {containerInt(7), ValueObject<int>(7)},
        {ValueObject<double>(0.0), ValueObject<double>(-0.0)},
        {ValueObject<float>(0.0f), ValueObject<float>(-0.0f)},
        {containerText(L"key"), ValueObject<RelayString>(RelayString("key"))},
        {ValueObject<const int*>(three, 3), ValueObject<const int*>(threeAgain, 3)},
        {ValueObject<Hashtable>(ab), ValueObject<Hashtable>(ba)},
    };
    for (const auto& [a, b] : equal) {
        ASSERT_EQ(a, b);
        EXPECT_EQ(a.hash(), b.hash());
    }
    // Unequal keys of one type spread: 4,096 ints, texts and int pairs
    // give nearly as many hashes.
    std::set<size_t> ints, texts, pairs;
    for (int i = 0; i < 4096; ++i) {
        ints.insert(containerInt(i).hash());
        texts.insert(ValueObject<RelayString>(RelayString(std::to_string(i).c_str())).hash());
        const int pair[] = {i & 63, i >> 6};
        pairs.insert(ValueObject<const int*>(pair, 2).hash());
    }
    EXPECT_GE(ints.size(), 4090u);
    EXPECT_GE(texts.size(), 4090u);
    EXPECT_GE(pairs.size(), 4090u);

    // Across the index's start and its growth: insertion order, one entry per
    // key, replacement in place, every key found, copies and moves alike.
    Hashtable t;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        t.put(containerInt(i), containerInt(-i));
        t.put(containerText(std::to_wstring(i).c_str()), containerInt(i));
        if (i % 7 == 0) t.put(containerInt(i / 2), containerInt(1000000 + i));
    }
    ASSERT_EQ(t.getSize(), 2u * n);
    const Hashtable copy(t);
    Hashtable moved;
    moved = Hashtable(t);
    const Hashtable* tables[] = {&t, &copy, &moved};
    for (const Hashtable* table : tables) {
        for (int i = 0; i < n; ++i) {
            const int last = (2 * i < n && (2 * i) % 7 == 0) ? 1000000 + 2 * i
                             : (2 * i + 1 < n && (2 * i + 1) % 7 == 0) ? 1000000 + 2 * i + 1
                                                                      : -i;
            ASSERT_NE(table->lookUp(containerInt(i)), nullptr) << i;
            EXPECT_EQ(*table->lookUp(containerInt(i)), containerInt(last)) << i;
            ASSERT_NE(table->lookUp(containerText(std::to_wstring(i).c_str())), nullptr) << i;
        }
        EXPECT_EQ(table->lookUp(containerInt(n)), nullptr);
        EXPECT_EQ(table->keys()[0], containerInt(0));
        EXPECT_EQ(table->keys()[1], containerText(L"0"));
        EXPECT_EQ(table->keys()[2 * n - 1], containerText(std::to_wstring(n - 1).c_str()));
    }
    EXPECT_EQ(t, copy);
    EXPECT_EQ(t.hash(), moved.hash());
}
