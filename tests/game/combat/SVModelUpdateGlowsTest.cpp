// The combatant update's glows and burning on the kit: Rage in the hands,
// the magic and runic-curse glows, the fire's flame with its stop put off
// once a second, and the green particles of other damage over time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/battle/Game3DEnvironment.h"
#include "game/abilities/SVAbility.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/skills/SkillData.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

// Every particle, burst and row spawned on the shared system, with its colour.
class GlowRecorder : public SingleParticleEffects {
public:
    struct Spawn {
        char kind;  // 'p' one particle, 'b' a burst, 'r' a row
        uint32_t type;
        int32_t count;
        int32_t r, g, b;
        float size;
        Vector3 at, to;
        float spacing;
    };
    GlowRecorder() : kept_(Game3DEnvironment::sharedNormalParticles) { Game3DEnvironment::sharedNormalParticles = this; }
    ~GlowRecorder() override { Game3DEnvironment::sharedNormalParticles = kept_; }
    GlowRecorder(const GlowRecorder&) = delete;
    GlowRecorder& operator=(const GlowRecorder&) = delete;

    Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                            float, float, float) override {
        spawns.push_back({'p', type, 1, r, g, b, size, {x, y, z}, {}, 0.0f});
        return nullptr;
    }
    void spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                    float z, float spread, float, float, float, float) override {
        spawns.push_back({'b', type, count, r, g, b, size, {x, y, z}, {}, spread});
    }
    void spawnRow(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x0, float y0, float z0,
                  float x1, float y1, float z1, float spacing, float, float, float, float, float, float) override {
        spawns.push_back({'r', type, 1, r, g, b, size, {x0, y0, z0}, {x1, y1, z1}, spacing});
    }
    // The spawns of one particle type.
    std::vector<Spawn> of(uint32_t type) const {
        std::vector<Spawn> out;
        for (const Spawn& s : spawns) {
            if (s.type == type) out.push_back(s);
        }
        return out;
    }
    std::vector<Spawn> spawns;

private:
    SingleParticleEffects* kept_;
};

class SVModelUpdateGlowsTest : public ::testing::Test {
protected:
    SVModelUpdateGlowsTest() : h(37, 30.0f) {}
    test::StandInCombatant* fighter(int32_t team = 1, float x = 0.0f) {
        auto* c = h.readyToMove(h.spawn(test::StandIn::Melee, team, x, 0.0f));
        c->setStat("hpStat", 1000.0f);
        c->maxHp = 1000.0f;
        c->hp = 1000.0f;
        return c;
    }
    test::CombatHarness h;
};

// While Rage lasts each hand glows in its colour: one particle, then a
// streak from the point of the frame before. Local draws only.
TEST_F(SVModelUpdateGlowsTest, RageGlowsInBothHandsAndStreaksFromTheFrameBefore) {
    auto* c = fighter();
    ASSERT_TRUE(c->hasAttachPoint("l_hand"));
    ASSERT_TRUE(c->hasAttachPoint("r_hand"));
    c->setScale(1.5f, 1.5f, 1.5f);
    auto* rage = new SVAbility(119, 1);
    c->addWeapon(rage, false);
    GlowRecorder glow;
    h.step(1);
    EXPECT_TRUE(glow.of(17).empty()) << "not raging";

    rage->activate();
    ASSERT_EQ(c->activeSkillsById.count(119), 1u);
    const int32_t synced = test::CombatHarness::syncDraws([&] { h.step(1); });
    EXPECT_EQ(synced, 0);
    const std::vector<GlowRecorder::Spawn> first = glow.of(17);
    ASSERT_EQ(first.size(), 2u);
    for (const auto& s : first) {
        EXPECT_EQ(s.kind, 'p');
        EXPECT_EQ((std::vector<int32_t>{s.r, s.g, s.b}), (std::vector<int32_t>{0xCC, 0x22, 0x22}));
        EXPECT_FLOAT_EQ(s.size, 15.0f);
    }
    glow.spawns.clear();
    h.step(1);
    const std::vector<GlowRecorder::Spawn> second = glow.of(17);
    ASSERT_EQ(second.size(), 2u);
    for (size_t hand = 0; hand < 2; ++hand) {
        EXPECT_EQ(second[hand].kind, 'r') << hand;
        EXPECT_EQ(second[hand].at, first[hand].at) << "from the frame before, hand " << hand;
    }
    // Over: nothing, and the next Rage starts again from single particles.
    rage->deactivate();
    glow.spawns.clear();
    h.step(1);
    EXPECT_TRUE(glow.of(17).empty());
    rage->activate();
    h.step(1);
    ASSERT_EQ(glow.of(17).size(), 2u);
    EXPECT_EQ(glow.of(17)[0].kind, 'p');
    rage->deactivate();
}

// A blue glow at twice the centre offset while a mana mark with a live
// owner or extra magic damage lasts; none for the dead.
TEST_F(SVModelUpdateGlowsTest, TheMagicGlowFollowsTheManaMarkAndExtraMagicDamage) {
    struct Row {
        const char* name;
        float extra;
        bool mark;
        bool ownerGone;
        bool dead;
        bool glows;
    };
    for (const Row& row : {Row{"nothing", 0.0f, false, false, false, false},
                           Row{"extra magic damage", 0.5f, false, false, false, true},
                           Row{"a mana mark", 0.0f, true, false, false, true},
                           Row{"a mark whose owner is gone", 0.0f, true, true, false, false},
                           Row{"dead", 0.5f, false, false, true, false}}) {
        auto* c = fighter();
        c->centerOffset[1] = 12.0f;
        auto* mage = fighter(2, 200.0f);
        auto* mark = new SkillData(635, 2, 1);
        mark->owner.reset(mage);
        if (row.mark) c->manaMarker.reset(mark);
        if (row.ownerGone) mark->owner.reset();
        c->extraMagicDamageModifier = row.extra;
        if (row.dead) {
            c->animateDeath = 0;
            c->removeAfterDeath = 0;
            c->die();
        }
        GlowRecorder glow;
        h.step(1);
        const std::vector<GlowRecorder::Spawn> blue = glow.of(17);
        EXPECT_EQ(blue.size(), row.glows ? 1u : 0u) << row.name;
        if (row.glows && blue.size() == 1) {
            EXPECT_EQ(blue[0].count, 1) << row.name;
            EXPECT_EQ((std::vector<int32_t>{blue[0].r, blue[0].g, blue[0].b}), (std::vector<int32_t>{68, 68, 170}));
            EXPECT_FLOAT_EQ(blue[0].size, 10.0f);
            EXPECT_FLOAT_EQ(blue[0].at.y, c->y + 24.0f) << row.name;
        }
        c->destroy();
        mage->destroy();
        mark->destroy();
        h.step(1);
    }
}

// The runic curse glows yellow while its modification lasts; then the flag goes.
TEST_F(SVModelUpdateGlowsTest, TheRunicCurseGlowsWhileItsModificationLasts) {
    auto* c = fighter();
    c->runicCurseGlow = 1;
    c->addStatModification("runicCurse", "armorPiercingStat", false, -1, 1.0f, 0.0f);
    GlowRecorder glow;
    h.step(2);
    const std::vector<GlowRecorder::Spawn> yellow = glow.of(17);
    ASSERT_EQ(yellow.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{yellow[0].r, yellow[0].g, yellow[0].b}), (std::vector<int32_t>{170, 170, 68}));
    EXPECT_EQ(c->runicCurseGlow, 1);
    c->removeStatModificationsFrom("runicCurse");
    glow.spawns.clear();
    h.step(2);
    EXPECT_TRUE(glow.of(17).empty());
    EXPECT_EQ(c->runicCurseGlow, 0);
}

FlameEffect* fireFlame(SVModel& c) {
    const auto it = c.namedEffects.find("fireBlast");
    return it == c.namedEffects.end() ? nullptr : dynamic_cast<FlameEffect*>(it->second.get());
}

// More than half a second of fire keeps one flame on the body; on each tick
// frame its stop moves to the fire's end, so a renewed fire burns on.
TEST_F(SVModelUpdateGlowsTest, FireKeepsOneFlameWhoseStopFollowsTheFire) {
    auto* c = fighter();
    h.battle.tick = 5;
    c->addDamageOverTime("fireBlast", 3, 2.0f, 0.1f, 0.1f, 1.0f, nullptr);
    h.step(1);
    FlameEffect* flame = fireFlame(*c);
    ASSERT_NE(flame, nullptr);
    EXPECT_FLOAT_EQ(flame->flameSize, c->radius * 0.65f);
    EXPECT_FLOAT_EQ(flame->flameStrength, 0.25f);
    const Reference held(flame);
    h.step(15);
    EXPECT_EQ(fireFlame(*c), flame) << "one flame, kept";
    // Renewed at 0.5 s for 3 s more: the next tick frame puts the stop off.
    c->addDamageOverTime("fireBlast", 3, 3.0f, 0.1f, 0.1f, 1.0f, nullptr);
    h.battle.tick = 0;
    h.step(1);
    h.battle.tick = 5;
    h.step(60);  // 2.5 s: past the first fire's end
    ASSERT_TRUE(held.get());
    EXPECT_FALSE(flame->isStopping(true));
    h.step(40);  // 3.8 s: the renewed fire is out
    EXPECT_TRUE(!held.get() || flame->isStopping(true) || flame->isFinished());
}

// Other damage over time: two green particles (four with full effects) on
// the tick frame at half the centre height; a fire of half a second or
// less shows nothing.
TEST_F(SVModelUpdateGlowsTest, OtherDamageOverTimeShowsGreenParticlesOnTheTick) {
    struct Row {
        const char* name;
        const char* record;
        float seconds;
        int32_t effects;
        int32_t count;
    };
    for (const Row& row : {Row{"poison", "poison", 3.0f, 0, 2}, Row{"poison, full effects", "poison", 3.0f, 1, 4},
                           Row{"a short fire", "fireBlast", 0.4f, 0, 0}}) {
        auto* c = fighter();
        c->centerOffset[1] = 20.0f;
        h.state.profile["effectsSetting"] = row.effects;
        c->addDamageOverTime(row.record, 3, row.seconds, 0.1f, 0.1f, 1.0f, nullptr);
        GlowRecorder glow;
        h.battle.tick = 5;
        h.step(2);
        EXPECT_TRUE(glow.of(2).empty()) << row.name;
        h.battle.tick = 0;
        h.step(1);
        const std::vector<GlowRecorder::Spawn> green = glow.of(2);
        EXPECT_EQ(fireFlame(*c), nullptr) << row.name;
        if (row.count == 0) {
            EXPECT_TRUE(green.empty()) << row.name;
        } else {
            ASSERT_EQ(green.size(), 1u) << row.name;
            EXPECT_EQ(green[0].count, row.count) << row.name;
            EXPECT_EQ((std::vector<int32_t>{green[0].r, green[0].g, green[0].b}),
                      (std::vector<int32_t>{0x35, 0xA1, 0x1A}));
            EXPECT_FLOAT_EQ(green[0].size, c->radius * 0.5f);
            EXPECT_NEAR(green[0].at.y, c->y + 10.0f, 1e-3f) << row.name;
        }
        c->destroy();
        h.step(1);
    }
    h.state.profile.erase("effectsSetting");
    h.battle.tick = 0;
}

}  // namespace
}  // namespace keld
