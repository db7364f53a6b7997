// The human army's recipes, in kind order, and the looks and voices the
// human and dwarf kinds share. Each recipe: class and type, the tiered body
// and attachments, the main weapon, voices, then the special weapon and the
// AI behaviours.
#include "game/units/kinds/HumanArmyKinds.h"

#include <array>

#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindWeaponSteps.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace humankinds {

void eliteHeavyVoices(KindBuilder& b) {
    for (char letter = 'a'; letter <= 'd'; ++letter) {
        b.heavyAttackSound(std::string("Human Elite - Attack Heavy - 01") + letter + ".wav");
    }
}

void eliteAttackVoices(KindBuilder& b) {
    for (char letter = 'a'; letter <= 'k'; ++letter) {
        b.attackSound(std::string("Human Elite - Attack - 01") + letter + ".wav");
    }
}

void shoulderPair(KindBuilder& b, const std::string& file, int32_t variant) {
    Model* left = b.bone(file, "l_shoulder");
    if (variant >= 0) b.variant(left, variant);
    Model* right = b.bone(file, "r_shoulder");
    b.mirror(right);
    if (variant >= 0) b.variant(right, variant);
}

void attackValues(KindBuilder& b, SVWeapon* w, const std::string& animation, bool variants, float effectDelay,
                  float cooldown, float range, float maxRange, float force) {
    // The base name is looked up; its numbered forms play as far as the
    // body has them.
    b.attackAnimation(w, animation);
    w->animationVariants = variants;
    w->setDamage(0.0f, -1.0f);
    w->setEffectDelay(effectDelay);
    w->coolDownDuration = cooldown;
    w->setStat("range", range);
    w->setStat("maxRange", maxRange);
    w->setStat("force", force);
}

}  // namespace humankinds

// Named, not anonymous: the unity build puts other kind groups beside it.
namespace humanarmy {

using namespace humankinds;

constexpr int32_t kHumanRace = 0;
constexpr int32_t kBrown = 0x4A3528;
constexpr int32_t kDarkGrey = 0x666666;

// --- Shared looks and sets -------------------------------------------------------

void footmanVoices(KindBuilder& b) {
    b.attackSound("peon_att1.wav");
    b.attackSound("peon_att2.wav");
}

void bowVoices(KindBuilder& b) {
    for (int i = 1; i <= 4; ++i) b.attackSound("catapult_att" + std::to_string(i) + ".wav");
}

void bannerAnimations(KindBuilder& b) {
    SVModel& m = b.model();
    b.animation(m.walkAnimationName, "banner_walk");
    b.animation(m.idleAnimationName, "banner_idle");
    b.animation(m.strafeAnimationName, "banner_walk");
    b.animation(m.strafeOtherAnimationName, "banner_walk");
    b.animation(m.turnAnimationName, "banner_walk");
    b.animation(m.hitAnimationName, "");
}

void bowAnimations(KindBuilder& b) {
    SVModel& m = b.model();
    b.animation(m.idleAnimationName, "bow_idle");
    b.animation(m.idleExitAnimationName, "bow_to_idle");
    b.animation(m.idleEnterAnimationName, "idle_to_bow");
    b.animation(m.turnAnimationName, "strafe");
}

void spearAnimations(KindBuilder& b) { kindsteps::carrierAnimations(b, "spear_walk", "spear_idle"); }
void twoHandedAnimations(KindBuilder& b) { kindsteps::carrierAnimations(b, "unit_2handed_walk", "unit_2handed_idle"); }

void footmanSword(KindBuilder& b) {
    Model* handle = b.bone("sword_handle02.rkm2", "r_hand");
    b.subMesh(b.clone(handle, "sword_blades.rkm2", "blade"), "1");
}

void twoHandedSword(KindBuilder& b, const std::string& blade) {
    Model* handle = b.bone("sword_handle.rkm2", "r_hand");
    b.subMesh(b.clone(handle, "sword_blades_2handed.rkm2", "blade"), blade);
}

void bow(KindBuilder& b, const std::string& mesh) {
    Model* bow = b.bone("bows.rkm2", "l_hand_bow");
    b.subMesh(bow, mesh);
    b.bowModel(bow);
}

// The arrow's speed follows the unit's range as the recipe runs.
void bowShot(KindBuilder& b, float cooldown) {
    SVWeapon* w = b.weapon();
    attackValues(b, w, "bow_shoot_unit", false, 1.0f, cooldown, 0.0f, 9000.0f, 0.0f);
    w->projectileRef = 1;
    w->projectileType = 805;
    w->projectileSpeed = (w->getStat("range") + b.model().getStat("rangeStat")) * 0.04f;
    w->showShotEffect = false;
    b.addWeapon(w);
}

SVWeapon* meleeWeapon(KindBuilder& b, bool shootThrough, float arc) {
    SVWeapon* w = b.weapon();
    b.meleeArc(w, shootThrough, arc);
    return w;
}

// --- The recipes ----------------------------------------------------------------

void bannerman(KindBuilder& b) {
    b.race(kHumanRace);
    b.model().currencyIncome["gold"] = 1.0f;
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", 0);
        b.bone("human_head.rkm2", "head");
        if (t == 2) b.bone("human_equipment_helmet_visor1.rkm2", "head");
        b.bone("human_equipment_helmet2.rkm2", "head");
        if (t == 3) b.bone("human_equipment_helmet_visor1.rkm2", "head");
        if (t == 3) b.bone("human_equipment_heavyarmor.rkm2", "back");
        b.bone("equipment_resource_banner_good.rkm2", "r_hand");
        shoulderPair(b, t == 3 ? "human_equipment_shoulder5.rkm2" : "human_equipment_shoulder1.rkm2", -1);
    }
    bannerAnimations(b);
    b.ai(9, 300.0f);
    b.ai(11, 300.0f, 300.0f);
}

void footman(KindBuilder& b) {
    b.targetingMode(0);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", t == 1 ? 14 : 3);
        b.bone("human_head.rkm2", "head");
        if (t == 1) b.bone("human_equipment_hood_chainmail.rkm2", "head");
        if (t >= 2) b.bone("human_equipment_helmet1.rkm2", "head");
        if (t == 3) b.bone("human_equipment_helmet_addon_mohawk.rkm2", "head");
        footmanSword(b);
        if (t == 3) shoulderPair(b, "human_equipment_shoulder2.rkm2", 0);
        b.variant(b.bone("human_equipment_shield1.rkm2", "l_hand"), 0);
        b.model().hasShield = 1;
    }
    SVWeapon* w = meleeWeapon(b, false, 90.0f);
    attackValues(b, w, "attack", true, 0.66f, b.cooldown(5.0f), 40.0f, 50.0f, 0.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.1f);
    footmanVoices(b);
}

void shieldKnight(KindBuilder& b) {
    b.targetPriority(13);
    b.targetPriority(15);
    b.stat("rangedDamageReductionPercent", 0.5f);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human_shielder.rkm2", 0);
        b.bone("human_head.rkm2", "head");
        footmanSword(b);
        b.variant(b.bone(t == 1 ? "human_equipment_hood_chainmail.rkm2" : "human_equipment_helmet1.rkm2", "head"), 0);
        if (t >= 2) b.bone("human_equipment_helmet_visor1.rkm2", "head");
        if (t == 3) shoulderPair(b, "human_equipment_shoulder2.rkm2", 0);
        Model* shield = b.bone(t == 3 ? "human_equipment_shield5.rkm2" : "human_equipment_shield2.rkm2", "l_hand");
        b.variant(shield, 0);
        b.scaleModel(shield, 1.2f, 1.2f, 1.2f);
    }
    b.model().hasShield = 1;
    SVWeapon* w = meleeWeapon(b, false, 90.0f);
    attackValues(b, w, "attack4", false, 0.33f, 10.0f, 40.0f, 50.0f, 0.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    eliteAttackVoices(b);
    // 300 a level without a record, worked out in 64 bits.
    const float reach = b.hasRecord() ? b.param(1) : float(300.0 * double(b.level()));
    b.ai(1, reach);
    b.ai(3);
    b.ai(4);
}

void archer(KindBuilder& b) {
    b.targetingMode(0);
    b.race(kHumanRace);
    b.wallUnit();
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", t == 3 ? 2 : 3);
        b.bone("human_head.rkm2", "head");
        if (t == 2) b.bone("human_equipment_hood_chainmail.rkm2", "head");
        bow(b, "1");
        if (t == 3) b.bone("human_equipment_hood_chainmail.rkm2", "head");
        b.bone("equipment_quiver.rkm2", "back");
        if (t == 3) shoulderPair(b, "human_equipment_shoulder2.rkm2", 0);
    }
    bowAnimations(b);
    bowShot(b, b.cooldown(5.0f));
    b.attackSoundChance(0.05f);
    bowVoices(b);
}

void siegeArcher(KindBuilder& b) {
    b.targetPriority(12);
    b.targetPriority(15);
    b.targetPriority(0);
    b.kindValue("siegePriority", 1.0f);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", t == 3 ? 2 : 1);
        b.bone("human_head.rkm2", "head");
        bowAnimations(b);
        b.colour(b.bone(t == 1 ? "human_equipment_hood1.rkm2" : "human_equipment_hood2.rkm2", "head"), kBrown);
        bow(b, t == 1 ? "1" : "2");
        if (t == 3) b.bone("human_equipment_heavyarmor2.rkm2", "back");
        b.bone("equipment_quiver.rkm2", "back");
        if (t >= 2) shoulderPair(b, "human_equipment_shoulder2.rkm2", 0);
    }
    bowShot(b, 5.0f);
    b.attackSoundChance(0.25f);
    bowVoices(b);
}

void pikeman(KindBuilder& b) {
    b.targetPriority(6);
    b.targetPriority(0);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", t == 3 ? 9 : 7);
        b.bone("human_equipment_helmet3.rkm2", "head");
        b.bone("human_equipment_helmet_addon_feather.rkm2", "head");
        Model* handle = b.bone("spear_handle03.rkm2", "r_hand");
        b.subMesh(b.clone(handle, "spears.rkm2", "spear"), "2");
        if (t == 3) b.bone("human_equipment_heavyarmor2.rkm2", "back");
        if (t == 2) shoulderPair(b, "human_equipment_shoulder1.rkm2", 0);
        if (t == 3) shoulderPair(b, "human_equipment_shoulder4.rkm2", 0);
    }
    spearAnimations(b);
    SVWeapon* w = meleeWeapon(b, false, 25.0f);
    attackValues(b, w, "unit_2handed_attack3", false, 0.66f, 7.0f, 100.0f, 120.0f, 0.0f);
    w->heavyHitChance = 0.5f;
    b.addWeapon(w);
    b.heavyAttackSoundChance(1.0f);
    eliteHeavyVoices(b);
    b.attackSoundChance(0.25f);
    eliteAttackVoices(b);
}

void captain(KindBuilder& b) {
    b.race(kHumanRace);
    b.model().currencyIncome["gold"] = 0.5f;
    const int32_t t = b.tier();
    if (t != 0) {
        b.scale(1.08f);
        b.body("human.rkm2", 0);
        b.variant(b.bone("human_head.rkm2", "head"), 1);
        if (t == 3) b.bone("human_equipment_helmet5_lionhelm.rkm2", "head");
        b.bone("equipment_standard_good2.rkm2", "back2");
        b.bone("human_equipment_heavyarmor2.rkm2", "back");
        b.bone("human_equipment_heavyarmor4.rkm2", "back");
        twoHandedSword(b, "1");
        shoulderPair(b, t == 1 ? "human_equipment_shoulder3.rkm2" : "human_equipment_shoulder9.rkm2", 0);
    }
    twoHandedAnimations(b);
    SVWeapon* w = meleeWeapon(b, false, 90.0f);
    attackValues(b, w, "unit_2handed_attack", true, 0.66f, b.cooldown(5.0f), 60.0f, 80.0f, 0.0f);
    w->heavyHitChance = 0.5f;
    b.addWeapon(w);
    b.heavyAttackSoundChance(1.0f);
    eliteHeavyVoices(b);
    // The kill auras' values, only from a record.
    if (b.hasRecord()) {
        SVWeapon* special = b.weapon();
        special->setStat("range", 1000.0f);
        special->setStat("duration", 30.0f);
        special->setStat("param1", b.param(1));
        special->setStat("param2", b.param(2));
        special->setStat("param3", b.param(3));
        b.addSpecialWeapon(special);
    }
}

// The black and the red guard differ in colours, blade, the heavy blow and
// their AI.
void guard(KindBuilder& b, int32_t bodyVariant, const char* visor, int32_t tint, const char* blade, bool heavy) {
    b.race(kHumanRace);
    b.targetingMode(0);
    const int32_t t = b.tier();
    if (t != 0) {
        b.scale(t == 1 ? 1.13f : t == 2 ? 1.14f : 1.15f);
        b.body("human.rkm2", bodyVariant);
        b.bone("human_equipment_helmet2.rkm2", "head");
        Model* v = b.bone(visor, "head");
        if (tint >= 0) b.colour(v, tint);
        if (t == 3) {
            Model* mohawk = b.bone("human_equipment_helmet_addon_mohawk.rkm2", "head");
            if (tint >= 0) b.colour(mohawk, tint);
        }
        if (t >= 2) b.bone("human_equipment_heavyarmor5.rkm2", "back");
        twoHandedSword(b, blade);
        shoulderPair(b, "human_equipment_shoulder8.rkm2", 0);
    }
    twoHandedAnimations(b);
    SVWeapon* w = meleeWeapon(b, false, 90.0f);
    attackValues(b, w, "unit_2handed_attack", true, 0.66f, 5.0f, 60.0f, 80.0f, 0.0f);
    w->heavyHit = heavy;
    w->bladeSoundsWithForce = true;
    b.addWeapon(w);
    b.heavyAttackSoundChance(0.5f);
    eliteHeavyVoices(b);
    b.attackSoundChance(0.25f);
    eliteAttackVoices(b);
}

void blackGuard(KindBuilder& b) {
    guard(b, 4, "human_equipment_helmet_visor3.rkm2", kDarkGrey, "2", true);
    b.ai(17);
}

void redGuard(KindBuilder& b) {
    guard(b, 5, "human_equipment_helmet_visor2.rkm2", -1, "3", false);
    b.ai(13, 500.0f, 800.0f, 75.0f);
    b.ai(0, 100.0f);
}

void knight(KindBuilder& b) {
    b.race(kHumanRace);
    b.targetingMode(4);
    b.fields().teamPositionSpawn = 1;
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human_cavalry.rkm2", 0);
        b.variant(b.bone("human_head.rkm2", "head"), 1);
        b.bone("human_equipment_helmet2.rkm2", "head");
        b.bone("human_equipment_helmet_visor3.rkm2", "head");
        if (t == 3) b.bone("human_equipment_helmet_addon_ramhorns.rkm2", "head");
        if (t >= 2) b.bone("human_equipment_heavyarmor2.rkm2", "back");
        if (t == 3) b.bone("human_equipment_heavyarmor4.rkm2", "back");
        b.bone("lance.rkm2", "r_hand");
        shoulderPair(b,
                     t == 1   ? "human_equipment_shoulder2.rkm2"
                     : t == 2 ? "human_equipment_shoulder4.rkm2"
                              : "human_equipment_shoulder9.rkm2",
                     0);
    }
    b.animation(b.model().walkAnimationName, "run");
    b.animation(b.model().hitAnimationName, "");
    b.attackSoundChance(0.25f);
    eliteAttackVoices(b);
    SVWeapon* w = b.weapon();
    w->noPushBack = true;
    b.meleeArc(w, true, 45.0f);
    attackValues(b, w, "attack", false, 0.33f, 5.0f, 40.0f, 120.0f, 0.0f);
    w->heavyHitChance = 0.5f;
    b.addWeapon(w);
    b.ai(14, 800.0f, 40.0f);
}

constexpr std::array<std::pair<int32_t, KindRecipe>, 10> kRecipes = {{
    {1054, &bannerman},
    {1055, &footman},
    {1056, &shieldKnight},
    {1057, &archer},
    {1058, &siegeArcher},
    {1059, &pikeman},
    {1060, &captain},
    {1061, &blackGuard},
    {1062, &redGuard},
    {1063, &knight},
}};

}  // namespace humanarmy

std::span<const std::pair<int32_t, KindRecipe>> humanArmyRecipes() { return humanarmy::kRecipes; }

}  // namespace keld
