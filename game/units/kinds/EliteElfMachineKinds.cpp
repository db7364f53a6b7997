// The elite elf, forest creature, beast and machine recipes, each in its
// steps' order: class and type, the tiered body and attachments, weapons,
// voices, auras, AI behaviours. The wisp's two tween lengths are the only
// draws, from the local stream (looks only).
#include "game/units/kinds/EliteElfMachineKinds.h"

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/Effect.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Sphere.h"
#include "framework/fighters/FighterEffects.h"
#include "game/combat/SVModel.h"
#include "game/services/IGameState.h"
#include "game/units/kinds/DwarfElfKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindWeaponSteps.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace elitemachine {
namespace {

using kindsteps::bowAnimations;

constexpr int32_t kElfRace = 2;
constexpr int32_t kCreatureRace = 206;
constexpr int32_t kMagic = SVWeapon::kMagicDamage;
constexpr int32_t kExplosive = 10;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kVersusMode = 2;
constexpr int32_t kDarkTint = 0x2E2E2E;
constexpr int32_t kWispGlow = 0x66FF66;
constexpr float kFar = 9000.0f;
constexpr float kStay = 999999.0f;
// Quadratic ease in and out.
constexpr int kEaseInOut = 3;

bool low(const KindBuilder& b) { return b.tier() == 1; }
bool mid(const KindBuilder& b) { return b.tier() == 2; }
bool high(const KindBuilder& b) { return b.tier() == 3; }
bool any(const KindBuilder& b) { return b.tier() > 0; }
bool upToMid(const KindBuilder& b) { return low(b) || mid(b); }
bool midUp(const KindBuilder& b) { return mid(b) || high(b); }

float linear(double base, double perLevel, int32_t level) { return float(base + perLevel * double(level)); }

// The pair of shoulder pads, the right one mirrored; tinted when asked.
void shoulders(KindBuilder& b, const std::string& file, int32_t tint = -1) {
    Model* left = b.bone(file, "l_shoulder");
    Model* right = b.bone(file, "r_shoulder");
    if (tint >= 0) {
        b.colour(left, tint);
        b.colour(right, tint);
    }
    b.mirror(right);
}

void reach(SVWeapon* w, float delay, float cooldown, float range, float maxRange, float force) {
    w->setEffectDelay(delay);
    w->coolDownDuration = cooldown;
    w->setStat("range", range);
    w->setStat("maxRange", maxRange);
    w->setStat("force", force);
}

SVWeapon* melee(KindBuilder& b, float arc, bool shootThrough, const std::string& animation, bool variants) {
    SVWeapon* w = b.weapon();
    b.meleeArc(w, shootThrough, arc);
    b.attackAnimation(w, animation);
    w->animationVariants = variants;
    w->setDamage(0.0f, 0.0f);
    return w;
}

// A shot: its model kind, flight rule and speed, no trail.
void shot(SVWeapon* w, int32_t look, int32_t flight, float speed) {
    w->projectileRef = look;
    w->projectileType = flight;
    w->projectileSpeed = speed;
    w->showShotEffect = false;
}

void twoHandedAnimations(KindBuilder& b) {
    SVModel& m = b.model();
    for (std::string* slot : {&m.walkAnimationName, &m.turnAnimationName, &m.strafeAnimationName,
                              &m.strafeOtherAnimationName}) {
        b.animation(*slot, "unit_2handed_walk");
    }
    b.animation(m.idleAnimationName, "unit_2handed_idle");
    b.animation(m.hitAnimationName, "");
}

// A model of the file made on the unit (taking its settings), or null when
// the bundle lacks it.
Model* cloneOnUnit(KindBuilder& b, const std::string& file) {
    UnitContentLog::used(UnitContentLog::Kind::Model, {}, file);
    if (!File::isBundleResource(file)) {
        UnitContentLog::missed(UnitContentLog::Kind::Model, {}, file);
        return nullptr;
    }
    return b.model().cloneAs(file, true);
}

// --- 1090 Elven Sniper -----------------------------------------------------------

void elvenSniper(KindBuilder& b) {
    b.race(kElfRace);
    b.targetPriority(4);
    b.wallUnit();
    if (any(b)) {
        b.body("elf.rkm2", high(b) ? 12 : 2);
        b.scale(1.0f);
        b.bone("elf_hair.rkm2", "head");
        b.bone("elf_equipment_helmet1.rkm2", "head");
        if (midUp(b)) b.bone("elf_equipment_helmet_addon_wings1.rkm2", "head");
        Model* bow = b.bone("bows.rkm2", "l_hand_bow");
        b.subMesh(bow, "2");
        b.bowModel(bow);
        shoulders(b, high(b) ? "elf_equipment_shoulder3.rkm2" : "elf_equipment_shoulder1.rkm2");
        b.bone("elf_equipment_quiver.rkm2", "back");
        b.bone("elf_equipment_back_banner.rkm2", "back");
    }
    // Looked up on the body, so named once it is on.
    bowAnimations(b);
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagic);
    b.attackAnimation(w, "bow_shoot_unit");
    w->setDamage(0.0f, 0.0f);
    reach(w, 1.0f, 15.0f, 0.0f, kFar, 0.0f);
    shot(w, 4, 801, 100.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    addElfAttackVoices(b);
}

// --- 1091 Elf Lion Guard ------------------------------------------------------------

void elfLionGuard(KindBuilder& b) {
    b.race(kElfRace);
    if (any(b)) {
        b.body("elf.rkm2", high(b) ? 12 : 10);
        b.scale(1.0f);
        b.bone("elf_equipment_helmet1.rkm2", "head");
        Model* horns = b.bone("elf_equipment_helmet_addons_staghorns.rkm2", "head");
        if (upToMid(b)) b.showMesh(horns, "stag horns2", false);
        if (midUp(b)) b.bone("elf_equipment_helmet_addon_ponytail.rkm2", "head");
        b.bone("elf_equipment_back_fur.rkm2", "back");
        b.bone("elf_equipment_back_banner.rkm2", "back");
        shoulders(b, low(b)   ? "elf_equipment_shoulder1.rkm2"
                     : mid(b) ? "elf_equipment_shoulder2.rkm2"
                              : "elf_equipment_shoulder3.rkm2");
        b.bone("elf_equipment_waist_pouches.rkm2", "waist");
        Model* spear = b.clone(b.bone("spear_handle03.rkm2", "r_hand"), "spears.rkm2", "spear");
        b.subMesh(spear, "1");
    }
    twoHandedAnimations(b);
    SVWeapon* w = melee(b, 90.0f, false, "unit_2handed_attack", true);
    reach(w, 0.66f, 10.0f, 100.0f, 120.0f, 0.0f);
    w->heavyHitChance = 0.5f;
    w->bladeSoundsWithForce = true;
    w->setStat("stunChance", b.hasRecord() ? b.param(1) : 0.5f);
    w->setStat("stunTime", b.hasRecord() ? b.param(2) : linear(1.0, 1.0, b.level()));
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    addElfAttackVoices(b);
}

// --- 1092 Elf Assassin -----------------------------------------------------------------

void elfAssassin(KindBuilder& b) {
    b.race(kElfRace);
    for (int32_t code : {19, 13, 4}) b.targetPriority(code);
    if (any(b)) {
        b.body("elf.rkm2", 4);
        b.scale(1.0f);
        b.bone("elf_equipment_hood_ears.rkm2", "head");
        b.colour(b.bone("elf_equipment_back_bigbackpack.rkm2", "back"), kDarkTint);
        b.bone("elf_equipment_waist_pouches.rkm2", "waist");
        b.subMesh(b.clone(b.bone("green_sword_handle.rkm2", "r_hand"), "green_sword_blades.rkm2", "blade"), "2");
        Model* left = b.bone("sword_handle.rkm2", "l_hand");
        b.subMesh(b.clone(left, "green_sword_blades.rkm2", "blade"), "2");
        b.scaleModel(left, 0.7f, -0.7f, 0.7f);
        b.colour(b.bone("elf_equipment_hood1.rkm2", "head"), kDarkTint);
        b.colour(b.bone("elf_equipment_facemask.rkm2", "head"), kDarkTint);
        b.colour(b.bone("elf_equipment_back_cloak1.rkm2", "back"), kDarkTint);
        if (mid(b)) shoulders(b, "elf_equipment_shoulder6.rkm2");
        if (high(b)) shoulders(b, "elf_equipment_shoulder3.rkm2", kDarkTint);
    }
    SVWeapon* w = melee(b, 90.0f, false, "attack", true);
    reach(w, 0.66f, 10.0f, 40.0f, 60.0f, 0.0f);
    w->heavyHit = true;
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    addElfAttackVoices(b);
    b.ai(0, 200.0f);
}

// --- 1093 Elven Healer ---------------------------------------------------------------------

void elvenHealer(KindBuilder& b) {
    b.race(kElfRace);
    b.fields().teamPositionSpawn = 1;
    b.targetPriority(17);
    b.targetPriority(0);
    if (any(b)) {
        b.body("elf.rkm2", low(b) ? 7 : 9);
        b.scale(1.0f);
        b.bone("elf_equipment_hood1.rkm2", "head");
        b.bone("elf_equipment_hood_ears.rkm2", "head");
        b.part("elf_equipment_addon_cape.rkm2");
        Model* staff = b.clone(b.bone("staff_handle03.rkm2", "r_hand"), "staffs.rkm2", "staff");
        b.subMesh(staff, "7");
        b.effectAnchor(staff);
        if (high(b)) shoulders(b, "elf_equipment_shoulder6.rkm2");
    }
    twoHandedAnimations(b);
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagic);
    b.attackAnimation(w, "unit_2handed_attack");
    w->animationVariants = true;
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.66f, 15.0f, 0.0f, 1700.0f, 0.0f);
    w->setStat("stunChance", b.hasRecord() ? b.param(1) : 1.0f);
    w->setStat("stunTime", b.hasRecord() ? b.param(2) : linear(3.0, 1.0, b.level()));
    w->hitSounds = {"magic-fireball-shot.wav"};
    logKindSounds(w->hitSounds);
    shot(w, 16, 801, 50.0f);
    b.addWeapon(w);
    b.aura("elfHealer", true, "modelSubType", kUnitSubType, false,
           b.hasRecord() ? b.param(3) : linear(400.0, 400.0, b.level()), 0.0f);
    b.auraStat("elfHealer", "hpRegen", 0, b.hasRecord() ? b.param(4) : linear(0.5, 0.5, b.level()));
    b.ai(9, 150.0f, 1500.0f, 1500.0f);
}

// --- 1096 Wisp ---------------------------------------------------------------------------------

// The floating light: a holder at the centre height carrying the glow's
// effect and a small unlit sphere, which breathes while the holder bobs.
void wispLight(KindBuilder& b) {
    SVModel& m = b.model();
    auto* holder = new DisplayObject();
    holder->setPosition(0.0f, m.centerOffset[1], 0.0f);
    m.addChild(holder);

    if (Effect* glow = fighterEffects().makeAuraEffect(m.radius / 16.0f)) {
        glow->play(0.0f);
        for (const auto& [name, kind] : {std::pair<const char*, int32_t>{"light1", 2}, {"light2", 3}}) {
            fighterEffects().addAura(glow, name, kind, 102, 255, 102, 1.0f, 1000000.0f, -1.0f);
        }
        holder->addChild(glow);
    }

    auto* sphere = new Sphere(36, 36, m.radius);
    sphere->alpha = 0.75f;
    sphere->setTexture("");
    sphere->setColorHex(0xFFFFFF);
    sphere->setIgnoreLighting(true);
    holder->addChild(sphere);
    b.spriteAnchor(sphere);

    const float breath = localRandomFloat(1.0f, 1.5f);
    for (int axis = 0; axis < 3; ++axis) {
        if (Animation* a = animateProperty(sphere, sphere->animatedScale(axis), 1.15f, breath, kEaseInOut, 0.0f,
                                           AnimatedProperty::Scale)) {
            a->setRepeatFrom(0, -1, breath, 0.95f, 0.0f);
        }
    }
    const float bob = localRandomFloat(2.0f, 2.5f);
    if (Animation* a = animateProperty(holder, &holder->pivotY, 5.0f, bob, kEaseInOut, 0.0f,
                                       AnimatedProperty::Registration)) {
        a->setRepeatFrom(0, -1, bob, -5.0f, 0.0f);
    }
}

void wisp(KindBuilder& b) {
    SVModel& m = b.model();
    b.race(kCreatureRace);
    m.radius = 4.0f;
    m.centerOffset[1] = 60.0f;
    m.setOccupySpace(0);
    m.glowColor = kWispGlow;
    wispLight(b);
    SVWeapon* w = b.weapon();
    w->setDamage(0.0f, 0.0f);
    w->setDamageType(kMagic);
    reach(w, 0.0f, b.cooldown(6.0f), 0.0f, m.getStat("rangeStat") + 100.0f, 0.0f);
    w->hitSounds = {"magic-fireball-shot.wav"};
    logKindSounds(w->hitSounds);
    shot(w, 16, 801, 30.0f);
    b.addWeapon(w);
    b.ai(13, 400.0f, 600.0f, 75.0f);
}

// --- 1098 Dryad, 1099 Treeman, 1100 Sapling ------------------------------------------------------

void dryad(KindBuilder& b) {
    SVModel& m = b.model();
    b.race(kCreatureRace);
    b.scale(0.65f);
    // Its own: the finish keeps it rather than working one out of the scale.
    m.centerOffset[1] = 40.0f;
    m.radius = 30.0f;
    b.body("treeman.rkm2", 0);
    SVWeapon* w = melee(b, 90.0f, false, "attack1", false);
    w->bluntSounds = true;
    reach(w, 1.0f, b.cooldown(6.0f), 30.0f, 50.0f, 40.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.5f);
    b.attackSound("treeman.wav");
}

void treeman(KindBuilder& b) {
    SVModel& m = b.model();
    m.advancing = 1;
    b.fields().teamPositionSpawn = 1;
    b.race(kCreatureRace);
    b.scale(1.5f);
    b.body("treeman.rkm2", 0);
    SVWeapon* w = b.weapon();
    w->bluntSounds = true;
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 120.0f);
    b.attackAnimation(w, "attack1");
    w->setDamage(0.0f, 0.0f);
    reach(w, 1.0f, 8.0f, 100.0f, 120.0f, 100.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.5f);
    b.attackSound("treeman.wav");
}

void sapling(KindBuilder& b) {
    SVModel& m = b.model();
    m.bleedAmount = 0.0f;
    m.setOccupySpace(0);
    b.race(kCreatureRace);
    b.scale(0.5f);
    b.body("sapling.rkm2", 0);
    // Its growth and its aura each frame: range, then growth per second up to a limit.
    SVWeapon* growth = b.weapon();
    growth->setStat("range", 400.0f);
    growth->param1 = 10.0f;
    growth->param2 = 0.01f;
    growth->param3 = 1.0f;
    b.addSpecialWeapon(growth);
}

// --- 1101 Catapult --------------------------------------------------------------------------------------

void catapult(KindBuilder& b) {
    SVModel& m = b.model();
    b.kindValue("isArtillery", 1.0f);
    b.kindValue("siegePriority", 2.0f);
    b.fields().teamPositionSpawn = 1;
    b.announceArrival();
    m.targetsBehindWalls = 1;
    m.marksMeleeAttacker = 1;
    b.targetingMode(15);
    m.bleedAmount = 0.0f;
    b.race(kCreatureRace);
    b.scale(1.25f);
    m.radius = 60.0f;
    b.body("catapult.rkm2", 0);
    b.showMesh(&m, "evil_addons", false);
    SVWeapon* w = b.weapon();
    w->setDamageType(kExplosive);
    b.attackAnimation(w, "shoot");
    w->animationVariants = true;
    w->setDamage(0.0f, 0.0f);
    reach(w, 3.467f, 15.0f, 0.0f, kFar, 200.0f);
    w->setStat("minRange", 150.0f);
    w->spread = 60.0f;
    w->setStat("aoe", 180.0f);
    w->heavyHit = true;
    w->wallTargetChance = b.hasRecord() ? b.param(1) : 0.2f;
    w->startSounds = {"catapult_retract.wav"};
    w->hitSounds = {"catapult_release.wav"};
    logKindSounds(w->startSounds);
    logKindSounds(w->hitSounds);
    shot(w, 21, 802, 2.0f);
    b.addWeapon(w);
    // Against another player its first shot waits a whole cooldown.
    if (gameState().battleMode() == kVersusMode) w->startCooldown();
    b.attackSoundChance(0.25f);
    for (const char* v : {"catapult_att1.wav", "catapult_att2.wav", "catapult_att3.wav", "catapult_att4.wav"}) {
        b.attackSound(v);
    }
    b.ai(9, 300.0f, kStay, kStay);
}

// --- 1103 War Rhino, 1104 War Elephant --------------------------------------------------------------------

void beast(KindBuilder& b) {
    SVModel& m = b.model();
    m.bodyFallSound = 1;
    m.bigFootsteps = 1;
    b.fields().teamPositionSpawn = 1;
    m.heavyHitThreshold = -1.0f;
    b.race(kCreatureRace);
    b.targetingMode(15);
}

// Looked up on the body, so named once it is on.
void beastAnimations(KindBuilder& b, const char* walk) {
    SVModel& m = b.model();
    b.animation(m.walkAnimationName, walk);
    b.animation(m.hitAnimationName, "");
}

void warRhino(KindBuilder& b) {
    SVModel& m = b.model();
    beast(b);
    b.kindValue("siegePriority", 1.0f);
    b.body("rhino.rkm2", 0);
    b.scale(1.0f);
    beastAnimations(b, "run");
    SVWeapon* w = b.weapon();
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 70.0f);
    b.attackAnimation(w, "run_attack");
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.66f, 10.0f, 80.0f, 120.0f, 0.0f);
    b.addWeapon(w);
    // The charge's blow, bound to the rhino's own stats.
    SVWeapon* charge = b.weapon();
    charge->coneStrike = true;
    charge->setStat("force", 200.0f);
    charge->setStat("aoe", 80.0f);
    m.addSpecialWeapon(charge, false);
    b.attackSound("rhino1.wav");
    m.ambientSounds.push_back("rhino1.wav");
    m.deathSounds.push_back("elephant_death.wav");
    logKindSounds({"rhino1.wav", "elephant_death.wav"});
    b.ai(14, 800.0f, 40.0f);
}

void warElephant(KindBuilder& b) {
    SVModel& m = b.model();
    beast(b);
    m.advancing = 1;
    m.radius = 90.0f;
    m.centerOffset[1] = 90.0f;
    b.attackSoundChance(0.0f);
    b.body("elephant.rkm2", 0);
    b.scale(1.0f);
    beastAnimations(b, "walk");
    SVWeapon* w = b.weapon();
    w->bluntSounds = true;
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 180.0f);
    b.attackAnimation(w, "attack1");
    w->setDamage(0.0f, 0.0f);
    reach(w, 1.5f, 10.0f, 150.0f, 200.0f, 0.0f);
    w->heavyHit = true;
    w->startSounds = {"elephant_attack.wav"};
    logKindSounds(w->startSounds);
    b.addWeapon(w);
    // The riders' arrows, bound to the elephant's own stats.
    SVWeapon* riders = b.weapon();
    riders->attackAnimation.clear();
    const float damage = b.hasRecord() ? b.param(1) : 10.0f;
    riders->setDamage(damage, damage);
    reach(riders, 0.0f, 6.0f, 800.0f, kFar, 0.0f);
    riders->setStat("minRange", 120.0f);
    shot(riders, 1, 801, 40.0f);
    m.addSpecialWeapon(riders, false);
    m.ambientSounds.push_back("elephant1.wav");
    m.deathSounds.push_back("elephant_death.wav");
    logKindSounds({"elephant1.wav", "elephant_death.wav"});
    b.ai(16, 300.0f, 10.0f);
}

// --- 1105 Auto Turret ---------------------------------------------------------------------------------------

void autoTurret(KindBuilder& b) {
    SVModel& m = b.model();
    m.bleedAmount = 0.0f;
    m.marksMeleeAttacker = 1;
    m.setOccupySpace(0);
    b.race(kCreatureRace);
    b.targetingMode(0);
    b.scale(1.3f);
    m.centerOffset[1] = 24.0f;
    Model* base = cloneOnUnit(b, "auto_turret_base.rkm2");
    if (base) {
        b.effectAnchor(base);
        m.addChild(base);
    }
    if (Model* turret = cloneOnUnit(b, "auto_turret.rkm2")) {
        b.bowModel(turret);
        if (base) {
            UnitContentLog::used(UnitContentLog::Kind::Point, base->modelName, "swivel");
            if (base->hasAttachPoint("swivel")) {
                const std::array<float, 3> at = base->getAttachPointPosition("swivel", false);
                turret->setPosition(at[0], at[1], at[2]);
            } else {
                UnitContentLog::missed(UnitContentLog::Kind::Point, base->modelName, "swivel");
            }
        }
        m.addChild(turret);
    }
    SVWeapon* w = b.weapon();
    shot(w, 0, 810, w->projectileSpeed);
    w->showShotEffect = true;
    // The turret model plays it: the unit has no body of its own.
    w->attackAnimation = "attack1";
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.5f, 1.0f, 0.0f, 1000.0f, 0.0f);
    b.addWeapon(w);
}

}  // namespace
}  // namespace elitemachine

void addEliteElfMachineKindRecipes(std::array<KindRecipe, kKindCount>& table) {
    const struct {
        int32_t type;
        KindRecipe recipe;
    } rows[] = {
        {1090, &elitemachine::elvenSniper}, {1091, &elitemachine::elfLionGuard}, {1092, &elitemachine::elfAssassin},
        {1093, &elitemachine::elvenHealer}, {1096, &elitemachine::wisp},         {1098, &elitemachine::dryad},
        {1099, &elitemachine::treeman},     {1100, &elitemachine::sapling},      {1101, &elitemachine::catapult},
        {1103, &elitemachine::warRhino},    {1104, &elitemachine::warElephant},  {1105, &elitemachine::autoTurret},
    };
    for (const auto& row : rows) table[size_t(row.type - kFirstKindType)] = row.recipe;
}

}  // namespace keld
