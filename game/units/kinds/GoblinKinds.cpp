// The goblin kinds: bodies goblin.rkm2 (texture variants 0 to 3 by kind),
// goblin_ranged.rkm2 for the gunners and spider.rkm2 under the spider
// rider. Steps run in the order the kind is described.
#include "game/units/kinds/GoblinKinds.h"

#include <cstdint>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DModel.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindWeaponSteps.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/units/kinds/UnitLevels.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace goblins {

using namespace kindsteps;

constexpr int32_t kGoblinRace = 101;
const std::string kGoblinBody = "goblin.rkm2";
const std::string kGunnerBody = "goblin_ranged.rkm2";
// The numbered forms a goblin plays of a name "with variants".
constexpr int32_t kPlainVariants = 4;
constexpr int32_t kHeavyVariants = 2;
constexpr int32_t kExplosiveDamage = 10;
constexpr int32_t kMagicDamage = 11;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kStraightFlight = 801;
constexpr int32_t kLobbedFlight = 802;
constexpr int32_t kGunShot = 18;
constexpr int32_t kHoodTint = 0x2E2E2E;
// Without a record: the sapper's chance to blast a wall unit, the
// alchemist's stun.
constexpr float kSapperWallChance = 0.2f;
constexpr float kAlchemistStunChance = 1.0f;
constexpr float kAlchemistStunTime = 3.0f;

Model* scaled(KindBuilder& b, Model* m, float s) {
    b.scaleModel(m, s, s, s);
    return m;
}

// The left one, then the right one mirrored.
void shoulderPair(KindBuilder& b, const std::string& file) {
    b.bone(file, "l_shoulder");
    b.mirror(b.bone(file, "r_shoulder"));
}

// A handle in a hand with a head at its named point, only sub-mesh `mesh`
// of the head shown; the head is answered.
Model* handleWith(KindBuilder& b, const std::string& handle, const std::string& hand, const std::string& head,
                  const std::string& point, const std::string& mesh, Model** handleOut = nullptr) {
    Model* h = b.bone(handle, hand);
    if (handleOut) *handleOut = h;
    Model* m = b.clone(h, head, point);
    b.subMesh(m, mesh);
    return m;
}

// One named sub-mesh hidden (a backpack's add-ons).
void hideMesh(Model* on, const std::string& name) {
    if (!on) return;
    UnitContentLog::used(UnitContentLog::Kind::SubMesh, on->modelName, name);
    if (!on->hasMesh(name)) {
        UnitContentLog::missed(UnitContentLog::Kind::SubMesh, on->modelName, name);
        return;
    }
    on->setMeshVisible(name, false);
}

Model* backpack(KindBuilder& b, const std::string& file, std::initializer_list<const char*> hidden) {
    Model* m = b.bone(file, "back");
    for (const char* name : hidden) hideMesh(m, name);
    return m;
}

// A model of the file made as the unit's copy (its render settings) and
// attached at the named point of `on`; null when the file or the point is
// missing.
Model* unitCopyAt(KindBuilder& b, Model* on, const std::string& file, const std::string& point) {
    if (!on) return nullptr;
    using Kind = UnitContentLog::Kind;
    UnitContentLog::used(Kind::Model, {}, file);
    if (!File::isBundleResource(file)) {
        UnitContentLog::missed(Kind::Model, {}, file);
        return nullptr;
    }
    UnitContentLog::used(Kind::Point, on->modelName, point);
    if (!on->hasAttachPoint(point)) {
        UnitContentLog::missed(Kind::Point, on->modelName, point);
        return nullptr;
    }
    Model* copy = b.model().cloneAs(file, true);
    if (copy) on->attach(point, copy);
    return copy;
}

void gunShot(SVWeapon* w, float speed) {
    w->projectileRef = kGunShot;
    w->projectileType = kStraightFlight;
    w->projectileSpeed = speed;
    w->showShotEffect = false;
}

// --- The kinds ------------------------------------------------------------------

void goblinWarrior(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 3);
    b.scale(1.05f);
    b.moveAnimSpeed(1.25f);
    b.bone("goblin_equipment_helmet1.rkm2", "head");
    handleWith(b, "green_sword_handle.rkm2", "r_hand", "green_sword_blades.rkm2", "blade", "3");
    // A shield in the hand, but the unit does not block with it.
    b.lastVariant(b.bone("human_equipment_shield1.rkm2", "l_hand"));
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "attack", kPlainVariants);
    w->setEffectDelay(0.33f);
    w->setStat("attackSpeed", 1.2f);
    // 2 - 0.5 b: 2.0 at level 1, 0.75 from level 6 on.
    w->setStat("coolDownDuration", float(2.0 - 0.5 * levelCooldownStep(b.level())));
    reach(w, 20.0f, 30.0f);
    w->setStat("force", 0.0f);
    b.addWeapon(w);
    b.ai(1, float(200.0 * double(b.level())));
}

void goblinBomber(KindBuilder& b) {
    b.model().muzzleDummyName = "r_hand";
    b.targetPriority(5);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 0);
    b.scale(1.05f);
    b.moveAnimSpeed(1.25f);
    Model* s = b.bone("human_equipment_shield1.rkm2", "l_hand");
    b.lastVariant(s);
    scaled(b, s, 0.9f);
    b.bone("goblin_equipment_back_bombpack.rkm2", "back");
    SVWeapon* w = unitWeapon(b);
    w->setDamageType(kExplosiveDamage);
    b.attackAnimation(w, "bomb_throw");
    w->setEffectDelay(0.6f);
    w->setStat("attackSpeed", 1.2f);
    w->setStat("coolDownDuration", 10.0f);
    w->setStat("minRange", 150.0f);
    reach(w, 0.0f, 9000.0f);
    w->setStat("spread", 40.0f);
    w->setStat("force", 0.0f);
    w->setStat("aoe", 180.0f);
    w->projectileRef = 5;
    w->projectileType = kLobbedFlight;
    w->projectileSpeed = 1.5f;
    w->showShotEffect = false;
    b.addWeapon(w);
    // The blast on its death.
    SVWeapon* blast = unitWeapon(b);
    blast->setDamageType(kExplosiveDamage);
    blast->setEffectDelay(2.0f);
    blast->setStat("force", 500.0f);
    blast->setStat("aoe", 180.0f);
    b.addSpecialWeapon(blast);
}

void goblinSapper(KindBuilder& b) {
    b.targetingMode(15);
    b.race(kGoblinRace);
    b.kindValue("siegePriority", 1.0f);
    b.body(kGoblinBody, 1);
    b.bone("dwarf_equipment_back2_gunpowderkeg.rkm2", "back2");
    b.bone("equipment_standard_evil2.rkm2", "back");
    b.bone("goblin_equipment_helmet4.rkm2", "head");
    shoulderPair(b, "goblin_equipment_shoulder5.rkm2");
    SVWeapon* w = unitWeapon(b);
    w->setDamageType(kExplosiveDamage);
    w->setEffectDelay(0.0f);
    w->setStat("coolDownDuration", 7.0f);
    w->setStat("range", 0.0f);
    w->setStat("aoe", 240.0f);
    w->setStat("force", 100.0f);
    w->setStat("param1", 0.25f);
    w->wallTargetChance = b.hasRecord() ? b.param(1) : kSapperWallChance;
    b.addWeapon(w);
    b.ai(0, 100.0f);
}

void goblinEngineer(KindBuilder& b) {
    b.targetPriority(15);
    b.targetPriority(9);
    b.kindValue("siegePriority", 1.0f);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 1);
    b.scale(1.2f);
    b.variant(handleWith(b, "hammer_handle03.rkm2", "r_hand", "hammers.rkm2", "hammer", "1"), 0);
    b.bone("dwarf_equipment_goggles.rkm2", "head");
    b.bone("goblin_equipment_back_wrench.rkm2", "back");
    b.bone("goblin_equipment_back_armor2.rkm2", "back");
    b.bone("dwarf_equipment_back2_gunpowderkeg.rkm2", "back");
    shoulderPair(b, "goblin_equipment_shoulder3.rkm2");
    scaled(b, b.bone("goblin_equipment_shield1.rkm2", "l_hand"), 0.9f);
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 10.0f);
    reach(w, 20.0f, 30.0f);
    w->setStat("force", 0.0f);
    w->bruiseChance = 0.5f;
    w->bruiseStaminaDrain = 30.0f;
    w->bruiseSlow = 0.5f;
    w->bruiseTime = 5.0f;
    w->setStat("siegeChance", 1.0f);
    w->setStat("siegeAmount", 3.0f);
    b.addWeapon(w);
    SVWeapon* special = b.weapon();
    special->setStat("param1", 250.0f);
    b.addSpecialWeapon(special);
    // Over every battle model of its team.
    b.model().addAura("goblinEngineer", true, Game3DModel::models, false, 10000.0f, 0.0f);
    b.auraStat("goblinEngineer", "goblinEngineerModifier", 0, 0.5f);
    b.aura("goblinEngineerRepair", true, "modelSubType", kWallSubType, false, 1000.0f, 0.0f);
    b.auraStat("goblinEngineerRepair", "hpRegen", 0, 1.0f);
    b.ai(16, 300.0f, 10.0f);
}

void gunner(KindBuilder& b, const std::string& gun, bool rifleMesh) {
    b.race(kGoblinRace);
    b.kindValue("hasGunPowderWeapon", 1.0f);
    b.body(kGunnerBody, 0);
    Model* m = b.bone(gun, "r_hand");
    if (rifleMesh) b.subMesh(m, "rifle");
    b.bowModel(scaled(b, m, 1.3f));
    backpack(b, "dwarf_equipment_back_bigbackpack.rkm2", {"addon_scroll", "addon_bombs", "addon_hammer"});
}

void musketeer(KindBuilder& b) {
    gunner(b, "weapon_dwarf_rifle.rkm2", true);
    SVWeapon* w = unitWeapon(b);
    w->isGun = true;
    b.attackAnimation(w, "attack1");
    w->setEffectDelay(0.5f);
    w->setStat("coolDownDuration", 15.0f);
    reach(w, 0.0f, 3500.0f);
    w->setStat("force", 0.0f);
    gunShot(w, 60.0f);
    b.addWeapon(w);
    b.wallUnit();
}

void heavyGunner(KindBuilder& b) {
    gunner(b, "weapon_dwarf_heavy_musket.rkm2", false);
    SVWeapon* w = unitWeapon(b);
    w->isGun = true;
    b.attackAnimation(w, "attack1");
    w->setEffectDelay(0.5f);
    w->setStat("coolDownDuration", 25.0f);
    reach(w, 0.0f, 6500.0f);
    w->setStat("force", 0.0f);
    w->heavyHit = true;
    w->setStat("shootThrough", 1.0f);
    gunShot(w, 30.0f);
    b.addWeapon(w);
}

void rocketeer(KindBuilder& b) {
    b.announceArrival();
    b.targetingMode(9);
    b.race(kGoblinRace);
    b.fields().teamPositionSpawn = 1;
    b.kindValue("siegePriority", 1.0f);
    b.body(kGoblinBody, 3);
    b.scale(1.05f);
    b.effectAnchor(b.bone("goblin_equipment_back_rocketpack.rkm2", "back"));
    b.bone("dwarf_equipment_goggles.rkm2", "head");
    // The flight: the default damage range, no melee.
    SVWeapon* flight = b.weapon();
    b.attackAnimation(flight, "attack");
    reach(flight, 0.0f, 5000.0f);
    flight->setStat("spread", 80.0f);
    flight->setUses(1, true);
    b.addWeapon(flight);
    SVWeapon* blast = unitWeapon(b);
    blast->setStat("force", 500.0f);
    blast->setStat("aoe", 180.0f);
    b.addSpecialWeapon(blast);
}

void madDoc(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 0);
    b.scale(1.2f);
    b.bone("goblin_weapon_bonesaw.rkm2", "r_hand");
    b.bone("dwarf_equipment_helmet_addon_minerlight.rkm2", "head");
    b.part("goblin_equipment_addon_doctorapron.rkm2");
    backpack(b, "dwarf_equipment_back_smallbackpack.rkm2", {"addon_gear"});
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 5.0f);
    reach(w, 20.0f, 30.0f);
    w->setStat("force", 0.0f);
    w->silenceChance = 1.0f;
    w->silenceTime = 15.0f;
    w->setStat("bleedChance", 1.0f);
    w->setStat("bleedTime", 10.0f);
    b.addWeapon(w);
    // The heal; its amounts in double, so any int level stays defined.
    SVWeapon* heal = b.weapon();
    heal->setStat("range", 800.0f);
    heal->setStat("minHeal", float(100.0 * double(b.level())));
    heal->setStat("maxHeal", float(150.0 * double(b.level())));
    heal->setStat("param1", 5.0f);
    heal->setStat("param2", 10.0f);
    withVariants(b, heal, "", 0);
    heal->setStat("param3", 10.0f);
    heal->setStat("param4", 20.0f);
    heal->setStat("param5", 10.0f);
    b.addSpecialWeapon(heal);
}

void goblinMiner(KindBuilder& b) {
    for (int32_t code : {8, 13, 18, 9}) b.targetPriority(code);
    b.stat("rangedDamageReductionPercent", 0.3f);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 1);
    b.scale(1.15f);
    b.variant(handleWith(b, "hammer_handle03.rkm2", "r_hand", "picks.rkm2", "hammer", "1"), 0);
    b.bone("goblin_equipment_helmet_stone.rkm2", "head");
    b.bone("dwarf_equipment_helmet_addon_minerlight.rkm2", "head");
    scaled(b, b.bone("goblin_equipment_back_minerpack.rkm2", "back"), 1.2f);
    shoulderPair(b, "dwarf_equipment_shoulder_stone.rkm2");
    Model* s = b.bone("dwarf_equipment_shield_stone.rkm2", "l_hand");
    b.lastVariant(s);
    scaled(b, s, 0.9f);
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    b.attackAnimation(w, "attack4");
    w->setEffectDelay(0.33f);
    w->setStat("coolDownDuration", 7.0f);
    reach(w, 30.0f, 40.0f);
    w->setStat("force", 0.0f);
    b.addWeapon(w);
    w->setStat("siegeChance", 1.0f);
    w->setStat("siegeAmount", 0.5f);
    b.ai(6, 5.0f, 15.0f, 0.5f);
    b.ai(8, 400.0f);
}

void goblinSneaker(KindBuilder& b) {
    b.targetingMode(11);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 0);
    b.colour(&b.model(), 0x666666);
    b.moveAnimSpeed(1.5f);
    handleWith(b, "green_sword_handle.rkm2", "r_hand", "green_sword_blades.rkm2", "blade", "2");
    Model* left = nullptr;
    handleWith(b, "sword_handle.rkm2", "l_hand", "green_sword_blades.rkm2", "blade", "2", &left);
    // The left blade held point down, smaller: y -0.7, then x and z 0.7.
    b.scaleModel(left, 0.7f, -0.7f, 0.7f);
    b.colour(b.bone("elf_equipment_hood2.rkm2", "head"), kHoodTint);
    b.colour(b.bone("elf_equipment_back_cloak1.rkm2", "back"), kHoodTint);
    SVWeapon* w = unitWeapon(b);
    b.meleeArc(w, false, 90.0f);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("attackSpeed", 1.2f);
    w->setStat("coolDownDuration", 4.0f);
    reach(w, 40.0f, 50.0f);
    w->setStat("force", 0.0f);
    w->disarmChance = 0.5f;
    w->disarmTime = 5.0f;
    b.addWeapon(w);
    b.ai(0, 100.0f);
    b.ai(7, 2.0f, 1.0f);
}

void goblinAlchemist(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 0);
    b.scale(1.05f);
    b.kindValue("magicImmune", 1.0f);
    b.moveAnimSpeed(1.25f);
    b.effectAnchor(handleWith(b, "staff_handle01.rkm2", "l_hand", "staffs.rkm2", "staff", "1"));
    b.bone("goblin_equipment_back_bombpack.rkm2", "back");
    b.colour(b.bone("goblin_equipment_hood1.rkm2", "head"), kHoodTint);
    b.bone("dwarf_equipment_goggles.rkm2", "head");
    shoulderPair(b, "goblin_equipment_shoulder2.rkm2");
    SVWeapon* w = unitWeapon(b);
    w->setDamageType(kMagicDamage);
    b.attackAnimation(w, "bomb_throw");
    w->setEffectDelay(0.6f);
    w->setStat("attackSpeed", 1.2f);
    w->setStat("coolDownDuration", 15.0f);
    w->setStat("minRange", 350.0f);
    reach(w, 0.0f, 9000.0f);
    w->setStat("spread", 40.0f);
    w->setStat("force", 200.0f);
    w->setStat("aoe", 180.0f);
    w->setStat("duration", 0.0f);
    w->projectileRef = 7;
    w->projectileType = kLobbedFlight;
    w->projectileSpeed = 1.0f;
    w->showShotEffect = false;
    w->setStat("stunChance", b.hasRecord() ? b.param(1) : kAlchemistStunChance);
    w->setStat("stunTime", b.hasRecord() ? b.param(2) : kAlchemistStunTime);
    b.addWeapon(w);
    b.wallUnit();
}

void spiderRider(KindBuilder& b) {
    SVModel& m = b.model();
    m.bodyFallSound = 1;
    b.race(kGoblinRace);
    b.targetingMode(9);
    b.body("spider.rkm2", 0);
    b.scale(1.0f);
    m.radius = 30.0f;
    m.heavyHitThreshold = -1.0f;
    b.fields().teamPositionSpawn = 1;
    b.animation(m.walkAnimationName, "run");
    b.animation(m.hitAnimationName, "");
    // The rider's gear: copies of the unit attached at the rider's points.
    Model* rider = b.part("goblin_spider_rider.rkm2");
    unitCopyAt(b, rider, "goblin_equipment_helmet1.rkm2", "head");
    Model* handle = unitCopyAt(b, rider, "green_sword_handle.rkm2", "r_hand");
    b.subMesh(unitCopyAt(b, handle, "green_sword_blades.rkm2", "blade"), "3");
    b.headModel(rider);
    if (Model* s = unitCopyAt(b, rider, "human_equipment_shield1.rkm2", "l_hand")) {
        // The shield clamps the rider's last variant to its own.
        s->setMaterialFrame(rider->getMaterialFrameCount() - 1);
        scaled(b, s, 0.75f);
    }
    SVWeapon* w = unitWeapon(b);
    w->noPushBack = true;
    b.meleeArc(w, false, 70.0f);
    b.attackAnimation(w, "jump");
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 4.0f);
    reach(w, 70.0f, 90.0f);
    w->setStat("force", 50.0f);
    b.addWeapon(w);
    b.ai(14, 800.0f, 40.0f);
}

void goblinShaman(KindBuilder& b) {
    b.targetPriority(11);
    b.targetPriority(0);
    b.race(kGoblinRace);
    b.body(kGoblinBody, 2);
    b.scale(1.05f);
    b.kindValue("magicImmune", 1.0f);
    b.effectAnchor(handleWith(b, "staff_handle01.rkm2", "r_hand", "staffs.rkm2", "staff", "4"));
    b.colour(b.bone("goblin_equipment_hood1.rkm2", "head"), kHoodTint);
    b.bone("goblin_equipment_back_fur.rkm2", "back");
    b.bone("goblin_equipment_back_bone_necklace.rkm2", "back");
    b.bone("equipment_ghoul_back2_trophyrack.rkm2", "back2");
    shoulderPair(b, "goblin_equipment_shoulder_skull.rkm2");
    b.lastVariant(b.bone("goblin_equipment_shield2.rkm2", "l_hand"));
    SVWeapon* w = unitWeapon(b);
    w->setDamageType(kMagicDamage);
    withVariants(b, w, "heavyattack", kHeavyVariants);
    w->setEffectDelay(0.66f);
    w->setStat("coolDownDuration", 5.0f);
    reach(w, 0.0f, 1000.0f);
    w->setStat("force", 0.0f);
    w->hitSounds.push_back("magic-fireball-shot.wav");
    w->projectileRef = 16;
    w->projectileType = kStraightFlight;
    w->projectileSpeed = 30.0f;
    w->showShotEffect = false;
    w->silenceChance = 1.0f;
    w->silenceTime = 15.0f;
    b.addWeapon(w);
}

}  // namespace goblins
}  // namespace

void putGoblinRecipes(std::array<KindRecipe, kKindCount>& rows) {
    const struct {
        int32_t type;
        KindRecipe recipe;
    } kinds[] = {
        {1016, &goblins::goblinWarrior}, {1017, &goblins::goblinBomber}, {1018, &goblins::goblinSapper},
        {1019, &goblins::goblinEngineer}, {1020, &goblins::musketeer}, {1021, &goblins::heavyGunner},
        {1022, &goblins::rocketeer}, {1023, &goblins::madDoc}, {1024, &goblins::goblinMiner},
        {1025, &goblins::goblinSneaker}, {1026, &goblins::goblinAlchemist}, {1027, &goblins::spiderRider},
        {1028, &goblins::goblinShaman},
    };
    for (const auto& k : kinds) rows[size_t(k.type - kFirstKindType)] = k.recipe;
}

}  // namespace keld
