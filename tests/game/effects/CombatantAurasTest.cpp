// Auras on combatants in the effects kit with a battle world (its shared
// spark particles) and the game's effects installed: fake combatants of
// radius 20 with their centre 20 high. Charge glows, shields, taunts, the
// four-layer status auras on both aura rings, charge rings, charging orbs
// and named-effect removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "support/EffectSoundBundle.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

template <class E>
std::vector<E*> auraChildrenOf(const DisplayObject& parent) {
    std::vector<E*> out;
    for (int32_t i = 0; i < parent.getNumChildren(); ++i) {
        if (auto* e = dynamic_cast<E*>(parent.getChildAt(i))) out.push_back(e);
    }
    return out;
}

class CombatantAurasTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        installGameEffects();
        world_ = new Game3DEnvironment();
    }
    void TearDown() override {
        world_->destroy();
        uninstallGameEffects();
        EffectKitTest::TearDown();
    }
    test::FakeCombatant* fighterAt(float x, float y, float z) {
        auto* f = kit().add(new test::FakeCombatant(), x, y, z);
        f->radius = 20.0f;
        f->centerOffset[1] = 20.0f;
        return f;
    }
    Layer3D& layer() { return kit().layer3D(); }
    template <class E>
    std::vector<E*> named(const std::string& name) {
        std::vector<E*> out;
        for (E* e : auraChildrenOf<E>(layer())) {
            if (e->getName() == name) out.push_back(e);
        }
        return out;
    }
    static AuraEffect* auraOf(Game3DModel* f) { return dynamic_cast<AuraEffect*>(f->getAuraEffect()); }

    Game3DEnvironment* world_ = nullptr;
};

TEST_F(CombatantAurasTest, AChargeGlowsByItsStrength) {
    struct Row {
        float strength;
        int particles;
        float minSize, maxSize;
    };
    const Row rows[] = {{1.0f, 8, 1.5f, 1.5f}, {0.5f, 4, 0.9f, 0.9f}, {-1.0f, 0, 1.2f, 1.5f}};
    for (const Row& row : rows) {
        auto* f = fighterAt(0, 0, 0);
        SingleParticleEffects* sparks = Game3DModel::sharedSparkEffects;
        ASSERT_NE(sparks, nullptr);
        sparks->clearAllParticles();
        spawnChargeEffect(f, 0, -1, row.strength);
        const ParticleCensus c = particleCensus(*sparks);
        // Each streak has its crossed quad.
        EXPECT_EQ(c.count(14), 2 * row.particles) << "strength " << row.strength;
        const AuraRecord* glow = auraOf(f)->findAura("charge1");
        ASSERT_NE(glow, nullptr) << "strength " << row.strength;
        EXPECT_GE(glow->size, row.minSize - 1e-5f) << "strength " << row.strength;
        EXPECT_LE(glow->size, row.maxSize + 1e-5f) << "strength " << row.strength;
        EXPECT_EQ(glow->type, 2u);
        EXPECT_FLOAT_EQ(glow->color.x, 255.0f) << "-1 is white";
    }
    auto* f = fighterAt(0, 0, 0);
    spawnChargeEffect(f, 0, -1, 0.0f);
    EXPECT_FALSE(auraOf(f)->hasAura("charge1")) << "strength 0 makes nothing";
    kit().stepFrames(2);
    EXPECT_FALSE(auraOf(f)->hasAura("charge1")) << "gone within a frame once not called";
}

TEST_F(CombatantAurasTest, ShieldsOfOneNameEndTogether) {
    auto* f = fighterAt(0, 0, 0);
    const std::string name = f->getIdString() + "shield";
    ShieldAuraEffect* a = addShieldAura(f, "shield", 0x3366FF, false, 40.0f);
    ShieldAuraEffect* b = addShieldAura(f, "shield", 0x3366FF, false, 40.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(named<ShieldAuraEffect>(name).size(), 2u);
    EXPECT_FLOAT_EQ(a->scaleY, 0.5f) << "not sized from the model: flattened";
    EXPECT_FLOAT_EQ(a->getSize(), 1.0f);
    EXPECT_FLOAT_EQ(a->height, 40.0f);
    TypedReference<ShieldAuraEffect> ra(a), rb(b);
    EXPECT_TRUE(removeShieldAura(f, "shield"));
    EXPECT_TRUE(named<ShieldAuraEffect>(name).empty());
    EXPECT_FALSE(removeShieldAura(f, "shield")) << "nothing left of that name";
    kit().stepFrames(90);
    EXPECT_FALSE(ra) << "faded and released";
    EXPECT_FALSE(rb);

    ShieldAuraEffect* sized = addShieldAura(f, "big", -1, true, 5.0f);
    ASSERT_NE(sized, nullptr);
    EXPECT_FLOAT_EQ(sized->getSize(), 1.25f * 20.0f / 40.0f);
    EXPECT_FLOAT_EQ(sized->scaleY, 1.0f);
    EXPECT_EQ(addShieldAura(nullptr, "x", -1, true, 1.0f), nullptr);
}

TEST_F(CombatantAurasTest, ATauntBurstsAndRegistersItsAuraUntilRemoved) {
    auto* f = fighterAt(10, 0, 0);
    const int32_t bursts = int32_t(auraChildrenOf<EnergyExplosionEffect>(layer()).size());
    addTauntAura("taunt", f, 0xFF0000, 0x00FF00);
    const auto burst = auraChildrenOf<EnergyExplosionEffect>(layer());
    ASSERT_EQ(int32_t(burst.size()), bursts + 1);
    EXPECT_FLOAT_EQ(burst.back()->getSize(), 0.7f);
    const auto auras = named<AuraEffect>(f->getIdString() + "taunt");
    ASSERT_EQ(auras.size(), 1u);
    AuraEffect* aura = auras[0];
    EXPECT_FLOAT_EQ(aura->getSize(), 0.75f);
    struct Layer {
        const char* name;
        uint32_t type;
        float size;
    };
    for (const Layer& l : {Layer{"tauntlight", 6, 1.0f}, Layer{"tauntswirl", 8, 0.75f}, Layer{"tauntcharge", 11, 0.75f}}) {
        const AuraRecord* r = aura->findAura(l.name);
        ASSERT_NE(r, nullptr) << l.name;
        EXPECT_EQ(r->type, l.type) << l.name;
        EXPECT_FLOAT_EQ(r->size, l.size) << l.name;
    }
    EXPECT_EQ(f->namedEffects["taunt"].get(), aura);

    TypedReference<AuraEffect> held(aura);
    removeTauntAura("taunt", f);
    EXPECT_TRUE(aura->getName().empty());
    EXPECT_TRUE(aura->isStopping(true));
    EXPECT_EQ(f->namedEffects.count("taunt"), 0u);
    EXPECT_EQ(f->calls.back(), "eraseNamedEffect taunt");
    kit().stepFrames(120);
    EXPECT_FALSE(held) << "released after its fade";

    // Not a combatant of the game: the aura without a registration.
    auto* plain = kit().add(new Game3DModel());
    addTauntAura("taunt", plain, -1, -1);
    EXPECT_EQ(named<AuraEffect>(plain->getIdString() + "taunt").size(), 1u);
    removeTauntAura("taunt", plain);
    EXPECT_TRUE(named<AuraEffect>(plain->getIdString() + "taunt").empty());
}

TEST_F(CombatantAurasTest, StatusAurasTakeFourLayersOnTheGroundAndTwoOnAWall) {
    struct Row {
        float y;
        bool dead;
        std::vector<std::string> names;
    };
    const Row rows[] = {{0.0f, false, {"s1", "s2", "s3", "s4"}}, {120.0f, false, {"s1", "s2"}}, {0.0f, true, {}}};
    for (const Row& row : rows) {
        auto* f = fighterAt(0, row.y, 0);
        f->dead = row.dead ? 1 : 0;
        addModelAura("s", f, 0x00FF00, 5.0f);
        AuraEffect* aura = auraOf(f);
        ASSERT_NE(aura, nullptr);
        std::vector<std::string> got;
        for (const auto& [name, record] : aura->auras()) got.push_back(name);
        EXPECT_EQ(got, row.names) << "y " << row.y << " dead " << row.dead;
        if (!row.dead && row.y == 0.0f && aura->hasAura("s3") && aura->hasAura("s4")) {
            EXPECT_EQ(aura->findAura("s3")->type, 14u);
            EXPECT_EQ(aura->findAura("s4")->type, 12u);
            EXPECT_FLOAT_EQ(aura->findAura("s4")->size, aura->getSize());
        }
        aura->addAura("other", 6, 1, 1, 1, 1.0f, 0.0f, -1.0f, 0.0f);
        removeModelAura("s", f);
        ASSERT_EQ(aura->auraCount(), 1) << "y " << row.y;
        EXPECT_TRUE(aura->hasAura("other"));
    }
}

TEST_F(CombatantAurasTest, SecondAurasGoOnTheRingAuraOnly) {
    auto* f = fighterAt(0, 0, 0);
    addModelSecondAura("g", f, 0xFFFFFF, 5.0f);
    EXPECT_EQ(auraOf(f)->auraCount(), 0) << "nothing without a ring aura";
    auto* ring = kit().add(new AuraEffect(1.0f));
    f->glowAura = ring;
    addModelSecondAura("g", f, 0xFFFFFF, 5.0f);
    EXPECT_EQ(ring->auraCount(), 4);
    EXPECT_EQ(auraOf(f)->auraCount(), 0);
    removeModelSecondAura("g", f);
    EXPECT_EQ(ring->auraCount(), 0);
    auto* plain = kit().add(new Game3DModel());
    addModelSecondAura("g", plain, 0xFFFFFF, 5.0f);
    removeModelSecondAura("g", plain);
}

TEST_F(CombatantAurasTest, AChargeRingFollowsWidensAndGoesInASecond) {
    auto* f = fighterAt(30, 0, 0);
    const auto before = auraChildrenOf<AuraEffect>(layer()).size();
    spawnChargeRing(f, 0xFFAA00);
    const auto rings = auraChildrenOf<AuraEffect>(layer());
    ASSERT_EQ(rings.size(), before + 1);
    AuraEffect* ring = rings.back();
    EXPECT_FLOAT_EQ(ring->getSize(), 0.72f);
    for (const char* n : {"charge1", "charge2", "charge3"}) {
        ASSERT_TRUE(ring->hasAura(n)) << n;
        EXPECT_EQ(ring->findAura(n)->type, 28u);
    }
    TypedReference<AuraEffect> held(ring);
    kit().stepFrames(15);
    ASSERT_TRUE(held);
    EXPECT_GT(ring->scaleX, 1.0f);
    EXPECT_LT(ring->alpha, 1.0f);
    EXPECT_NEAR(ring->getPosition().x, 30.0f, 1e-3f);
    kit().stepFrames(20);
    EXPECT_FALSE(held) << "gone after its second";
}

TEST_F(CombatantAurasTest, AChargingOrbGrowsBurstsOnceAndFades) {
    EffectSoundBundle sounds({"magic-spell-impact4.wav"});
    auto bursts = [&] { return int32_t(auraChildrenOf<EnergyExplosionEffect>(layer()).size()); };
    AuraEffect* orb = updateChargingOrb("orb", 0x88CCFF, 2.0f, 0.2f);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->parent, world_);
    EXPECT_FLOAT_EQ(orb->findAura("c2")->size, 0.4f);
    EXPECT_EQ(updateChargingOrb("orb", 0x88CCFF, 2.0f, 0.6f), orb);
    EXPECT_FLOAT_EQ(orb->findAura("c2")->size, 1.2f);
    EXPECT_FLOAT_EQ(orb->findAura("c3")->size, 1.44f);
    EXPECT_TRUE(sounds.takePlaying().empty());
    const int32_t before = bursts();
    EXPECT_EQ(updateChargingOrb("orb", 0x88CCFF, 2.0f, 1.0f), orb);
    EXPECT_EQ(bursts(), before + 1);
    EXPECT_FALSE(orb->hasAura("c1"));
    const auto heard = sounds.takePlaying();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "magic-spell-impact4.wav");
    EXPECT_EQ(updateChargingOrb("orb", 0x88CCFF, 2.0f, 1.5f), orb) << "capped at 1";
    EXPECT_EQ(bursts(), before + 1) << "bursts once";
    EXPECT_TRUE(sounds.takePlaying().empty());
    EXPECT_FLOAT_EQ(orb->getSize(), 2.0f);
    TypedReference<AuraEffect> held(orb);
    EXPECT_EQ(updateChargingOrb("orb", 0x88CCFF, 2.0f, 0.0f), nullptr);
    EXPECT_TRUE(orb->getName().empty());
    EXPECT_TRUE(orb->isStopping(true));
    kit().stepFrames(150);
    world_->update();
    EXPECT_FALSE(held) << "faded and released";
}

TEST_F(CombatantAurasTest, NamedEffectsAreRemovedByNameOnly) {
    const int32_t children = world_->getNumChildren();
    removeNamedEffect("nobody", false);
    removeNamedEffect("", true);
    EXPECT_EQ(world_->getNumChildren(), children);
    AuraEffect* fading = updateChargingOrb("a", -1, 1.0f, 0.5f);
    AuraEffect* gone = updateChargingOrb("b", -1, 1.0f, 0.5f);
    ASSERT_NE(fading, nullptr);
    ASSERT_NE(gone, nullptr);
    removeNamedEffect("a", false);
    EXPECT_TRUE(fading->isStopping(true));
    EXPECT_TRUE(fading->getName().empty());
    TypedReference<AuraEffect> held(gone);
    removeNamedEffect("b", true);
    kit().stepFrames(1);
    EXPECT_FALSE(held) << "destroyed at the end of the frame";
}

}  // namespace
}  // namespace keld::testing
