// An emitter configured from a cached definition allocates only its own
// containers (track order, active types, variables): the keyframes stay the
// record's, however many there are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/object/Object.h"
#include "engine/data/Data.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleTestSupport.h"

namespace {

using namespace keld;
using CachedDefinitionAllocation = keld::testing::ParticleTest;

Data makeDefinition(int typeCount) {
    Data node;
    node.child("lifeTime").setText("2");
    node.child("varGlow").setText("0.5");
    for (int t = 0; t < typeCount; ++t) {
        for (const char* track : {"alpha", "x", "sx", "color", "frame"}) {
            for (int i = 0; i < 6; ++i) {
                const std::string suffix = "_start_p" + std::to_string(t) + "f" + std::to_string(i);
                node.child(std::string(".") + track + suffix).setText("0,1");
            }
        }
    }
    return node;
}

// Allocations of one configuration from the record of the node.
long perConfiguration(const Data& node) {
    std::vector<ParticleEmitter*> emitters;
    for (int i = 0; i < 102; ++i) emitters.push_back(new ParticleEmitter());
    emitters.back()->applyAttributes(node);  // reads the node and records it
    emitters.pop_back();
    size_t next = 0;
    const long total = countAllocations([&] { emitters[next++]->applyAttributes(node); });
    for (ParticleEmitter* e : emitters) delete e;
    deleteDeferredObjects();
    releaseDefinitionCache();
    return total / 100;
}

TEST_F(CachedDefinitionAllocation, OnlyTheEmittersOwnContainers) {
    Effect::resetGlobals();
    const Data small = makeDefinition(1);
    const Data large = makeDefinition(20);
    // The track order, the active types and one variable.
    EXPECT_EQ(perConfiguration(small), 3);
    EXPECT_EQ(perConfiguration(large), 3);
    Effect::resetGlobals();
}

}  // namespace
