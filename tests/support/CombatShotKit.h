#pragma once
// The shot tests' additions to the combat kit: the combatants' models, a
// stand-in hero body with its hand, shoot dummy and arrow bones, and the
// shield's impact sound in the harness's bundle; a combatant whose answers
// of the later behaviour groups (own weapon, skills, guard, misses) the test
// sets and whose hits it records; and the battle's shot effects while a
// test draws trails.
//
//   test::CombatHarness h(seed);
//   test::writeShotBundle();
//   auto* a = h.place(new test::ShotCombatant(test::StandIn::Bow, test::kShotHeroBody), 1, 0, 0);
//   test::BattleShotEffects trails(h.world());
//   a->fireProjectile(a->weapon);
//   trails.count(ShootingEffects::kTracer);

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "framework/projectiles/GameProjectile.h"
#include "game/effects/shots/ShootingEffects.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatHarness.h"
#include "tools/combat_models/CombatModels.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::test {

// A hero body: "r_hand", the shoot dummy "shoot" and "arrow1" .. "arrow4";
// a bow part with a "shoot" bone of its own.
constexpr const char* kShotHeroBody = "shot_hero.rkm2";
constexpr const char* kShotBowPart = "shot_bow.rkm2";

inline std::vector<std::pair<std::string, std::string>> shotHeroFiles() {
    namespace build = standin::build;
    // One still frame in the "skin" material.
    const auto model = [](const char* name) {
        auto m = std::make_unique<Rkm2Collection>();
        m->name = name;
        m->version = 1.03f;
        m->positionScale = 1024.0f;
        m->positionScaleInverse = 1.0f / 1024.0f;
        m->setTimeline(1, 1);
        m->timeline.frameOfKey = {0};
        build::addMaterial(*m, "skin");
        return m;
    };
    auto c = model(kShotHeroBody);
    build::addBox(*c, "body", {0.0f, 5.0f, 0.0f}, {2.0f, 5.0f, 1.0f});
    build::setBounds(*c);
    const std::pair<const char*, std::array<float, 6>> bones[] = {
        {"r_hand", {3.0f, 6.0f, -1.0f, 0.0f, 0.0f, 0.0f}},  {"shoot", {0.5f, 8.0f, -4.0f, 0.0f, 0.0f, 0.0f}},
        {"arrow1", {0.0f, 7.0f, 1.0f, 0.0f, 0.0f, 0.0f}},   {"arrow2", {1.0f, 6.0f, 1.0f, 0.0f, 0.0f, 0.0f}},
        {"arrow3", {-1.0f, 6.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {"arrow4", {0.0f, 4.0f, -1.0f, 0.0f, 0.0f, 0.0f}}};
    for (const auto& [name, key] : bones) build::addDummy(*c, name, {key});
    auto bow = model(kShotBowPart);
    build::addBox(*bow, "bow", {0.0f, 0.0f, 0.0f}, {0.2f, 3.0f, 0.2f});
    build::setBounds(*bow);
    build::addDummy(*bow, "shoot", {{{0.0f, 0.5f, -2.0f, 0.0f, 0.0f, 0.0f}}});
    std::vector<std::pair<std::string, std::string>> files;
    for (Rkm2Collection* m : {c.get(), bow.get()}) {
        files.emplace_back(m->name, m->writeToBytes());
        files.emplace_back(Rkm2Collection::sideFileName(m->name), build::sideFile("skin", "projectile_arrow.png", ""));
    }
    return files;
}

// Into the harness's bundle (after the harness is made).
inline void writeShotBundle() {
    std::vector<std::pair<std::string, std::string>> files = combatmodels::combatModelFiles();
    for (auto& file : shotHeroFiles()) files.push_back(std::move(file));
    files.emplace_back("bullet_armor_impact.wav", wavFile(1, 22050, 16, std::string(4410, '\x20')));
    const std::filesystem::path root = File::resourceRoot();
    for (const auto& [name, bytes] : files) {
        // A name the harness shares is a link to a read-only file: replaced, not written through.
        std::filesystem::remove(root / name);
        std::ofstream out(root / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    File::scanResourceRoot();
}

// Every live projectile goes: the kit's world keeps the shots it is given
// outside its display tree, so nothing else would end them.
inline void destroyLiveProjectiles() {
    if (!GameProjectile::projectiles) return;
    std::vector<GameProjectile*> live;
    for (Object* o : *GameProjectile::projectiles) live.push_back(static_cast<GameProjectile*>(o));
    for (GameProjectile* p : live) {
        if (!p->isReleased()) p->destroy(false);
    }
}

// A stand-in whose answers of the later groups the test sets, recording
// the skills it is asked and the hits it takes.
class ShotCombatant : public StandInCombatant {
public:
    using StandInCombatant::StandInCombatant;

    // --- Answers ------------------------------------------------------------
    bool ownWeapon = false;
    // What skill 707 makes of the count; below 0 the count stays.
    float tripleShot = -1.0f;
    bool guarding = false;
    bool guardBreaks = false;
    bool missesRanged = false;
    // Hits go on to the fighter's damage (else they are only recorded, as
    // having reached the damage step).
    bool takesHits = false;

    // --- Records ------------------------------------------------------------
    struct SkillAsked {
        int32_t id;
        float value;
        int32_t context;
    };
    std::vector<SkillAsked> skillsAsked;
    struct Hit {
        GameWeapon* weapon;
        Game3DModel* attacker;
        Vector3 at;
        uint8_t armorBreak;
        uint8_t keepArmorBreak;
    };
    std::vector<Hit> hits;
    int32_t deflections = 0;

    bool isOwnWeapon(GameWeapon*, bool) const override { return ownWeapon; }
    float modifyValueBySkill(int32_t id, float value, int32_t context) override {
        skillsAsked.push_back({id, value, context});
        return id == 707 && tripleShot >= 0.0f ? tripleShot : value;
    }
    bool applySkill(int32_t id) override {
        skillsAsked.push_back({id, 0.0f, 0});
        return false;
    }
    bool isGuarding() const override { return guarding; }
    bool breaksGuard(GameWeapon*) override {
        if (guardBreaks) armorBreak = 1;
        return guardBreaks;
    }
    bool rollRangedMiss(GameWeapon*) override { return missesRanged; }
    void deflectHit(GameWeapon*) override { ++deflections; }
    void onHitByWeapon(GameWeapon* w, Game3DModel* attacker, float px, float py, float pz) override {
        hits.push_back({w, attacker, {px, py, pz}, armorBreak, keepArmorBreak});
        inHit = 1;
        if (takesHits) SVModel::onHitByWeapon(w, attacker, px, py, pz);
    }
};

// The battle's shot effects (as the battle world publishes them) while it
// lives; the one before comes back after.
class BattleShotEffects {
public:
    explicit BattleShotEffects(DisplayObject& world) : previous_(GameProjectile::beamEffects) {
        shots = new ShootingEffects(1.0f);
        world.addChild(shots);
        GameProjectile::beamEffects = shots;
    }
    ~BattleShotEffects() {
        GameProjectile::beamEffects = previous_;
        if (shots->parent) {
            shots->parent->destroyChild(shots);
        } else {
            shots->destroy();
        }
    }
    BattleShotEffects(const BattleShotEffects&) = delete;
    BattleShotEffects& operator=(const BattleShotEffects&) = delete;

    // The particles of the type drawn so far.
    int32_t count(int type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < shots->getParticleCount(); ++i) {
            n += static_cast<const Particle*>(shots->getParticleAt(i))->type == type;
        }
        return n;
    }
    void clear() { shots->clearParticles(); }

    ShootingEffects* shots = nullptr;

private:
    Effect* previous_ = nullptr;
};

}  // namespace keld::test
