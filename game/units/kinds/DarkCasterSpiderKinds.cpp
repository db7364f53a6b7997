// The dark casters ("raceType" 203), spirits (208), spiders (202) and the
// enemy catapult (205), kinds 1044 to 1053. No recipe here reads the
// level; the spider and the catapult read their team's record, with fixed
// values without one. Only the spider draws (its targeting rule, first).
#include <iterator>
#include <string>

#include "game/combat/SVModel.h"
#include "game/units/kinds/HordeKinds.h"

namespace keld {

namespace {
namespace darkcasterspider {

using namespace hordekinds;

constexpr int32_t kDarkCasterRace = 203;
constexpr int32_t kSpiritRace = 208;
constexpr int32_t kSpiderRace = 202;
constexpr int32_t kSiegeEngineRace = 205;
constexpr int32_t kMagicDamage = 11;
constexpr int32_t kExplosiveDamage = 10;

// The necromancers' look: a skull under a dark hood, skull trophies and a
// staff whose head the casting glow starts from.
void skullCasterLook(KindBuilder& b) {
    b.body("human_mage.rkm2", 4);
    b.bone("skeleton_head.rkm2", "head");
    b.colour(b.bone("human_equipment_hood2.rkm2", "head"), 0x222222);
    b.bone("equipment_ghoul_back2_trophyrack.rkm2", "back2");
    b.bone("dwarf_equipment_back_skulls.rkm2", "back");
    b.bone("dwarf_equipment_shoulder_skulls.rkm2", "l_shoulder");
    b.mirror(b.bone("dwarf_equipment_shoulder_skulls.rkm2", "r_shoulder"));
    Model* handle = b.bone("staff_handle01.rkm2", "r_hand");
    Model* staff = b.clone(handle, "staffs.rkm2", "staff");
    b.subMesh(staff, "4");
    b.effectAnchor(staff);
}

// Two glowing blades, the left one mirrored on its y axis and 0.7 its size;
// unlit for the cultist.
void greenBlades(KindBuilder& b, bool unlit) {
    Model* right = b.clone(b.bone("green_sword_handle.rkm2", "r_hand"), "green_sword_blades.rkm2", "blade");
    b.subMesh(right, "2");
    if (unlit) b.unlit(right);
    Model* leftHandle = b.bone("sword_handle.rkm2", "l_hand");
    Model* left = b.clone(leftHandle, "green_sword_blades.rkm2", "blade");
    b.subMesh(left, "2");
    b.scaleModel(leftHandle, 0.7f, -0.7f, 0.7f);
    if (unlit) b.unlit(left);
}

// The casters' shot that curses: a hit lowers the target's maximum hit
// points for the rest of the battle.
SVWeapon* curseShot(KindBuilder& b, float cooldown) {
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagicDamage);
    useSound(w, "curse_spell1.wav");
    attackClip(b, w, "heavyattack", true);
    timing(w, 0.66f, cooldown);
    reach(w, 0.0f, 1000.0f, 0.0f);
    shot(w, 6, 801, 30.0f);
    w->curseChance = 0.5f;
    w->curseAmount = 5.0f;
    return w;
}

// The spirits' and cultist's magic blow in a 90-degree arc.
SVWeapon* magicBlow(KindBuilder& b, float effectDelay, float cooldown) {
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagicDamage);
    b.meleeArc(w, false, 90.0f);
    attackClip(b, w, "attack", true);
    timing(w, effectDelay, cooldown);
    reach(w, 40.0f, 50.0f, 0.0f);
    return w;
}

SVWeapon* bite(KindBuilder& b, float cooldown, float range, float maxRange) {
    SVWeapon* w = b.weapon();
    w->noPushBack = true;
    b.meleeArc(w, false, 70.0f);
    attackClip(b, w, "attack1", false);
    timing(w, 0.66f, cooldown);
    reach(w, range, maxRange, 50.0f);
    return w;
}

// The charged leap: held for the start delay, then a jump at the target.
SVWeapon* leap(KindBuilder& b, float cooldown, float startDelay) {
    SVWeapon* w = b.weapon();
    useSound(w, "spider1.wav");
    w->noPushBack = true;
    b.meleeArc(w, true, 0.0f);
    attackClip(b, w, "jump", false);
    timing(w, 0.66f, cooldown);
    reach(w, 300.0f, 400.0f, 50.0f);
    w->variantWeight = 0.5f;
    w->useKind = GameWeapon::kChargeAttack;
    w->setStartDelay(startDelay);
    return w;
}

void spiderBody(KindBuilder& b, int32_t variant, bool armour) {
    b.body("spider.rkm2", variant);
    if (!armour) hideMesh(b, "armor");
}

void necromancer(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kDarkCasterRace);
    b.scale(1.15f);
    skullCasterLook(b);
    b.addWeapon(curseShot(b, 10.0f));
    b.kindValue("magicImmune", 1.0f);
    // The special weapons its abilities use: raising skeletons, then the
    // shield aura.
    SVWeapon* raise = b.weapon();
    attackClip(b, raise, "heavyattack", true);
    raise->setStat("range", 300.0f);
    raise->setStat("param1", 10.0f);
    raise->setStat("param2", 15.0f);
    b.addSpecialWeapon(raise);
    SVWeapon* shield = b.weapon();
    attackClip(b, shield, "heavyattack", true);
    shield->setStat("range", 300.0f);
    shield->setStat("effectPercent", 0.75f);
    shield->setStat("duration", 10.0f);
    shield->setStat("param1", 20.0f);
    shield->setStat("param2", 30.0f);
    b.addSpecialWeapon(shield);
}

void noterKah(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kDarkCasterRace);
    b.scale(3.0f);
    skullCasterLook(b);
    b.addWeapon(curseShot(b, 20.0f));
    b.kindValue("magicImmune", 1.0f);
}

void cultist(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kDarkCasterRace);
    b.body("human_mage.rkm2", 4);
    hideMesh(b, "book");
    b.colour(b.bone("human_head.rkm2", "head"), 0x000000);
    Model* hood = b.bone("human_equipment_hood2.rkm2", "head");
    b.colour(hood, 0x222222);
    b.scaleModel(hood, 1.2f, 1.2f, 1.2f);
    greenBlades(b, true);
    b.moveAnimSpeed(1.35f);
    SVWeapon* w = magicBlow(b, 0.5f, 3.0f);
    w->manaDrainChance = 1.0f;
    w->manaDrainAmount = 20.0f;
    b.kindValue("magicImmune", 1.0f);
    b.addWeapon(w);
}

void wraith(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kSpiritRace);
    b.model().bleedAmount = 0.0f;
    b.body("wraith.rkm2", 0);
    // Stunned, it just hovers.
    b.animation(b.model().stunAnimationName, "idle");
    b.scale(1.15f);
    b.model().heavyHitThreshold = -1.0f;
    SVWeapon* w = magicBlow(b, 0.66f, 6.0f);
    w->curseChance = 1.0f;
    w->curseAmount = 15.0f;
    b.addWeapon(w);
}

void ghost(KindBuilder& b) {
    b.race(kSpiritRace);
    b.model().bleedAmount = 0.0f;
    b.model().heavyHitThreshold = -1.0f;
    b.body("ghost.rkm2", 0);
    greenBlades(b, false);
    SVWeapon* w = magicBlow(b, 0.5f, 6.0f);
    w->curseChance = 1.0f;
    w->curseAmount = 5.0f;
    b.addWeapon(w);
    b.ai(20, 15.0f, 25.0f, 6.0f, 10.0f);
}

void spider(KindBuilder& b) {
    b.race(kSpiderRace);
    b.targetingMode(b.syncChance(0.35f) ? 11 : 9);
    b.animation(b.model().hitAnimationName, "");
    b.model().radius = 30.0f;
    b.model().heavyHitThreshold = -1.0f;
    b.fields().teamPositionSpawn = 1;
    spiderBody(b, 3, false);
    const float stunChance = b.hasRecord() ? b.param(1) : 0.25f;
    const float stunTime = b.hasRecord() ? b.param(2) : 3.0f;
    SVWeapon* fangs = bite(b, 3.0f, 100.0f, 120.0f);
    fangs->variantWeight = 0.5f;
    fangs->setStat("stunChance", stunChance);
    fangs->setStat("stunTime", stunTime);
    b.addWeapon(fangs);
    SVWeapon* jump = leap(b, 10.0f, 0.25f);
    jump->setStat("stunChance", stunChance);
    jump->setStat("stunTime", stunTime);
    b.addWeapon(jump);
}

void leopardSpider(KindBuilder& b) {
    b.race(kSpiderRace);
    b.targetingMode(13);
    b.stat("rangedDamageReductionPercent", 0.3f);
    b.model().heavyHitThreshold = -1.0f;
    b.fields().teamPositionSpawn = 1;
    spiderBody(b, 4, false);
    b.scale(0.65f);
    SVWeapon* fangs = bite(b, 8.0f, 50.0f, 60.0f);
    fangs->variantWeight = 0.5f;
    b.addWeapon(fangs);
    b.addWeapon(leap(b, 4.0f, 0.05f));
    b.ai(1, 500.0f);
}

void burrowSpider(KindBuilder& b) {
    b.race(kSpiderRace);
    // Bannermen first.
    b.targetingMode(18);
    b.model().heavyHitThreshold = -1.0f;
    b.fields().teamPositionSpawn = 1;
    spiderBody(b, 0, false);
    b.scale(0.9f);
    b.model().radius = 30.0f;
    SVWeapon* w = b.weapon();
    useSound(w, "spider1.wav");
    w->noPushBack = true;
    b.meleeArc(w, false, 70.0f);
    attackClip(b, w, "attack1", false);
    timing(w, 0.66f, 5.0f);
    reach(w, 100.0f, 120.0f, 50.0f);
    poison(w, 1.0f, 1.0f, 2.0f, 0.25f, 10.0f);
    b.addWeapon(w);
    b.ai(6, 5.0f, 10.0f, 0.5f);
    b.ai(8, 500.0f, 0.5f);
}

void giantSpider(KindBuilder& b) {
    b.model().bodyFallSound = 1;
    b.race(kSpiderRace);
    b.targetingMode(15);
    b.kindValue("siegePriority", 1.0f);
    b.fields().teamPositionSpawn = 1;
    b.model().heavyHitThreshold = -1.0f;
    spiderBody(b, 2, true);
    b.scale(1.5f);
    b.model().radius = 40.0f;
    b.animation(b.model().hitAnimationName, "");
    SVWeapon* w = b.weapon();
    useSound(w, "spider1.wav");
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 70.0f);
    attackClip(b, w, "attack1", false);
    timing(w, 0.66f, 10.0f);
    reach(w, 100.0f, 120.0f, 100.0f);
    b.addWeapon(w);
    b.ai(16, 300.0f, 10.0f);
}

void catapult(KindBuilder& b) {
    b.kindValue("isArtillery", 1.0f);
    b.kindValue("siegePriority", 2.0f);
    b.fields().teamPositionSpawn = 1;
    b.announceArrival();
    b.model().targetsBehindWalls = 1;
    b.model().marksMeleeAttacker = 1;
    b.model().bleedAmount = 0.0f;
    b.race(kSiegeEngineRace);
    b.body("catapult.rkm2", 0);
    b.scale(1.25f);
    b.model().radius = 60.0f;
    b.targetingMode(15);
    b.colour(&b.model(), 0xCCCCCC);
    // The lobbed stone: long range, a spread and an area blow that reaches
    // wall units only now and then; the first shot only after a cooldown.
    SVWeapon* w = b.weapon();
    w->setDamageType(kExplosiveDamage);
    attackClip(b, w, "shoot", true);
    timing(w, 3.467f, 35.0f);
    w->setStat("minRange", 150.0f);
    reach(w, 0.0f, 9000.0f, 200.0f);
    w->setStat("spread", 60.0f);
    w->setStat("aoe", 180.0f);
    w->heavyHit = true;
    w->wallTargetChance = b.hasRecord() ? b.param(1) : 0.2f;
    startSound(w, "catapult_retract.wav");
    useSound(w, "catapult_release.wav");
    shot(w, 21, 802, 2.0f);
    w->setStat("param1", 0.5f);
    addCoolingDown(b, w);
    b.ai(9, 300.0f, 999999.0f, 999999.0f);
}

constexpr KindRecipe kRecipes[] = {
    &necromancer, &noterKah, &cultist, &wraith, &ghost, &spider, &leopardSpider, &burrowSpider, &giantSpider, &catapult,
};
static_assert(std::size(kRecipes) == size_t(kLastHordeType - kLastOrcMummyTrollType));

}  // namespace darkcasterspider
}  // namespace

KindRecipe darkCasterSpiderRecipe(int32_t type) {
    if (type <= kLastOrcMummyTrollType || type > kLastHordeType) return nullptr;
    return darkcasterspider::kRecipes[type - kLastOrcMummyTrollType - 1];
}

}  // namespace keld
