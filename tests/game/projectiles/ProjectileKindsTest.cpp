// The projectile's look by kind: the kind table 0-21 (and a kind past it),
// the low effects setting, the arrow rules and the slash wave's sprites.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "game/combat/SVModel.h"
#include "game/projectiles/Projectile.h"
#include "tests/game/projectiles/ProjectileTestKit.h"

namespace keld {
namespace {

using test::ProjectileKit;

std::string rgbText(const float c[3]) {
    if (c[0] < 0.0f || c[1] < 0.0f || c[2] < 0.0f) return "def";
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", int(c[0]), int(c[1]), int(c[2]));
    return text;
}

// "p<type> size spacing extra colour" per particle trail, "d<kind> width
// colour" per drawn one, in order.
std::string trailsOf(const Projectile& p) {
    std::string out;
    char line[96];
    for (const GameProjectileTrail* t : p.trails) {
        if (!out.empty()) out += "; ";
        if (t->kind == -1) {
            std::snprintf(line, sizeof line, "p%d %g %g %g %s", t->particleType, double(t->width), double(t->spacing),
                          double(t->extra), rgbText(t->color).c_str());
        } else {
            std::snprintf(line, sizeof line, "d%d %g %s", t->kind, double(t->width), rgbText(t->color).c_str());
        }
        out += line;
    }
    return out;
}

// The flight flags as letters: fly-by, lands, faces flight, shadow, swept,
// follows the ground, flat hit.
std::string flagsOf(const Projectile& p) {
    std::string f;
    if (p.flyBy) f += 'b';
    if (p.collideWithGround) f += 'l';
    if (p.faceDirection) f += 'f';
    if (p.hasShadow) f += 's';
    if (p.sweepAgainstMesh) f += 'w';
    if (p.followGround) f += 'g';
    if (p.flatHitTest) f += 't';
    return f;
}

int modelsOf(const Projectile& p, const std::string& file) {
    int n = 0;
    for (int32_t i = 0; i < p.getNumChildren(); ++i) {
        auto* m = dynamic_cast<Model*>(p.getChildAt(i));
        n += m && m->modelName == file;
    }
    return n;
}

int spritesUnder(const DisplayObject& o) {
    int n = 0;
    for (int32_t i = 0; i < o.getNumChildren(); ++i) {
        const DisplayObject* c = o.getChildAt(i);
        n += dynamic_cast<const Sprite*>(c) != nullptr;
        n += spritesUnder(*c);
    }
    return n;
}

class ProjectileKindsTest : public ::testing::Test {
protected:
    ProjectileKindsTest() { archer = kit.archer(1, 0.0f, 0.0f); }
    Projectile* of(int32_t kind) {
        archer->weapon->projectileRef = kind;
        made.push_back(ProjectileKit::make(archer->weapon));
        return made.back();
    }
    ~ProjectileKindsTest() override {
        for (Projectile* p : made) p->destroy(false);
    }
    ProjectileKit kit;
    test::ShotCombatant* archer = nullptr;
    std::vector<Projectile*> made;
};

TEST_F(ProjectileKindsTest, EachKindHasItsRadiusFlagsColourTrailsAndExplosion) {
    struct Row {
        int32_t kind;
        const char* model;
        float scaleX, scaleZ, radius;
        const char* flags;
        int32_t tint;
        const char* trails;
        int32_t explosion;
        float explosionSize;
    };
    const char* arrow = "projectile_arrow.rkm2";
    const char* bomb = "projectile_bomb.rkm2";
    const Row rows[] = {
        {0, nullptr, 1, 1, 18, "l", -1, "p4 4 2 1 def", -1, 0},
        {1, arrow, 1, 1, 12, "blfsw", -1, "", -1, 0},
        {2, arrow, 1.5f, 2, 12, "blfsw", -1, "p4 7.5 3.75 1 def", -1, 0},
        {3, nullptr, 1, 1, 24, "fsw", 0xAAAAFF, "p11 3 3 1 aaaaff; d0 20 aaaaff", 1001, 0},
        {4, arrow, 1, 1, 12, "blfsw", -1, "p0 5 2.5 0 8888ff", -1, 0},
        {5, bomb, 1, 1, 0, "ls", -1, "p0 6 3 1 def", -1, 0},
        {6, nullptr, 1, 1, 24, "fs", -1, "p4 7.2 3.6 1.92 444444; d2 24 ff8b0d", -1, 0.5f},
        {7, bomb, 1, 1, 0, "ls", 0xAAAAFF, "p11 4 2 1 aaaaff", 1001, 0},
        {8, nullptr, 1, 1, 24, "fs", -1, "p15 4 2 1 ffffff; p9 20 10 2 ffffff", 1002, 0.5f},
        {9, nullptr, 1, 1, 24, "fs", -1, "p2 8 4 2 35a11a", 1003, 0.5f},
        {10, nullptr, 1, 1, 24, "fgt", -1, "d5 8 aaaa44", -1, 0},
        {11, nullptr, 1, 1, 24, "", 0xFFFFFF, "p11 8 4 1 ffffff", -2, 0},
        {12, nullptr, 1, 1, 24, "fgt", -1, "", -1, 0},
        {13, nullptr, 1, 1, 24, "", 0xC47FC4, "p11 8 4 1 c47fc4", -2, 0},
        {14, nullptr, 1, 1, 24, "", 0xA5B4D3, "", -2, 0},
        {15, bomb, 2, 2, 0, "ls", -1, "p2 16 8 2 cccccc", 1004, 0},
        {16, nullptr, 1, 1, 24, "fsw", 0x66FF66, "p11 3 3 1 66ff66; d0 20 66ff66", 1001, 0},
        {17, nullptr, 1, 1, 24, "", 0xE9E9B3, "", -2, 0},
        {18, bomb, 0.75f, 0.75f, 24, "bw", -1, "p2 12 4 2 2b2b2b", -1, 0},
        {19, arrow, 1.5f, 2, 12, "blfsw", -1, "p0 7.5 3.75 0 8888ff", -1, 0},
        {20, nullptr, 1, 1, 44, "fsg", 0xAACBF4, "p9 16 18 10 ffffff; p9 16 18 10 aacbf4", -1, 0},
        {21, bomb, 2, 2, 0, "ls", -1, "p2 16 8 2 bc957f", 1004, 0},
        // Past the table: the defaults.
        {22, nullptr, 1, 1, 12, "", -1, "", -1, 0},
    };
    for (const Row& row : rows) {
        Projectile* p = of(row.kind);
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        EXPECT_EQ(p->getClassName(), "Projectile");
        EXPECT_EQ(p->typeId, row.kind);
        if (row.model) {
            EXPECT_EQ(modelsOf(*p, row.model), 1);
        }
        EXPECT_FLOAT_EQ(p->scaleX, row.scaleX);
        EXPECT_FLOAT_EQ(p->scaleZ, row.scaleZ);
        EXPECT_FLOAT_EQ(p->radius, row.radius);
        EXPECT_EQ(flagsOf(*p), row.flags);
        EXPECT_EQ(p->tint(), row.tint);
        EXPECT_EQ(trailsOf(*p), row.trails);
        EXPECT_EQ(p->explosionEffect, row.explosion);
        EXPECT_FLOAT_EQ(p->explosionSize, row.explosionSize);
        EXPECT_EQ(p->hitSounds, row.kind == 2 ? std::vector<std::string>{"ballista_hit.wav"}
                                              : std::vector<std::string>{});
        EXPECT_EQ(spritesUnder(*p), row.kind == 20 ? 14 : 0);
    }
}

TEST_F(ProjectileKindsTest, BombsThatShootThroughHitWithRadius24) {
    archer->weapon->shootThrough = 1.0f;
    for (int32_t kind : {5, 15, 21}) EXPECT_FLOAT_EQ(of(kind)->radius, 24.0f) << kind;
    EXPECT_FLOAT_EQ(of(7)->radius, 0.0f);
}

TEST_F(ProjectileKindsTest, LowEffectsDoubleTheMarkedSpacingsAndDrawPlainArrowAndBombTrails) {
    kit.h.state.profile["effectsSetting"] = 0;
    EXPECT_EQ(trailsOf(*of(3)), "p11 3 6 1 aaaaff; d0 20 aaaaff");
    EXPECT_EQ(trailsOf(*of(4)), "p1 5 5 0 8888ff");
    EXPECT_EQ(trailsOf(*of(5)), "p1 6 6 1 def");
    // The ballista's own trail only with effects.
    EXPECT_EQ(trailsOf(*of(2)), "");
    EXPECT_EQ(trailsOf(*of(8)), "p15 4 4 1 ffffff; p9 20 10 2 ffffff");
    EXPECT_EQ(trailsOf(*of(18)), "p2 12 8 2 2b2b2b");
    EXPECT_EQ(trailsOf(*of(20)), "p9 16 36 10 ffffff; p9 16 36 10 aacbf4");
    // Unmarked spacings stay.
    EXPECT_EQ(trailsOf(*of(9)), "p2 8 4 2 35a11a");
}

TEST_F(ProjectileKindsTest, ArrowRulesPickTheTrailByShooterAndWeapon) {
    // Plain arrow: none.
    EXPECT_EQ(trailsOf(*of(1)), "");
    // Straight arrows (ability 127) in the shooter's table: blue.
    archer->abilityTable[127] = TypedReference<GameWeapon>(archer->weapon);
    EXPECT_EQ(trailsOf(*of(1)), "p0 5 2.5 0 8888ff");
    archer->abilityTable.clear();
    // A graybeard's arrows: the default colour.
    archer->typeId = 1008;
    EXPECT_EQ(trailsOf(*of(1)), "p0 5 2.5 0 def");
    archer->typeId = 1009;
    EXPECT_EQ(trailsOf(*of(2)), "p0 7.5 3.75 0 def");
    archer->typeId = 0;
    archer->addStatModification("graybeard", "hpRegen", false, -1, 1.0f, 0.0f);
    EXPECT_EQ(trailsOf(*of(1)), "p0 5 2.5 0 def");
    archer->removeStatModificationsFrom("graybeard");
    // Forest magic on the weapon: green, an energy burst, its one trail.
    archer->weapon->addStatModification("forestMagic", "range", false, -1, 1.0f, 0.0f);
    Projectile* magic = of(4);
    EXPECT_EQ(magic->tint(), 0x44FF44);
    EXPECT_EQ(magic->explosionEffect, 1001);
    EXPECT_EQ(trailsOf(*magic), "p17 5 2.5 1 44ff44");
}

TEST_F(ProjectileKindsTest, ASlashWaveSpinsItsSevenLayersAtOneLocalSpeed) {
    const int32_t draws = test::CombatHarness::syncDraws([&] { of(20); });
    EXPECT_EQ(draws, 0);
    Projectile* wave = made.back();
    ASSERT_EQ(wave->slashLayers.size(), 7u);
    EXPECT_GE(std::abs(wave->slashSpin), 16.0f);
    EXPECT_LE(std::abs(wave->slashSpin), 24.0f);
    for (int32_t i = 0; i < 7; ++i) {
        DisplayObject* layer = wave->slashLayers[size_t(i)].get();
        ASSERT_NE(layer, nullptr);
        EXPECT_FLOAT_EQ(layer->z, 48.0f - 8.0f * float(i));
        EXPECT_EQ(spritesUnder(*layer), 2);
        const float f = 0.2f + 0.02f * float(i * i);
        auto* first = dynamic_cast<Sprite*>(layer->getChildAt(0));
        ASSERT_NE(first, nullptr);
        EXPECT_FLOAT_EQ(first->alpha, f);
        EXPECT_FLOAT_EQ(first->scaleY, 3.0f * f);
        EXPECT_FLOAT_EQ(first->rotationX, -90.0f);
    }
}

}  // namespace
}  // namespace keld
