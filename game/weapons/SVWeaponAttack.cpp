// The attack animation of one use: which animation the owner plays, when
// in it the blow lands, from which side, how long the attack lasts and, for
// item weapons, the cooldown.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DModel.h"
#include "game/services/ICombatant.h"
#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

enum Family : uint8_t { Plain, Heavy, TwoHanded, UnitTwoHanded, Combo, ComboTwoHanded, ComboDual, Offhand, kFamilies };

// Race columns of the timing table.
enum Column : uint8_t { HumanLike, GoblinLike, Dwarf, Elf, kColumns };

constexpr int32_t kMaxVariants = 5;
// No value: the charge stays, the angle stays, no linked or second time.
constexpr float kNone = -1000.0f;

struct Timing {
    float charge = kNone;
    float angle = kNone;
    // The linked (off-hand) weapon's charge time.
    float linkedCharge = kNone;
    // An extra effect time: a second hit.
    float secondHit = kNone;
};

// Seconds into the owner's animation and degrees across the target, by
// variant 1..5. The races 0 and 100 share a column with 101 and 102 except
// for the two-handed combo.
constexpr Timing kTimings[kFamilies][kColumns][kMaxVariants] = {
    // Plain.
    {{{0.43f, 90}, {0.23f, -90}, {0.43f, -1}, {0.53f, 0}},
     {{0.43f, 90}, {0.23f, -90}, {0.43f, -1}, {0.53f, 0}},
     {{0.63f, 90}, {0.83f, 0}, {0.63f, -90}},
     {{0.3f, -1, kNone, 0.7f}, {0.46f, -1}, {0.3f, -1, kNone, 0.73f}}},
    // Heavy.
    {{{0.73f, 45}, {0.56f, -90}}, {{0.73f, 45}, {0.56f, -90}}, {{1.06f, 0}, {0.85f, 90}}, {{0.7f, 45}, {0.73f, -90}}},
    // Two-handed.
    {{{0.73f, 45}, {0.56f, -90}, {0.83f, -1}},
     {{0.73f, 45}, {0.56f, -90}, {0.83f, -1}},
     {{0.76f, -110}, {0.63f, 90}, {0.83f, 0}},
     {{0.4f, 170}, {0.53f, 45}, {0.66f, 45}}},
    // Unit two-handed.
    {{{0.66f, 45}, {0.66f, -90}, {0.66f, -1}},
     {{0.66f, 45}, {0.66f, -90}, {0.66f, -1}},
     {},
     {{0.7f, -1}, {0.56f, -1}, {0.73f, -1}}},
    // Combo.
    {{{0.43f, -1}, {0.26f, 90}, {0.17f, -90}, {0.5f, 0}},
     {{0.43f, -1}, {0.26f, 90}, {0.17f, -90}, {0.5f, 0}},
     {{0.6f, 90}, {0.17f, -90}, {0.35f, 0}},
     {{0.26f, 170}, {0.1f, -45}, {0.26f, 20}, {0.2f, -90}, {0.5f, -90}}},
    // Combo two-handed.
    {{{0.57f, 45}, {0.21f, -90}, {0.25f, 0}},
     {{0.5f, 45}, {0.26f, 45}, {0.4f, 45}},
     {{0.76f, 45}, {0.21f, -135}, {0.43f, 0}},
     {{0.56f, 170}, {0.16f, -45}, {0.36f, 45}}},
    // Combo dual.
    {{{0.43f, 90}, {0.26f, -90}, {0.17f, 90, 0.3f}, {0.5f, -90}},
     {{0.43f, 90}, {0.26f, -90}, {0.17f, 90, 0.3f}, {0.5f, -90}},
     {{0.43f, 90}, {0.17f, -90, 0.25f}, {0.17f, 90}, {0.17f, -90}},
     {{0.23f, 45}, {0.1f, -45}, {0.23f, 45, 0.3f}, {0.2f, -90}, {0.53f, -90, 0.5f}}},
    // Off hand.
    {{{0.33f, 90}}, {{0.33f, 90}}, {{0.45f, 90}}, {{0.23f, 90}}},
};

constexpr const char* kBaseNames[kFamilies] = {
    "attack",       "heavyattack",          "2handed_attack",    "unit_2handed_attack",
    "combo_attack", "combo_2handed_attack", "combo_dual_attack", "offhand_attack"};

bool isHumanLike(int32_t race) { return race == 0 || race == 100 || race == 101 || race == 102; }

// -1 for a race the table does not list.
int columnOf(int32_t race) {
    switch (race) {
        case 0:
        case 100:
            return HumanLike;
        case 101:
        case 102:
            return GoblinLike;
        case 1:
            return Dwarf;
        case 2:
            return Elf;
        default:
            return -1;
    }
}

// The family's variant count for the race (combo families: steps).
int32_t variantCount(Family family, int32_t race, bool heavyHit) {
    switch (family) {
        case ComboDual:
            return isHumanLike(race) || race == 1 ? 4 : race == 2 ? 5 : 1;
        case ComboTwoHanded:
            return isHumanLike(race) || race == 1 || race == 2 ? 3 : 1;
        case TwoHanded:
            return heavyHit && race != 1 ? 2 : 3;
        case UnitTwoHanded:
            return 3;
        case Heavy:
            return 2;
        case Combo:
            return isHumanLike(race) ? 4 : race == 1 ? 3 : race == 2 ? 5 : 1;
        case Plain:
            return isHumanLike(race) ? 4 : race == 1 || race == 2 ? 3 : 1;
        case Offhand:
            return 1;
        default:
            return 1;
    }
}

bool isCombo(Family f) { return f == Combo || f == ComboTwoHanded || f == ComboDual; }

// The variant number is the name's last character; 0 when it is no digit.
int32_t variantOf(const std::string& name) {
    if (name.empty()) return 0;
    const char c = name.back();
    return c >= '1' && c <= '9' ? c - '0' : 0;
}

bool isArrow(int32_t projectile) { return projectile == 1 || projectile == 2 || projectile == 4 || projectile == 19; }

}  // namespace

void SVWeapon::chooseAttack() {
    ICombatant* owner = ownerCombatant();
    Game3DModel* body = bodyCast_.cast(owner);
    if (!owner || fixedAttack) return;
    std::string& anim = attackAnimation;

    if (!offhandWeapon) {
        if (!baseAttackAnimation.empty()) anim = baseAttackAnimation;
    } else if (coneStrike) {
        if (baseAttackAnimation.empty()) baseAttackAnimation = anim;
        anim = "offhand_attack";
    }

    const int32_t race = owner->raceType();
    const bool unitLike = owner->modelSubType() == 1 || className_ == "SVAbility";
    const int32_t family = item ? item->weaponFamily() : -1;
    const bool stanceTwoHanded = twoHandedStance && (projectileRef == -1 || family == 13);

    if (hitSounds.empty()) {
        if (isBow || isArrow(projectileRef)) {
            hitSounds = {"bow-release1.wav", "bow-release2.wav"};
        } else if (isGun || projectileType == 810) {
            hitSounds = {"gunshot1.wav", "gunshot2.wav", "gunshot3.wav"};
        }
    }

    const bool rangedBody = owner->bodyModelName().find("_ranged.rkm2") != std::string::npos;
    float charge = getEffectDelay();

    auto tail = [&] {
        setEffectDelay(charge);
        finishTail();
    };

    if (race >= 200) {
        if (animationVariants && !anim.empty()) {
            std::string name = anim;
            if (variantOf(name) > 0 || name.back() == '0') name.pop_back();
            const int32_t own = owner->hasAnimation(name) ? 1 : 0;
            int32_t numbered = 0;
            while (owner->hasAnimation(name + std::to_string(numbered + 1))) ++numbered;
            if (own + numbered > 0) {
                const int32_t pick = randomInt(0, own + numbered - 1);
                anim = own && pick == 0 ? name : name + std::to_string(own ? pick : pick + 1);
            }
        }
        return tail();
    }

    if (isBow) {
        if (race == 0 || race == 2 || race == 100 || race == 101 || race == 102) {
            anim = "bow_shoot";
            charge = 1.06f;
        } else if (race == 1) {
            anim = "shootbow";
            charge = 0.9f;
        }
        return tail();
    }

    if (race == 1 && isPistol) {
        anim = "pistolshoot";
        charge = 0.33f;
        return tail();
    }

    Game3DModel* target = owner->getTarget();
    auto* targetCombatant = dynamic_cast<ICombatant*>(target);
    const bool ownerOnWall = owner->targetType() == 3;
    const bool targetOnWall = targetCombatant && targetCombatant->targetType() == 3;
    const float d = body && target ? body->distanceSquaredToPoint(target->x, target->y, target->z) : 0.0f;
    if (unitLike && (race == 1 || race == 101) && !coneStrike && anim == "attack1") {
        charge = 0.5f;
        if (ownerOnWall && !targetOnWall && target) {
            if (d <= 40000.0f) {
                anim = "attack1_down_close";
                charge = 0.33f;
            } else if (d <= 562500.0f) {
                anim = "attack1_down_med";
                charge = 0.33f;
            }
        } else if (targetOnWall && !ownerOnWall && d <= 562500.0f) {
            anim = "attack1_up_med";
            charge = 0.33f;
        }
        return tail();
    }
    if (unitLike && anim == "bow_shoot_unit") {
        if (ownerOnWall && target && d <= 160000.0f) anim = "bow_shoot_unit_down";
        return tail();
    }

    auto named = [&](Family f) { return unitLike && anim == kBaseNames[f]; };
    int f = -1;
    if (comboAttack && comboWithOffhand) {
        f = ComboDual;
    } else if (unitLike) {
        if (named(ComboDual))
            f = ComboDual;
        else if ((comboAttack && stanceTwoHanded) || named(ComboTwoHanded))
            f = ComboTwoHanded;
        else if (stanceTwoHanded || named(TwoHanded))
            f = TwoHanded;
        else if (named(UnitTwoHanded))
            f = UnitTwoHanded;
        else if (heavyHit || named(Heavy))
            f = Heavy;
        else if (comboAttack || named(Combo))
            f = Combo;
        else if (basicAttack || named(Plain))
            f = Plain;
        else if (named(Offhand))
            f = Offhand;
    } else {
        if (comboAttack && stanceTwoHanded)
            f = ComboTwoHanded;
        else if (stanceTwoHanded)
            f = TwoHanded;
        else if (heavyHit)
            f = Heavy;
        else if (comboAttack)
            f = Combo;
        else if (basicAttack)
            f = Plain;
        else if (anim == kBaseNames[Offhand])
            f = Offhand;
    }
    if (f < 0) return tail();
    const auto fam = static_cast<Family>(f);
    const std::string base = kBaseNames[fam];
    const int32_t count = variantCount(fam, race, heavyHit);
    if (fam == Plain && race == 2) extraEffectDelays().clear();
    if (isCombo(fam)) comboActive = true;

    bool timed = true;
    if ((fam == Heavy || fam == Plain) && rangedBody) {
        if (animationVariants) anim = race == 1 ? "attack2" : "attack1";
        charge = fam == Plain && (race == 101 || race == 102) ? 0.5f : 0.0f;
        timed = false;
    } else if (fam == UnitTwoHanded && race == 1) {
        timed = false;
    } else if (isCombo(fam) && comboAttack) {
        const int32_t step = owner->comboStep();
        anim = base + std::to_string(step);
        if (step + 1 > count) {
            owner->setComboStep(1);
            comboActive = false;
            comboFinisher = true;
        } else {
            owner->setComboStep(step + 1);
        }
    } else if (animationVariants) {
        anim = base + std::to_string(randomInt(1, count));
    }

    const int column = columnOf(race);
    const int32_t variant = variantOf(anim);
    if (timed && column >= 0 && variant >= 1 && variant <= kMaxVariants && anim == base + std::to_string(variant)) {
        const Timing& t = kTimings[fam][column][variant - 1];
        if (t.charge != kNone) {
            charge = t.charge;
            slashAngle = t.angle;
        }
        if (t.linkedCharge != kNone) {
            if (GameWeapon* link = linkedWeapon.get()) link->setEffectDelay(t.linkedCharge);
        }
        if (t.secondHit != kNone) extraEffectDelays().push_back(t.secondHit);
    }
    tail();
}

void SVWeapon::finishTail() {
    ICombatant* owner = ownerCombatant();
    const std::string& anim = attackAnimation;
    if (playStanceAnimation) stanceAnimation = anim == "2handed_attack2" ? "2handed_to_idle2" : "2handed_to_idle";
    if (comboActive) {
        chainAnimation = anim + "_chain";
        toIdleAnimation = anim + "_to_idle";
        if (!owner->hasAnimation(chainAnimation)) chainAnimation.clear();
        if (!owner->hasAnimation(toIdleAnimation)) toIdleAnimation.clear();
    }
    const float d = owner->animationDuration(anim);
    const float s = stanceAnimation.empty() ? 0.0f : owner->animationDuration(stanceAnimation);
    float charge = getEffectDelay();
    if (cooldownFromAnimation) {
        attackSpeed = 0.75f;
        coolDownDuration = (d + s) * cooldownMultiplier;
    }
    // A speed that is not above 0 would give endless or undefined times.
    const float speed = attackSpeed > 0.0f && std::isfinite(attackSpeed) ? attackSpeed : 1.0f;
    float duration = d / speed;
    charge /= speed;
    duration += s;
    if (useKind == kChargeAttack) {
        duration = charge + 0.3f;
        charge -= 0.2f;
    }
    if (charge < 0.0f) charge = 0.0f;
    if (duration < 0.0f || anim.empty()) duration = 0.0f;
    setEffectDelay(charge);
    finishDelay = duration;
}

}  // namespace keld
