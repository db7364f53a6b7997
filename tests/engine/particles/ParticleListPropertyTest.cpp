// Random creation, cloning, moves, releases, clears and updates against a
// std::list model: after every step the list order, the count, the draw
// flag and the pools' blocks in use agree with the model.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <random>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"

namespace {

using namespace keld;
using ParticleListProperty = keld::testing::ParticleTest;

struct Harness {
    ParticleSystem& s;
    std::list<ParticleLink*> model;
    std::mt19937 random;
    MemoryPool& pool;
    int32_t poolBase;
    int32_t arrayBase;
    std::string step;

    Harness(ParticleSystem& system, unsigned seed)
        : s(system),
          random(seed),
          pool(system.advanced ? advancedParticlePool() : particlePool()),
          poolBase(pool.inUse()),
          arrayBase(particleAnimationPool(8).inUse()) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    ParticleLink* any() {
        if (model.empty()) return nullptr;
        return *std::next(model.begin(), pick(int(model.size())));
    }
    bool room() const { return int32_t(model.size()) < s.maxParticles; }

    // A new particle with random fate: some fade out, some die, some carry an
    // animation array.
    void dress(ParticleLink* link) {
        if (s.advanced) {
            auto* p = static_cast<AdvancedParticle*>(link);
            p->type = uint16_t(pick(3));
            if (pick(3) == 0) addParticleAnimation(p, ParticleField::Alpha, 0, 0, 0, 0.0f, 0.04f, 0.0f);
        } else {
            auto* p = static_cast<Particle*>(link);
            p->type = uint16_t(pick(3));
            p->alphaRate = pick(4) == 0 ? -2.0f : 0.0f;
        }
    }
    bool dies(ParticleLink* link) const {
        if (s.advanced) {
            auto* p = static_cast<AdvancedParticle*>(link);
            // The fade above reaches 0 on the third update (0.04 s lies
            // between two and three steps of 1/60 s); a copy keeps its alpha.
            const bool faded = p->animationCount ? p->updateCount + 1 >= 3 : p->alpha <= 0.0f;
            return p->isDead() || (s.clearInvisibleParticles && faded);
        }
        auto* p = static_cast<Particle*>(link);
        return p->dead || (s.clearInvisibleParticles && p->alpha + p->alphaRate <= 0.0f);
    }
    uint16_t typeOf(ParticleLink* link) const {
        return s.advanced ? static_cast<AdvancedParticle*>(link)->type : static_cast<Particle*>(link)->type;
    }
    int arraysHeld() const {
        int n = 0;
        if (s.advanced) {
            for (ParticleLink* l : model) n += static_cast<AdvancedParticle*>(l)->animations != nullptr;
        }
        return n;
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            one();
            check();
            if (::testing::Test::HasFailure()) return;
        }
    }

    void one() {
        switch (pick(10)) {
            case 0:
            case 1: {
                step = "create";
                ParticleLink* p = s.advanced ? static_cast<ParticleLink*>(s.newAdvancedParticle()) : s.newParticle();
                EXPECT_EQ(p != nullptr, room());
                if (!p) return;
                dress(p);
                model.push_back(p);
                return;
            }
            case 2: {
                step = "clone";
                ParticleLink* source = any();
                if (!source) return;
                ParticleLink* p = s.advanced ? static_cast<ParticleLink*>(
                                                   s.cloneAdvancedParticle(static_cast<AdvancedParticle*>(source)))
                                             : s.cloneParticle(static_cast<Particle*>(source), pick(2) == 0);
                EXPECT_EQ(p != nullptr, room());
                if (p) model.push_back(p);
                return;
            }
            case 3: {
                step = "front";
                ParticleLink* p = any();
                s.moveParticleToFront(p);
                if (p) model.remove(p), model.push_front(p);
                return;
            }
            case 4: {
                step = "back";
                ParticleLink* p = any();
                s.moveParticleToBack(p);
                if (p) model.remove(p), model.push_back(p);
                return;
            }
            case 5: {
                step = "release";
                if (s.advanced) {
                    const uint16_t type = uint16_t(pick(3));
                    s.removeParticlesOfType(type);
                    model.remove_if([&](ParticleLink* l) { return typeOf(l) == type; });
                } else {
                    ParticleLink* p = any();
                    s.releaseParticle(static_cast<Particle*>(p));
                    model.remove(p);
                }
                return;
            }
            case 6: {
                step = "mark";
                if (ParticleLink* p = any()) {
                    if (s.advanced) static_cast<AdvancedParticle*>(p)->flags |= kParticleDeadBit;
                    else static_cast<Particle*>(p)->dead = 1;
                }
                return;
            }
            case 7:
                step = "clear";
                if (pick(4) == 0) {
                    s.clearParticles();
                    model.clear();
                } else {
                    s.clearInvisibleParticles = uint8_t(pick(2));
                }
                return;
            default: {
                step = "update";
                model.remove_if([&](ParticleLink* l) { return dies(l); });
                s.updateSystem();
                return;
            }
        }
    }

    void check() {
        SCOPED_TRACE(step);
        ASSERT_EQ(s.particleCount, int32_t(model.size()));
        std::vector<ParticleLink*> forward;
        ParticleLink* previous = nullptr;
        for (ParticleLink* l = s.firstParticle; l && forward.size() <= model.size(); l = l->next) {
            ASSERT_EQ(l->prev, previous);
            forward.push_back(l);
            previous = l;
        }
        EXPECT_EQ(s.lastParticle, previous);
        EXPECT_EQ(forward, std::vector<ParticleLink*>(model.begin(), model.end()));
        EXPECT_EQ((s.flags & kFlagDrawable) != 0, !model.empty());
        EXPECT_EQ(pool.inUse(), poolBase + int32_t(model.size()));
        EXPECT_EQ(particleAnimationPool(8).inUse(), arrayBase + arraysHeld());
    }
};

TEST_F(ParticleListProperty, SimpleSystemMatchesTheModel) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        ParticleSystem* s = make();
        s->maxParticles = 24;
        Harness(*s, seed).run(1500);
        if (HasFailure()) return;
    }
}

TEST_F(ParticleListProperty, AdvancedSystemMatchesTheModel) {
    for (unsigned seed : {4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        ParticleSystem* s = make(true);
        s->maxParticles = 24;
        Harness(*s, seed).run(1500);
        if (HasFailure()) return;
    }
}

}  // namespace
