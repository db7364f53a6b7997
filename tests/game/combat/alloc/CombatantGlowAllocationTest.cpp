// The update's glows stay off the heap on a steady frame: Rage's hand
// streaks and the magic and runic-curse glows.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/battle/Game3DEnvironment.h"
#include "game/abilities/SVAbility.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

// Counts what it is asked to spawn and makes nothing.
class CountingParticles : public SingleParticleEffects {
public:
    CountingParticles() : kept_(Game3DEnvironment::sharedNormalParticles) {
        Game3DEnvironment::sharedNormalParticles = this;
    }
    ~CountingParticles() override { Game3DEnvironment::sharedNormalParticles = kept_; }
    CountingParticles(const CountingParticles&) = delete;
    CountingParticles& operator=(const CountingParticles&) = delete;
    Particle* spawnParticle(uint32_t, int32_t, int32_t, int32_t, float, float, float, float, float, float,
                            float) override {
        ++spawned;
        return nullptr;
    }
    void spawnBurst(uint32_t, int32_t, int32_t, int32_t, int32_t, float, float, float, float, float, float, float,
                    float, float) override {
        ++spawned;
    }
    void spawnRow(uint32_t, int32_t, int32_t, int32_t, float, float, float, float, float, float, float, float,
                  float, float, float, float, float, float) override {
        ++spawned;
    }
    int32_t spawned = 0;

private:
    SingleParticleEffects* kept_;
};

TEST(CombatantGlowAllocation, RageAndTheMagicGlowsAllocateNothing) {
    test::CombatHarness h{19, 30.0f};
    auto* c = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f);
    c->endStun();
    c->movement->navMesh = nullptr;
    auto* rage = new SVAbility(119, 1);
    c->addWeapon(rage, false);
    rage->activate();
    c->extraMagicDamageModifier = 0.5f;
    c->runicCurseGlow = 1;
    c->addStatModification("runicCurse", "armorPiercingStat", false, -1, 1.0f, 0.0f);
    CountingParticles particles;
    h.battle.calls.reserve(16);
    for (int i = 0; i < 5; ++i) c->update();
    ASSERT_EQ(c->activeSkillsById.count(119), 1u);
    // Rage (2 s) lasts through the counter's warm-up run and the counted one.
    const int32_t before = particles.spawned;
    EXPECT_EQ(countAllocations(
                  [&] {
                      for (int i = 0; i < 10; ++i) {
                          // The battle double's call lines: cleared, their room stays.
                          h.battle.calls.clear();
                          c->update();
                      }
                  },
                  1),
              0);
    // Two hands, the magic glow and the curse's, each of the twenty frames.
    EXPECT_EQ(particles.spawned - before, 80);
    EXPECT_EQ(c->activeSkillsById.count(119), 1u);
    rage->deactivate();
}

}  // namespace
}  // namespace keld
