#pragma once
// The hit tests' additions to the combat kit: a combatant whose answers of
// the later behaviour groups (skills learned, own weapon, guard, misses and
// the reactions to a hit) the test sets and whose reactions, skill calls and
// damage it records; a side with techs; and a seed whose next synchronised
// draw lies in a range, so a chance can be read from one roll.
//
//   test::CombatHarness h(seed);
//   auto* d = h.place(new test::HitCombatant(), 1, 0, 0);
//   d->learned = {714};
//   test::seedNextDrawIn(0.5f, 0.9f);
//   d->onHitByWeapon(w, a, 999, 999, 999);
//   d->calls;   // {"skill 714", "block 0"}

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/teams/GameTeam.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/TeamDoubles.h"

namespace keld::test {

// Seeds the synchronised stream (from `from` up) so that its next draw u
// is in (low, high]; the seed used.
inline int32_t seedNextDrawIn(float low, float high, int32_t from = 1) {
    for (int32_t seed = from;; ++seed) {
        seedRandom(seed);
        const float u = randomFloat(0.0f, 1.0f);
        if (u > low && u <= high) {
            seedRandom(seed);
            return seed;
        }
    }
}

class HitCombatant : public StandInCombatant {
public:
    using StandInCombatant::StandInCombatant;

    // --- Answers ------------------------------------------------------------
    // Skills that trigger when asked (others answer false).
    std::set<int32_t> learned;
    bool ownWeapon = false;
    bool guarding = false;
    bool guardBreaks = false;
    bool missesRanged = false;
    // What skill calls with a value make of it, by id (others: unchanged).
    std::function<float(int32_t, float)> skillValue;
    // Called at each damage the combatant takes, before it applies.
    std::function<void(int32_t, float)> onDamage;

    // --- Records, in order ----------------------------------------------------
    // "skill N", "skillOn N", "dodge", "deflect", "block 0|1", "interrupt", "runDisabled T",
    // "disarmed T", "silenced T", "damage TYPE AMOUNT".
    std::vector<std::string> calls;

    bool isOwnWeapon(GameWeapon*, bool) const override { return ownWeapon; }
    bool applySkill(int32_t id) override {
        calls.push_back("skill " + std::to_string(id));
        return learned.count(id) != 0;
    }
    bool applySkillToWeapon(int32_t id, Object*, GameWeapon*) override {
        calls.push_back("skillOn " + std::to_string(id));
        return learned.count(id) != 0;
    }
    bool applySkillToWeaponWithValues(int32_t id, GameWeapon*, float, float) override {
        calls.push_back("skillOn " + std::to_string(id));
        return learned.count(id) != 0;
    }
    bool applySkillToWeapon(int32_t id, Object*, GameWeapon*, float, float, float) override {
        calls.push_back("skillOn " + std::to_string(id));
        return learned.count(id) != 0;
    }
    float modifyValueBySkill(int32_t id, float value, int32_t) override {
        return skillValue ? skillValue(id, value) : value;
    }
    bool isGuarding() const override { return guarding; }
    bool breaksGuard(GameWeapon*) override {
        if (guardBreaks) armorBreak = 1;
        return guardBreaks;
    }
    bool rollRangedMiss(GameWeapon*) override { return missesRanged; }
    void dodgeHit(GameWeapon*, Game3DModel*) override { calls.push_back("dodge"); }
    void deflectHit(GameWeapon*) override { calls.push_back("deflect"); }
    void blockReaction(GameWeapon*, Game3DModel*, bool pushBack) override {
        calls.push_back(std::string("block ") + (pushBack ? "1" : "0"));
    }
    void addRunDisabledTime(float t) override {
        runDisabledTime = std::max(runDisabledTime, t);
        calls.push_back("runDisabled " + num(t));
    }
    void addDisarmedTime(float t) override {
        disarmedTime = std::max(disarmedTime, t);
        calls.push_back("disarmed " + num(t));
    }
    void addSilencedTime(float t) override {
        silencedTime = std::max(silencedTime, t);
        calls.push_back("silenced " + num(t));
    }
    void interruptAttack(bool keepOtherWeapons) override {
        calls.push_back("interrupt");
        StandInCombatant::interruptAttack(keepOtherWeapons);
    }
    bool takeDamage(int32_t type, float amount, float piercing) override {
        calls.push_back("damage " + std::to_string(type) + " " + num(amount));
        if (onDamage) onDamage(type, amount);
        return StandInCombatant::takeDamage(type, amount, piercing);
    }

    // The calls that start with the prefix.
    int32_t count(const std::string& prefix) const {
        int32_t n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    bool asked(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    static std::string num(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
};

// A side of the battle in the game state, with techs unlocked by id and
// their values ("value1" .. "value3"); owned by the fixture.
class HitSide {
public:
    HitSide(TestGameState& state, int32_t number) : state_(state), number_(number) {
        side = new GameTeam(number, false);
        state.teams[number] = side;
    }
    ~HitSide() {
        state_.teams.erase(number_);
        side->destroy();
    }
    HitSide(const HitSide&) = delete;
    HitSide& operator=(const HitSide&) = delete;

    void unlock(int32_t techId, float v1, float v2, float v3) {
        // The side's own record of the tech when it made one.
        ITeamRecord* made = side->getTech(techId);
        auto* tech = dynamic_cast<TeamRecordDouble*>(made);
        if (!tech) {
            if (made) made->destroy();
            tech = new TeamRecordDouble(techId);
            side->techs[techId] = tech;
        }
        tech->unlocked = true;
        tech->stats["value1"] = v1;
        tech->stats["value2"] = v2;
        tech->stats["value3"] = v3;
    }

    GameTeam* side = nullptr;

private:
    TestGameState& state_;
    int32_t number_;
};

// Its blows count as its own weapon's (Siege Hero asks).
class OwnBlowsCombatant : public StandInCombatant {
public:
    using StandInCombatant::StandInCombatant;
    bool isOwnWeapon(GameWeapon*, bool) const override { return true; }
};

// A wall of the stand-in body (model type 2, sub-type 3) without armour and
// all but unbreakable, with no floating numbers.
inline void makeSturdyWall(StandInCombatant& wall) {
    wall.endStun();
    wall.showDamageNumbers = 0;
    wall.modelTypeId = 2;
    wall.modelSubTypeId = 3;
    wall.armorStat = 0.0f;
    wall.health = 1.0e9f;
    // The combatant's frame copies "hpStat" to the maximum.
    wall.hpStat = 1.0e9f;
    wall.changeFloat("maxHp", 1.0e9f);
    wall.changeFloat("hp", 1.0e9f);
}

}  // namespace keld::test
