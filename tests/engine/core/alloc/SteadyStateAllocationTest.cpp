// Dispatch and property access by name must not touch the heap once set up.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"

namespace {

struct SteadyStateAllocationSink : keld::ReferenceObject {
    long calls = 0;
    void onEvent(keld::Event*) { ++calls; }
    void onInt(int32_t) { ++calls; }
    void onName(const std::string&) { ++calls; }
};

}  // namespace

TEST(SteadyStateAllocation, DispatchAndPropertyAccessDoNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works

    keld::EventDispatcher dispatcher;
    std::vector<std::unique_ptr<SteadyStateAllocationSink>> sinks;
    for (int i = 0; i < 100; ++i) {
        sinks.push_back(std::make_unique<SteadyStateAllocationSink>());
        dispatcher.addEventListener(3, keld::SpecificFunctor(sinks.back().get(), &SteadyStateAllocationSink::onEvent));
    }
    dispatcher.addEventListenerForAll(keld::SpecificFunctor(sinks.front().get(), &SteadyStateAllocationSink::onEvent));
    EXPECT_EQ(countAllocations([&] { dispatcher.dispatchEvent(3); }), 0);

    SteadyStateAllocationSink busSink;
    keld::GlobalEvents::addEventListener(keld::GlobalEvents::UPDATE, keld::SpecificFunctor(&busSink, &SteadyStateAllocationSink::onEvent));
    EXPECT_EQ(countAllocations([] { keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::UPDATE); }), 0);
    keld::GlobalEvents::removeEventListenersOf(&busSink);

    keld::Object object;
    int32_t hp = 0;
    float speed = 0;
    object.bindIntProperty("hp", &hp, 0);
    object.bindFloat("speed", &speed, 0);
    object.addPropertyListener("hp", keld::SpecificFunctor(sinks.front().get(), &SteadyStateAllocationSink::onInt));
    object.addChangeListener(keld::SpecificFunctor(sinks.front().get(), &SteadyStateAllocationSink::onName));
    int32_t v = 0;
    EXPECT_EQ(countAllocations([&] {
                  object.setIntProperty("hp", ++v);
                  object.setFloatProperty("speed", static_cast<float>(v));
                  (void)object.getIntProperty("hp");
                  (void)object.getFloatProperty("speed");
              }),
              0);
}
