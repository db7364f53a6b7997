// The skeleton ("raceType" 100) and ghoul ("raceType" 201) kinds. Every
// skeleton wears skeleton_head2 on "head"; every weapon deals 0-0, so the
// unit's "damageStat" decides the damage. Steps run in the order the kind
// is described, the after-the-body / head / weapon values where they fall.
#include "game/units/kinds/SkeletonGhoulKinds.h"

#include <cstdint>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/scene/model/Model.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindWeaponSteps.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace skeletonghoul {

using namespace kindsteps;

constexpr int32_t kSkeletonRace = 100;
constexpr int32_t kGhoulRace = 201;
const std::string kSkeletonBody = "skeleton.rkm2";
const std::string kGhoulBody = "ghoul.rkm2";
// The numbered forms the race plays of a name "with variants": "attack"
// 1-4, the heavy and two-handed heavy blows 1-2.
constexpr int32_t kPlainVariants = 4;
constexpr int32_t kHeavyVariants = 2;
// The warrior's and the runner's rolls.
constexpr float kFastChance = 0.15f;
constexpr float kRunnerChargeChance = 0.25f;

void skeletonBody(KindBuilder& b) { b.body(kSkeletonBody, 0); }
void skeletonHead(KindBuilder& b) { b.bone("skeleton_head2.rkm2", "head"); }

// A handle in the right hand with its blade at the "blade" point.
void sword(KindBuilder& b, const std::string& handle, const std::string& blade) {
    b.clone(b.bone(handle, "r_hand"), blade, "blade");
}

Model* boneVariant(KindBuilder& b, const std::string& file, const std::string& bone, int32_t variant) {
    Model* m = b.bone(file, bone);
    b.variant(m, variant);
    return m;
}

// The right one mirrored, then its texture variant.
void shoulderPair(KindBuilder& b, const std::string& file, int32_t variant) {
    boneVariant(b, file, "l_shoulder", variant);
    Model* right = b.bone(file, "r_shoulder");
    b.mirror(right);
    b.variant(right, variant);
}

Model* shield(KindBuilder& b, const std::string& file) {
    Model* m = b.bone(file, "l_hand");
    b.lastVariant(m);
    b.model().hasShield = 1;
    return m;
}

void bow(KindBuilder& b) {
    Model* m = b.bone("bows.rkm2", "l_hand_bow");
    b.subMesh(m, "1");
    b.bowModel(m);
}

// The bow kinds' shot: 0-0 damage, no shooting effect.
SVWeapon* bowShot(KindBuilder& b, float cooldown, float maxRange, int32_t flight) {
    SVWeapon* w = unitWeapon(b);
    b.attackAnimation(w, "bow_shoot_unit");
    w->setEffectDelay(1.0f);
    w->setStat("coolDownDuration", cooldown);
    reach(w, 0.0f, maxRange);
    w->setStat("force", 0.0f);
    w->projectileRef = 1;
    w->projectileType = flight;
    return w;
}

void lifeSteal(SVWeapon* w, float amount, float onKill) {
    w->lifeStealChance = 1.0f;
    w->lifeStealAmount = amount;
    w->killHealAmount = onKill;
}

void bruise(SVWeapon* w, float chance, float stamina, float slow, float seconds) {
    w->bruiseChance = chance;
    w->bruiseStaminaDrain = stamina;
    w->bruiseSlow = slow;
    w->bruiseTime = seconds;
}

// --- The kinds ------------------------------------------------------------------

void skeletonWarrior(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.05f);
    skeletonHead(b);
    b.moveAnimSpeed(0.95f);
    sword(b, "sword_handle02.rkm2", "undead_blades_small.rkm2");
    shield(b, "human_equipment_shield1.rkm2");
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "attack", kPlainVariants);
    w->setEffectDelay(0.66f);
    w->setStat("attackSpeed", 0.8f);
    w->setStat("coolDownDuration", b.cooldown(4.0f));
    reach(w, 40.0f, 50.0f);
    w->setStat("force", 0.0f);
    b.addWeapon(w);
    b.fastVariant(kFastChance);
}

void skeletonRunner(KindBuilder& b) {
    b.targetingMode(b.syncChance(kRunnerChargeChance) ? 18 : 13);
    b.race(kSkeletonRace);
    b.stat("rangedDamageReductionPercent", 0.5f);
    b.model().blocksWhileRunning = 1;
    skeletonBody(b);
    b.scale(1.1f);
    skeletonHead(b);
    b.moveAnimSpeed(0.95f);
    b.part("skeleton_equipment_addon_tunic.rkm2");
    sword(b, "sword_handle02.rkm2", "undead_blades_med.rkm2");
    shield(b, "human_equipment_shield1.rkm2");
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "attack", kPlainVariants);
    w->setEffectDelay(0.66f);
    w->setStat("attackSpeed", 0.8f);
    w->setStat("coolDownDuration", 2.0f);
    reach(w, 40.0f, 50.0f);
    w->setStat("force", 0.0f);
    b.addWeapon(w);
    b.fastVariant(kFastChance);
    b.ai(0, 200.0f);
}

void skeletonShieldBearer(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.05f);
    skeletonHead(b);
    sword(b, "sword_handle.rkm2", "undead_blades_med.rkm2");
    boneVariant(b, "human_equipment_helmet2.rkm2", "head", 2);
    Model* s = shield(b, "human_equipment_shield2.rkm2");
    b.scaleModel(s, 1.35f, 1.35f, 1.35f);
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, true, 120.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.33f);
    w->setStat("attackSpeed", 0.7f);
    w->setStat("coolDownDuration", 5.0f);
    reach(w, 40.0f, 60.0f);
    w->setStat("force", 0.0f);
    w->bladeSoundsWithForce = true;
    b.addWeapon(w);
    b.ai(3);
    b.ai(4);
}

void hammerKnight(KindBuilder& b) {
    b.targetingMode(11);
    b.race(kSkeletonRace);
    skeletonBody(b);
    skeletonHead(b);
    carrierAnimations(b, "spear_walk", "spear_idle");
    b.scale(1.2f);
    Model* hammer = b.clone(b.bone("hammer_handle06.rkm2", "r_hand"), "hammers_large.rkm2", "hammer");
    b.subMesh(hammer, "2");
    shoulderPair(b, "human_equipment_shoulder1.rkm2", 2);
    b.bone("skeleton_equipment_back_breastplate.rkm2", "back");
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, true, 0.0f);
    b.attackAnimation(w, "unit_2handed_attack1");
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 7.0f);
    w->setStat("force", 150.0f);
    w->bluntSounds = true;
    w->useKind = GameWeapon::kChargeAttack;
    w->setStartDelay(0.35f);
    reach(w, 300.0f, 400.0f);
    b.addWeapon(w);
    bruise(w, 1.0f, 20.0f, 0.5f, 10.0f);
}

void skeletonKnight(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.2f);
    skeletonHead(b);
    b.part("skeleton_equipment_addon_gauntlets.rkm2");
    b.part("skeleton_equipment_addon_legarmor.rkm2");
    sword(b, "sword_handle.rkm2", "undead_blades_med.rkm2");
    boneVariant(b, "human_equipment_helmet2.rkm2", "head", 2);
    boneVariant(b, "human_equipment_helmet_visor3.rkm2", "head", 2);
    shoulderPair(b, "human_equipment_shoulder1.rkm2", 2);
    b.bone("skeleton_equipment_back_breastplate.rkm2", "back");
    // Looks only: devices may show different shields on one knight.
    const int32_t n = localRandomInt(1, 3);
    shield(b, "human_equipment_shield" + std::to_string(n) + ".rkm2");
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 120.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 5.0f);
    reach(w, 60.0f, 80.0f);
    w->setStat("force", 40.0f);
    b.addWeapon(w);
    b.ai(2, 150.0f, 2.0f, 6.0f, 2.0f, 5.0f);
}

void executioner(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kSkeletonRace);
    skeletonBody(b);
    skeletonHead(b);
    carrierAnimations(b, "unit_2handed_walk", "unit_2handed_idle");
    b.scale(1.15f);
    b.part("skeleton_equipment_addon_tunic.rkm2");
    sword(b, "sword_handle.rkm2", "undead_blades_2handed.rkm2");
    boneVariant(b, "human_equipment_helmet1.rkm2", "head", 2);
    SVWeapon* w = unitWeapon(b);
    w->bladeSoundsWithForce = true;
    b.meleeArc(w, false, 120.0f);
    // Heavy two-handed blows: two numbered forms.
    withVariants(b, w, "2handed_attack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("attackSpeed", 0.8f);
    w->setStat("coolDownDuration", b.cooldown(7.0f));
    reach(w, 80.0f, 100.0f);
    w->heavyHit = true;
    b.addWeapon(w);
}

void skeletonCaptain(KindBuilder& b) {
    b.model().bodyFallSound = 1;
    b.targetingMode(9);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.2f);
    skeletonHead(b);
    b.part("skeleton_equipment_addon_gauntlets.rkm2");
    b.part("skeleton_equipment_addon_legarmor.rkm2");
    sword(b, "sword_handle.rkm2", "undead_blades_med.rkm2");
    boneVariant(b, "human_equipment_shoulder3.rkm2", "l_shoulder", 2);
    b.bone("skeleton_equipment_shoulder_spikes.rkm2", "l_shoulder");
    Model* right = b.bone("human_equipment_shoulder3.rkm2", "r_shoulder");
    b.mirror(right);
    b.variant(right, 2);
    b.bone("skeleton_equipment_back_breastplate.rkm2", "back");
    b.bone("equipment_standard_evil1.rkm2", "back2");
    shield(b, "human_equipment_shield4.rkm2");
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 120.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", b.cooldown(5.0f));
    reach(w, 60.0f, 80.0f);
    w->setStat("force", 40.0f);
    w->bladeSoundsWithForce = true;
    w->disarmChance = 0.5f;
    w->disarmTime = 5.0f;
    b.addWeapon(w);
    b.aura("skCaptain", true, "raceType", kSkeletonRace, false, 1000.0f, 0.0f);
    b.auraStat("skCaptain", "defenseStat", 0, 50.0f);
    // 2 x level in double: any int level stays defined.
    b.auraStat("skCaptain", "hpRegen", 0, float(2.0 * double(b.level())));
    b.ai(2, 150.0f, 4.0f, 8.0f, 2.0f, 3.0f);
}

void skeletonArcher(KindBuilder& b) {
    b.targetingMode(0);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.05f);
    skeletonHead(b);
    bowAnimations(b);
    bow(b);
    b.bone("equipment_quiver.rkm2", "back");
    SVWeapon* w = bowShot(b, 5.0f, 9000.0f, 805);
    // The weapon's "range" (0) plus the unit's reach at this moment.
    w->projectileSpeed = 0.04f * (w->getStat("range") + b.model().getStat("rangeStat"));
    w->showShotEffect = false;
    b.addWeapon(w);
    b.wallUnit();
}

void skeletonLongbow(KindBuilder& b) {
    b.targetPriority(12);
    b.targetPriority(18);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.08f);
    b.fields().teamPositionSpawn = 1;
    skeletonHead(b);
    // Looked up once the body is there.
    bowAnimations(b);
    bow(b);
    boneVariant(b, "human_equipment_helmet2.rkm2", "head", 2);
    b.bone("equipment_quiver.rkm2", "back");
    SVWeapon* w = bowShot(b, 15.0f, 30000.0f, 807);
    w->projectileSpeed = 40.0f;
    w->showShotEffect = false;
    b.addWeapon(w);
}

void skeletonSniper(KindBuilder& b) {
    // No targeting mode: the base's -1 stays.
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.scale(1.08f);
    skeletonHead(b);
    bowAnimations(b);
    bow(b);
    boneVariant(b, "human_equipment_helmet2.rkm2", "head", 2);
    boneVariant(b, "human_equipment_helmet_addon_feather.rkm2", "head", 2);
    b.bone("equipment_quiver.rkm2", "back");
    SVWeapon* w = bowShot(b, 15.0f, 30000.0f, 801);
    w->projectileSpeed = 60.0f;
    w->showShotEffect = false;
    b.addWeapon(w);
    b.wallUnit();
}

void boneGiant(KindBuilder& b) {
    SVModel& m = b.model();
    m.bodyFallSound = 1;
    m.bigFootsteps = 1;
    m.advancing = 1;
    b.fields().teamPositionSpawn = 1;
    b.targetingMode(9);
    b.race(kSkeletonRace);
    skeletonBody(b);
    b.animation(m.hitAnimationName, "");
    b.scale(1.85f);
    skeletonHead(b);
    b.part("skeleton_equipment_addon_tunic.rkm2");
    b.subMesh(b.bone("undead_bone_clubs.rkm2", "r_hand"), "3");
    boneVariant(b, "human_equipment_helmet2.rkm2", "head", 2);
    b.bone("dwarf_equipment_shoulder_fur.rkm2", "l_shoulder");
    b.mirror(b.bone("dwarf_equipment_shoulder_fur.rkm2", "r_shoulder"));
    SVWeapon* w = unitWeapon(b);
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 120.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 7.0f);
    reach(w, 70.0f, 80.0f);
    b.addWeapon(w);
}

void ghoul(KindBuilder& b) {
    b.targetingMode(15);
    b.race(kGhoulRace);
    b.body(kGhoulBody, 0);
    b.scale(1.15f);
    b.kindValue("siegePriority", 1.0f);
    b.subMesh(b.bone("undead_bone_clubs.rkm2", "r_hand"), "1");
    SVWeapon* w = unitWeapon(b);
    w->bluntSounds = true;
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "attack", kPlainVariants);
    w->setEffectDelay(0.33f);
    w->setStat("coolDownDuration", b.cooldown(4.0f));
    reach(w, 40.0f, 40.0f);
    w->setStat("force", 0.0f);
    b.addWeapon(w);
    // Every hit on a character rolls once and heals nothing.
    lifeSteal(w, 0.0f, 0.0f);
    b.moveAnimSpeed(1.35f);
}

void tombGhoul(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kGhoulRace);
    b.body(kGhoulBody, 0);
    b.scale(1.2f);
    b.colour(&b.model(), 0xCCB299);
    b.mirror(b.bone("equipment_ghoul_boneclaws.rkm2", "r_hand"));
    b.bone("equipment_ghoul_boneclaws.rkm2", "l_hand");
    b.mirror(b.bone("dwarf_equipment_shoulder_skulls.rkm2", "l_shoulder"));
    b.bone("dwarf_equipment_back_skulls.rkm2", "back");
    // The blow on coming up from the ground.
    SVWeapon* undig = unitWeapon(b);
    b.meleeArc(undig, true, 360.0f);
    b.attackAnimation(undig, "undig");
    undig->setStartDelay(0.25f);
    undig->setEffectDelay(0.1f);
    undig->setStat("coolDownDuration", 4.0f);
    reach(undig, 40.0f, 50.0f);
    undig->setStat("force", 120.0f);
    undig->setStat("chance", 0.5f);
    b.addSpecialWeapon(undig);
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    b.attackAnimation(w, "claw_heavyattack");
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 8.0f);
    reach(w, 40.0f, 50.0f);
    w->setStat("force", 80.0f);
    w->heavyHit = true;
    b.addWeapon(w);
    lifeSteal(w, 0.0f, 100.0f);
    b.ai(6, 5.0f, 10.0f, 0.5f);
    b.ai(8, 400.0f, 1.0f);
}

void ghoulOverseer(KindBuilder& b) {
    SVModel& m = b.model();
    b.targetingMode(9);
    b.race(kGhoulRace);
    b.animation(m.hitAnimationName, "");
    b.body(kGhoulBody, 0);
    b.scale(1.5f);
    b.colour(&m, 0xC1C1C1);
    b.moveAnimSpeed(0.75f);
    b.scaleStat("speedStat", 0.75f);
    Model* club = b.bone("undead_bone_clubs.rkm2", "r_hand");
    b.subMesh(club, "3");
    if (club) b.scaleModel(club, club->scaleX, club->scaleY, 0.75f);
    b.mirror(b.bone("dwarf_equipment_shoulder_skulls.rkm2", "l_shoulder"));
    b.bone("dwarf_equipment_back_skulls.rkm2", "back");
    b.bone("equipment_ghoul_back2_trophyrack.rkm2", "back2");
    SVWeapon* w = unitWeapon(b);
    w->selfKnockback = true;
    b.meleeArc(w, true, 120.0f);
    b.attackAnimation(w, "heavyattack");
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 4.0f);
    reach(w, 70.0f, 80.0f);
    w->setStat("force", 400.0f);
    b.addWeapon(w);
    lifeSteal(w, 15.0f, 100.0f);
    bruise(w, 0.5f, 10.0f, 0.5f, 5.0f);
    b.aura("ghoulLord", true, "raceType", kGhoulRace, false, 400.0f, 0.0f);
    b.auraStat("ghoulLord", "damageStat", 1, 2.0f);
}

}  // namespace skeletonghoul
}  // namespace

void putSkeletonGhoulRecipes(std::array<KindRecipe, kKindCount>& rows) {
    const struct {
        int32_t type;
        KindRecipe recipe;
    } kinds[] = {
        {1000, &skeletonghoul::skeletonWarrior}, {1001, &skeletonghoul::skeletonRunner},
        {1002, &skeletonghoul::skeletonShieldBearer}, {1003, &skeletonghoul::hammerKnight},
        {1004, &skeletonghoul::skeletonKnight}, {1005, &skeletonghoul::executioner},
        {1006, &skeletonghoul::skeletonCaptain}, {1007, &skeletonghoul::skeletonArcher},
        {1008, &skeletonghoul::skeletonLongbow}, {1009, &skeletonghoul::skeletonSniper},
        {1012, &skeletonghoul::boneGiant}, {1013, &skeletonghoul::ghoul},
        {1014, &skeletonghoul::tombGhoul}, {1015, &skeletonghoul::ghoulOverseer},
    };
    for (const auto& k : kinds) rows[size_t(k.type - kFirstKindType)] = k.recipe;
}

}  // namespace keld
