#include "engine/core/object/Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

using keld::Reference;
using keld::ReferenceObject;

namespace {

struct ReferenceTarget : ReferenceObject {};

}  // namespace

// Three handles and their target die in every possible order; the handles
// still alive read null exactly once the target is gone, and the intrusive
// list never touches freed memory (AddressSanitizer watches).
TEST(Reference, NullAfterTargetDiesInAnyOrderOfDeletion) {
    std::array<int, 4> order{0, 1, 2, 3};  // 3 is the target
    do {
        auto target = std::make_unique<ReferenceTarget>();
        std::array<std::unique_ptr<Reference>, 3> refs;
        for (auto& r : refs) r = std::make_unique<Reference>(target.get());
        bool targetAlive = true;
        for (int step : order) {
            if (step == 3) {
                target.reset();
                targetAlive = false;
            } else {
                refs[step].reset();
            }
            for (auto& r : refs) {
                if (r) {
                    EXPECT_EQ(r->get() != nullptr, targetAlive);
                }
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Reference, ResetMovesTheHandleBetweenTargets) {
    auto a = std::make_unique<ReferenceTarget>();
    auto b = std::make_unique<ReferenceTarget>();
    Reference r1(a.get());
    Reference r2(a.get());
    Reference copy(r1);
    r1.reset(b.get());
    EXPECT_EQ(r1.get(), b.get());
    EXPECT_EQ(copy.get(), a.get());
    a.reset();
    EXPECT_EQ(r2.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(r1.get(), b.get());
    r1.reset();
    EXPECT_EQ(r1.get(), nullptr);
    EXPECT_EQ(r1.previous(), nullptr);
    EXPECT_EQ(r1.next(), nullptr);
    EXPECT_FALSE(b->isReferenced());
}

TEST(Reference, TypedReferenceReadsNullAfterDeath) {
    auto t = std::make_unique<ReferenceTarget>();
    keld::TypedReference<ReferenceTarget> r(t.get());
    EXPECT_EQ(r.get(), t.get());
    t.reset();
    EXPECT_EQ(r.get(), nullptr);
}
