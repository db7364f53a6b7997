// The combatant's body and reactions around a hit: the removal of the body
// (heroes' sapling and regrowth, buildings sinking behind their collapse
// dust, the exploding kinds, the fighter's sinking), the game's blood with
// its synchronised draws kept, the visual hit reaction, the body's fall,
// aggro with the combatant's refusals, the knockdown's recovery, the
// lightning that waits for a throw, and the small overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/movement/Game3DMovement.h"
#include "game/combat/UnitAI.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/blood/ExtraBloodEffect.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/skills/SkillData.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatHitKit.h"

namespace keld {
namespace {

using test::HitCombatant;
using test::StandIn;
using test::StandInCombatant;

template <class E>
int bodyEffectsInLayer() {
    int n = 0;
    if (Layer3D* layer = effectsLayer3D()) {
        for (int32_t i = 0; i < layer->getNumChildren(); ++i) n += dynamic_cast<E*>(layer->getChildAt(i)) != nullptr;
    }
    return n;
}

// A shared particle system that keeps what it is asked to make (nothing is
// made), with the system's emission values at each call; installed in one
// of the shared slots while it lives.
class BodyParticleLog : public SingleParticleEffects {
public:
    struct Call {
        uint32_t type;
        int32_t count;
        int32_t r, g, b;
        float size, x, y, z, spread, ex, ey, ez;
        float divisor, flatness;
    };
    explicit BodyParticleLog(SingleParticleEffects** slot) : slot_(slot), kept_(*slot) { *slot = this; }
    ~BodyParticleLog() override { *slot_ = kept_; }
    BodyParticleLog(const BodyParticleLog&) = delete;
    BodyParticleLog& operator=(const BodyParticleLog&) = delete;

    Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                            float ex, float ey, float ez) override {
        calls.push_back({type, 1, r, g, b, size, x, y, z, 0.0f, ex, ey, ez, intensity, flashHeightScale});
        spare_ = Particle{};
        return &spare_;
    }
    void spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                    float z, float spread, float ex, float ey, float ez, float) override {
        calls.push_back({type, count, r, g, b, size, x, y, z, spread, ex, ey, ez, intensity, flashHeightScale});
    }
    void spawnExplosion(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                        float z, float, float, float, float, float, float, float, float spread, float) override {
        calls.push_back({type, count, r, g, b, size, x, y, z, spread, 0.0f, 0.0f, 0.0f, intensity, flashHeightScale});
    }
    std::vector<uint32_t> types() const {
        std::vector<uint32_t> out;
        for (const Call& c : calls) out.push_back(c.type);
        return out;
    }
    const Call* first(uint32_t type) const {
        for (const Call& c : calls) {
            if (c.type == type) return &c;
        }
        return nullptr;
    }
    std::vector<Call> calls;

private:
    SingleParticleEffects** slot_;
    SingleParticleEffects* kept_;
    Particle spare_{};
};

class SVModelBodyTest : public ::testing::Test {
protected:
    test::CombatHarness h{206};

    HitCombatant* spawnHit(int32_t team, float x, float z = 0.0f, StandIn kind = StandIn::Melee) {
        auto* c = h.place(new HitCombatant(kind), team, x, z);
        c->endStun();
        c->calls.clear();
        return c;
    }
    // The live shields of that name on the combatant.
    static int shieldsNamed(SVModel* c, const std::string& name) {
        int n = 0;
        Layer3D* layer = effectsLayer3D();
        for (int32_t i = 0; layer && i < layer->getNumChildren(); ++i) {
            DisplayObject* o = layer->getChildAt(i);
            n += o->getName() == c->getIdString() + name && dynamic_cast<ShieldAuraEffect*>(o) != nullptr;
        }
        return n;
    }
    static void writeSound(const std::string& name) {
        const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
        std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
        out.write(tone.data(), std::streamsize(tone.size()));
        out.close();
        File::scanResourceRoot();
    }
};

// --- Removal of the body ----------------------------------------------------------

TEST_F(SVModelBodyTest, ADeadBuildingSinksByItsHeightBehindItsCollapseDust) {
    auto* building = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f, "fighter.rkm2");
    building->modelTypeId = 2;
    building->modelScale = 15.0f;  // a building's height: 60, a second's sinking
    float lo[3] = {}, hi[3] = {};
    building->getBounds(lo, hi);
    const float height = hi[1] - lo[1];
    ASSERT_GT(height, 1.0f);
    const float y = building->y, pivot = building->pivotY;
    const int collapses = bodyEffectsInLayer<BuildingCollapseEffect>();
    building->sinkIntoGround();
    EXPECT_EQ(bodyEffectsInLayer<BuildingCollapseEffect>(), collapses + 1);
    // Over height / 60 s (60 frames here), eased in: half the time sinks a quarter.
    const int frames = int(std::lround(height / 60.0f * 60.0f));
    h.step(frames / 2);
    EXPECT_NEAR(building->pivotY - pivot, height * 0.25f, height * 0.03f);
    EXPECT_EQ(building->y, y);  // drawn lower, not moved
    Reference alive(building);
    h.step(frames / 2 - 2);
    ASSERT_NE(alive.get(), nullptr);
    const float q = float(frames - 2) / float(frames);
    EXPECT_NEAR(building->pivotY - pivot, height * q * q, height * 0.03f);
    h.step(4);
    EXPECT_EQ(alive.get(), nullptr);  // removed at the end of its sinking
}

TEST_F(SVModelBodyTest, TheBodyLeavesByItsKind) {
    struct Row {
        const char* name;
        int32_t modelType, type;
        const char* body;
        bool explodes, releasedAtOnce, sinks;  // a building of 4 has sunk and gone in half a second
    };
    for (const Row& row : {Row{"unit 1053", 1, 1053, "human.rkm2", true, true, false},
                           Row{"unit 1083", 1, 1083, "human.rkm2", true, true, false},
                           Row{"unit 1101", 1, 1101, "human.rkm2", true, true, false},
                           Row{"unit 1105", 1, 1105, "human.rkm2", true, true, false},
                           Row{"a building of type 1053", 2, 1053, "fighter.rkm2", false, false, false},
                           Row{"another unit", 1, 1001, "human.rkm2", false, false, true},
                           Row{"a building without bounds", 2, 2001, "", false, true, false}}) {
        auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f, row.body);
        c->modelTypeId = row.modelType;
        c->typeId = row.type;
        c->radius = 40.0f;
        const float y = c->y;
        const int explosions = bodyEffectsInLayer<ExplosionEffect>();
        Reference alive(c);
        c->sinkIntoGround();
        EXPECT_EQ(bodyEffectsInLayer<ExplosionEffect>() > explosions, row.explodes) << row.name;
        EXPECT_EQ(c->isReleased(), row.releasedAtOnce) << row.name;
        // A released one is still there until the frame's end.
        EXPECT_NE(alive.get(), nullptr) << row.name;
        h.step(30);
        if (row.releasedAtOnce || row.modelType == 2) {
            EXPECT_EQ(alive.get(), nullptr) << row.name;
            continue;
        }
        ASSERT_NE(alive.get(), nullptr) << row.name;
        if (row.sinks) EXPECT_NEAR(c->y, y - c->sinkDepth * 0.25f, 1.0f) << row.name << ": half-way, eased in";
        c->destroy();
    }
}

// Through the fighter's death: the body's removal comes after the death
// animation and half a second.
TEST_F(SVModelBodyTest, AUnitOf1053ExplodesAfterItsDeathAndIsGone) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f, "fighter.rkm2");
    c->endStun();
    c->modelTypeId = 1;
    c->typeId = 1053;
    c->radius = 40.0f;
    Reference alive(c);
    const int explosions = bodyEffectsInLayer<ExplosionEffect>();
    c->takeDamage(0, 1.0e6f, 0.0f);
    ASSERT_NE(c->dead, 0);
    h.step(30);
    EXPECT_EQ(bodyEffectsInLayer<ExplosionEffect>(), explosions) << "still falling";
    for (int i = 0; i < 180 && alive.get(); ++i) h.step(1);
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_GT(bodyEffectsInLayer<ExplosionEffect>(), explosions);
}

TEST_F(SVModelBodyTest, TheFirstHeroWhoseSaplingOrRegrowthTakesTheBodyEndsTheAsking) {
    auto* dead = spawnHit(1, 0.0f);
    dead->modelTypeId = 1;
    auto* friendHero = spawnHit(1, 100.0f);
    auto* enemyHero = spawnHit(2, 150.0f);
    auto* lastHero = spawnHit(1, 200.0f);
    auto* notAHero = spawnHit(1, 250.0f);
    for (HitCombatant* hero : {friendHero, enemyHero, lastHero}) hero->setIntProperty("modelSubType", 2);
    enemyHero->learned = {737};
    dead->sinkIntoGround();
    EXPECT_EQ(friendHero->calls, (std::vector<std::string>{"skillOn 735"}));
    EXPECT_EQ(enemyHero->calls, (std::vector<std::string>{"skillOn 737"}));
    EXPECT_TRUE(lastHero->calls.empty());
    EXPECT_TRUE(notAHero->calls.empty());
    // A building asks no hero.
    friendHero->calls.clear();
    auto* wall = spawnHit(1, -100.0f);
    wall->modelTypeId = 2;
    wall->sinkIntoGround();
    EXPECT_TRUE(friendHero->calls.empty());
}

TEST_F(SVModelBodyTest, TheBodyFallRaisesARingOfDustAndTheThudOfHeavyKinds) {
    writeSound("bodyfall.wav");
    BodyParticleLog dust(&Game3DEnvironment::sharedNormalParticles);
    struct Row {
        const char* name;
        int32_t modelType, targetType;
        uint8_t sound;
        bool dusty, thud;
    };
    for (const Row& row : {Row{"a unit", 1, 2, 0, true, false}, Row{"a heavy unit", 1, 2, 1, true, true},
                           Row{"a wall guard", 1, 3, 1, false, false}, Row{"a building", 2, 2, 1, false, false}}) {
        dust.calls.clear();
        SoundManager::stopAll(-1, true, true);
        auto* c = spawnHit(1, 0.0f);
        c->modelTypeId = row.modelType;
        c->targetTypeId = row.targetType;
        c->bodyFallSound = row.sound;
        c->radius = 30.0f;
        c->playBodyFall();
        ASSERT_EQ(dust.calls.size(), row.dusty ? 1u : 0u) << row.name;
        if (row.dusty) {
            EXPECT_EQ(dust.calls[0].size, 30.0f) << row.name;
            EXPECT_EQ(dust.calls[0].x, c->x) << row.name;
            EXPECT_EQ(dust.calls[0].z, c->z) << row.name;
        }
        const std::vector<std::string> playing = h.playingSounds();
        EXPECT_EQ(std::count(playing.begin(), playing.end(), "bodyfall.wav"), row.thud ? 1 : 0) << row.name;
        c->destroy();
    }
}

// --- Blood ----------------------------------------------------------------------------

TEST_F(SVModelBodyTest, BloodGoesToTheBattlesBloodWithTheExtraBloodAtFullEffects) {
    auto* blood = new BloodEffects();
    h.world().addChild(blood);
    Effect* keptBlood = Game3DModel::sharedBloodEffects;
    Game3DModel::sharedBloodEffects = blood;
    BodyParticleLog light(&Game3DModel::sharedSparkEffects);
    struct Row {
        const char* name;
        int32_t type, effects;
        bool splash, extra, light;
    };
    for (const Row& row : {Row{"reduced effects", 1001, 0, true, false, false},
                           Row{"full effects", 1001, 1, true, true, false},
                           Row{"a wisp", 1096, 1, false, false, true}}) {
        h.state.profile["effectsSetting"] = row.effects;
        light.calls.clear();
        blood->clearParticles();
        auto* c = spawnHit(1, 0.0f);
        c->typeId = row.type;
        c->glowColor = 0x66FF66;
        const int extras = bodyEffectsInLayer<ExtraBloodEffect>();
        c->bleed(8);
        EXPECT_EQ(blood->getParticleCount() > 0, row.splash) << row.name;
        EXPECT_EQ(bodyEffectsInLayer<ExtraBloodEffect>() > extras, row.extra) << row.name;
        ASSERT_EQ(light.calls.size(), row.light ? 1u : 0u) << row.name;
        if (row.light) {
            const BodyParticleLog::Call& l = light.calls[0];
            EXPECT_EQ(l.type, 11u);
            EXPECT_EQ(l.count, 12);
            EXPECT_EQ(l.r, 0x66);
            EXPECT_EQ(l.g, 0xFF);
            EXPECT_EQ(l.b, 0x66);
            EXPECT_FLOAT_EQ(l.size, 3.6f);
            EXPECT_EQ(l.spread, c->radius);
        }
        // Cooling down for 0.1 s: six frames at 60 a second.
        EXPECT_EQ(c->bleedCooldownFrames, 6) << row.name;
        c->destroy();
    }
    h.state.profile.erase("effectsSetting");
    Game3DModel::sharedBloodEffects = keptBlood;
}

// The hit point's draws are the only synchronised ones of the reactions: a
// device that shows nothing draws as often as one with blood and sparks.
TEST_F(SVModelBodyTest, AHitSequenceDrawsTheSameHeadlessAndWithBlood) {
    auto run = [&](bool withEffects, float x) {
        auto* blood = withEffects ? new BloodEffects() : nullptr;
        auto* sparks = withEffects ? new SingleParticleEffects() : nullptr;
        Effect* keptBlood = Game3DModel::sharedBloodEffects;
        SingleParticleEffects* keptSparks = Game3DModel::sharedSparkEffects;
        if (withEffects) {
            h.world().addChild(blood);
            h.world().addChild(sparks);
        }
        Game3DModel::sharedBloodEffects = blood;
        Game3DModel::sharedSparkEffects = sparks;
        auto* victim = spawnHit(1, x);
        victim->changeFloat("maxHp", 100000.0f);
        victim->changeFloat("hp", 100000.0f);
        auto* attacker = spawnHit(2, x + 30.0f);
        attacker->weapon->wielder = attacker;
        attacker->weapon->slashAngle = 45.0f;
        h.step(1);
        seedRandom(77);
        int32_t draws = 0;
        // Hits in one frame, then on the frames after, cooling down and not;
        // damage over time bleeds without a hit reaction.
        for (int frame = 0; frame < 12; ++frame) {
            const int hits = frame == 0 ? 3 : frame % 2;
            for (int i = 0; i < hits; ++i) {
                draws += test::CombatHarness::syncDraws(
                    [&] { victim->onHitByWeapon(attacker->weapon, attacker, 999.0f, 999.0f, 999.0f); });
            }
            draws += test::CombatHarness::syncDraws([&] { victim->takeDamage(3, 5.0f, 0.0f); });
            h.step(1);
        }
        const float hp = victim->hp;
        victim->destroy();
        attacker->destroy();
        Game3DModel::sharedBloodEffects = keptBlood;
        Game3DModel::sharedSparkEffects = keptSparks;
        if (blood) blood->destroy();
        if (sparks) sparks->destroy();
        return std::pair<int32_t, float>{draws, hp};
    };
    const auto headless = run(false, 0.0f);
    const auto shown = run(true, 0.0f);
    EXPECT_GT(headless.first, 0);
    EXPECT_EQ(shown.first, headless.first);
    EXPECT_EQ(shown.second, headless.second);
}

// --- The visual hit reaction --------------------------------------------------------

TEST_F(SVModelBodyTest, TheHitReactionFollowsTheWeapon) {
    BodyParticleLog fx(&Game3DModel::sharedSparkEffects);
    BodyParticleLog dust(&Game3DEnvironment::sharedNormalParticles);
    Camera* camera = h.world().camera();
    ASSERT_NE(camera, nullptr);
    camera->setPosition(100.0f, 300.0f, 600.0f);
    auto* attacker = spawnHit(2, 40.0f);
    attacker->rotationY = camera->rotationY();
    struct Row {
        const char* name;
        bool weapon, sv, magic, released, aura;
        int32_t style;
        float slash;
        bool heavy, mirrored, fromBehind;
        int32_t hitColor;
        std::vector<uint32_t> kinds;
        float flashSize, angle;  // angle ± 10
        int32_t blue;
    };
    using K = std::vector<uint32_t>;
    const K glows{20, 21, 14, 11};
    const K flash{25, 20, 21, 14, 11};
    for (const Row& row : {
             Row{"no weapon", false, false, false, false, false, -1, -1, false, false, false, -1, glows, 0, 0, 204},
             Row{"a plain weapon of style 0", true, false, false, false, false, 0, -1, false, false, false, -1, flash,
                 180.0f, 0.0f, 204},
             Row{"the game's weapon without a swing", true, true, false, false, false, 0, -1, false, false, false, -1,
                 glows, 0, 0, 204},
             Row{"a swing of 45", true, true, false, false, false, 0, 45, false, false, false, -1, flash, 180.0f,
                 225.1f, 204},
             Row{"a heavy swing of 45 by a mirrored body", true, true, false, false, false, 0, 45, true, true, false,
                 -1, flash, 270.0f, 315.1f, 204},
             Row{"a swing of 45 seen from behind", true, true, false, false, false, 1, 45, false, false, true, -1,
                 flash, 180.0f, 405.1f, 204},
             Row{"an overhead blow of 180 from behind", true, true, false, false, false, 0, 180, false, false, true, -1,
                 flash, 180.0f, 90.1f, 204},
             Row{"a coloured weapon", true, true, false, false, false, -1, 10, false, false, false, 0x4080FF, glows, 0,
                 0, 204},
             Row{"a magic weapon", true, false, true, false, false, -1, -1, false, false, false, -1, glows, 0, 0, 174},
             Row{"an aura's weapon", true, false, false, false, true, 0, -1, false, false, false, -1, K{}, 0, 0, 0},
             Row{"a released combatant", true, false, false, true, false, 0, -1, false, false, false, -1, K{}, 0, 0,
                 0}}) {
        fx.calls.clear();
        dust.calls.clear();
        auto* c = spawnHit(1, 0.0f);
        c->radius = 20.0f;
        c->modelTypeId = 1;
        GameWeapon* w = nullptr;
        SVWeapon* sv = nullptr;
        if (row.weapon) {
            if (row.sv) {
                sv = new SVWeapon;
                w = sv;
                sv->slashAngle = row.slash;
                sv->heavyImpact = row.heavy;
                sv->hitColor = row.hitColor;
            } else {
                w = new GameWeapon;
            }
            w->wielder = attacker;
            w->hitSparkStyle = row.style;
            if (row.magic) w->extraFloat2 = 11.0f;  // the damage type
            if (row.aura) w->useKind = GameWeapon::kAuraWeapon;
        }
        attacker->scaleX = row.mirrored ? -1.0f : 1.0f;
        attacker->rotationY = camera->rotationY() + (row.fromBehind ? 180.0f : 0.0f);
        const int sparks = bodyEffectsInLayer<SparkEffect>();
        if (row.released) c->destroy(true);
        int32_t syncDraws = -1;
        syncDraws = test::CombatHarness::syncDraws([&] { c->showHitSpark(w); });
        EXPECT_LE(syncDraws, 3) << row.name;  // the hit point only
        EXPECT_EQ(fx.types(), row.kinds) << row.name;
        const bool coloured = row.hitColor != -1 || row.magic;
        EXPECT_EQ(bodyEffectsInLayer<SparkEffect>() > sparks, coloured && !row.released) << row.name;
        const float u = row.heavy ? 0.9f : 0.6f;
        if (const BodyParticleLog::Call* f = fx.first(25)) {
            EXPECT_FLOAT_EQ(f->size, 300.0f * u) << row.name;
            EXPECT_EQ(f->count, row.style == 0 ? 3 : 1) << row.name;
            EXPECT_NEAR(f->ez, row.angle, 10.0f) << row.name;
            EXPECT_EQ(f->divisor, 2.0f) << row.name;
            EXPECT_EQ(f->flatness, row.style == 1 ? 0.5f : 1.0f) << row.name;
        }
        EXPECT_EQ(fx.intensity, 1.0f) << row.name;
        EXPECT_EQ(fx.flashHeightScale, 1.0f) << row.name;
        if (const BodyParticleLog::Call* g = fx.first(20)) {
            EXPECT_FLOAT_EQ(g->size, 40.0f * u) << row.name;
            EXPECT_EQ(g->b, row.blue) << row.name;
            if (row.hitColor != -1) {
                EXPECT_EQ(g->r, 0x40) << row.name;
                EXPECT_EQ(g->g, 0x80) << row.name;
            }
            // Toward the viewer by the radius.
            const Vector3 cam = camera->getPosition();
            const float d = std::sqrt((g->x - cam.x) * (g->x - cam.x) + (g->y - cam.y) * (g->y - cam.y) +
                                      (g->z - cam.z) * (g->z - cam.z));
            const float p = std::sqrt((c->hitEffectPoint[0] - cam.x) * (c->hitEffectPoint[0] - cam.x) +
                                      (c->hitEffectPoint[1] - cam.y) * (c->hitEffectPoint[1] - cam.y) +
                                      (c->hitEffectPoint[2] - cam.z) * (c->hitEffectPoint[2] - cam.z));
            EXPECT_NEAR(p - d, 20.0f, 0.01f) << row.name;
        }
        // Two puffs with a weapon: 0.6 and 0.4 of min(50, radius) x u.
        ASSERT_EQ(dust.calls.size(), row.weapon && !row.kinds.empty() ? 2u : 0u) << row.name;
        if (!dust.calls.empty()) {
            EXPECT_FLOAT_EQ(dust.calls[0].size, 20.0f * u * 0.6f) << row.name;
            EXPECT_FLOAT_EQ(dust.calls[1].size, 20.0f * u * 0.4f) << row.name;
        }
        if (!row.released) c->destroy();
        delete w;
    }
}

TEST_F(SVModelBodyTest, TheDustFliesAlongTheBlowInTheBodysColours) {
    BodyParticleLog dust(&Game3DEnvironment::sharedNormalParticles);
    auto* attacker = spawnHit(2, 40.0f);
    attacker->rotationY = 0.0f;
    struct Row {
        const char* name;
        float slash;
        int32_t race, modelType;
        float red, green;
        int32_t puffs;
        Vector3 direction;  // of the velocity, length 1 (0: rising)
        int32_t r, g, b;    // before the 0.9-1 shade; -1 the land's
    };
    Vector3 forward = attacker->getForwardVector();
    Vector3 turned = forward;
    rotateAboutY(turned, 90.0f);
    for (const Row& row : {Row{"a side swing", 90, 0, 1, 154, 33, 2, turned, 140, 109, 109},
                           Row{"a low swing", 10, 0, 1, 33, 154, 2, {0, -1, 0}, 154, 165, 136},
                           Row{"an overhead swing", -170, 208, 1, 154, 33, 2, {0, 1, 0}, 68, 68, 68},
                           Row{"no swing", -1, 100, 1, 154, 33, 2, {0, 0, 0}, -1, -1, -1},
                           Row{"a building", 90, 0, 2, 154, 33, 0, {0, 0, 0}, -1, -1, -1}}) {
        dust.calls.clear();
        auto* c = spawnHit(1, 0.0f);
        c->radius = 80.0f;  // the puffs stop growing at 50
        c->modelTypeId = row.modelType;
        c->raceTypeId = row.race;
        c->bleedColor[0] = row.red;
        c->bleedColor[1] = row.green;
        auto* w = new SVWeapon;
        w->wielder = attacker;
        w->slashAngle = row.slash;
        c->showHitSpark(w);
        ASSERT_EQ(int32_t(dust.calls.size()), row.puffs) << row.name;
        for (int i = 0; i < row.puffs; ++i) {
            const BodyParticleLog::Call& d = dust.calls[size_t(i)];
            EXPECT_FLOAT_EQ(d.size, 50.0f * 0.6f * (i == 0 ? 0.6f : 0.4f)) << row.name;
            const float length = std::sqrt(d.ex * d.ex + d.ey * d.ey + d.ez * d.ez);
            if (row.direction.x == 0.0f && row.direction.y == 0.0f && row.direction.z == 0.0f) {
                // Still dust rises on its own.
                EXPECT_GT(d.ey, 0.0f) << row.name;
                EXPECT_EQ(d.ex, 0.0f) << row.name;
            } else {
                const float low = i == 0 ? 1.5f : 2.0f;
                EXPECT_GE(length, low - 0.001f) << row.name;
                EXPECT_LE(length, low + 0.501f) << row.name;
                EXPECT_NEAR(d.ex / length, row.direction.x, 0.001f) << row.name;
                EXPECT_NEAR(d.ey / length, row.direction.y, 0.001f) << row.name;
                EXPECT_NEAR(d.ez / length, row.direction.z, 0.001f) << row.name;
            }
            if (row.r >= 0) {
                EXPECT_GE(d.r, int32_t(float(row.r) * 0.9f) - 1) << row.name;
                EXPECT_LE(d.r, row.r) << row.name;
                EXPECT_LE(d.g, row.g) << row.name;
                EXPECT_GE(d.b, int32_t(float(row.b) * 0.9f) - 1) << row.name;
            }
        }
        c->destroy();
        delete w;
    }
}

// --- Aggro --------------------------------------------------------------------------

TEST_F(SVModelBodyTest, AggroKeepsTheCombatantsOwnRefusals) {
    struct Row {
        const char* name;
        bool melee;
        std::vector<int32_t> extraTypes;
        float reach;  // type 16's first value; 0 none
        int32_t attackerTargetType;
        float distance;
        bool taken;
    };
    for (const Row& row : {Row{"a melee fighter by one on a wall", true, {}, 0, 3, 100, false},
                           Row{"a melee fighter by one on a tower", true, {}, 0, 4, 100, false},
                           Row{"a melee fighter by a unit", true, {}, 0, 2, 100, true},
                           Row{"an archer by one on a wall", false, {}, 0, 3, 100, true},
                           Row{"target types 2 and 5 by a unit", true, {2, 5}, 0, 2, 100, true},
                           Row{"target types 2 and 5 by a hero", false, {2, 5}, 0, 1, 100, false},
                           Row{"target types 3 by one on a wall", true, {3}, 0, 3, 100, true},
                           Row{"type 16 of 200 by one at 250", false, {}, 200, 2, 250, false},
                           Row{"type 16 of 200 by one at 150", false, {}, 200, 2, 150, true}}) {
        auto* c = spawnHit(1, 0.0f, 0.0f, row.melee ? StandIn::Melee : StandIn::Bow);
        c->weapon->coneStrike = row.melee;
        c->extraTargetTypes = row.extraTypes;
        if (row.reach > 0.0f) c->addAI(16, row.reach, 0, 0, 0, 0);
        c->movement->guarding = 1;
        c->movement->minRange = 0.0f;
        c->movement->chaseRange = 1000.0f;
        auto* attacker = spawnHit(2, row.distance);
        attacker->targetTypeId = row.attackerTargetType;
        const size_t lines = h.lines().size();
        EXPECT_EQ(c->aggro(attacker, false, true), row.taken) << row.name;
        EXPECT_EQ(c->getTarget() == attacker, row.taken) << row.name;
        EXPECT_EQ(h.lines().size() > lines, row.taken) << row.name;
        // Giving up the target is never refused.
        EXPECT_TRUE(c->aggro(nullptr, false, false)) << row.name;
        EXPECT_EQ(c->getTarget(), nullptr) << row.name;
        c->destroy();
        attacker->destroy();
    }
}

TEST_F(SVModelBodyTest, UnderRuleSevenAWeakerAttackerReplacesTheTarget) {
    auto* c = spawnHit(1, 0.0f);
    c->movement->guarding = 1;
    c->movement->chaseRange = 1000.0f;
    c->movement->targetChoice = Game3DMovement::CHOICE_WEAKEST;
    auto* held = spawnHit(2, 100.0f);
    auto* stronger = spawnHit(2, 120.0f);
    auto* weaker = spawnHit(2, 140.0f);
    held->changeFloat("hp", 50.0f);
    stronger->changeFloat("hp", 80.0f);
    weaker->changeFloat("hp", 20.0f);
    ASSERT_TRUE(c->aggro(held, true, true));
    EXPECT_FALSE(c->aggro(stronger, false, true));
    EXPECT_EQ(c->getTarget(), held);
    const size_t lines = h.lines().size();
    EXPECT_TRUE(c->aggro(weaker, false, true));
    EXPECT_EQ(c->getTarget(), weaker);
    ASSERT_GT(h.lines().size(), lines);
    EXPECT_EQ(h.lines()[lines], ">> " + std::to_string(c->unitNumber) + ": activate aggro");
    // The abilities' call (a taunt) is the same aggro.
    ICombatant* asCombatant = c;
    asCombatant->aggro(held, 1, 0);
    EXPECT_EQ(c->getTarget(), held);
    EXPECT_EQ(c->retaliate, 0);
}

// --- Knocks, throws and the small overrides ------------------------------------------

TEST_F(SVModelBodyTest, AKnockdownRecoversInPoint83SecondsByDefault) {
    auto stunAfter = [&](float recovery) {
        auto* c = spawnHit(1, 0.0f);
        c->weight = 0.0f;
        seedRandom(5);
        c->knockdown(50.0f, 0.0f, 0.0f, 40.0f, 0.0f, recovery);
        const float t = c->stunTime;
        c->destroy();
        return t;
    };
    const float byDefault = stunAfter(-1.0f);
    EXPECT_FLOAT_EQ(byDefault, stunAfter(0.83f));
    EXPECT_NEAR(byDefault - stunAfter(0.5f), 0.33f, 1e-4f);
}

TEST_F(SVModelBodyTest, APendingLightningStrikesWhenTheThrowEnds) {
    auto* defender = spawnHit(1, 0.0f);
    auto* thrown = spawnHit(2, 40.0f);
    auto* skill = new SkillData(645, 0, 1);
    skill->owner = defender;
    for (const char* end : {"knockback", "fall"}) {
        defender->calls.clear();
        thrown->pendingLightning = skill;
        if (std::string(end) == "knockback") {
            thrown->onKnockbackEnd();
        } else {
            thrown->onFallen();
        }
        EXPECT_EQ(defender->calls, (std::vector<std::string>{"skillOn 645"})) << end;
        EXPECT_EQ(thrown->pendingLightning.get(), nullptr) << end;
        // Once only.
        thrown->onKnockbackEnd();
        thrown->onFallen();
        EXPECT_EQ(defender->calls.size(), 1u) << end;
    }
    // An owner gone: nothing strikes, and the reference is let go.
    thrown->pendingLightning = skill;
    defender->destroy();
    deleteDeferredObjects();
    thrown->onKnockbackEnd();
    EXPECT_EQ(thrown->pendingLightning.get(), nullptr);
    skill->destroy();
}

TEST_F(SVModelBodyTest, SwitchingInvulnerabilityOffTakesTheMadDocShield) {
    auto* c = spawnHit(1, 0.0f);
    ASSERT_NE(addShieldAura(c, "madDoc", 0xFFFFFF, true, 0.0f), nullptr);
    addShieldAura(c, "holyShield", 0xFFFF88, true, 0.0f);
    c->setInvulnerable(true, false, 0.0f);
    EXPECT_EQ(shieldsNamed(c, "madDoc"), 1);
    c->setInvulnerable(false, false, 0.0f);
    EXPECT_EQ(shieldsNamed(c, "madDoc"), 0);
    EXPECT_EQ(shieldsNamed(c, "holyShield"), 1);
    EXPECT_EQ(c->invulnerableCount, 0);
}

TEST_F(SVModelBodyTest, AWalkKeepsItsGaitFactorsUnderANewTimeScale) {
    struct Row {
        const char* name;
        int32_t state;
        bool active, running, dead;
        float factor;
    };
    for (const Row& row : {Row{"walking", 101, true, false, false, 0.75f * 1.35f},
                           Row{"running", 101, true, true, false, 1.2f * 1.35f},
                           Row{"idle", 103, true, false, false, 1.0f},
                           Row{"a one-shot playing", 101, false, false, false, 1.0f},
                           Row{"dead", 101, true, false, true, 1.0f}}) {
        auto* c = spawnHit(1, 0.0f);
        c->moveAnimSpeedMultiplier = 0.75f;
        c->runAnimSpeedMultiplier = 1.2f;
        c->mobilityStat = 1.5f;  // held to 1.35
        c->stateAnimationActive = row.active ? 1 : 0;
        c->animationState = row.state;
        c->running = row.running ? 1 : 0;
        c->dead = row.dead ? 1 : 0;
        c->setTimeScale(0.5f);
        EXPECT_FLOAT_EQ(c->playbackSpeed, 0.5f * row.factor) << row.name;
        c->dead = 0;
        c->destroy();
    }
    // A slower body is not hurried.
    auto* c = spawnHit(1, 0.0f);
    c->stateAnimationActive = 1;
    c->animationState = 101;
    c->mobilityStat = 0.5f;
    c->setTimeScale(1.0f);
    EXPECT_FLOAT_EQ(c->playbackSpeed, 0.5f);
}

TEST_F(SVModelBodyTest, TheFallingAnimationsEndWhenTheBodyIsDown) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f, "fighter.rkm2");
    c->endStun();
    struct Row {
        const char* clip;
        float shorter;
    };
    for (const Row& row : {Row{"death", 0.17f}, Row{"knockdown", 0.17f}, Row{"hit", 0.0f}}) {
        ASSERT_TRUE(c->playOneShot(row.clip, false, 1.0f)) << row.clip;
        const float whole = c->getAnimationDuration(row.clip);
        ASSERT_GT(whole, 0.3f) << row.clip;
        EXPECT_NEAR(c->getAnimationDuration(""), whole - row.shorter, 1e-5f) << row.clip;
        EXPECT_EQ(c->getAnimationDuration(row.clip), whole) << row.clip;
    }
}

}  // namespace
}  // namespace keld
