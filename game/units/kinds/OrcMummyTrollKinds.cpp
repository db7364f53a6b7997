// The orcs and trolls ("raceType" 200) and the mummies (102), kinds 1029 to
// 1043. Every weapon deals 0 to 0, so the unit's "damageStat" decides; the
// mummies strafe with their walk and show no hit reaction; the large kinds
// thud and stomp. The orc rider and the mummy charger roll their targeting
// rule first; nothing else here draws.
#include <iterator>
#include <string>

#include "game/combat/SVModel.h"
#include "game/units/kinds/HordeKinds.h"

namespace keld {

namespace {
namespace orcmummytroll {

using namespace hordekinds;

constexpr int32_t kOrcRace = 200;
constexpr int32_t kGoblinRace = 101;
constexpr int32_t kMummyRace = 102;
constexpr int32_t kMagicDamage = 11;

void bigBody(KindBuilder& b) {
    b.model().bodyFallSound = 1;
    b.model().bigFootsteps = 1;
}

// The mummies walk sideways with their walk and take hits without a
// reaction; set once the body is there to look the clip up on.
void mummyMoves(KindBuilder& b) {
    b.animation(b.model().hitAnimationName, "");
    b.animation(b.model().strafeAnimationName, "walk");
    b.animation(b.model().strafeOtherAnimationName, "walk");
}

// A mace handle in the right hand with the head model of `heads` at its
// "mace" point (its sub-mesh and texture variant, -1 keeps the variant).
Model* maceInHand(KindBuilder& b, int32_t handleVariant, const std::string& heads, const char* subMesh,
                  int32_t headVariant) {
    Model* handle = b.bone("mace_handle.rkm2", "r_hand");
    b.variant(handle, handleVariant);
    Model* head = b.clone(handle, heads, "mace");
    b.subMesh(head, subMesh);
    if (headVariant >= 0) b.variant(head, headVariant);
    return head;
}

// A long hammer: the handle with the large hammer head, then 1.25 its size.
void hammerInHand(KindBuilder& b, const std::string& handleFile) {
    Model* handle = b.bone(handleFile, "r_hand");
    Model* head = b.clone(handle, "hammers_large.rkm2", "hammer");
    b.subMesh(head, "1");
    b.variant(head, 0);
    b.scaleModel(handle, 1.25f, 1.25f, 1.25f);
}

void shoulderPair(KindBuilder& b, const std::string& file, bool variantZero) {
    Model* left = b.bone(file, "l_shoulder");
    if (variantZero) b.variant(left, 0);
    Model* right = b.bone(file, "r_shoulder");
    b.mirror(right);
    if (variantZero) b.variant(right, 0);
}

// The mummies' heavy blow: every target in the arc, at 0.8 speed.
SVWeapon* mummyBlow(KindBuilder& b, bool pushesThrough, float arc) {
    SVWeapon* w = b.weapon();
    w->selfKnockback = pushesThrough;
    b.meleeArc(w, true, arc);
    attackClip(b, w, "heavyattack", true);
    timing(w, 0.66f, 6.0f);
    w->setStat("attackSpeed", 0.8f);
    reach(w, 80.0f, 100.0f, 0.0f);
    return w;
}

void orcWarrior(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kOrcRace);
    b.model().knockbackCapByChance = 0;
    b.body("orc.rkm2", 0);
    b.scale(1.2f);
    b.bone("orc_weapon_sword.rkm2", "r_hand");
    b.bone("orc_equipment_helmet.rkm2", "head");
    SVWeapon* w = b.weapon();
    w->noPushBack = true;
    b.meleeArc(w, false, 90.0f);
    attackClip(b, w, "attack1", false);
    timing(w, 0.36f, b.cooldown(7.0f));
    w->extraEffectDelays().push_back(1.0f);
    w->extraEffectDelays().push_back(2.05f);
    reach(w, 70.0f, 80.0f, 0.0f);
    w->bleedChance = 0.25f;
    w->bleedTime = 5.0f;
    b.addWeapon(w);
    b.ai(1, 300.0f);
}

void orcArcher(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kOrcRace);
    b.body("orc.rkm2", 1);
    b.scale(1.25f);
    b.animation(b.model().idleAnimationName, "bow_idle");
    b.animation(b.model().idleExitAnimationName, "bow_to_idle");
    b.animation(b.model().idleEnterAnimationName, "idle_to_bow");
    Model* bow = b.bone("bows.rkm2", "l_hand_bow");
    b.subMesh(bow, "2");
    b.bowModel(bow);
    b.bone("equipment_quiver.rkm2", "back");
    SVWeapon* w = b.weapon();
    attackClip(b, w, "bow_shoot_unit", false);
    w->setStat("shootThrough", 1.0f);
    timing(w, 0.95f, 15.0f);
    reach(w, 0.0f, 9000.0f, 0.0f);
    w->bleedChance = 0.25f;
    w->bleedTime = 5.0f;
    shot(w, 2, 805, 0.04f * (w->getStat("range") + b.model().getStat("rangeStat")));
    b.addWeapon(w);
}

// The big orcs: slower walk and speed, stomping.
void bigOrcPace(KindBuilder& b) {
    b.moveAnimSpeed(0.75f);
    b.scaleStat("speedStat", 0.75f);
}

void orcArmour(KindBuilder& b) {
    b.bone("orc_equipment_shoulder_l.rkm2", "r_shoulder");
    b.bone("orc_equipment_shoulder_r.rkm2", "l_shoulder");
    b.bone("orc_equipment_armor.rkm2", "back");
}

// The axe blow of the chieftain and the elite.
SVWeapon* orcAxeBlow(KindBuilder& b, bool shootThrough, float cooldown, float range, float maxRange) {
    SVWeapon* w = b.weapon();
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, shootThrough, 120.0f);
    attackClip(b, w, "attack2", false);
    timing(w, 0.7f, cooldown);
    w->extraEffectDelays().push_back(1.43f);
    reach(w, range, maxRange, 0.0f);
    w->bleedChance = 0.25f;
    w->bleedTime = 10.0f;
    return w;
}

void orcChieftain(KindBuilder& b) {
    bigBody(b);
    b.model().advancing = 1;
    b.fields().teamPositionSpawn = 1;
    b.targetingMode(9);
    b.race(kOrcRace);
    b.body("orc.rkm2", 0);
    b.scale(1.6f);
    b.colour(&b.model(), 0xC1C1C1);
    bigOrcPace(b);
    b.bone("orc_weapon_axe.rkm2", "r_hand");
    b.bone("orc_weapon_sword.rkm2", "l_hand");
    for (const char* file : {"orc_equipment_helmet.rkm2", "orc_equipment_horns.rkm2", "orc_equipment_metaljaw.rkm2"})
        b.bone(file, "head");
    orcArmour(b);
    Model* rack = b.bone("equipment_ghoul_back2_trophyrack.rkm2", "back");
    b.scaleModel(rack, 1.2f, 1.2f, 1.2f);
    b.addWeapon(orcAxeBlow(b, true, b.cooldown(8.0f), 100.0f, 120.0f));
    // The orcs' and the goblins' damage doubles near their chieftain.
    b.aura("orcChief1", true, "raceType", kOrcRace, false, 400.0f, 0.0f);
    b.auraStat("orcChief1", "damageStat", 1, 2.0f);
    b.aura("orcChief2", true, "raceType", kGoblinRace, false, 400.0f, 0.0f);
    b.auraStat("orcChief2", "damageStat", 1, 2.0f);
    b.ai(1, 300.0f);
}

void orcElite(KindBuilder& b) {
    bigBody(b);
    b.targetingMode(9);
    b.race(kOrcRace);
    b.body("orc.rkm2", 0);
    b.scale(1.5f);
    b.fields().teamPositionSpawn = 1;
    bigOrcPace(b);
    b.bone("orc_weapon_axe.rkm2", "r_hand");
    // The shield is only worn: the elite does not block with it.
    b.bone("goblin_equipment_shield1.rkm2", "l_hand");
    b.bone("orc_equipment_helmet.rkm2", "head");
    orcArmour(b);
    b.addWeapon(orcAxeBlow(b, false, 4.0f, 70.0f, 80.0f));
    b.ai(2, 500.0f, 4.0f, 12.0f, 2.0f, 6.0f);
}

void orcSiegeHammerer(KindBuilder& b) {
    bigBody(b);
    b.animation(b.model().hitAnimationName, "");
    b.kindValue("siegePriority", 1.0f);
    b.targetingMode(15);
    b.race(kOrcRace);
    b.body("orc.rkm2", 1);
    b.scale(1.5f);
    b.fields().teamPositionSpawn = 1;
    bigOrcPace(b);
    hammerInHand(b, "hammer_handle07.rkm2");
    b.bone("orc_equipment_shoulder_r.rkm2", "l_shoulder");
    b.bone("orc_equipment_shoulder_skulls.rkm2", "l_shoulder");
    b.mirror(b.bone("orc_equipment_shoulder_skulls.rkm2", "r_shoulder"));
    b.bone("orc_equipment_fur.rkm2", "back");
    SVWeapon* w = b.weapon();
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, false, 120.0f);
    attackClip(b, w, "attack3", false);
    timing(w, 0.7f, 10.0f);
    reach(w, 70.0f, 80.0f, 0.0f);
    b.addWeapon(w);
}

void orcShaman(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kOrcRace);
    b.body("orc.rkm2", 1);
    b.scale(1.15f);
    b.kindValue("magicImmune", 1.0f);
    b.bone("orc_weapon_sword.rkm2", "r_hand");
    Model* handle = b.bone("staff_handle01.rkm2", "l_hand");
    Model* staff = b.clone(handle, "staffs.rkm2", "staff");
    b.subMesh(staff, "4");
    b.effectAnchor(staff);
    b.colour(b.bone("orc_equipment_hood.rkm2", "head"), 0x9C6839);
    b.bone("orc_equipment_shoulder_skulls.rkm2", "l_shoulder");
    b.bone("orc_equipment_fur.rkm2", "back");
    b.bone("equipment_ghoul_back2_trophyrack.rkm2", "back");

    // The poison volley: ten shots after a five-second cast, first ready
    // once its cooldown has run after construction.
    SVWeapon* volley = b.weapon();
    volley->setDamageType(kMagicDamage);
    attackClip(b, volley, "captain_charge", false);
    timing(volley, 0.66f, 30.0f);
    reach(volley, 3500.0f, 3500.0f, 0.0f);
    volley->charging = false;
    useSound(volley, "magic-fireball-shot.wav");
    volley->setStartDelay(5.0f);
    volley->setStat("numProjectiles", 10.0f);
    poison(volley, 1.0f, 1.0f, 1.0f, 0.5f, 10.0f);
    shot(volley, 9, 801, 15.0f);
    addCoolingDown(b, volley);

    SVWeapon* sword = b.weapon();
    sword->setDamageType(kMagicDamage);
    b.meleeArc(sword, true, 90.0f);
    attackClip(b, sword, "attack3", false);
    timing(sword, 0.7f, 8.0f);
    reach(sword, 70.0f, 80.0f, 0.0f);
    b.addWeapon(sword);
    sword->silenceChance = 0.5f;
    sword->silenceTime = 15.0f;
    sword->manaDrainChance = 0.5f;
    sword->manaDrainAmount = 30.0f;

    SVWeapon* poisonShot = b.weapon();
    poisonShot->setDamageType(kMagicDamage);
    attackClip(b, poisonShot, "captain_charge", false);
    timing(poisonShot, 0.66f, 40.0f);
    reach(poisonShot, 1000.0f, 1200.0f, 0.0f);
    useSound(poisonShot, "magic-fireball-shot.wav");
    poisonShot->setStat("poisonChance", 1.0f);
    poisonShot->setStat("minPoisonDamage", 1.0f);
    poisonShot->setStat("maxPoisonDamage", 3.0f);
    poisonShot->setStat("poisonSlow", 0.5f);
    poisonShot->setStat("effectPercent", 0.5f);
    poisonShot->setStat("poisonTime", 1.0f);
    poisonShot->setStat("param1", 180.0f);
    poisonShot->setStat("duration", 15.0f);
    shot(poisonShot, 9, 801, 20.0f);
    b.addWeapon(poisonShot);
}

void orcRider(KindBuilder& b) {
    b.targetingMode(b.syncChance(0.35f) ? 11 : 9);
    b.race(kOrcRace);
    b.model().knockbackCapByChance = 0;
    b.body("hyena_orc_rider.rkm2", 0);
    b.fields().teamPositionSpawn = 1;
    b.animation(b.model().stunAnimationName, "idle");
    b.animation(b.model().walkAnimationName, "run");
    b.bone("orc_weapon_axe.rkm2", "r_hand");
    b.bone("orc_equipment_helmet.rkm2", "head");
    b.bone("dwarf_equipment_helmet_addon_horns1.rkm2", "head");
    SVWeapon* w = b.weapon();
    w->noPushBack = true;
    b.meleeArc(w, false, 180.0f);
    attackClip(b, w, "attack", false);
    timing(w, 0.36f, 5.0f);
    reach(w, 80.0f, 100.0f, 200.0f);
    w->bleedChance = 0.25f;
    w->bleedTime = 10.0f;
    b.addWeapon(w);
    b.ai(14, 800.0f, 40.0f);
}

void mummy(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kMummyRace);
    b.body("mummy.rkm2", 0);
    mummyMoves(b);
    b.moveAnimSpeed(0.75f);
    maceInHand(b, 0, "maces.rkm2", "2", 0);
    b.addWeapon(mummyBlow(b, false, 90.0f));
}

void mummyCharger(KindBuilder& b) {
    b.targetingMode(b.syncChance(0.2f) ? 18 : 13);
    b.race(kMummyRace);
    b.body("mummy.rkm2", 0);
    mummyMoves(b);
    b.moveAnimSpeed(0.75f);
    b.model().blocksWhileRunning = 1;
    maceInHand(b, 0, "maces.rkm2", "2", 0);
    b.lastVariant(b.bone("mummy_equipment_shield1.rkm2", "l_hand"));
    b.model().hasShield = 1;
    shoulderPair(b, "mummy_equipment_shoulder6.rkm2", true);
    b.addWeapon(mummyBlow(b, false, 90.0f));
    b.ai(0, 300.0f);
}

void siegeMummy(KindBuilder& b) {
    b.model().bodyFallSound = 1;
    b.targetingMode(15);
    b.race(kMummyRace);
    b.kindValue("siegePriority", 1.0f);
    b.body("mummy.rkm2", 1);
    mummyMoves(b);
    b.scale(1.1f);
    b.moveAnimSpeed(0.75f);
    hammerInHand(b, "hammer_handle06.rkm2");
    SVWeapon* w = mummyBlow(b, true, 90.0f);
    b.bone("mummy_equipment_helmet_anubis.rkm2", "head");
    b.bone("mummy_equipment_armor2.rkm2", "back");
    shoulderPair(b, "mummy_equipment_shoulder2.rkm2", false);
    b.addWeapon(w);
}

void plagueMummy(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kMummyRace);
    b.body("mummy.rkm2", 0);
    mummyMoves(b);
    b.scale(1.3f);
    b.colour(&b.model(), 0x86BF96);
    b.moveAnimSpeed(0.75f);
    maceInHand(b, 1, "maces.rkm2", "3", 1);
    shoulderPair(b, "mummy_equipment_shoulder6.rkm2", true);
    b.bone("mummy_equipment_armor4.rkm2", "back");
    b.addWeapon(mummyBlow(b, true, 90.0f));

    // The plague it lets out: its modifications are named after this unit,
    // a key only, never ordered or compared between devices.
    SVWeapon* plague = b.weapon();
    plague->idText = b.model().getIdString() + ".rot";
    plague->setStat("param1", 1.0f);
    plague->setStat("param2", 0.01f);
    plague->setStat("param3", 0.01f);
    plague->setStat("param4", 0.01f);
    plague->setStat("param5", 50.0f);
    b.addSpecialWeapon(plague);

    SVWeapon* rot = b.weapon();
    poison(rot, 1.0f, 1.0f, 1.0f, 0.25f, 5.0f);
    // Enemy characters near it fight worse and are poisoned.
    b.aura("plagueRot", false, "modelType", 1, false, 250.0f, 0.0f);
    b.auraStat("plagueRot", "weaponSkill", 0, -10.0f);
    b.auraStat("plagueRot", "chanceToMiss", 0, 0.1f);
    b.model().setAuraWeapon("plagueRot", rot, -1.0f);
}

void tombLord(KindBuilder& b) {
    bigBody(b);
    b.model().advancing = 1;
    b.fields().teamPositionSpawn = 1;
    b.targetingMode(9);
    b.race(kMummyRace);
    b.body("mummy.rkm2", 1);
    mummyMoves(b);
    b.scale(1.5f);
    b.moveAnimSpeed(0.75f);
    maceInHand(b, 1, "maces.rkm2", "3", 1);
    b.bone("mummy_equipment_shield3.rkm2", "l_hand");
    b.model().hasShield = 1;
    SVWeapon* w = mummyBlow(b, true, 120.0f);
    w->bruiseChance = 0.5f;
    w->bruiseStaminaDrain = 20.0f;
    w->bruiseSlow = 0.5f;
    w->bruiseTime = 5.0f;
    for (const char* file :
         {"mummy_equipment_beard.rkm2", "mummy_equipment_helmet1.rkm2", "mummy_equipment_headdress2.rkm2"})
        b.bone(file, "head");
    b.bone("mummy_equipment_armor1.rkm2", "back");
    shoulderPair(b, "mummy_equipment_shoulder1.rkm2", false);
    b.addWeapon(w);
}

void pharoah(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kMummyRace);
    b.kindValue("magicImmune", 1.0f);
    b.body("mummy.rkm2", 0);
    mummyMoves(b);
    b.moveAnimSpeed(0.75f);
    b.effectAnchor(maceInHand(b, 0, "staffs.rkm2", "2", -1));
    b.bone("mummy_equipment_beard.rkm2", "head");
    b.bone("mummy_equipment_pharoah_hat.rkm2", "head");
    b.bone("mummy_equipment_tunic_top.rkm2", "back");
    b.part("mummy_equipment_addon_tunic.rkm2");
    shoulderPair(b, "mummy_equipment_shoulder3.rkm2", false);
    // The stunning shot: its reach grows with the unit's "rangeStat".
    SVWeapon* w = b.weapon();
    attackClip(b, w, "heavyattack", true);
    timing(w, 0.66f, 8.0f);
    w->setStat("attackSpeed", 0.8f);
    reach(w, 0.0f, b.model().getStat("rangeStat") + 200.0f, 0.0f);
    useSound(w, "magic-fireball-shot.wav");
    w->setStat("stunChance", b.hasRecord() ? b.param(1) : 1.0f);
    w->setStat("stunTime", b.hasRecord() ? b.param(2) : 3.0f);
    shot(w, 3, 801, 30.0f);
    w->runDisableChance = 1.0f;
    w->runDisableTime = 10.0f;
    b.addWeapon(w);
}

// The trolls go for walls; AI 16 sets targeting mode 15.
void trollBody(KindBuilder& b) {
    bigBody(b);
    b.announceArrival();
    b.fields().teamPositionSpawn = 1;
    b.animation(b.model().hitAnimationName, "");
    b.kindValue("siegePriority", 1.0f);
}

SVWeapon* trollBlow(KindBuilder& b, const char* clip, float effectDelay) {
    SVWeapon* w = b.weapon();
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 120.0f);
    attackClip(b, w, clip, false);
    timing(w, effectDelay, 10.0f);
    reach(w, 100.0f, 120.0f, 0.0f);
    return w;
}

void troll(KindBuilder& b) {
    trollBody(b);
    b.model().advancing = 1;
    b.targetingMode(15);
    b.race(kOrcRace);
    b.body("troll.rkm2", 0);
    b.scale(2.05f);
    b.moveAnimSpeed(0.5f);
    b.addWeapon(trollBlow(b, "attack1", 1.0f));
    b.ai(16, 300.0f, 5.0f);
}

void siegeTroll(KindBuilder& b) {
    trollBody(b);
    // Bannermen, then walls: the finish turns criteria into mode 16.
    b.targetPriority(18);
    b.targetPriority(15);
    b.race(kOrcRace);
    b.body("troll.rkm2", 0);
    b.scale(2.35f);
    b.colour(&b.model(), 0xC1C1C1);
    b.moveAnimSpeed(0.5f);
    b.bone("orc_weapon_axe.rkm2", "r_hand");
    b.bone("troll_equipment_helmet.rkm2", "head");
    b.bone("orc_equipment_shoulder_l.rkm2", "r_shoulder");
    b.bone("orc_equipment_shoulder_r.rkm2", "l_shoulder");
    Model* spikes = b.bone("skeleton_equipment_shoulder_spikes.rkm2", "l_shoulder");
    b.scaleModel(spikes, 1.75f, 1.75f, 1.75f);
    b.bone("troll_equipment_armor.rkm2", "back");
    b.addWeapon(trollBlow(b, "attack2", 0.66f));
    b.ai(16, 750.0f, 20.0f);
}

constexpr KindRecipe kRecipes[] = {
    &orcWarrior, &orcArcher, &orcChieftain, &orcElite, &orcSiegeHammerer, &orcShaman, &orcRider, &mummy,
    &mummyCharger, &siegeMummy, &plagueMummy, &tombLord, &pharoah, &troll, &siegeTroll,
};
static_assert(std::size(kRecipes) == size_t(kLastOrcMummyTrollType - kFirstHordeType + 1));

}  // namespace orcmummytroll
}  // namespace

KindRecipe orcMummyTrollRecipe(int32_t type) {
    if (type < kFirstHordeType || type > kLastOrcMummyTrollType) return nullptr;
    return orcmummytroll::kRecipes[type - kFirstHordeType];
}

}  // namespace keld
