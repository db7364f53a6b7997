// After warm-up, spawning flat-quad particles with terms, draws, a spawn
// distribution and a path transform takes everything from the pools.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/particles/emitter/EmitterTestSupport.h"

namespace keld::testing {
namespace {

using EmitterSpawnAllocation = EmitterTest;

void addTerms(TermList& list, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        Term term;
        parseTerm(term, text);
        list.push_back(term);
    }
}

TEST_F(EmitterSpawnAllocation, FlatQuadSpawnsUseOnlyThePools) {
    fillTrackParticleFields();
    for (bool path : {false, true}) {
        ParticleEmitter* e = emitter();
        e->setVariable("speed", 2.0f);
        e->addKeyframe(0, 19, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        Keyframe& shape = e->typeRecord(0)->tracks[19].back();
        shape.prev = shape.cur = 202.0f;
        for (int32_t track : {1, 2, 3, 8, 12, 15}) {
            e->addKeyframe(0, track, 0, 0.0f, 1.0f, 2.0f, 4.0f, 0.5f, 1.0f, 0.0f, 0.2f);
            Keyframe& k = e->typeRecord(0)->tracks[size_t(track)].back();
            k.hasEnd = true;
            addTerms(k.startTerms, {"mvarspeed", "+"});
            addTerms(k.endTerms, {"+", "Y"});
            addTerms(k.timeTerms, {"i"});
        }
        e->typeKeyframeCounts[0] = 6;
        e->emitTotal = 50;
        if (path) e->setPathTransform(10.0f, 20.0f, 30.0f, 1.5f);
        const auto burst = [e] {
            for (int i = 0; i < 50; ++i) {
                e->emitIndex = i;
                e->addAdvancedParticle(0);
            }
            e->clearParticles();
        };
        burst();  // warm-up: pools, the type's entries, spare nodes
        EXPECT_EQ(countAllocations(burst), 0) << (path ? "with" : "without") << " a path transform";
    }
}

}  // namespace
}  // namespace keld::testing
