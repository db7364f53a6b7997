// Hit feedback of the fighter: the point on its body the effects share,
// blood, sparks, floating numbers; and the battle-effects seam they draw
// through.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterEffectsDouble.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// The spark system's calls, with the particles it really makes.
class RecordingSparks : public SingleParticleEffects {
public:
    struct Spawn {
        std::string kind;  // "one", "burst", "explosion"
        uint32_t type;
        int32_t count;
        int32_t r, g, b;
        float size, x, y, z, spread;
        std::vector<float> velocity;  // explosion: min x, y, z, max x, y, z
        Particle* particle = nullptr;
    };
    Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                            float ex, float ey, float ez) override {
        Particle* p = SingleParticleEffects::spawnParticle(type, r, g, b, size, x, y, z, ex, ey, ez);
        if (!inner_) spawns.push_back({"one", type, 1, r, g, b, size, x, y, z, 0.0f, {}, p});
        return p;
    }
    void spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                    float z, float spread, float ex, float ey, float ez, float strength) override {
        spawns.push_back({"burst", type, count, r, g, b, size, x, y, z, spread, {}});
        inner_ = true;
        SingleParticleEffects::spawnBurst(type, count, r, g, b, size, x, y, z, spread, ex, ey, ez, strength);
        inner_ = false;
    }
    void spawnExplosion(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                        float z, float vxMin, float vyMin, float vzMin, float unused, float vxMax, float vyMax,
                        float vzMax, float spread, float strength) override {
        spawns.push_back({"explosion", type, count, r, g, b, size, x, y, z, spread,
                          {vxMin, vyMin, vzMin, vxMax, vyMax, vzMax}});
        inner_ = true;
        SingleParticleEffects::spawnExplosion(type, count, r, g, b, size, x, y, z, vxMin, vyMin, vzMin, unused,
                                              vxMax, vyMax, vzMax, spread, strength);
        inner_ = false;
    }
    std::vector<Spawn> spawns;

private:
    bool inner_ = false;
};

// The harness fighter: radius 10, centre 20 up, at the origin on the
// ground, spawn stun over; the recording effects, a blood effect and a
// spark system published as the battle world would.
class FighterHitFeedbackTest : public ::testing::Test {
protected:
    FighterHitFeedbackTest() {
        f = h.spawn(1, 0.0f, 0.0f);
        f->endStun();
        f->radius = 10.0f;
        f->centerOffset[0] = 0.0f;
        f->centerOffset[1] = 20.0f;
        f->centerOffset[2] = 0.0f;
        f->setPosition(0.0f, 0.0f, 0.0f);
        blood = new Effect(1.0f, 1.0f);
        sparks = new RecordingSparks();
        Game3DModel::sharedBloodEffects = blood;
        Game3DModel::sharedSparkEffects = sparks;
    }
    ~FighterHitFeedbackTest() override {
        Game3DModel::sharedBloodEffects = nullptr;
        Game3DModel::sharedSparkEffects = nullptr;
        Game3DModel::floatingTextStyle.clear();
        blood->destroy();
        sparks->destroy();
        for (GameWeapon* w : weapons) w->destroy(false);
    }
    GameWeapon* weapon(int32_t sparkStyle, int32_t useKind = GameWeapon::kPlainWeapon) {
        auto* w = new GameWeapon();
        w->hitSparkStyle = sparkStyle;
        w->useKind = useKind;
        weapons.push_back(w);
        return w;
    }
    void newUpdate() {
        f->hitEffectPoint[0] = f->hitEffectPoint[1] = f->hitEffectPoint[2] = 0.0f;
        f->bleedCooldownFrames = 0;
    }

    FighterHarness h{11};
    test::RecordingFighterEffects effects;
    Game3DModel* f = nullptr;
    Effect* blood = nullptr;
    RecordingSparks* sparks = nullptr;
    std::vector<GameWeapon*> weapons;
};

TEST(FighterHitFeedbackSeamTest, WithoutAnEffectsModuleTheBattleEffectsMakeNothingAndDrawNothing) {
    IFighterEffects& fx = fighterEffects();
    EXPECT_EQ(fx.makeBloodEffects(), nullptr);
    EXPECT_EQ(fx.makeShootingEffects(1.0f), nullptr);
    EXPECT_EQ(fx.makeEnvironmentEffects(nullptr, 0.75f, 0.5f, 0.35f), nullptr);
    EXPECT_EQ(fx.makeLightningEffect(0, 0, 0, 1, 1, 1, 2), nullptr);
    EXPECT_EQ(fx.makeSwirlingEnergyEffect(3.0f, 0.1f), nullptr);
    // The draw calls take a missing effect without failing.
    fx.emitBlood(nullptr, 12, 0, 0, 0, 18, 154, 33, 15, 1, -1);
    fx.addBolt(nullptr, 1, 2, 3, 0, 0, 0, 1, 1, 1, 2, 1, 0.3f);
    fx.setLightningLook(nullptr, 0xff0000, 0x00ff00, 0.9f, 2, 1, 1, 999999, 0.1f);
    fx.fadeOutAfter(nullptr, 0.5f);
    fx.spawnImpactExplosion(0, -1, 0, 0, 0, 1, 0);
    fx.spawnEnergyExplosion(0xff0000, 0x00ff00, 0, 0, 0, 1, 0);
}

TEST(FighterHitFeedbackSeamTest, TheRecordingEffectsKeepEveryCallInOrderAndPutTheDefaultBack) {
    {
        test::RecordingFighterEffects fx;
        fx.makeEffects = true;
        EXPECT_EQ(&fighterEffects(), &fx);
        Effect* made = fighterEffects().makeBloodEffects();
        ASSERT_NE(made, nullptr);
        fighterEffects().emitBlood(made, 12, 1, 2, 3, 18, 154, 33, 15, 1, -1);
        fighterEffects().spawnImpactExplosion(0, -1, 4, 5, 6, 0.5f, 0.2f);
        Effect* swirl = fighterEffects().makeSwirlingEnergyEffect(3.0f, 0.1f);
        fighterEffects().fadeOutAfter(swirl, 0.4f);
        std::vector<std::string> names;
        for (const auto& c : fx.log) names.push_back(c.name);
        EXPECT_EQ(names, (std::vector<std::string>{"makeBloodEffects", "emitBlood", "spawnImpactExplosion",
                                                   "makeSwirlingEnergyEffect", "fadeOutAfter"}));
        const auto emitted = fx.callsNamed("emitBlood");
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].effect, made);
        EXPECT_EQ(emitted[0].args, (std::vector<float>{12, 1, 2, 3, 18, 154, 33, 15, 1, -1}));
        EXPECT_EQ(fx.callsNamed("fadeOutAfter")[0].effect, swirl);
        made->destroy();
        swirl->destroy();
    }
    EXPECT_EQ(fighterEffects().makeBloodEffects(), nullptr) << "the default is back";
}

TEST_F(FighterHitFeedbackTest, ThePointIsTheCentrePlusThreeSynchronisedDrawsInXYZOrder) {
    seedRandom(5);
    const int32_t before = syncRandomDrawCount();
    f->pickHitEffectPoint();
    EXPECT_EQ(syncRandomDrawCount() - before, 3);
    const float picked[3] = {f->hitEffectPoint[0], f->hitEffectPoint[1], f->hitEffectPoint[2]};
    seedRandom(5);
    const float dx = randomFloat(-2.5f, 2.5f);
    const float dy = randomFloat(-5.0f, 5.0f);
    const float dz = randomFloat(-2.5f, 2.5f);
    EXPECT_FLOAT_EQ(picked[0], dx);
    EXPECT_FLOAT_EQ(picked[1], 20.0f + dy);
    EXPECT_FLOAT_EQ(picked[2], dz);
}

TEST_F(FighterHitFeedbackTest, BleedingByTheTable) {
    struct Case {
        const char* name;
        float fps, interval, count, amount;
        bool bloodSystem;
        int32_t draws, emitted, countEmitted, cooldown;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"defaults at 60 fps", 60, 0.1f, 12, 1, true, 3, 1, 12, 6},
        {"below one frame", 60, 0.01f, 12, 1, true, 3, 1, 12, 0},
        {"count truncated", 30, 0.1f, 12.9f, 1, true, 3, 1, 12, 3},
        {"no amount: no blood, no draws", 60, 0.1f, 12, 0, true, 0, 0, 0, 0},
        {"no blood system: point and cooldown still", 60, 0.1f, 12, 1, false, 3, 0, 0, 6},
        {"interval not a number", 60, nan, 12, 1, true, 3, 1, 12, 0},
        {"interval held at 10000 frames", 60, 1e9f, 12, 1, true, 3, 1, 12, 10000},
        {"negative interval", 60, -1.0f, 12, 1, true, 3, 1, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFrameRate(c.fps);
        newUpdate();
        effects.log.clear();
        f->bleedInterval = c.interval;
        f->bleedParticleCount = c.count;
        f->bleedAmount = c.amount;
        Game3DModel::sharedBloodEffects = c.bloodSystem ? blood : nullptr;
        const int32_t before = syncRandomDrawCount();
        f->bleed(0);
        EXPECT_EQ(syncRandomDrawCount() - before, c.draws);
        const auto emitted = effects.callsNamed("emitBlood");
        ASSERT_EQ(int32_t(emitted.size()), c.emitted);
        EXPECT_EQ(f->bleedCooldownFrames, c.cooldown);
        if (emitted.empty()) continue;
        EXPECT_EQ(emitted[0].effect, blood);
        EXPECT_EQ(emitted[0].args, (std::vector<float>{float(c.countEmitted), f->hitEffectPoint[0],
                                                       f->hitEffectPoint[1], f->hitEffectPoint[2], 18, 154, 33, 15,
                                                       c.amount, -1}));
    }
}

TEST_F(FighterHitFeedbackTest, OneUpdateDrawsThePointOnceForBloodSparkAndASecondHit) {
    setFrameRate(60.0f);
    newUpdate();
    GameWeapon* w = weapon(-1);
    const int32_t before = syncRandomDrawCount();
    f->bleed(0);
    f->showHitSpark(w);
    f->bleed(0);  // cooling down
    f->showHitSpark(w);
    EXPECT_EQ(syncRandomDrawCount() - before, 3);
    EXPECT_EQ(effects.callsNamed("emitBlood").size(), 1u);
    // Cooling down, the next update's hit still sparks at a new point.
    newUpdate();
    f->bleedCooldownFrames = 4;
    f->bleed(0);
    EXPECT_EQ(syncRandomDrawCount() - before, 3) << "a cooling fighter draws nothing for blood";
    f->showHitSpark(w);
    EXPECT_EQ(syncRandomDrawCount() - before, 6);
}

TEST_F(FighterHitFeedbackTest, SparkStylesAuraWeaponsAndAMissingSystem) {
    struct Expected {
        std::string kind;
        uint32_t type;
        int32_t count, r, g, b;
        float size, spread;
    };
    struct Case {
        const char* name;
        int32_t style;
        bool noWeapon;
        std::vector<Expected> spawns;
    };
    const std::vector<Expected> glow = {{"one", 20, 1, 255, 255, 204, 24.0f, 0.0f},
                                        {"one", 21, 1, 255, 255, 255, 14.4f, 0.0f},
                                        {"burst", 14, 32, 255, 255, 255, 0.6f, 6.0f},
                                        {"explosion", 11, 8, 255, 255, 255, 6.0f, 3.0f}};
    const std::vector<Case> cases = {
        {"style 1: one flash", 1, false, {{"burst", 25, 1, 255, 255, 255, 120.0f, 8.0f}}},
        {"style 0: three flashes", 0, false, {{"burst", 25, 3, 255, 255, 255, 180.0f, 8.0f}}},
        {"style -1: glow, dust, sparks", -1, false, glow},
        {"another style: the same", 7, false, glow},
        {"no weapon: the same", 1, true, glow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newUpdate();
        sparks->spawns.clear();
        f->showHitSpark(c.noWeapon ? nullptr : weapon(c.style));
        ASSERT_EQ(sparks->spawns.size(), c.spawns.size());
        for (size_t i = 0; i < c.spawns.size(); ++i) {
            const auto& got = sparks->spawns[i];
            const auto& want = c.spawns[i];
            EXPECT_EQ(got.kind, want.kind) << i;
            EXPECT_EQ(got.type, want.type) << i;
            EXPECT_EQ(got.count, want.count) << i;
            EXPECT_EQ(std::vector<int32_t>({got.r, got.g, got.b}), std::vector<int32_t>({want.r, want.g, want.b}));
            EXPECT_FLOAT_EQ(got.size, want.size) << i;
            EXPECT_FLOAT_EQ(got.spread, want.spread) << i;
        }
        if (c.spawns.size() == 4) {
            ASSERT_NE(sparks->spawns[0].particle, nullptr);
            EXPECT_FLOAT_EQ(sparks->spawns[0].particle->alpha, 0.75f);
            EXPECT_FLOAT_EQ(sparks->spawns[0].particle->userData[0], 0.0f) << "glow held 0 s";
            ASSERT_NE(sparks->spawns[1].particle, nullptr);
            EXPECT_FLOAT_EQ(sparks->spawns[1].particle->userData[0], 0.0f);
            EXPECT_EQ(sparks->spawns[3].velocity, (std::vector<float>{-3, -3, -3, 3, 3, 3}));
        }
    }

    // An aura's weapon: no spark and no draw.
    newUpdate();
    sparks->spawns.clear();
    int32_t before = syncRandomDrawCount();
    f->showHitSpark(weapon(1, GameWeapon::kAuraWeapon));
    EXPECT_TRUE(sparks->spawns.empty());
    EXPECT_EQ(syncRandomDrawCount(), before);
    EXPECT_EQ(f->hitEffectPoint[1], 0.0f);

    // No spark system: the point is still drawn.
    Game3DModel::sharedSparkEffects = nullptr;
    f->showHitSpark(weapon(1));
    EXPECT_EQ(syncRandomDrawCount() - before, 3);
    EXPECT_TRUE(sparks->spawns.empty());
}

TEST_F(FighterHitFeedbackTest, TheSparkSitsOnTheSurfaceTowardTheCamera) {
    Camera* camera = h.world().camera();
    ASSERT_NE(camera, nullptr);
    camera->setPosition(0.0f, 20.0f, 100.0f);
    newUpdate();
    f->hitEffectPoint[0] = 0.0f;
    f->hitEffectPoint[1] = 20.0f;
    f->hitEffectPoint[2] = 0.0f;
    f->showHitSpark(weapon(1));
    ASSERT_EQ(sparks->spawns.size(), 1u);
    EXPECT_FLOAT_EQ(sparks->spawns[0].x, 0.0f);
    EXPECT_FLOAT_EQ(sparks->spawns[0].y, 20.0f);
    EXPECT_FLOAT_EQ(sparks->spawns[0].z, 10.0f);
}

TEST_F(FighterHitFeedbackTest, DamageAndHealNumbersByTheTable) {
    f->damageNumberColor = 0xFF2000;
    f->healNumberColor = 0x20FF40;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float amount;
        const char* text;  // null: none
        uint32_t colour;
    };
    for (const Case& c : std::vector<Case>{{-12.7f, "12", 0xFF2000},
                                           {0.4f, "1", 0x20FF40},
                                           {-0.2f, "1", 0xFF2000},
                                           {3e10f, "2147483647", 0x20FF40},
                                           {0.0f, nullptr, 0},
                                           {nan, nullptr, 0},
                                           {inf, nullptr, 0},
                                           {-inf, nullptr, 0}}) {
        SCOPED_TRACE(c.amount);
        const int32_t children = h.world().getNumChildren();
        TextField* t = f->showDamageNumber({}, c.amount, 0.0f);
        if (!c.text) {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(h.world().getNumChildren(), children) << "nothing made";
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getText(), c.text);
        EXPECT_EQ(t->parent, f->parent);
        EXPECT_EQ(uint32_t(t->color[2]) << 16 | uint32_t(t->color[1]) << 8 | t->color[0], c.colour);
    }
}

TEST_F(FighterHitFeedbackTest, AFloatingTextLivesDelayPlusOneSecond) {
    setFrameRate(60.0f);
    struct Case {
        float delay;
        std::vector<std::pair<float, float>> alphaAt;  // seconds, alpha
        float risesFrom;
    };
    const std::vector<Case> cases = {
        {0.3f, {{0.29f, 0.0f}, {0.3f + 1.0f / 60.0f + 0.001f, 1.0f}, {0.79f, 1.0f}}, 0.3f},
        {0.0f, {{0.0f, 1.0f}, {0.49f, 1.0f}}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TextField* t = f->spawnFloatingText("7", {}, c.delay);
        ASSERT_NE(t, nullptr);
        Reference alive(t);
        const float startY = t->y;
        const float centreY = 20.0f;
        EXPECT_NEAR(startY, centreY, 6.0f);
        float clock = 0.0f;
        for (const auto& [at, alpha] : c.alphaAt) {
            globalAnimator().advanceBy(at - clock);
            clock = at;
            EXPECT_NEAR(t->alpha, alpha, 0.01f) << "at " << at;
            if (at <= c.risesFrom) EXPECT_FLOAT_EQ(t->y, startY) << "no rise before the delay";
        }
        // Fading between delay + 0.5 and delay + 1.
        globalAnimator().advanceBy(c.delay + 0.9f - clock);
        EXPECT_GT(t->alpha, 0.0f);
        EXPECT_LT(t->alpha, 1.0f);
        EXPECT_GT(t->y, startY + 20.0f * 0.6f * 0.9f) << "risen most of the way";
        globalAnimator().advanceBy(0.11f);
        deleteDeferredObjects();
        EXPECT_EQ(alive.get(), nullptr) << "gone at delay + 1 s";
    }
}

TEST_F(FighterHitFeedbackTest, FloatingTextStyleFallbacksAndNoParent) {
    // No style anywhere: black and centred (the harness bundle has no
    // Arial, so the font itself is not seen here).
    TextField* plain = f->spawnFloatingText("a", {}, 0.0f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->alignX, 6);
    EXPECT_EQ((std::vector<int>{plain->color[0], plain->color[1], plain->color[2]}), (std::vector<int>{0, 0, 0}));
    EXPECT_FLOAT_EQ(plain->scaleX, 0.5f);
    EXPECT_TRUE(plain->onTop);

    // The class-wide style when the argument is empty.
    registerTextStyle("hitNumbers", "Arial.ttf", 20, 0x123456, 6, false, 0, 0, 0, 0.6f, -1, -1);
    Game3DModel::floatingTextStyle = "hitNumbers";
    TextField* styled = f->spawnFloatingText("b", {}, 0.0f);
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->styleName, "hitNumbers");
    EXPECT_EQ((std::vector<int>{styled->color[2], styled->color[1], styled->color[0]}),
              (std::vector<int>{0x12, 0x34, 0x56}));

    // Without a parent: nothing, and no number either.
    f->parent->removeChild(f);
    EXPECT_EQ(f->spawnFloatingText("c", {}, 0.0f), nullptr);
    EXPECT_EQ(f->showDamageNumber({}, -5.0f, 0.0f), nullptr);
    h.world().addChild(f);
}

}  // namespace
}  // namespace keld
