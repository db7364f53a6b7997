// The dwarf and elf recipes, in the order of their steps: class and type,
// the tiered body and attachments, the main weapon, the voices, the weapon
// values set after the voices, auras or AI behaviours, and (the miner
// only) the special weapon. None of them draws from either stream.
#include "game/units/kinds/DwarfElfKinds.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/data/DataCollection.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindWeaponSteps.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace dwarfelf {
namespace {

using kindsteps::bowAnimations;

constexpr int32_t kDwarfRace = 1;
constexpr int32_t kElfRace = 2;
constexpr int32_t kSiegeRace = 206;
constexpr int32_t kMagic = SVWeapon::kMagicDamage;
constexpr int32_t kExplosive = 10;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kShotOfAnArrow = 805;
constexpr int32_t kShotOfALob = 804;
constexpr float kFar = 9000.0f;
constexpr float kStay = 999999.0f;

// Voices by stem and the letters after it.
void voices(KindBuilder& b, const char* stem, const char* letters) {
    for (const char* l = letters; *l; ++l) b.attackSound(std::string(stem) + *l + ".wav");
}
void dwarfAttackVoices(KindBuilder& b) { voices(b, "Dwarf - Attack - 01", "abcdefgh"); }
void dwarfHeavyVoices(KindBuilder& b) { voices(b, "Dwarf - Attack Heavy - 01", "abcdefgh"); }
void crewVoices(KindBuilder& b) {
    for (const char* v : {"dwarf_att1.wav", "dwarf_att2.wav", "dwarf_att3.wav", "dwarf_att4.wav", "dwarf_att5.wav",
                          "Dwarf - 10a.wav", "Dwarf - 10b.wav", "Dwarf - 10c.wav"}) {
        b.attackSound(v);
    }
}

// Levels 1-2, 3-4, 5 and above.
bool low(const KindBuilder& b) { return b.tier() == 1; }
bool mid(const KindBuilder& b) { return b.tier() == 2; }
bool high(const KindBuilder& b) { return b.tier() == 3; }
bool any(const KindBuilder& b) { return b.tier() > 0; }
bool upToMid(const KindBuilder& b) { return low(b) || mid(b); }
bool midUp(const KindBuilder& b) { return mid(b) || high(b); }

// The pair of shoulder pads, the right one mirrored.
void shoulders(KindBuilder& b, const std::string& file) {
    b.bone(file, "l_shoulder");
    b.mirror(b.bone(file, "r_shoulder"));
}

// A head at a handle's point, one sub-mesh shown, texture variant 0.
Model* headAt(KindBuilder& b, Model* handle, const std::string& file, const std::string& point,
              const std::string& mesh) {
    Model* head = b.clone(handle, file, point);
    b.subMesh(head, mesh);
    b.variant(head, 0);
    return head;
}

// A melee weapon: arc, shoot-through, the animation (its numbered variants
// played when `variants`), damage from the unit's stat.
SVWeapon* melee(KindBuilder& b, float arc, bool shootThrough, const std::string& animation, bool variants) {
    SVWeapon* w = b.weapon();
    b.meleeArc(w, shootThrough, arc);
    b.attackAnimation(w, animation);
    w->animationVariants = variants;
    w->setDamage(0.0f, 0.0f);
    return w;
}

void reach(SVWeapon* w, float delay, float cooldown, float range, float maxRange, float force) {
    w->setEffectDelay(delay);
    w->coolDownDuration = cooldown;
    w->setStat("range", range);
    w->setStat("maxRange", maxRange);
    w->setStat("force", force);
}

void bruise(SVWeapon* w) {
    w->bruiseChance = 0.5f;
    w->bruiseStaminaDrain = 10.0f;
    w->bruiseSlow = 0.5f;
    w->bruiseTime = 5.0f;
}

// An elf's arrow: magic, shot at once at any reach, no trail.
SVWeapon* elfBow(KindBuilder& b, float cooldown) {
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagic);
    b.attackAnimation(w, "bow_shoot_unit");
    w->setDamage(0.0f, 0.0f);
    reach(w, 1.0f, cooldown, 0.0f, kFar, 0.0f);
    w->projectileRef = 4;
    w->showShotEffect = false;
    return w;
}

// Level formulas in 64 bits: any int level is defined.
float linear(double base, double perLevel, int32_t level) { return float(base + perLevel * double(level)); }

// --- 1077 Dwarf Miner -----------------------------------------------------------

void dwarfMiner(KindBuilder& b) {
    b.race(kDwarfRace);
    b.targetPriority(8);
    b.targetPriority(13);
    b.stat("rangedDamageReductionPercent", 0.5f);
    if (any(b)) {
        b.scale(1.3f);
        b.body("dwarf.rkm2", high(b) ? 4 : 0);
        headAt(b, b.bone("hammer_handle03.rkm2", "r_hand"), "picks.rkm2", "hammer", "1");
        b.subMesh(b.bone("dwarf_equipment_helmet1.rkm2", "head"), "NEW_LOW_import");
        b.bone("dwarf_equipment_helmet_addon_minerlight.rkm2", "head");
        if (midUp(b)) b.bone("dwarf_equipment_goggles.rkm2", "head");
        b.bone("dwarf_equipment_back_bigbackpack.rkm2", "back");
        shoulders(b, "dwarf_equipment_shoulder2.rkm2");
    }
    SVWeapon* w = b.weapon();
    w->swingSounds = {"h_whoosh1.wav", "h_whoosh2.wav", "h_whoosh3.wav", "h_whoosh4.wav"};
    logKindSounds(w->swingSounds);
    b.meleeArc(w, false, 90.0f);
    b.attackAnimation(w, "attack");
    w->animationVariants = true;
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.66f, 3.5f, 50.0f, 70.0f, 0.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    dwarfAttackVoices(b);
    b.ai(5, 2.0f, 3.0f);
    // The charge a burrow may leave behind: only a recorded kind has one.
    if (!b.hasRecord()) return;
    SVWeapon* charge = b.weapon();
    charge->chance = b.param(1);
    charge->duration = 3.0f;
    charge->coolDownDuration = 0.0f;
    charge->setDamage(b.param(2), b.param(2));
    charge->setStat("armorPiercing", 75.0f);
    charge->setStat("force", b.param(3));
    charge->setStat("aoe", b.param(4));
    b.addSpecialWeapon(charge);
}

// --- 1078 Pathfinder ----------------------------------------------------------------

void pathfinder(KindBuilder& b) {
    SVModel& m = b.model();
    b.race(kDwarfRace);
    b.targetingMode(4);
    m.sureShot = 1;
    b.fields().teamPositionSpawn = 1;
    if (any(b)) {
        b.scale(1.3f);
        b.body("dwarf_ranged.rkm2", low(b) ? 11 : 10);
        Model* crossbow = b.bone("crossbow.rkm2", "r_hand");
        b.subMesh(crossbow, "crossbow");
        if (high(b)) b.showMesh(crossbow, "addon_scope", true);
        b.bone("dwarf_equipment_hood.rkm2", "head");
        b.scaleModel(b.bone("equipment_quiver.rkm2", "back"), 0.75f, 0.75f, 0.75f);
        shoulders(b, "dwarf_equipment_shoulder_fur.rkm2");
        b.bone("dwarf_equipment_back_cape.rkm2", "back");
    }
    SVWeapon* w = b.weapon();
    w->hitSounds = {"crossbow-release1.wav", "crossbow-release2.wav"};
    logKindSounds(w->hitSounds);
    b.attackAnimation(w, "attack1");
    w->setStat("shootThrough", 1.0f);
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.5f, 5.0f, 0.0f, kFar, 0.0f);
    w->heavyHitChance = 0.5f;
    w->param1 = linear(0.25, 0.15, b.level());
    w->param2 = w->param1;
    w->param3 = linear(5.0, 5.0, b.level());
    w->projectileRef = 1;
    w->projectileType = kShotOfAnArrow;
    w->projectileSpeed = (w->range + m.getStat("rangeStat")) * 0.04f;
    w->showShotEffect = false;
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    dwarfAttackVoices(b);
    w->bleedChance = 0.5f;
    w->bleedTime = 5.0f;
    b.ai(0);
}

// --- 1079 Plainsman ---------------------------------------------------------------------

void plainsman(KindBuilder& b) {
    b.race(kDwarfRace);
    b.kindValue("siegePriority", 1.0f);
    b.targetingMode(15);
    b.stat("rangedDamageReductionPercent", 0.5f);
    if (any(b)) {
        b.scale(1.3f);
        b.body("dwarf.rkm2", 11);
        for (const char* hand : {"r_hand", "l_hand"}) {
            Model* handle = b.bone("axe_handle.rkm2", hand);
            b.scaleModel(handle, 0.75f, 0.75f, 0.75f);
            headAt(b, handle, "axes.rkm2", "blade", "1");
        }
        shoulders(b, "dwarf_equipment_shoulder_fur.rkm2");
        b.showMesh(b.bone("dwarf_equipment_back_fur.rkm2", "back"), "addon_hammer", false);
        if (midUp(b)) b.bone("dwarf_equipment_wolfpelt.rkm2", "head");
        if (high(b)) b.bone("dwarf_equipment_helmet_addon_horns1.rkm2", "head");
    }
    SVWeapon* w = melee(b, 90.0f, false, "attack", true);
    reach(w, 0.66f, 1.5f, 50.0f, 60.0f, 0.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    dwarfAttackVoices(b);
    b.ai(1, linear(0.0, 400.0, b.level()));
    b.ai(16, 300.0f, 5.0f);
}

// --- 1080 Iron Helm --------------------------------------------------------------------------

void ironHelm(KindBuilder& b) {
    SVModel& m = b.model();
    b.race(kDwarfRace);
    b.stat("explosiveDamageReductionPercent", 0.75f);
    if (any(b)) {
        b.scale(1.4f);
        b.body("dwarf.rkm2", 1);
        headAt(b, b.bone("hammer_handle03.rkm2", "r_hand"), "hammers.rkm2", "hammer", "1");
        b.scaleModel(b.bone("dwarf_equipment_shield2.rkm2", "l_hand"), 0.85f, 0.85f, 0.85f);
        m.hasShield = 1;
        Model* helmet = b.bone("dwarf_equipment_helmet4.rkm2", "head");
        if (low(b)) b.subMesh(helmet, "NEW_LOW_import");
        b.bone(low(b) ? "dwarf_equipment_carapace_small.rkm2" : "dwarf_equipment_carapace_big.rkm2", "back");
        shoulders(b, high(b) ? "dwarf_equipment_shoulder3.rkm2" : "dwarf_equipment_shoulder1.rkm2");
    }
    SVWeapon* w = melee(b, 90.0f, true, "heavyattack", true);
    reach(w, 0.66f, 7.5f, 60.0f, 80.0f, ironHelmForce(b.level()));
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    dwarfAttackVoices(b);
    bruise(w);
    b.ai(10, 500.0f, 300.0f);
    b.ai(2, 300.0f, 4.0f, 15.0f, 2.0f, 8.0f);
}

// --- 1081 Forge Master ---------------------------------------------------------------------------

void forgeMaster(KindBuilder& b) {
    SVModel& m = b.model();
    b.race(kDwarfRace);
    if (any(b)) {
        b.scale(1.4f);
        b.body("dwarf.rkm2", 3);
        headAt(b, b.bone("hammer_handle04.rkm2", "r_hand"), "hammers.rkm2", "hammer", "1");
        headAt(b, b.bone("hammer_handle02.rkm2", "l_hand"), "picks.rkm2", "hammer", "1");
        b.variant(b.bone("dwarf_equipment_helmet2.rkm2", "head"), 1);
        b.variant(b.bone("dwarf_equipment_goggles.rkm2", "head"), 1);
        b.bone("dwarf_equipment_helmet_addon_wings2.rkm2", "head");
        Model* anvil = b.bone("dwarf_equipment_back_anvil.rkm2", "back");
        if (mid(b)) b.variant(anvil, 1);
        b.bone("equipment_standard_good1.rkm2", "back2");
        b.variant(b.bone("dwarf_equipment_shoulder6.rkm2", "l_shoulder"), 1);
        Model* right = b.bone("dwarf_equipment_shoulder6.rkm2", "r_shoulder");
        b.variant(right, 1);
        b.mirror(right);
        if (high(b)) {
            Model* armour = b.bone("dwarf_equipment_heavyarmor.rkm2", "back");
            b.showMesh(armour, "addon_medallion", true);
            b.showMesh(armour, "addon_jewel", false);
        }
        if (midUp(b)) b.bone("dwarf_equipment_waist_pouches.rkm2", "waist");
    }
    SVWeapon* w = melee(b, 90.0f, false, "attack", true);
    reach(w, 0.66f, 2.5f, 50.0f, 60.0f, 50.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    dwarfHeavyVoices(b);
    // Every ally but the heroes works the forge faster; the walls mend.
    DataCollection* models = Game3DModel::models;
    m.addAura("forgeMaster", true,
              models ? models->filterByInt("modelSubType", kHeroSubType, DataCollection::NotEqual) : nullptr, false,
              10000.0f, 0.0f);
    b.auraStat("forgeMaster", "forgeMasterModifier", 0, b.hasRecord() ? b.param(1) : 0.5f);
    b.aura("forgeMasterRepair", true, "modelSubType", kWallSubType, false, 1000.0f, 0.0f);
    b.auraStat("forgeMasterRepair", "hpRegen", 0, b.hasRecord() ? b.param(2) : 1.0f);
}

// --- 1083 Dwarf Cannon -----------------------------------------------------------------------------

void dwarfCannon(KindBuilder& b) {
    b.kindValue("isArtillery", 1.0f);
    b.kindValue("siegePriority", 2.0f);
    b.fields().teamPositionSpawn = 1;
    b.model().marksMeleeAttacker = 1;
    b.race(kSiegeRace);
    b.body("cannon.rkm2", 0);
    SVWeapon* w = b.weapon();
    w->setDamageType(kExplosive);
    b.attackAnimation(w, "shoot");
    w->setStat("shootThrough", 1.0f);
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.0f, 15.0f, 0.0f, kFar, 300.0f);
    w->setStat("minRange", 150.0f);
    w->spread = 80.0f;
    w->setStat("aoe", 80.0f);
    w->heavyHit = true;
    w->hitSounds = {"cannon.wav"};
    logKindSounds(w->hitSounds);
    w->projectileRef = 15;
    w->projectileType = kShotOfALob;
    w->projectileSpeed = 0.5f;
    w->showShotEffect = false;
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    crewVoices(b);
    b.ai(9, 300.0f, kStay, kStay);
}

// --- 1086 Dreadnaught ---------------------------------------------------------------------------------

void dreadnaught(KindBuilder& b) {
    b.kindValue("siegePriority", 1.0f);
    b.targetingMode(15);
    b.race(kDwarfRace);
    b.stat("explosiveDamageReductionPercent", 0.5f);
    if (any(b)) {
        b.scale(1.65f);
        b.body("dwarf.rkm2", 4);
        headAt(b, b.bone("hammer_handle05.rkm2", "r_hand"), "hammers_large.rkm2", "hammer", "2");
        Model* helmet = b.bone("dwarf_equipment_helmet3.rkm2", "head");
        if (upToMid(b)) b.subMesh(helmet, "NEW_LOW_import");
        if (midUp(b)) b.bone("dwarf_equipment_carapace_big.rkm2", "back");
        Model* armour = b.bone("dwarf_equipment_heavyarmor.rkm2", "back");
        b.showMesh(armour, "addon_medallion", false);
        if (upToMid(b)) b.showMesh(armour, "addon_jewel", false);
        for (const char* side : {"l_shoulder", "r_shoulder"}) {
            Model* pad = b.bone("dwarf_equipment_shoulder5.rkm2", side);
            if (upToMid(b)) b.showMesh(pad, "addon_smalljewels", false);
            if (low(b)) b.showMesh(pad, "addon_bigjewel", false);
            if (side[0] == 'r') b.mirror(pad);
        }
    }
    SVWeapon* w = melee(b, 120.0f, true, "heavyattack", true);
    w->selfKnockback = true;
    w->noPushBack = true;
    reach(w, 0.66f, 7.5f, 80.0f, 100.0f, 150.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    dwarfHeavyVoices(b);
    bruise(w);
    b.ai(16, 300.0f, 5.0f);
}

// --- 1087 Wood Elf Warrior -------------------------------------------------------------------------------

void woodElfWarrior(KindBuilder& b) {
    b.race(kElfRace);
    b.targetingMode(10);
    if (any(b)) {
        b.scale(1.0f);
        b.body("elf.rkm2", 3);
        b.bone("elf_hair.rkm2", "head");
        b.bone("elf_equipment_helmet_wood.rkm2", "head");
        if (high(b)) b.bone("elf_equipment_armor_wood.rkm2", "back");
        Model* blade = b.clone(b.bone("sword_handle.rkm2", "r_hand"), "sword_blades_curved.rkm2", "blade");
        b.subMesh(blade, "1");
        b.unlit(blade);
        if (midUp(b)) shoulders(b, "elf_equipment_shoulder_wood.rkm2");
        b.bone("elf_equipment_shield5.rkm2", "l_hand");
    }
    b.model().hasShield = 1;
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagic);
    b.meleeArc(w, false, 90.0f);
    b.attackAnimation(w, "attack");
    w->animationVariants = true;
    w->setDamage(0.0f, 0.0f);
    reach(w, 0.33f, b.cooldown(4.0f), 50.0f, 60.0f, 0.0f);
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    addElfAttackVoices(b);
    b.ai(1, linear(300.0, 100.0, b.level()));
}

// --- 1088 Elven Archer --------------------------------------------------------------------------------------

void elvenArcher(KindBuilder& b) {
    SVModel& m = b.model();
    b.targetPriority(17);
    b.targetPriority(10);
    b.targetPriority(0);
    b.race(kElfRace);
    b.wallUnit();
    if (any(b)) {
        b.scale(1.0f);
        b.body("elf.rkm2", 0);
        b.bone("elf_hair.rkm2", "head");
        b.bone("elf_equipment_helmet2.rkm2", "head");
        if (midUp(b)) b.bone("elf_equipment_helmet_addon_ponytail.rkm2", "head");
        Model* bow = b.bone("bows.rkm2", "l_hand_bow");
        b.subMesh(bow, low(b) ? "1" : "2");
        b.bowModel(bow);
        b.bone("elf_equipment_quiver.rkm2", "back");
        if (high(b)) shoulders(b, "elf_equipment_shoulder2.rkm2");
    }
    // Looked up on the body, so named once it is on.
    bowAnimations(b);
    SVWeapon* w = elfBow(b, b.cooldown(5.0f));
    w->setStat("stunChance", b.hasRecord() ? b.param(1) : linear(0.25, 0.05, b.level()));
    w->setStat("stunTime", b.hasRecord() ? b.param(2) : linear(1.0, 1.0, b.level()));
    w->projectileType = kShotOfAnArrow;
    w->projectileSpeed = (w->range + m.getStat("rangeStat")) * 0.04f;
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    addElfAttackVoices(b);
}

// --- 1089 Elven Hunter ----------------------------------------------------------------------------------------

void elvenHunter(KindBuilder& b) {
    b.fields().teamPositionSpawn = 1;
    b.model().sureShot = 1;
    b.race(kElfRace);
    b.targetPriority(12);
    b.targetPriority(8);
    b.targetPriority(10);
    if (any(b)) {
        b.scale(1.0f);
        b.body("elf.rkm2", 4);
        b.bone("elf_hair.rkm2", "head");
        if (upToMid(b)) b.bone("elf_ears.rkm2", "head");
        b.bone("elf_equipment_facemask.rkm2", "head");
        if (high(b)) b.bone("elf_equipment_lionpelt.rkm2", "head");
        Model* bow = b.bone("bows.rkm2", "l_hand_bow");
        b.subMesh(bow, "2");
        b.bowModel(bow);
        b.bone("elf_equipment_back_fur.rkm2", "back");
        b.bone("elf_equipment_back_bigbackpack.rkm2", "back");
        b.bone("elf_equipment_quiver.rkm2", "back");
        b.bone("elf_equipment_waist_pouches.rkm2", "waist");
        shoulders(b, low(b) ? "elf_equipment_shoulder_wood.rkm2" : "elf_equipment_shoulder6.rkm2");
    }
    bowAnimations(b);
    SVWeapon* w = elfBow(b, 2.0f);
    w->projectileType = 801;
    w->projectileSpeed = 100.0f;
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    addElfAttackVoices(b);
    b.ai(9, 300.0f, kStay, kStay);
}

}  // namespace
}  // namespace dwarfelf

void logKindSounds(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        UnitContentLog::used(UnitContentLog::Kind::Sound, {}, file);
        if (!File::isBundleResource(file)) UnitContentLog::missed(UnitContentLog::Kind::Sound, {}, file);
    }
}

void addElfAttackVoices(KindBuilder& b) { dwarfelf::voices(b, "Elf - Attack- 01", "abcdefghijk"); }

float ironHelmForce(int32_t level) {
    const int64_t force = 175 - 25 * int64_t(level);
    return float(std::max<int64_t>(0, force));
}

void addDwarfElfKindRecipes(std::array<KindRecipe, kKindCount>& table) {
    const struct {
        int32_t type;
        KindRecipe recipe;
    } rows[] = {
        {1077, &dwarfelf::dwarfMiner},     {1078, &dwarfelf::pathfinder},   {1079, &dwarfelf::plainsman},
        {1080, &dwarfelf::ironHelm},       {1081, &dwarfelf::forgeMaster},  {1083, &dwarfelf::dwarfCannon},
        {1086, &dwarfelf::dreadnaught},    {1087, &dwarfelf::woodElfWarrior}, {1088, &dwarfelf::elvenArcher},
        {1089, &dwarfelf::elvenHunter},
    };
    for (const auto& row : rows) table[size_t(row.type - kFirstKindType)] = row.recipe;
}

}  // namespace keld
