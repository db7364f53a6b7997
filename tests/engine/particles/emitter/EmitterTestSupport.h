#pragma once
// Emitters on the recording back end, built by hand: keyframes come from
// addKeyframe, not from definitions. Emitters made here are deleted (and
// their deferred animators released) after each test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleTestSupport.h"

namespace keld::testing {

class EmitterTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Effect::resetGlobals();
        seedLocalRandom(11);
    }
    void TearDown() override {
        for (ParticleEmitter* e : made_) delete e;
        made_.clear();
        deleteDeferredObjects();
        Effect::resetGlobals();
        ParticleTest::TearDown();
    }
    // An emitter with records for every type slot, all vacant.
    ParticleEmitter* emitter(Effect* parent = nullptr) {
        auto* e = new ParticleEmitter(parent);
        e->types.resize(kEmitterTypeCount);
        made_.push_back(e);
        return e;
    }
    // A second emitter on the first one's records, as a cached definition
    // shares them.
    ParticleEmitter* sharing(ParticleEmitter* definition) {
        auto* e = new ParticleEmitter();
        e->sharedTypes = &definition->types;
        e->copyOnWrite = true;
        made_.push_back(e);
        return e;
    }
    static void addValueKeyframe(ParticleEmitter* e, int32_t type, int32_t track, float start, float end) {
        e->addKeyframe(type, track, 0, start, start, end, end, 1.0f, 1.0f, 0.0f, 0.0f);
    }

private:
    std::vector<ParticleEmitter*> made_;
};

}  // namespace keld::testing
