#include "engine/core/object/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/string/StringMap.h"

using namespace keld;

namespace {

// Records what its listener slots hear.
struct Ear : ReferenceObject {
    std::vector<std::string> heard;
    std::function<void()> then;
    void onInt(int32_t v) { note("int " + std::to_string(v)); }
    void onFloat(float v) { note("float " + std::to_string(v)); }
    void onString(const std::string& v) { note("string " + v); }
    void onChange(const std::string& name) { note("changed " + name); }
    void onAny() { note("any"); }
    void note(std::string s) {
        heard.push_back(std::move(s));
        if (then) then();
    }
};

struct Unit : Object {
    int32_t hp = 0;
    float speed = 0;
    std::string title;
    int64_t gold = 0;
    double xp = 0;
    BigNumber score;
    int32_t scratch = 0;
    Unit() {
        className_ = "Unit";
        bindIntProperty("hp", &hp, 10, PropertyFlags::Saved);
        bindFloat("speed", &speed, 1.5f, PropertyFlags::Saved);
        bindStringProperty("title", &title, "none", PropertyFlags::Saved);
        bindInt64Property("gold", &gold, 0, PropertyFlags::Saved);
        bindDoubleProperty("xp", &xp, 0.0, PropertyFlags::Saved);
        bindBigNumberProperty("score", &score, BigNumber(1, 0), PropertyFlags::Saved);
        bindIntProperty("scratch", &scratch, 0);  // not saved
    }
};

struct TaggedObject : Object {
    int16_t seen = 0;
    void setTag(int16_t t) override {
        seen = t;
        Object::setTag(t);
    }
};

}  // namespace

TEST(Object, IdentityTagAndTypeTests) {
    Object a;
    Object b;
    EXPECT_GT(b.getId(), a.getId());
    EXPECT_EQ(a.getIdString(), std::to_string(a.getId()));
    EXPECT_EQ(a.getTag(), -9999);
    EXPECT_EQ(a.getClassName(), "Object");
    EXPECT_FALSE(a.isEventDispatcher());
    EXPECT_FALSE(a.isReleased());
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(&a));
    EXPECT_EQ(a.toString(), std::string(address) + ":Object");

    TaggedObject t;
    Object& base = t;
    base.setTag(12);
    EXPECT_EQ(t.seen, 12);
    EXPECT_EQ(t.getTag(), 12);

    EventDispatcher d;
    EXPECT_TRUE(d.isEventDispatcher());
    EXPECT_EQ(d.getClassName(), "EventDispatcher");
}

// set and add against existing, missing, locked and mistyped properties:
// who is told, and what is stored afterwards.
TEST(Object, SetAndAddNotificationRules) {
    struct Case {
        const char* name;
        std::function<void(Object&, int32_t& member)> act;
        std::vector<std::string> heard;
        int32_t value;  // getIntProperty("p") afterwards
    };
    Case cases[] = {
        {"unforced set of an equal value tells nobody", [](Object& o, int32_t&) { o.setIntProperty("p", 3); }, {}, 3},
        {"forced set of an equal value tells", [](Object& o, int32_t&) { o.setIntProperty("p", 3, true); },
         {"int 3", "changed p"}, 3},
        {"set of a new value tells", [](Object& o, int32_t&) { o.setIntProperty("p", 4); }, {"int 4", "changed p"},
         4},
        {"set on a missing property does nothing",
         [](Object& o, int32_t&) {
             EXPECT_FALSE(o.setIntProperty("missing", 1, true));
             EXPECT_EQ(o.findProperty("missing"), nullptr);
         },
         {}, 3},
        {"set with another type does nothing", [](Object& o, int32_t&) { o.setFloatProperty("p", 9.0f, true); }, {},
         3},
        {"add of an existing equal value tells nobody", [](Object& o, int32_t&) { o.addIntProperty("p", 3); }, {},
         3},
        {"add of an existing different value sets it", [](Object& o, int32_t&) { o.addIntProperty("p", 8); },
         {"int 8", "changed p"}, 8},
        {"add with another type leaves it alone",
         [](Object& o, int32_t&) { EXPECT_EQ(o.addStringProperty("p", "x", true), nullptr); }, {}, 3},
        {"a member written directly is told on refresh",
         [](Object& o, int32_t& m) {
             m = 6;
             o.refreshProperties("p");
             o.refreshProperties("p");
         },
         {"int 6", "changed p"}, 6},
        {"setting back the last told value after a direct write tells",
         [](Object& o, int32_t& m) {
             m = 6;
             o.setIntProperty("p", 3);
         },
         {"int 3", "changed p"}, 3},
        {"reset restores the bound initial value",
         [](Object& o, int32_t&) {
             o.setIntProperty("p", 5);
             o.resetProperties();
         },
         {"int 5", "changed p", "int 3", "changed p"}, 3},
    };
    for (auto& c : cases) {
        Object o;
        int32_t member = 0;
        o.bindIntProperty("p", &member, 3);
        Ear ear;
        o.addPropertyListener("p", SpecificFunctor(&ear, &Ear::onInt));
        o.addChangeListener(SpecificFunctor(&ear, &Ear::onChange));
        c.act(o, member);
        EXPECT_EQ(ear.heard, c.heard) << c.name;
        EXPECT_EQ(o.getIntProperty("p"), c.value) << c.name;
        EXPECT_EQ(member, c.value) << c.name;
    }
}

TEST(Object, AListenerMayRemoveThePropertyItHears) {
    // AddressSanitizer shows any read of the removed property afterwards.
    for (const bool locked : {false, true}) {
        for (const bool clearAll : {false, true}) {
            Object o;
            int32_t member = 0;
            o.bindIntProperty("p", &member, 0, locked ? PropertyFlags::Locked : PropertyFlags::None);
            Ear ear;
            ear.then = [&] {
                if (ear.heard.back() != "int 1") return;
                if (clearAll) {
                    o.clearProperties();
                } else {
                    o.removeProperty("p");
                }
            };
            o.addPropertyListener("p", SpecificFunctor(&ear, &Ear::onInt));
            o.addChangeListener(SpecificFunctor(&ear, &Ear::onChange));
            EXPECT_TRUE(o.setIntProperty("p", 1, true));
            EXPECT_EQ(ear.heard, (std::vector<std::string>{"int 1", "changed p"})) << locked << clearAll;
            EXPECT_EQ(o.findProperty("p"), nullptr);
        }
    }
}

TEST(Object, LockedPropertyOnlyNotifies) {
    Object o;
    int32_t member = 0;
    o.bindIntProperty("level", &member, 2, PropertyFlags::Locked);
    Ear ear;
    o.addPropertyListener("level", SpecificFunctor(&ear, &Ear::onInt));
    EXPECT_FALSE(o.setIntProperty("level", 7));
    EXPECT_TRUE(o.setIntProperty("level", 7, true));
    member = 4;
    o.resetProperties();
    EXPECT_EQ(member, 4);
    EXPECT_EQ(o.getIntProperty("level"), 4);
    EXPECT_EQ(ear.heard, std::vector<std::string>{"int 7"});
}

TEST(Object, BindTakesOverAListenedPropertyAndNotifiesWhenAsked) {
    Object o;
    Ear ear;
    o.addPropertyListener("speed", SpecificFunctor(&ear, &Ear::onFloat));
    ASSERT_NE(o.findProperty("speed"), nullptr);
    EXPECT_EQ(o.findProperty("speed")->type(), PropertyType::Untyped);
    float speed = 0;
    ASSERT_NE(o.bindFloat("speed", &speed, 2.5f, PropertyFlags::Notify), nullptr);
    EXPECT_EQ(speed, 2.5f);
    EXPECT_EQ(ear.heard, std::vector<std::string>{"float 2.500000"});
    int32_t wrong = 0;
    EXPECT_EQ(o.bindIntProperty("speed", &wrong, 1), nullptr);
    EXPECT_EQ(o.getFloatProperty("speed"), 2.5f);
}

// Names sharing prefixes, of different lengths, past the short-string size,
// with bytes above 0x7f and an inner zero: std::string's order decides.
TEST(Object, PropertiesAreKeptInStringOrderAndFoundByName) {
    using namespace std::string_literals;
    const std::vector<std::string> names = {
        "b", "a", "ab", "", "Z", "\xc3\xa9t\xc3\xa9", "a\0b"s, "a\0"s, "attackSpeedMultiplierOfTheLeftHand",
        "attackSpeedMultiplierOfTheRightHand", "attack", "\x7f", "\x80", "~"};
    Object o;
    std::vector<int32_t> members(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(o.bindIntProperty(names[i], &members[i], int32_t(i)), nullptr) << i;
    }
    std::vector<std::string> expected = names;
    expected.push_back("deleted");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> visited;
    o.forEachProperty([&](const Property& p) { visited.push_back(p.name()); });
    EXPECT_EQ(visited, expected);
    // Every other one goes; the rest still find their own member.
    for (size_t i = 0; i < names.size(); i += 2) o.removeProperty(names[i]);
    for (size_t i = 0; i < names.size(); ++i) {
        const Property* p = o.findProperty(names[i]);
        if (i % 2 == 0) {
            EXPECT_EQ(p, nullptr) << i;
        } else {
            ASSERT_NE(p, nullptr) << i;
            EXPECT_EQ(p->name(), names[i]);
            EXPECT_EQ(o.getIntProperty(names[i]), int32_t(i));
        }
    }
    // The map holds its own copy of a name whose text dies after the call.
    for (int i = 0; i < 3; ++i) o.addIntProperty(std::string("a name built only for this call #") + char('0' + i), i);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.getIntProperty(std::string("a name built only for this call #") + char('0' + i)), i);
    }
    // A taken name of another type refuses the bind and leaves no trace.
    float f = 7.0f;
    EXPECT_EQ(o.bindFloat(names[1], &f, 1.0f), nullptr);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(o.findProperty(names[1])->type(), PropertyType::Int);
}

TEST(Object, ListenersAreRemovedByValueAndByTarget) {
    Object o;
    o.addIntProperty("a", 0);
    o.addIntProperty("b", 0);
    Ear one, two;
    o.addPropertyListener("a", SpecificFunctor(&one, &Ear::onInt));
    o.addPropertyListener("b", SpecificFunctor(&one, &Ear::onInt));
    o.addPropertyListener("a", SpecificFunctor(&two, &Ear::onInt));
    o.addChangeListener(SpecificFunctor(&one, &Ear::onChange));
    EXPECT_TRUE(o.hasPropertyListener("a", &one));
    EXPECT_TRUE(o.hasChangeListener(&one));
    o.removePropertyListener("a", SpecificFunctor(&two, &Ear::onInt));
    EXPECT_FALSE(o.hasPropertyListener("a", &two));
    o.removeListenersOf(&one);
    EXPECT_FALSE(o.hasPropertyListener("a", &one));
    EXPECT_FALSE(o.hasPropertyListener("b", &one));
    EXPECT_FALSE(o.hasChangeListener(&one));
    o.setIntProperty("a", 1);
    o.setIntProperty("b", 1);
    EXPECT_TRUE(one.heard.empty());
    EXPECT_TRUE(two.heard.empty());
}

TEST(Object, TypedValuesAndMissingReads) {
    Object o;
    o.addInt64Property("big", int64_t{1} << 40);
    o.addDoubleProperty("d", 0.1);
    o.addStringProperty("s", "text");
    o.addBigNumberProperty("n", BigNumber(2.5, 100));
    EXPECT_EQ(o.getInt64Property("big"), int64_t{1} << 40);
    EXPECT_EQ(o.getDoubleProperty("d"), 0.1);
    EXPECT_EQ(o.getStringProperty("s"), "text");
    EXPECT_EQ(o.getBigNumberProperty("n"), BigNumber(2.5, 100));
    EXPECT_EQ(o.getIntProperty("s"), 0);
    EXPECT_EQ(o.getStringProperty("nothing"), "");
    EXPECT_EQ(o.getFloatProperty("nothing"), 0.0f);
    o.removeProperty("s");
    EXPECT_EQ(o.findProperty("s"), nullptr);
    o.clearProperties();
    EXPECT_EQ(o.findProperty("big"), nullptr);
    EXPECT_EQ(o.getIntProperty("deleted"), -1);
}

TEST(Object, DeletedPropertyCarriesTheIdAtDestruction) {
    auto* o = new Object();
    EXPECT_EQ(o->getIntProperty("deleted"), 0);  // no registry yet
    o->addIntProperty("x", 1);
    EXPECT_EQ(o->getIntProperty("deleted"), -1);
    Ear ear;
    o->addPropertyListener("deleted", SpecificFunctor(&ear, &Ear::onInt));
    int32_t id = o->getId();
    delete o;
    EXPECT_EQ(ear.heard, std::vector<std::string>{"int " + std::to_string(id)});
}

TEST(Object, ObjectPropertiesAreWeak) {
    Object holder;
    auto* other = new Object();
    Ear ear;
    holder.addPropertyListener("protecting", SpecificFunctor(&ear, &Ear::onAny));
    holder.setObjectProperty("protecting", other);
    EXPECT_EQ(holder.getObjectProperty("protecting"), other);
    delete other;
    EXPECT_EQ(holder.getObjectProperty("protecting"), nullptr);
    EXPECT_EQ(holder.getObjectProperty("missing"), nullptr);
    EXPECT_EQ(ear.heard, std::vector<std::string>{"any"});
}

TEST(Object, WatchedPointerIsNulledWhenItsObjectDies) {
    Object watcher;
    Object* target = nullptr;
    Object* lastAttacker = nullptr;
    auto* a = new Object();
    auto* b = new Object();
    watcher.watchPointer(&target, a);
    watcher.watchPointer(&lastAttacker, a);
    EXPECT_EQ(target, a);
    watcher.watchPointer(&target, b);  // replaces the watched object
    delete a;
    EXPECT_EQ(target, b);
    EXPECT_EQ(lastAttacker, nullptr);
    delete b;
    EXPECT_EQ(target, nullptr);

    // The watcher dying first leaves nothing behind on the target.
    auto* w = new Object();
    auto* c = new Object();
    Object* slot = nullptr;
    w->watchPointer(&slot, c);
    delete w;
    delete c;
}

TEST(Object, DeferredDestroyDeletesOnce) {
    auto* o = new Object();
    Reference alive(o);
    o->destroy(true);
    o->destroy(true);
    releaseLater(o);
    EXPECT_TRUE(o->isReleased());
    EXPECT_NE(alive.get(), nullptr);
    EXPECT_EQ(deleteDeferredObjects(), 1);
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_EQ(deleteDeferredObjects(), 0);
}

TEST(Object, DeferredPassSurvivesDirectDeletesAndNewQueues) {
    // An object queued and then deleted directly leaves the queue.
    auto* direct = new Object();
    direct->destroyLater();
    delete direct;
    // An object whose destructor queues another: both go in the same pass.
    struct Chain : Object {
        Object* next = nullptr;
        ~Chain() override {
            if (next) next->destroy(true);
        }
    };
    auto* first = new Chain();
    auto* second = new Object();
    first->next = second;
    Reference secondAlive(second);
    first->destroy(true);
    EXPECT_EQ(deleteDeferredObjects(), 2);
    EXPECT_EQ(secondAlive.get(), nullptr);
}

// Only saved properties travel; every type reads back exactly.
TEST(Object, SerialisationRoundTripsSavedProperties) {
    Unit a;
    a.setIntProperty("hp", -42);
    a.setFloatProperty("speed", 0.1f);
    a.setStringProperty("title", "Sir \"Knight\"|=;,\n");
    a.setInt64Property("gold", INT64_MIN);
    a.setDoubleProperty("xp", 1.0 / 3.0);
    a.setBigNumberProperty("score", BigNumber(1.2345678901234567, -320));
    a.setIntProperty("scratch", 99);
    a.addIntProperty("loose", 5);  // created, never saved
    std::string packed = a.serializeProperties();

    Unit b;
    b.addIntProperty("loose", 1);
    b.deserializeProperties(packed);
    EXPECT_EQ(b.hp, -42);
    EXPECT_EQ(b.speed, 0.1f);
    EXPECT_EQ(b.title, "Sir \"Knight\"|=;,\n");
    EXPECT_EQ(b.gold, INT64_MIN);
    EXPECT_EQ(b.xp, 1.0 / 3.0);
    EXPECT_EQ(b.score, BigNumber(1.2345678901234567, -320));
    EXPECT_EQ(b.scratch, 0);
    EXPECT_EQ(b.getIntProperty("loose"), 1);
    EXPECT_EQ(b.serializeProperties(), packed);
}

// The save walks only the saved properties, in name order, as their flags stand now.
TEST(Object, SavedPropertiesFollowRebindingAndRemoval) {
    Object o;
    int32_t z = 1, a = 2, m = 3;
    o.bindIntProperty("z", &z, 1, PropertyFlags::Saved);
    o.bindIntProperty("a", &a, 2, PropertyFlags::Saved);
    o.bindIntProperty("m", &m, 3, PropertyFlags::Saved);
    std::vector<std::string> names;
    o.forEachSavedProperty([&](const Property& p) { names.push_back(p.name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "m", "z"}));

    o.bindIntProperty("m", &m, 3, PropertyFlags::None);  // no longer saved
    o.removeProperty("z");
    const std::map<std::string, std::string> saved = unpackStringMap(o.serializeProperties());
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.count("a"), 1u);

    o.bindIntProperty("m", &m, 3, PropertyFlags::Saved);  // saved again, once
    names.clear();
    o.forEachSavedProperty([&](const Property& p) { names.push_back(p.name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "m"}));
    o.clearProperties();
    names.clear();
    o.forEachSavedProperty([&](const Property& p) { names.push_back(p.name()); });
    EXPECT_TRUE(names.empty());
}

TEST(Object, DeserialisationKeepsWhatTheTextLacks) {
    Unit a;
    a.setIntProperty("hp", 7);
    Unit partial;
    partial.removeProperty("speed");
    partial.removeProperty("title");
    std::string packed = partial.serializeProperties();
    a.setFloatProperty("speed", 9.0f);
    a.deserializeProperties(packed);
    EXPECT_EQ(a.hp, 10);
    EXPECT_EQ(a.speed, 9.0f);
    EXPECT_EQ(a.title, "none");
    a.deserializeProperties("not a packed map");
    EXPECT_EQ(a.hp, 10);
}

TEST(Object, ChildObjectsTravelUnderTheirName) {
    Unit parent, child, cycle;
    parent.bindChildObject("weapon", &child);
    child.setIntProperty("hp", 77);
    // A cycle between objects must not recurse forever.
    child.bindChildObject("back", &cycle);
    cycle.bindChildObject("again", &child);
    std::string packed = parent.serializeProperties();

    Unit parent2, child2;
    parent2.bindChildObject("weapon", &child2);
    parent2.deserializeProperties(packed);
    EXPECT_EQ(child2.hp, 77);
    EXPECT_EQ(parent2.hp, 10);
}
