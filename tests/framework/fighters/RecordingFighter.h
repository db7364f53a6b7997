#pragma once
// A fighter that records the calls of the hit road the generic fighter
// leaves to its presentation and hooks (bleeding, sparks, numbers, the
// attacker's hit hook, the knock hooks), and a weapon maker for hits.

#include <string>
#include <vector>

#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld::test {

class RecordingFighter : public Game3DModel {
public:
    explicit RecordingFighter(const std::string& body = "fighter.rkm2") : Game3DModel(body, 0) {}

    void bleed(int32_t damageType) override { bleeds.push_back(damageType); }
    void showHitSpark(GameWeapon* weapon) override { sparks.push_back(weapon); }
    TextField* showDamageNumber(const std::string&, float amount, float) override {
        numbers.push_back(amount);
        return nullptr;
    }
    void onWeaponHit(Game3DModel* victim, GameWeapon*, float damage) override {
        hitsLanded.push_back({victim, damage});
    }
    void onKnockbackEnd() override { ++knockbackEnds; }
    void onFallen() override { ++falls; }

    struct Landed {
        Game3DModel* victim;
        float damage;
    };
    std::vector<int32_t> bleeds;
    std::vector<GameWeapon*> sparks;
    std::vector<float> numbers;
    std::vector<Landed> hitsLanded;
    int knockbackEnds = 0;
    int falls = 0;
};

// A weapon of fixed damage (one draw: min < max would be a range) and no
// status chances.
inline GameWeapon* hitWeapon(float damage, float force = 0.0f, const char* name = "sword") {
    auto* w = new GameWeapon();
    w->setName(name);
    w->minDamage = damage;
    w->maxDamage = damage;
    w->force = force;
    return w;
}

}  // namespace keld::test
