#pragma once
// Effects on the recording back end at 60 frames a second, with the effects'
// process-wide state at its start-up values. Effects made here are deleted
// after the test unless something deleted them first.

#include <vector>

#include "ParticleTestSupport.h"
#include "engine/core/object/Object.h"
#include "engine/particles/Effect.h"

namespace keld::testing {

// Counts the state machine's entries.
struct ProbeEffect : Effect {
    ProbeEffect() : Effect(1.0f, 1.0f) {}
    int triggers = 0;
    int delaysElapsed = 0;
    void trigger() override {
        ++triggers;
        Effect::trigger();
    }
    void onDelayElapsed() override {
        ++delaysElapsed;
        Effect::onDelayElapsed();
    }
};

class EffectTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Effect::resetGlobals();
    }
    void TearDown() override {
        deleteDeferredObjects();
        for (auto& r : made_) delete r.get();
        made_.clear();
        deleteDeferredObjects();
        Effect::resetGlobals();
        ParticleTest::TearDown();
    }
    template <class T = ProbeEffect>
    T* effect(bool in3D = false) {
        auto* e = new T();
        if (in3D) e->flags |= kFlagIn3DLayer;
        made_.emplace_back(e);
        return e;
    }
    // n frames of the effect's own update.
    static void frames(Effect* e, int n) {
        for (int i = 0; i < n; ++i) e->updateSystem();
    }

private:
    std::vector<TypedReference<Effect>> made_;
};

}  // namespace keld::testing
