#include "engine/core/object/Functor.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/core/object/Event.h"

using namespace keld;

namespace {

struct Sink : ReferenceObject {
    std::string got;
    void none() { got = "none"; }
    void onInt(int32_t v) { got = "int " + std::to_string(v); }
    void onInt64(int64_t v) { got = "int64 " + std::to_string(v); }
    void onFloat(float v) { got = "float " + std::to_string(v); }
    void onDouble(double v) { got = "double " + std::to_string(v); }
    void onString(const std::string& v) { got = "string " + v; }
    void onBig(const BigNumber& v) { got = "big " + v.toString(); }
    void onEvent(Event* e) { got = "event " + std::to_string(e ? e->type : -1); }
    void onData(DataEvent* e) { got = "data " + std::to_string(e->getInt("n")); }
    virtual void onVirtual() { got = "base"; }
};

struct DerivedSink : Sink {
    void onVirtual() override { got = "derived"; }
};

int plainCalls = 0;
void plainFunction(int v) { plainCalls += v; }
void otherFunction(int v) { plainCalls -= v; }

}  // namespace

// Every call slot against every kind of callable: numbers convert, a callable
// without argument takes any slot, text and events only reach their own kind.
TEST(Functor, CallSlotsConvertBetweenKinds) {
    Sink s;
    BigNumber big(1.5, 3);
    std::string text = "hi";
    Event ev(42);
    DataEvent data(7);
    data.setInt("n", 9);
    struct Case {
        const char* name;
        std::unique_ptr<GenericFunctor> functor;
        std::function<void(const GenericFunctor&)> call;
        std::string expected;
    };
    Case cases[] = {
        {"none from int", SpecificFunctor(&s, &Sink::none).clone(), [](auto& f) { f.call(3); }, "none"},
        {"none from event", SpecificFunctor(&s, &Sink::none).clone(), [&](auto& f) { f.call(&ev); }, "none"},
        {"int from int", SpecificFunctor(&s, &Sink::onInt).clone(), [](auto& f) { f.call(int32_t{5}); }, "int 5"},
        {"int from float truncates", SpecificFunctor(&s, &Sink::onInt).clone(), [](auto& f) { f.call(2.75f); },
         "int 2"},
        {"int from huge double saturates", SpecificFunctor(&s, &Sink::onInt).clone(), [](auto& f) { f.call(1e20); },
         "int " + std::to_string(INT32_MAX)},
        {"int from huge int64 saturates", SpecificFunctor(&s, &Sink::onInt).clone(),
         [](auto& f) { f.call(int64_t{-5000000000}); }, "int " + std::to_string(INT32_MIN)},
        {"int from NaN is 0", SpecificFunctor(&s, &Sink::onInt).clone(), [](auto& f) { f.call(0.0 / 0.0); },
         "int 0"},
        {"int64 from int", SpecificFunctor(&s, &Sink::onInt64).clone(), [](auto& f) { f.call(int32_t{-4}); },
         "int64 -4"},
        {"float from int", SpecificFunctor(&s, &Sink::onFloat).clone(), [](auto& f) { f.call(int32_t{3}); },
         "float 3.000000"},
        {"double from big", SpecificFunctor(&s, &Sink::onDouble).clone(), [&](auto& f) { f.call(big); },
         "double 1500.000000"},
        {"big from double", SpecificFunctor(&s, &Sink::onBig).clone(), [](auto& f) { f.call(2.5); }, "big 2.5|0"},
        {"string from string", SpecificFunctor(&s, &Sink::onString).clone(), [&](auto& f) { f.call(text); },
         "string hi"},
        {"string from int: no call", SpecificFunctor(&s, &Sink::onString).clone(), [](auto& f) { f.call(1); }, ""},
        {"int from string: no call", SpecificFunctor(&s, &Sink::onInt).clone(), [&](auto& f) { f.call(text); }, ""},
        {"event from event", SpecificFunctor(&s, &Sink::onEvent).clone(), [&](auto& f) { f.call(&ev); }, "event 42"},
        {"event from int: no call", SpecificFunctor(&s, &Sink::onEvent).clone(), [](auto& f) { f.call(1); }, ""},
        {"data event from data event", SpecificFunctor(&s, &Sink::onData).clone(),
         [&](auto& f) { f.call(static_cast<Event*>(&data)); }, "data 9"},
        {"data event from plain event: no call", SpecificFunctor(&s, &Sink::onData).clone(),
         [&](auto& f) { f.call(&ev); }, ""},
    };
    for (auto& c : cases) {
        s.got.clear();
        c.call(*c.functor);
        EXPECT_EQ(s.got, c.expected) << c.name;
    }
}

TEST(Functor, VirtualMembersDispatchToOverrides) {
    DerivedSink d;
    SpecificFunctor f(&d, &Sink::onVirtual);
    f.call();
    EXPECT_EQ(d.got, "derived");
}

TEST(Functor, DeadTargetIsNotCalled) {
    auto s = std::make_unique<Sink>();
    SpecificFunctor f(s.get(), &Sink::none);
    EXPECT_TRUE(f.isAlive());
    s.reset();
    EXPECT_FALSE(f.isAlive());
    EXPECT_EQ(f.target(), nullptr);
    f.call();  // must not touch the freed object
}

// Listeners are removed by value, so equality decides which one goes.
TEST(Functor, EqualityNeedsSameTargetMemberAndFlags) {
    Sink a, b;
    SpecificFunctor base(&a, &Sink::onInt);
    struct Case {
        const char* name;
        std::unique_ptr<GenericFunctor> other;
        bool equal;
    };
    Case cases[] = {
        {"same", SpecificFunctor(&a, &Sink::onInt).clone(), true},
        {"other target", SpecificFunctor(&b, &Sink::onInt).clone(), false},
        {"other member", SpecificFunctor(&a, &Sink::onInt64).clone(), false},
        {"other flags", SpecificFunctor(&a, &Sink::onInt, 1).clone(), false},
        {"plain function", FunctionFunctor(&plainFunction).clone(), false},
    };
    for (auto& c : cases) EXPECT_EQ(base == *c.other, c.equal) << c.name;
    EXPECT_TRUE(FunctionFunctor(&plainFunction) == FunctionFunctor(&plainFunction));
    EXPECT_FALSE(FunctionFunctor(&plainFunction) == FunctionFunctor(&otherFunction));
}

TEST(Functor, PlainFunctionsHaveNoTarget) {
    plainCalls = 0;
    FunctionFunctor f(&plainFunction);
    EXPECT_FALSE(f.hasTarget());
    EXPECT_TRUE(f.isAlive());
    f.call(4);
    EXPECT_EQ(plainCalls, 4);
}
