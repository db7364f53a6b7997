#pragma once
// What the attack tests add to the combat kit: a combatant whose answers of
// the weapons in hand, the AI list and the skills are plain fields (the
// shield's lowering and every skill use kept as lines), a single-particle
// system that records its bursts and rows (installed as the battle world's
// shared normal-blended particles while it lives), a worn right-hand item,
// and the shout lists' sounds in the bundle.
//
//   test::CombatHarness h(seed);
//   test::ShoutSounds shouts;                      // after the harness
//   auto* a = h.place(new test::AttackCombatant(), 1, 0, 0);
//   test::RecordingParticles particles;
//   a->gunpowder = true; a->attackEffect(a->weapon);

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Object.h"
#include "engine/files/File.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "game/services/IWeaponItem.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatHarness.h"

namespace keld::test {

// A stand-in whose answers of the other behaviour groups are fields.
class AttackCombatant : public StandInCombatant {
public:
    explicit AttackCombatant(StandIn kind = StandIn::Melee, const std::string& body = "")
        : StandInCombatant(kind, body) {}

    bool guardAI = false;
    bool ownWeapon = false;
    bool gunpowder = false;
    Vector3 startPoint{};
    std::vector<std::string> calls;

    bool hasType2Or3AI() const override { return guardAI; }
    bool isOwnWeapon(GameWeapon*, bool strict) const override { return ownWeapon && strict; }
    bool isGunpowderAttack(GameWeapon*) const override { return gunpowder; }
    Vector3 getProjectileStartPoint(GameWeapon*) override { return startPoint; }
    void lowerShield(bool fromInput) override {
        blocking = 0;
        calls.push_back(std::string("lowerShield ") + (fromInput ? "input" : "rule"));
    }
    void applyTargetType() override {
        calls.push_back("applyTargetType " + std::to_string(targetingMode));
        StandInCombatant::applyTargetType();
        if (onApplyTargetType) onApplyTargetType();
    }
    std::function<void()> onApplyTargetType;
    bool applySkill(int32_t skillId) override {
        calls.push_back("skill " + std::to_string(skillId));
        return false;
    }
    bool applySkillWithValue(int32_t skillId, float value) override {
        calls.push_back("skill " + std::to_string(skillId) + " value " + RecordingGameEffects::num(value));
        return false;
    }
    bool applySkillToWeaponWithValues(int32_t skillId, GameWeapon* w, float v1, float v2) override {
        calls.push_back("skill " + std::to_string(skillId) + (w == weapon ? " weapon " : " other ") +
                        RecordingGameEffects::num(v1) + " " + RecordingGameEffects::num(v2));
        return false;
    }
};

// The battle world's shared normal-blended particles while it lives: every
// burst and row kept as a record (nothing is made).
class RecordingParticles : public SingleParticleEffects {
public:
    struct Burst {
        uint32_t type;
        int32_t count;
        float size, x, y, z, spread;
    };
    struct Row {
        uint32_t type;
        float size;
        Vector3 from, to;
        float spacing;
    };
    RecordingParticles() : kept_(Game3DEnvironment::sharedNormalParticles) {
        Game3DEnvironment::sharedNormalParticles = this;
    }
    ~RecordingParticles() override { Game3DEnvironment::sharedNormalParticles = kept_; }
    RecordingParticles(const RecordingParticles&) = delete;
    RecordingParticles& operator=(const RecordingParticles&) = delete;

    void spawnBurst(uint32_t type, int32_t count, int32_t, int32_t, int32_t, float size, float x, float y, float z,
                    float spread, float, float, float, float) override {
        bursts.push_back({type, count, size, x, y, z, spread});
    }
    void spawnRow(uint32_t type, int32_t, int32_t, int32_t, float size, float x0, float y0, float z0, float x1,
                  float y1, float z1, float spacing, float, float, float, float, float, float) override {
        rows.push_back({type, size, {x0, y0, z0}, {x1, y1, z1}, spacing});
    }
    std::vector<Burst> bursts;
    std::vector<Row> rows;

private:
    SingleParticleEffects* kept_;
};

// An item worn in a slot of a combatant: its unit and base type as the
// equipment binds them.
class WornWeaponItem : public Object, public IWeaponItem {
public:
    WornWeaponItem(int32_t unitId, int32_t baseType) {
        bindIntProperty("equippedOnUnitId", &unit, unitId);
        bindIntProperty("baseType", &base, baseType);
    }
    // The family is the number given too.
    int32_t weaponFamily() const override { return base; }
    bool isTwoHanded() const override { return false; }
    int32_t unit = -1;
    int32_t base = -1;
};

// The shout lists' first voices in the harness's bundle: a short tone each.
struct ShoutSounds {
    static const std::vector<std::string>& general() {
        static const std::vector<std::string> names = {"Human Elite - Attack - 01a.wav",
                                                       "Human Elite - Attack - 01b.wav"};
        return names;
    }
    static const std::vector<std::string>& guardBreaking() {
        static const std::vector<std::string> names = {"Human Elite - Attack Heavy - 01a.wav",
                                                       "Human Elite - Attack Heavy - 01b.wav"};
        return names;
    }
    ShoutSounds() {
        const std::string tone = wavFile(1, 22050, 16, std::string(4410, '\x10'));
        const std::filesystem::path root = File::resourceRoot();
        for (const auto* list : {&general(), &guardBreaking()}) {
            for (const std::string& name : *list) {
                std::ofstream out(root / name, std::ios::binary);
                out.write(tone.data(), std::streamsize(tone.size()));
            }
        }
        File::scanResourceRoot();
    }
};

}  // namespace keld::test
