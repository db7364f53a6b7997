// The enemy elites, the goblin specials and the War Bannerman, kinds 1106 to
// 1120, each in its steps' order: class and type, body and equipment,
// weapons, auras, AI behaviours. Only the Bannerman has tiers (its gear);
// no recipe here names voices. The Berzerker's and the Swordsman's
// targeting rolls are the only draws, each the recipe's first.
#include "game/units/kinds/EnemyEliteKinds.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindWeaponSteps.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace enemyelite {
namespace {

constexpr int32_t kHumanRace = 0;
constexpr int32_t kSkeletonRace = 100;
constexpr int32_t kGoblinRace = 101;
constexpr int32_t kMummyRace = 102;
constexpr int32_t kOrcRace = 200;
constexpr int32_t kSpiderRace = 202;
constexpr int32_t kSpiritRace = 208;
constexpr int32_t kExplosive = 10;
constexpr int32_t kMagic = SVWeapon::kMagicDamage;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kLobbedFlight = 802;
constexpr int32_t kArrowFlight = 805;
constexpr int32_t kGunFlight = 810;
// The numbered forms the goblin and skeleton bodies play of a name "with
// variants": "attack" 1-4, "heavyattack" 1-2.
constexpr int32_t kPlainVariants = 4;
constexpr int32_t kHeavyVariants = 2;
constexpr float kFar = 9000.0f;
// The armourer's aura reaches the whole battle.
constexpr float kWholeBattle = 1000000.0f;
constexpr float kBerzerkerDeathChance = 0.05f;
constexpr float kArmorerBonus = 25.0f;

bool high(const KindBuilder& b) { return b.tier() == 3; }

Model* scaled(KindBuilder& b, Model* m, float s) {
    b.scaleModel(m, s, s, s);
    return m;
}

// The left one, then the right one mirrored; each answered for its variant.
void shoulderPair(KindBuilder& b, const std::string& file, int32_t variant = -1) {
    Model* left = b.bone(file, "l_shoulder");
    if (variant >= 0) b.variant(left, variant);
    Model* right = b.bone(file, "r_shoulder");
    b.mirror(right);
    if (variant >= 0) b.variant(right, variant);
}

// A head at the named point of a handle in a hand; only sub-mesh `mesh` of
// the head shown unless it is empty.
Model* handleWith(KindBuilder& b, const std::string& handle, const std::string& hand, const std::string& head,
                  const std::string& point, const std::string& mesh) {
    Model* m = b.clone(b.bone(handle, hand), head, point);
    if (!mesh.empty()) b.subMesh(m, mesh);
    return m;
}

void hideMesh(Model* on, const std::string& name) {
    if (!on) return;
    UnitContentLog::used(UnitContentLog::Kind::SubMesh, on->modelName, name);
    if (!on->hasMesh(name)) {
        UnitContentLog::missed(UnitContentLog::Kind::SubMesh, on->modelName, name);
        return;
    }
    on->setMeshVisible(name, false);
}

// The attack clip; with variants each use may play one of its numbered
// forms instead.
void clip(KindBuilder& b, SVWeapon* w, const std::string& name, bool variants) {
    b.attackAnimation(w, name);
    w->animationVariants = variants;
}

SVWeapon* melee(KindBuilder& b, float arc, bool shootThrough, const std::string& animation, bool variants) {
    SVWeapon* w = b.weapon();
    b.meleeArc(w, shootThrough, arc);
    clip(b, w, animation, variants);
    return w;
}

// A goblin's or skeleton's blow, its clip played in its numbered forms.
SVWeapon* numberedMelee(KindBuilder& b, float arc, bool shootThrough, const std::string& animation, int32_t forms) {
    SVWeapon* w = b.weapon();
    b.meleeArc(w, shootThrough, arc);
    kindsteps::withVariants(b, w, animation, forms);
    return w;
}

// Damage 0-0 (the unit's "damageStat" decides), the times and the reach.
void times(SVWeapon* w, float effectDelay, float cooldown, float range, float maxRange, float force) {
    w->setDamage(0.0f, 0.0f);
    w->setEffectDelay(effectDelay);
    w->setStat("coolDownDuration", cooldown);
    w->setStat("range", range);
    w->setStat("maxRange", maxRange);
    w->setStat("force", force);
}

void shot(SVWeapon* w, int32_t look, int32_t flight, float speed, bool shotEffect) {
    w->projectileRef = look;
    w->projectileType = flight;
    w->projectileSpeed = speed;
    w->showShotEffect = shotEffect;
}

void checkSound(const std::string& file) {
    UnitContentLog::used(UnitContentLog::Kind::Sound, {}, file);
    if (!File::isBundleResource(file)) UnitContentLog::missed(UnitContentLog::Kind::Sound, {}, file);
}

// --- 1106 Orc Savage ---------------------------------------------------------------

void orcSavage(KindBuilder& b) {
    SVModel& m = b.model();
    b.targetingMode(15);
    b.stat("rangedDamageReductionPercent", 0.5f);
    m.blocksWhileRunning = 1;
    b.race(kOrcRace);
    b.body("orc.rkm2", 1);
    b.scale(1.3f);
    b.bone("orc_equipment_fur.rkm2", "back");
    b.bone("orc_equipment_helmet.rkm2", "head");
    b.bone("human_equipment_helmet_addon_mohawk.rkm2", "head");
    b.moveAnimSpeed(0.95f);
    b.subMesh(b.bone("undead_bone_clubs.rkm2", "r_hand"), "3");
    b.lastVariant(b.bone("goblin_equipment_shield2.rkm2", "l_hand"));
    m.hasShield = 1;
    SVWeapon* w = melee(b, 120.0f, false, "attack2", false);
    times(w, 0.7f, 4.0f, 80.0f, 100.0f, 0.0f);
    // The second blow of the same swing.
    w->extraEffectDelays().push_back(1.43f);
    b.addWeapon(w);
    b.ai(0, 200.0f);
}

// --- 1107 Mummy Giant -----------------------------------------------------------------

void mummyGiant(KindBuilder& b) {
    SVModel& m = b.model();
    b.targetingMode(9);
    b.race(kMummyRace);
    b.body("mummy.rkm2", 0);
    // Looked up on the body, so named once it is on.
    b.animation(m.hitAnimationName, "");
    b.animation(m.strafeAnimationName, "walk");
    b.animation(m.strafeOtherAnimationName, "walk");
    b.scale(1.65f);
    b.moveAnimSpeed(0.75f);
    Model* handle = b.bone("mace_handle.rkm2", "r_hand");
    b.variant(handle, 0);
    Model* head = b.clone(handle, "maces.rkm2", "mace");
    b.subMesh(head, "2");
    b.variant(head, 0);
    SVWeapon* w = b.weapon();
    w->selfKnockback = true;
    b.meleeArc(w, true, 90.0f);
    clip(b, w, "heavyattack", true);
    times(w, 0.66f, 8.0f, 130.0f, 150.0f, 0.0f);
    w->setStat("attackSpeed", 0.8f);
    b.addWeapon(w);
}

// --- 1108 Wraith Lord ---------------------------------------------------------------------

void wraithLord(KindBuilder& b) {
    SVModel& m = b.model();
    b.targetingMode(9);
    b.race(kSpiritRace);
    m.bleedAmount = 0.0f;
    b.body("wraith.rkm2", 0);
    // Stunned, it just hovers.
    b.animation(m.stunAnimationName, "idle");
    b.scale(2.0f);
    m.heavyHitThreshold = -1.0f;
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagic);
    b.meleeArc(w, true, 120.0f);
    clip(b, w, "attack", true);
    times(w, 0.66f, 6.0f, 80.0f, 100.0f, 0.0f);
    w->curseChance = 1.0f;
    w->curseAmount = 15.0f;
    b.addWeapon(w);
}

// --- 1109 War Bannerman -----------------------------------------------------------------------

void warBannerman(KindBuilder& b) {
    b.race(kHumanRace);
    if (b.tier() > 0) {
        b.body("human.rkm2", 0);
        b.bone("human_head.rkm2", "head");
        if (high(b)) b.bone("human_equipment_heavyarmor.rkm2", "back");
        b.bone("equipment_warbannerman_banner.rkm2", "r_hand");
        shoulderPair(b, high(b) ? "human_equipment_shoulder5.rkm2" : "human_equipment_shoulder1.rkm2");
    }
    kindsteps::carrierAnimations(b, "banner_walk", "banner_idle");
    b.ai(9, 300.0f);
    b.ai(11, 300.0f, 300.0f);
}

// --- 1110 Goblin Clubber ----------------------------------------------------------------------------

void goblinClubber(KindBuilder& b) {
    b.targetingMode(11);
    b.race(kGoblinRace);
    b.body("goblin.rkm2", 3);
    b.scale(1.1f);
    b.moveAnimSpeed(1.25f);
    b.bone("goblin_equipment_helmet1.rkm2", "head");
    b.bone("dwarf_equipment_helmet_addon_horns3.rkm2", "head");
    b.bone("skeleton_equipment_shoulder_spikes.rkm2", "l_shoulder");
    shoulderPair(b, "goblin_equipment_shoulder1.rkm2");
    scaled(b, b.bone("clubs.rkm2", "r_hand"), 1.25f);
    SVWeapon* w = numberedMelee(b, 120.0f, true, "heavyattack", kHeavyVariants);
    w->selfKnockback = true;
    times(w, 0.66f, 4.0f, 40.0f, 60.0f, 0.0f);
    w->setStat("stunChance", 0.35f);
    w->setStat("stunTime", 3.0f);
    b.addWeapon(w);
    b.ai(1, 500.0f);
}

// --- 1111 Orc Veteran Rider ----------------------------------------------------------------------------

void orcVeteranRider(KindBuilder& b) {
    SVModel& m = b.model();
    b.targetingMode(9);
    b.race(kOrcRace);
    // Every heavy hit is capped, not only a hero's after an armour roll.
    m.knockbackCapByChance = 0;
    b.fields().teamPositionSpawn = 1;
    b.body("hyena_orc_rider.rkm2", 0);
    b.animation(m.walkAnimationName, "run");
    b.scale(1.5f);
    b.colour(&m, 0xC1C1C1);
    b.bone("orc_weapon_axe.rkm2", "r_hand");
    b.bone("orc_equipment_helmet.rkm2", "head");
    b.bone("dwarf_equipment_helmet_addon_horns1.rkm2", "head");
    b.bone("orc_equipment_shoulder_skulls.rkm2", "l_shoulder");
    b.bone("orc_equipment_shoulder_l.rkm2", "r_shoulder");
    b.bone("orc_equipment_shoulder_r.rkm2", "l_shoulder");
    SVWeapon* w = b.weapon();
    w->noPushBack = true;
    b.meleeArc(w, false, 180.0f);
    clip(b, w, "attack", false);
    times(w, 0.36f, 5.0f, 80.0f, 100.0f, 200.0f);
    w->bleedChance = 0.25f;
    w->bleedTime = 10.0f;
    b.addWeapon(w);
    b.ai(14, 800.0f, 40.0f);
}

// --- 1112 Goblin Armorer, 1113 Goblin Shield Bearer ---------------------------------------------------------

void goblinArmorer(KindBuilder& b) {
    b.targetPriority(9);
    b.race(kGoblinRace);
    b.body("goblin.rkm2", 1);
    b.scale(1.3f);
    b.mirror(b.bone("goblin_equipment_shield1.rkm2", "r_hand"));
    b.bone("goblin_equipment_helmet4.rkm2", "head");
    b.bone("dwarf_equipment_goggles.rkm2", "head");
    b.bone("goblin_equipment_back_armor2.rkm2", "back");
    shoulderPair(b, "goblin_equipment_shoulder5.rkm2");
    scaled(b, b.bone("goblin_equipment_shield1.rkm2", "l_hand"), 0.9f);
    SVWeapon* w = numberedMelee(b, 90.0f, false, "heavyattack", kHeavyVariants);
    times(w, 0.66f, 10.0f, 20.0f, 30.0f, 0.0f);
    w->bruiseChance = 0.5f;
    w->bruiseStaminaDrain = 30.0f;
    w->bruiseSlow = 0.5f;
    w->bruiseTime = 5.0f;
    b.addWeapon(w);
    b.aura("goblinArmorer", true, "modelSubType", kUnitSubType, false, kWholeBattle, 0.0f);
    b.auraStat("goblinArmorer", "armorStat", 0, b.hasRecord() ? b.param(1) : kArmorerBonus);
    b.ai(2, 150.0f, 2.0f, 6.0f, 2.0f, 5.0f);
}

void goblinShieldBearer(KindBuilder& b) {
    b.targetPriority(11);
    b.race(kGoblinRace);
    b.body("goblin.rkm2", 1);
    b.scale(1.05f);
    b.mirror(b.bone("goblin_equipment_shield3.rkm2", "r_hand"));
    b.bone("goblin_equipment_helmet2.rkm2", "head");
    shoulderPair(b, "goblin_equipment_shoulder5.rkm2");
    scaled(b, b.bone("goblin_equipment_shield2.rkm2", "l_hand"), 1.3f);
    SVWeapon* w = numberedMelee(b, 90.0f, false, "heavyattack", kHeavyVariants);
    times(w, 0.66f, 10.0f, 20.0f, 30.0f, 0.0f);
    b.addWeapon(w);
    b.ai(3);
    b.ai(4);
}

// --- 1114 Goblin Blunderbuss, 1115 Goblin Siege Bow -------------------------------------------------------------

void goblinBlunderbuss(KindBuilder& b) {
    b.targetPriority(0);
    b.race(kGoblinRace);
    b.kindValue("hasGunPowderWeapon", 1.0f);
    b.body("goblin_ranged.rkm2", 0);
    Model* gun = b.bone("weapon_dwarf_blunderbuss.rkm2", "r_hand");
    b.showMesh(gun, "addon_scope", false);
    b.showMesh(gun, "addon_barrel2", true);
    b.bowModel(gun);
    Model* pack = b.bone("dwarf_equipment_back_bigbackpack.rkm2", "back");
    for (const char* addon : {"addon_scroll", "addon_bombs", "addon_hammer"}) hideMesh(pack, addon);
    // A shooter: a cone of fire, no melee arc.
    SVWeapon* w = b.weapon();
    w->setStat("effectArc", 90.0f);
    w->setStat("shootThrough", 1.0f);
    shot(w, 0, kGunFlight, w->projectileSpeed, true);
    w->noPushBack = true;
    clip(b, w, "attack1", false);
    times(w, 0.5f, 5.0f, 0.0f, 500.0f, 0.0f);
    w->standardKnockback = true;
    b.addWeapon(w);
}

void goblinSiegeBow(KindBuilder& b) {
    b.kindValue("siegePriority", 1.0f);
    b.targetingMode(15);
    b.race(kGoblinRace);
    b.body("goblin.rkm2", 3);
    b.scale(1.05f);
    b.moveAnimSpeed(1.25f);
    kindsteps::bowAnimations(b);
    Model* bow = b.bone("bows.rkm2", "l_hand_bow");
    b.subMesh(bow, "1");
    b.bowModel(bow);
    b.bone("equipment_quiver.rkm2", "back");
    SVWeapon* w = b.weapon();
    clip(b, w, "bow_shoot_unit", false);
    times(w, 1.0f, 2.0f, 0.0f, kFar, 0.0f);
    // Its speed grows with its reach, as built.
    shot(w, 1, kArrowFlight, 0.04f * (w->getStat("range") + b.model().getStat("rangeStat")), false);
    b.addWeapon(w);
}

// --- 1116 Goblin Berzerker, 1117 Goblin Siege Bomber ----------------------------------------------------------

void goblinBerzerker(KindBuilder& b) {
    b.targetingMode(b.syncChance(0.5f) ? 11 : 9);
    b.stat("rangedDamageReductionPercent", 0.99999f);
    b.stat("meleeDamageReductionPercent", 0.99999f);
    b.race(kGoblinRace);
    b.body("goblin.rkm2", 2);
    b.scale(1.5f);
    handleWith(b, "sword_handle.rkm2", "r_hand", "undead_blades_med.rkm2", "blade", "");
    b.bone("goblin_equipment_back_fur.rkm2", "back");
    scaled(b, b.bone("skeleton_equipment_back_spikes.rkm2", "back"), 1.3f);
    shoulderPair(b, "goblin_equipment_shoulder_skull.rkm2");
    scaled(b, b.bone("skeleton_equipment_shoulder_spikes.rkm2", "l_shoulder"), 1.3f);
    b.scaleModel(b.bone("skeleton_equipment_shoulder_spikes.rkm2", "r_shoulder"), -1.3f, 1.3f, 1.3f);
    Model* shield = b.bone("goblin_equipment_shield2.rkm2", "l_hand");
    b.lastVariant(shield);
    scaled(b, shield, 0.9f);
    SVWeapon* w = numberedMelee(b, 90.0f, false, "heavyattack", kHeavyVariants);
    times(w, 0.66f, 3.0f, 50.0f, 60.0f, 0.0f);
    b.addWeapon(w);
    // Near-immune, but any hit may kill it.
    b.fields().abilityValue = b.hasRecord() ? b.param(1) : kBerzerkerDeathChance;
    b.ai(0, 200.0f);
}

void goblinSiegeBomber(KindBuilder& b) {
    // Its bombs leave from the body's hand.
    b.model().muzzleDummyName = "r_hand";
    b.kindValue("siegePriority", 1.0f);
    b.targetPriority(5);
    b.race(kGoblinRace);
    b.body("goblin.rkm2", 1);
    b.scale(1.15f);
    b.moveAnimSpeed(1.25f);
    b.bone("goblin_equipment_back_bombpack.rkm2", "back");
    scaled(b, b.bone("goblin_equipment_helmet4.rkm2", "head"), 1.25f);
    shoulderPair(b, "goblin_equipment_shoulder5.rkm2");
    SVWeapon* w = b.weapon();
    w->setDamageType(kExplosive);
    clip(b, w, "bomb_throw", false);
    times(w, 0.6f, 10.0f, 0.0f, kFar, 0.0f);
    w->setStat("attackSpeed", 1.2f);
    w->setStat("minRange", 150.0f);
    w->setStat("spread", 40.0f);
    w->setStat("aoe", 180.0f);
    shot(w, 5, kLobbedFlight, 1.5f, false);
    b.addWeapon(w);
    // The blast on its death.
    SVWeapon* blast = b.weapon();
    blast->setDamageType(kExplosive);
    blast->setEffectDelay(2.0f);
    blast->setDamage(0.0f, 0.0f);
    blast->setStat("force", 500.0f);
    blast->setStat("aoe", 180.0f);
    b.addSpecialWeapon(blast);
}

// --- 1118 Skeleton Swordsman, 1119 Liche ----------------------------------------------------------------------

void curvedBlade(KindBuilder& b, const std::string& hand, float scale) {
    Model* blade = handleWith(b, "sword_handle.rkm2", hand, "sword_blades_curved.rkm2", "blade", "1");
    if (scale != 1.0f) scaled(b, blade, scale);
}

void skeletonSwordsman(KindBuilder& b) {
    b.targetingMode(b.syncChance(0.4f) ? 11 : 9);
    b.race(kSkeletonRace);
    b.stat("meleeDamageReductionPercent", 0.5f);
    b.body("skeleton.rkm2", 0);
    b.scale(1.1f);
    b.bone("skeleton_head2.rkm2", "head");
    b.part("skeleton_equipment_addon_gauntlets.rkm2");
    b.part("skeleton_equipment_addon_tunic.rkm2");
    b.variant(b.bone("human_equipment_helmet2.rkm2", "head"), 2);
    b.variant(b.bone("human_equipment_helmet_addon_mohawk.rkm2", "head"), 2);
    curvedBlade(b, "r_hand", 1.25f);
    curvedBlade(b, "l_hand", 1.0f);
    shoulderPair(b, "human_equipment_shoulder3.rkm2", 2);
    // Picked by weight at each attack: the quick blow that may disarm, or
    // the charged heavy one of a fixed 35.
    SVWeapon* quick = numberedMelee(b, 120.0f, false, "attack", kPlainVariants);
    quick->variantWeight = 0.5f;
    times(quick, 0.66f, 1.5f, 60.0f, 70.0f, 0.0f);
    quick->bladeSoundsWithForce = true;
    quick->disarmChance = 0.5f;
    quick->disarmTime = 2.0f;
    b.addWeapon(quick);
    SVWeapon* heavy = numberedMelee(b, 120.0f, false, "heavyattack", kHeavyVariants);
    heavy->variantWeight = 0.5f;
    times(heavy, 0.66f, 5.0f, 100.0f, 120.0f, 0.0f);
    heavy->setDamage(35.0f, 35.0f);
    heavy->bladeSoundsWithForce = true;
    heavy->heavyHit = true;
    heavy->useKind = GameWeapon::kChargeAttack;
    heavy->setStartDelay(0.35f);
    b.addWeapon(heavy);
    b.ai(0, 400.0f);
}

void liche(KindBuilder& b) {
    b.targetingMode(11);
    b.race(kSkeletonRace);
    b.kindValue("heroImmune", 1.0f);
    b.body("skeleton.rkm2", 0);
    b.scale(1.2f);
    b.bone("skeleton_head.rkm2", "head");
    b.colour(b.bone("human_equipment_hood2.rkm2", "head"), 0x222222);
    b.part("skeleton_equipment_addon_gauntlets.rkm2");
    b.part("skeleton_equipment_addon_legarmor.rkm2");
    handleWith(b, "spear_handle04.rkm2", "r_hand", "scythes.rkm2", "spear", "2");
    b.variant(b.bone("human_equipment_shoulder6.rkm2", "l_shoulder"), 2);
    b.bone("skeleton_equipment_shoulder_spikes.rkm2", "l_shoulder");
    Model* right = b.bone("human_equipment_shoulder6.rkm2", "r_shoulder");
    b.mirror(right);
    b.variant(right, 2);
    b.part("skeleton_equipment_addon_tunic.rkm2");
    SVWeapon* w = numberedMelee(b, 120.0f, false, "heavyattack", kHeavyVariants);
    times(w, 0.66f, 8.0f, 100.0f, 120.0f, 40.0f);
    w->bladeSoundsWithForce = true;
    b.addWeapon(w);
    // The charm spell its ability casts.
    SVWeapon* charm = b.weapon();
    kindsteps::withVariants(b, charm, "heavyattack", kHeavyVariants);
    charm->setStat("range", 300.0f);
    charm->setStat("param1", 25.0f);
    charm->setStat("param2", 35.0f);
    b.addSpecialWeapon(charm);
}

// --- 1120 Giant Leapard Spider -----------------------------------------------------------------------------------

void giantLeapardSpider(KindBuilder& b) {
    SVModel& m = b.model();
    b.race(kSpiderRace);
    b.targetingMode(13);
    b.stat("rangedDamageReductionPercent", 0.3f);
    m.radius = 40.0f;
    m.heavyHitThreshold = -1.0f;
    b.fields().teamPositionSpawn = 1;
    b.body("spider.rkm2", 4);
    b.scale(1.5f);
    SVWeapon* bite = b.weapon();
    bite->noPushBack = true;
    b.meleeArc(bite, false, 70.0f);
    clip(b, bite, "attack1", false);
    times(bite, 0.66f, 8.0f, 80.0f, 100.0f, 50.0f);
    bite->variantWeight = 0.5f;
    b.addWeapon(bite);
    // The leap: held for its start delay, then a jump at the target.
    SVWeapon* leap = b.weapon();
    checkSound("spider1.wav");
    leap->hitSounds.push_back("spider1.wav");
    leap->noPushBack = true;
    b.meleeArc(leap, true, 0.0f);
    clip(b, leap, "jump", false);
    times(leap, 0.66f, 4.0f, 300.0f, 400.0f, 50.0f);
    leap->variantWeight = 0.5f;
    leap->useKind = GameWeapon::kChargeAttack;
    leap->setStartDelay(0.05f);
    b.addWeapon(leap);
    b.ai(1, 500.0f);
}

}  // namespace
}  // namespace enemyelite

void addEnemyEliteKindRecipes(std::array<KindRecipe, kKindCount>& table) {
    using namespace enemyelite;
    constexpr KindRecipe kRecipes[] = {
        &orcSavage,          &mummyGiant,        &wraithLord,     &warBannerman,      &goblinClubber,
        &orcVeteranRider,    &goblinArmorer,     &goblinShieldBearer, &goblinBlunderbuss, &goblinSiegeBow,
        &goblinBerzerker,    &goblinSiegeBomber, &skeletonSwordsman,  &liche,             &giantLeapardSpider,
    };
    constexpr int32_t kFirst = 1106;
    static_assert(kFirst + int32_t(std::size(kRecipes)) == kFirstKindType + kKindCount);
    for (size_t i = 0; i < std::size(kRecipes); ++i) table[size_t(kFirst - kFirstKindType) + i] = kRecipes[i];
}

}  // namespace keld
