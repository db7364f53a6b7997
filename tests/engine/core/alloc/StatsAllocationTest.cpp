// Recomputing, setting and reading stats must not touch the heap once warmed.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>

#include "framework/stats/Stats.h"

namespace {

using namespace keld;

struct StatsAllocationSink : ReferenceObject {
    void onValue(float v) { last = v; }
    float last = 0.0f;
};

struct Holder : Stats<GameBehavior<EventDispatcher>> {
    Holder() {
        for (int i = 0; i < 20; ++i) registerStat("stat" + std::to_string(i), &values[i], 0.0f, 1e6f, 100.0f);
    }
    float values[20] = {};
};

TEST(StatsAllocation, RecomputingSettingAndReadingDoNotAllocate) {
    Holder h;
    StatsAllocationSink sink;
    h.addPropertyListener("stat7", SpecificFunctor(&sink, &StatsAllocationSink::onValue));
    for (int i = 0; i < 8; ++i) {
        h.addStatModification("m", "stat7", i % 3 == 0, i % 3 == 2 ? 10 : -1, i % 3 == 0 ? 1.1f : 2.0f, 0.0f);
    }
    float x = 0.0f;
    EXPECT_EQ(countAllocations([&] {
                  h.recomputeStat("stat7", nullptr);
                  h.setStat("stat3", x += 1.0f);
                  x += h.getStat("stat7") + h.getBaseStat("stat7");
              }),
              0);
    EXPECT_EQ(sink.last, h.values[7]);
}

}  // namespace
