// A hit, a heal and a death must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "framework/health/Destructable.h"

namespace {

using namespace keld;

struct Sink : ReferenceObject {
    void onValue(float v) { last = v; }
    void onDead(int32_t v) { dead = v; }
    float last = 0.0f;
    int32_t dead = 0;
};

struct Unit : Destructable<GameBehavior<DisplayObject>> {};

TEST(HealthAllocation, HitHealAndDeathDoNotAllocate) {
    Unit u;
    u.damageReductionPercentByType[3] = 0.25f;
    u.maxDamageTakenByType[4] = 5.0f;
    Sink sink;
    u.addPropertyListener("hp", SpecificFunctor(&sink, &Sink::onValue));
    u.addPropertyListener("dead", SpecificFunctor(&sink, &Sink::onDead));
    EXPECT_EQ(countAllocations([&] {
                  u.takeDamage(3, 2.0f, 0.0f);
                  u.heal(1.0f);
                  u.takeDamage(4, 50.0f, 0.0f);
                  u.takeDamage(4, 50.0f, 0.0f);  // refused: dead
                  u.revive(0.0f);
              }),
              0);
    EXPECT_EQ(sink.dead, 0);
    EXPECT_EQ(u.hp, 10.0f);
}

}  // namespace
