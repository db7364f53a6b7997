#pragma once
// Emitters configured by hand for the trigger: emission keyframes, and
// readers of the emission animations it leaves on the emitter's animator.

#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/particles/emitter/EmitterTestSupport.h"

namespace keld::testing {

class TriggerTest : public EmitterTest {
protected:
    // An emission keyframe of `lo`..`hi` particles over `time` after `delay`.
    static Keyframe& emission(ParticleEmitter* e, int32_t type, float lo, float hi, float time = 1.0f,
                              float delay = 0.0f) {
        e->addKeyframe(type, kEmissionTrack, 0, 0.0f, 0.0f, lo, hi, time, time, delay, delay);
        return e->typeRecord(type)->tracks[size_t(kEmissionTrack)].back();
    }
    // The animation of a progress slot: the running one, else the newest
    // waiting one.
    static Animation* slotAnimation(ParticleEmitter* e, int32_t type, int32_t slot) {
        return e->animator->findAnimation(e, &e->emissionProgress[type][slot].scheduled);
    }
    static int32_t particlesOfType(ParticleEmitter* e, int32_t type) {
        int32_t n = 0;
        for (ParticleLink* l = e->firstParticle; l; l = l->next) n += static_cast<AdvancedParticle*>(l)->type == type;
        return n;
    }
};

}  // namespace keld::testing
