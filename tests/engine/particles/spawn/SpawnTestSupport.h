#pragma once
// Emitters configured by hand for the spawn and the animation builder:
// keyframes with ranges and terms, and readers of a particle's records.

#include <string>
#include <vector>

#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/emitter/EmitterTestSupport.h"

namespace keld::testing {

class SpawnTest : public EmitterTest {
protected:
    void SetUp() override {
        EmitterTest::SetUp();
        fillTrackParticleFields();
    }
    // A real keyframe with an end, start..end over `time` after `delay`;
    // the words go into the given lists as parsed terms.
    static Keyframe& key(ParticleEmitter* e, int32_t type, int32_t track, float start, float end, float time = 1.0f,
                         float delay = 0.0f) {
        e->addKeyframe(type, track, 0, start, start, end, end, time, time, delay, delay);
        Keyframe& k = e->typeRecord(type)->tracks[size_t(track)].back();
        k.hasEnd = true;
        return k;
    }
    static void words(TermList& list, std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            Term term;
            parseTerm(term, text);
            list.push_back(term);
        }
    }
    // The records of a particle on one field, in array order.
    static std::vector<ParticleAnimation> records(const AdvancedParticle* p, ParticleField field) {
        std::vector<ParticleAnimation> out;
        for (int i = 0; i < p->animationCount; ++i) {
            if (p->animations[i].field == field) out.push_back(p->animations[i]);
        }
        return out;
    }
    // The end value of a record added with a fixed start or with the marker.
    static float endOf(const ParticleAnimation& a) {
        return isParticleFromMarker(a.from) ? a.delta : a.from + a.delta;
    }
    static AdvancedParticle* particleAt(ParticleEmitter* e, int32_t index) {
        return static_cast<AdvancedParticle*>(e->getParticleAt(index));
    }
};

}  // namespace keld::testing
