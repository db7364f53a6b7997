#pragma once
// What the hit reaction and named buff tests add to the combat kit: a
// combatant that keeps as lines the skills it is asked (answering true for
// the ids in `triggers`), the animations it plays, its floating texts, its
// shield lowering and run stops, the hits it takes (without resolving
// them), its falls and get-ups; and a current level while it lives.
//
//   test::CombatHarness h(seed);
//   auto* c = h.place(new test::ReactingCombatant(), 1, 0, 0);
//   c->dodgeHit(c->weapon, nullptr);
//   c->lines;   // {"animation dash", "skill 708", "text Dodge!"}

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/support/CombatHarness.h"

namespace keld::test {

class ReactingCombatant : public StandInCombatant {
public:
    explicit ReactingCombatant(StandIn kind = StandIn::Melee) : StandInCombatant(kind) {}

    std::set<int32_t> triggers;
    std::vector<std::string> lines;
    struct Hit {
        GameWeapon* weapon;
        Game3DModel* attacker;
    };
    std::vector<Hit> hits;

    bool applySkill(int32_t id) override {
        lines.push_back("skill " + std::to_string(id));
        return triggers.count(id) > 0;
    }
    bool playAnimation(const std::string& name, float, float) override {
        lines.push_back("animation " + name);
        return true;
    }
    TextField* spawnFloatingText(const std::string& text, const std::string&, float) override {
        lines.push_back("text " + text);
        return nullptr;
    }
    void lowerShield(bool) override {
        blocking = 0;
        lines.push_back("lowerShield");
    }
    void stopRun(bool) override { lines.push_back("stopRun"); }
    void onHitByWeapon(GameWeapon* w, Game3DModel* attacker, float, float, float) override {
        hits.push_back({w, attacker});
        lines.push_back("hit");
    }
    void onFallen() override { lines.push_back("fallen"); }
    void getUp() override { lines.push_back("getUp"); }
};

}  // namespace keld::test
