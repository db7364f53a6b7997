// The remembered cast answers as dynamic_cast does: for objects of other
// classes met in turn, for layouts a virtual base moves, and for an object
// being taken apart, whose class at that stage lacks the interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "framework/fighters/CastMemo.h"

namespace keld {
namespace cast_memo_test {

struct Root {
    virtual ~Root() = default;
    int32_t rootValue = 1;
};
struct Face {
    virtual ~Face() = default;
    virtual int32_t which() const = 0;
};
struct Plain : Root {};
struct Faced : Root, Face {
    int32_t which() const override { return 1; }
};
// The interface behind a virtual base: its place differs per class.
struct Shared : virtual Root {
    double padding[3] = {};
};
struct FacedShared : Shared, Face {
    int32_t which() const override { return 2; }
};
struct Wider : Plain, FacedShared {
    float more[5] = {};
    int32_t which() const override { return 3; }
};

// Asks the memo from its own destructor: by then only Probe remains, which
// has no Face, so the answer is null as dynamic_cast's is.
struct Probe : Root {
    std::function<void(Root*)> onGone;
    ~Probe() override {
        if (onGone) onGone(this);
    }
};
struct FacedProbe : Probe, Face {
    int32_t which() const override { return 4; }
};

TEST(CastMemo, AnswersAsDynamicCastForEachClassMetInTurn) {
    Plain plain;
    Faced faced;
    FacedShared shared;
    Wider wider;
    Root* const order[] = {&faced, &faced, &plain, &faced, &shared, static_cast<Shared*>(&wider),
                           &shared, &plain, &plain, static_cast<Shared*>(&wider), &faced};
    CastMemo<Face> memo;
    for (Root* r : order) {
        Face* expected = dynamic_cast<Face*>(r);
        EXPECT_EQ(memo.cast(r), expected);
        if (expected) EXPECT_EQ(memo.cast(r)->which(), expected->which());
    }
    EXPECT_EQ(memo.cast(static_cast<Root*>(nullptr)), nullptr);
}

TEST(CastMemo, AnObjectBeingTakenApartIsNotTakenForItsWholeClass) {
    CastMemo<Face> memo;
    Face* during = reinterpret_cast<Face*>(1);
    {
        FacedProbe probe;
        ASSERT_EQ(memo.cast(static_cast<Root*>(&probe)), static_cast<Face*>(&probe));
        probe.onGone = [&](Root* r) { during = memo.cast(r); };
    }
    EXPECT_EQ(during, nullptr);
}

}  // namespace cast_memo_test
}  // namespace keld
