#pragma once
// Emitters for the particle update: a fixed step, and a spawn that makes a
// plain pooled particle and records what the update handed it, so trails can
// be watched without the emitter's own spawn.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/math/Easing.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/emitter/EmitterTestSupport.h"

namespace keld::testing {

class UpdateEmitter : public ParticleEmitter {
public:
    struct Spawn {
        int type;
        Vector3 at;  // spawnPoint when asked
        int32_t total, index;
    };
    struct Applied {
        AdvancedParticle* particle;
        DisplayObject* object;
    };

    float step = 0.125f;
    std::vector<Spawn> spawns;
    std::vector<Applied> applied;
    // Gives each made particle its values (a sort group, say); may be empty.
    std::function<void(AdvancedParticle*)> onSpawn;

    float stepTime() override { return step; }
    AdvancedParticle* addAdvancedParticle(int type) override {
        spawns.push_back({type, spawnPoint, emitTotal, emitIndex});
        AdvancedParticle* p = ParticleSystem::addAdvancedParticle(type);
        if (p) {
            p->x = spawnPoint.x;
            p->y = spawnPoint.y;
            p->z = spawnPoint.z;
            p->trailType = 9;  // the update must clear it
            if (onSpawn) onSpawn(p);
        }
        return p;
    }
    void applyParticleToShapeObject(DisplayObject* object, AdvancedParticle* p) override {
        applied.push_back({p, object});
    }
};

class UpdateTest : public EmitterTest {
protected:
    void TearDown() override {
        for (UpdateEmitter* e : made_) delete e;
        made_.clear();
        EmitterTest::TearDown();
    }
    UpdateEmitter* updateEmitter() {
        auto* e = new UpdateEmitter();
        e->types.resize(kEmitterTypeCount);
        made_.push_back(e);
        return e;
    }
    // A particle appended to the list with the given values.
    static AdvancedParticle* particle(ParticleEmitter* e, const std::function<void(AdvancedParticle&)>& set = {}) {
        AdvancedParticle* p = e->newAdvancedParticle();
        if (set) set(*p);
        return p;
    }
    // A record running at once that takes a field to `end` in one update.
    static void jump(AdvancedParticle* p, ParticleField field, float from, float end) {
        addParticleAnimationFrom(p, field, kEaseLinear, kParticleRepeatClamp, kParticleValueFloat, from, end,
                                 0.01f, 0.0f);
    }
    static std::vector<AdvancedParticle*> list(const ParticleEmitter* e) {
        std::vector<AdvancedParticle*> out;
        for (ParticleLink* l = e->firstParticle; l; l = l->next) out.push_back(static_cast<AdvancedParticle*>(l));
        return out;
    }

private:
    std::vector<UpdateEmitter*> made_;
};

}  // namespace keld::testing
