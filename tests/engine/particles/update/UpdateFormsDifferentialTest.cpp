// Each specialised form of the particle update against the generic loop:
// the same random particles, settings and steps (seeded) must end
// bit-identical in every field, in the list, in the sort-group table, in the
// trails asked for and in the shape objects kept in step.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/particles/update/UpdateTestSupport.h"

namespace {

using namespace keld;
using keld::testing::UpdateEmitter;
using DeathRule = ParticleEmitter::DeathRule;
using UpdateFormsDifferential = keld::testing::UpdateTest;

class Scenario {
public:
    explicit Scenario(uint32_t seed) : rng_(seed) {}

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }

    // Settings of form `index`, and particles, keyframes and shape objects
    // drawn from the seed.
    void populate(UpdateEmitter* e, int32_t index) {
        const auto form = ParticleEmitter::updateFormAt(index);
        e->repeatingAnimations = form.repeating;
        e->clearInvisibleParticles = form.deathRule != DeathRule::None;
        if (form.deathRule == DeathRule::Invisible) e->lifeTime = uniform(0.5f, 3.0f);
        else if (form.deathRule == DeathRule::InvisibleOrShrunk) e->lifeTime = chance(0.5f) ? 0.0f : -1.0f;
        else e->lifeTime = uniform(-1.0f, 3.0f);
        e->stopping = form.fadeOut;
        e->frameCount = pick(0, 5);
        e->alignPitchMode = chance(0.5f) ? 0 : 3;
        e->triggerPosition = {uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f), 0.0f};
        e->spawnPoint = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        e->previousSpawnPoint = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        for (int32_t type = 0; type < 2; ++type) {
            e->addKeyframe(type, kAlphaTrack, 0, 1.0f, 1.0f, 0.0f, chance(0.5f) ? 0.0f : 0.5f, 1.0f, 1.0f, 0.0f,
                           uniform(0.0f, 3.0f));
            e->findLastKeyframe(type, kAlphaTrack)->hasEnd = chance(0.6f);
        }
        // Trails alternate between a sort group (placed at the end) and none
        // (moved before their parent); each fades on its own.
        int made = 0;
        e->onSpawn = [e, made](AdvancedParticle* t) mutable {
            t->sortGroup = uint8_t(made++ % 3 == 0 ? 2 : 0);
            t->type = uint16_t(made % 3);
            addParticleAnimation(t, ParticleField::Alpha, 2, 0, 0, 0.0f, 0.4f, 0.0f);
            addParticleAnimation(t, ParticleField::X, 0, 0, 0, 3.0f, 0.3f, 0.1f);
            if (!e->shapeObjects.empty() && made % 4 == 0) e->shapeObjects[t] = new DisplayObject();
        };
        const int count = pick(20, 60);
        for (int i = 0; i < count; ++i) {
            AdvancedParticle* p = e->newAdvancedParticle();
            fill(*p);
            if (form.shapes && (i == 0 || chance(0.3f))) e->shapeObjects[p] = new DisplayObject();
        }
    }

private:
    void fill(AdvancedParticle& p) {
        p.type = uint16_t(pick(0, 2));
        p.alpha = chance(0.1f) ? 0.0f : uniform(0.0f, 1.0f);
        p.scaleX = chance(0.15f) ? 0.0f : uniform(0.5f, 2.0f);
        p.scaleY = chance(0.1f) ? -1.0f : uniform(0.5f, 2.0f);
        p.age = uniform(0.0f, 6.0f);
        p.x = uniform(-5, 5);
        p.y = uniform(-5, 5);
        p.z = uniform(-5, 5);
        p.rotationX = uniform(-180, 180);
        p.rotationY = uniform(-180, 180);
        p.rotationZ = uniform(-180, 180);
        p.frame = uniform(-10, 10);
        p.trailCounter = uniform(0, 3);
        p.trailType = uint8_t(chance(0.5f) ? 0 : pick(1, 3));
        p.alignToMotion = chance(0.5f) ? 0.0f : uniform(0.0f, 1.0f);
        p.sortGroup = uint8_t(pick(0, 4));
        if (chance(0.2f)) p.flags |= kParticleEmitterBit;
        p.updateCount = uint16_t(chance(0.1f) ? 65535 : pick(0, 3));
        const int animations = pick(8, 16);
        for (int k = 0; k < animations; ++k) {
            const auto field = ParticleField(pick(0, kParticleFieldCount - 1));
            if (field == ParticleField::Age) continue;
            const auto easing = uint8_t(pick(0, 21));
            const auto mode = uint8_t(pick(0, 2));
            const float end = field == ParticleField::TrailCounter ? uniform(0, 8) : uniform(-4, 4);
            const float duration = uniform(0.0f, 1.5f), start = uniform(0.0f, 3.0f);
            if (chance(0.5f)) addParticleAnimation(&p, field, easing, mode, 0, end, duration, start);
            else addParticleAnimationFrom(&p, field, easing, mode, 0, uniform(-4, 4), end, duration, start);
        }
    }

    std::mt19937 rng_;
};

std::vector<AdvancedParticle*> listOf(const ParticleEmitter* e) {
    std::vector<AdvancedParticle*> out;
    for (ParticleLink* l = e->firstParticle; l; l = l->next) out.push_back(static_cast<AdvancedParticle*>(l));
    return out;
}

int indexIn(const std::vector<AdvancedParticle*>& list, const AdvancedParticle* p) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == p) return int(i);
    }
    return -1;
}

bool sameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

void expectSameParticle(const AdvancedParticle& a, const AdvancedParticle& b) {
    EXPECT_TRUE(sameBits(&a.width, &b.width, sizeof(float) * kParticleFieldCount)) << "floats";
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.updateCount, b.updateCount);
    EXPECT_EQ(a.trailType, b.trailType);
    EXPECT_EQ(a.sortGroup, b.sortGroup);
    EXPECT_EQ(a.flags, b.flags);
    ASSERT_EQ(a.animationCount, b.animationCount);
    EXPECT_EQ(a.pendingCount, b.pendingCount);
    EXPECT_EQ(a.animationCapacity, b.animationCapacity);
    for (int i = 0; i < a.animationCount; ++i) {
        const ParticleAnimation &x = a.animations[i], &y = b.animations[i];
        EXPECT_TRUE(sameBits(&x, &y, sizeof(float) * 4)) << "record " << i;
        EXPECT_EQ(x.easing, y.easing);
        EXPECT_EQ(x.field, y.field);
        EXPECT_EQ(x.repeatMode, y.repeatMode);
    }
}

void expectSameEmitters(const UpdateEmitter* a, const UpdateEmitter* b) {
    const auto la = listOf(a), lb = listOf(b);
    ASSERT_EQ(la.size(), lb.size());
    EXPECT_EQ(a->particleCount, b->particleCount);
    EXPECT_EQ(a->particleCount, int32_t(la.size()));
    for (size_t i = 0; i < la.size(); ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        expectSameParticle(*la[i], *lb[i]);
        if (::testing::Test::HasFailure()) return;
    }
    ASSERT_EQ(a->sortGroupHeads.size(), b->sortGroupHeads.size());
    for (size_t i = 0; i < a->sortGroupHeads.size(); ++i) {
        EXPECT_EQ(a->sortGroupHeads[i].group, b->sortGroupHeads[i].group);
        EXPECT_EQ(indexIn(la, a->sortGroupHeads[i].first), indexIn(lb, b->sortGroupHeads[i].first));
    }
    ASSERT_EQ(a->spawns.size(), b->spawns.size());
    for (size_t i = 0; i < a->spawns.size(); ++i) {
        EXPECT_EQ(a->spawns[i].type, b->spawns[i].type);
        EXPECT_TRUE(sameBits(&a->spawns[i].at, &b->spawns[i].at, sizeof(Vector3)));
    }
    ASSERT_EQ(a->applied.size(), b->applied.size());
    for (size_t i = 0; i < a->applied.size(); ++i) {
        EXPECT_EQ(indexIn(la, a->applied[i].particle), indexIn(lb, b->applied[i].particle));
    }
    EXPECT_EQ(a->shapeObjects.size(), b->shapeObjects.size());
    EXPECT_TRUE(sameBits(&a->spawnPoint, &b->spawnPoint, sizeof(Vector3)));
}

void releaseShapes(ParticleEmitter* e) {
    for (auto& [particle, object] : e->shapeObjects) object->destroy(true);
    e->shapeObjects.clear();
}

TEST_F(UpdateFormsDifferential, EveryFormMatchesTheGenericLoop) {
    // What the scenarios went through, so they are known to reach every step.
    size_t removed = 0, trails = 0, shapesKept = 0, fadeOuts = 0;
    for (int32_t form = 0; form < ParticleEmitter::kUpdateFormCount; ++form) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("form " + std::to_string(form + 1) + " seed " + std::to_string(seed));
            UpdateEmitter* special = updateEmitter();
            UpdateEmitter* generic = updateEmitter();
            Scenario(seed * 100 + uint32_t(form)).populate(special, form);
            Scenario(seed * 100 + uint32_t(form)).populate(generic, form);
            ASSERT_EQ(ParticleEmitter::updateFormIndex(special->selectUpdateForm()), form);
            expectSameEmitters(special, generic);
            Scenario steps(seed);
            for (int update = 0; update < 8 && !HasFailure(); ++update) {
                const float step = steps.uniform(0.01f, 0.4f);
                special->step = generic->step = step;
                special->sortGroupHeads.clear();
                generic->sortGroupHeads.clear();
                special->applied.clear();
                generic->applied.clear();
                const int32_t before = special->particleCount;
                const size_t spawnsBefore = special->spawns.size();
                // The chosen form itself, through the settings.
                special->updateParticles();
                trails += special->spawns.size() - spawnsBefore;
                removed += size_t(before + int32_t(special->spawns.size() - spawnsBefore) - special->particleCount);
                shapesKept += special->applied.size();
                for (ParticleLink* l = special->firstParticle; l; l = l->next) {
                    const auto* p = static_cast<AdvancedParticle*>(l);
                    if (p->flags & kParticleEmitterBit) ++fadeOuts;
                }
                generic->updateParticleListGeneric(ParticleEmitter::updateFormAt(form));
                expectSameEmitters(special, generic);
            }
            releaseShapes(special);
            releaseShapes(generic);
            special->clearParticles();
            generic->clearParticles();
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(removed, 100u);
    EXPECT_GT(trails, 100u);
    EXPECT_GT(shapesKept, 100u);
    EXPECT_GT(fadeOuts, 100u);
}

}  // namespace
