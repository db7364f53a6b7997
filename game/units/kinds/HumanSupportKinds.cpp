// The recipes of the paladin, torch bearer, repairman, priest, mages,
// giants and dwarf gunners, in kind order. Where a recipe reads its team's
// record it falls back to a formula of the level (in 64 bits, so any level
// is safe); the special weapons and auras that carry only record values are
// made only with a record.
#include "game/units/kinds/HumanSupportKinds.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/HumanArmyKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

// Named, not anonymous: the unity build puts other kind groups beside it.
namespace humansupport {

using namespace humankinds;

constexpr int32_t kHumanRace = 0;
constexpr int32_t kDwarfRace = 1;
constexpr int32_t kGiantRace = 206;
constexpr int32_t kMagicDamage = 11;
constexpr int32_t kStraightFlight = 801;
constexpr int32_t kGunShot = 810;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kWallUnitType = 3;
constexpr int32_t kBrown = 0x4A3528;

// --- Level formulas --------------------------------------------------------------

// level + n and a + k x level, in 64 bits.
float levelPlus(const KindBuilder& b, int64_t n) { return float(int64_t(b.level()) + n); }
float linear(const KindBuilder& b, double a, double k) { return float(a + k * double(b.level())); }
// m = min(5, level - 1).
int64_t levelSteps(const KindBuilder& b) { return std::min<int64_t>(5, int64_t(b.level()) - 1); }

// --- Shared looks and sets ---------------------------------------------------------

void gunnerVoices(KindBuilder& b) {
    for (int i = 1; i <= 5; ++i) b.attackSound("dwarf_att" + std::to_string(i) + ".wav");
    for (const char* line : {"Dwarf - 10a.wav", "Dwarf - 10b.wav", "Dwarf - 10c.wav"}) b.attackSound(line);
}

void bowAnimations(KindBuilder& b) {
    SVModel& m = b.model();
    b.animation(m.idleAnimationName, "bow_idle");
    b.animation(m.idleExitAnimationName, "bow_to_idle");
    b.animation(m.idleEnterAnimationName, "idle_to_bow");
}

// The staff head is where the casters' glows start.
void staff(KindBuilder& b, const std::string& mesh) {
    Model* handle = b.bone("staff_handle03.rkm2", "r_hand");
    Model* head = b.clone(handle, "staffs.rkm2", "staff");
    b.subMesh(head, mesh);
    b.effectAnchor(head);
}

void humanMageBody(KindBuilder& b, int32_t variant, const std::string& staffMesh) {
    b.body("human_mage.rkm2", variant);
    b.bone("human_head2.rkm2", "head");
    staff(b, staffMesh);
}

// The giants' back: two furs, with a further piece between them.
void giantFur(KindBuilder& b, bool addon) {
    b.bone("giant_equipment_back_fur.rkm2", "back");
    if (addon) b.part("giant_equipment_addon_fur.rkm2");
    Model* fur = b.bone("orc_equipment_fur.rkm2", "back");
    b.colour(fur, 0x856840);
    b.subMesh(fur, "fur");
    b.scaleModel(fur, 0.85f, 0.85f, 0.85f);
}

void giantShoulders(KindBuilder& b, int32_t tier) {
    shoulderPair(b, tier == 3 ? "human_equipment_shoulder1.rkm2" : "dwarf_equipment_shoulder_fur.rkm2", 0);
}

void gunnerShoulders(KindBuilder& b) {
    b.subMesh(b.bone("dwarf_equipment_shoulder2.rkm2", "l_shoulder"), "NEW_LOW_import");
    Model* right = b.bone("dwarf_equipment_shoulder2.rkm2", "r_shoulder");
    b.subMesh(right, "NEW_LOW_import");
    b.mirror(right);
}

// The big backpack at levels 1 to 4, the keg from 5 on.
void gunnerBack(KindBuilder& b, int32_t tier) {
    if (tier == 3) {
        b.bone("dwarf_equipment_back2_gunpowderkeg.rkm2", "back");
        return;
    }
    Model* pack = b.bone("dwarf_equipment_back_bigbackpack.rkm2", "back");
    for (const char* mesh : {"addon_scroll", "addon_bombs", "addon_hammer"}) b.showMesh(pack, mesh, false);
    if (tier == 1) b.showMesh(pack, "addon_barrel", false);
}

void hammer(KindBuilder& b) {
    Model* handle = b.bone("hammer_handle03.rkm2", "r_hand");
    Model* head = b.clone(handle, "hammers.rkm2", "hammer");
    b.subMesh(head, "1");
    b.variant(head, 0);
}

SVWeapon* magicShot(KindBuilder& b, float cooldown, float maxRange) {
    SVWeapon* w = b.weapon();
    w->setDamageType(kMagicDamage);
    attackValues(b, w, "heavyattack", true, 0.66f, cooldown, 0.0f, maxRange, 0.0f);
    return w;
}

void shotFlight(SVWeapon* w, int32_t look, int32_t flight, float speed, bool shotEffect) {
    w->projectileRef = look;
    w->projectileType = flight;
    w->projectileSpeed = speed;
    w->showShotEffect = shotEffect;
}

// The musket ball: look 0 of the gunpowder flight.
void gunFlight(SVWeapon* w) {
    w->projectileRef = 0;
    w->projectileType = kGunShot;
}

void gunShot(KindBuilder& b, float cooldown, float maxRange, float force) {
    SVWeapon* w = b.weapon();
    gunFlight(w);
    attackValues(b, w, "attack1", false, 0.5f, cooldown, 0.0f, maxRange, force);
    b.addWeapon(w);
}

// --- The recipes ------------------------------------------------------------------

void paladin(KindBuilder& b) {
    b.targetPriority(17);
    b.targetPriority(10);
    b.targetPriority(0);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.scale(t == 1 ? 1.1f : t == 2 ? 1.11f : 1.12f);
        b.body("human.rkm2", 6);
        b.bone("human_head.rkm2", "head");
        b.bone(t == 3 ? "human_equipment_helmet5_lionhelm.rkm2" : "human_equipment_helmet2.rkm2", "head");
        if (t <= 2) b.variant(b.bone("human_equipment_helmet_visor1.rkm2", "head"), 1);
        b.bone("human_equipment_helmet_addon_wings.rkm2", "head");
        Model* handle = b.bone("mace_handle.rkm2", "r_hand");
        Model* head = b.clone(handle, "hammers.rkm2", "mace");
        b.subMesh(head, "4");
        b.variant(head, 1);
        b.unlit(head);
        shoulderPair(b, t == 1 ? "human_equipment_shoulder6.rkm2" : "human_equipment_shoulder9.rkm2", 1);
        b.part("human_equipment_addon_cape.rkm2");
        // A look only: the paladin does not block with it.
        if (t == 3) b.variant(b.bone("human_equipment_shield6.rkm2", "l_hand"), 0);
    }
    SVWeapon* w = b.weapon();
    b.meleeArc(w, true, 120.0f);
    w->setDamageType(kMagicDamage);
    attackValues(b, w, "heavyattack", true, 0.66f, 3.0f, 80.0f, 120.0f, 150.0f);
    w->setStat("stunChance", b.hasRecord() ? b.param(6) : linear(b, 0.2, 0.05));
    w->setStat("stunTime", b.hasRecord() ? b.param(7) : levelPlus(b, 2));
    b.addWeapon(w);
    b.heavyAttackSoundChance(0.5f);
    eliteHeavyVoices(b);
    b.attackSoundChance(0.25f);
    eliteAttackVoices(b);
    b.ai(0, 200.0f);
    // The heals on death and on hit, and the growth per undead kill.
    if (b.hasRecord()) {
        SVWeapon* special = b.weapon();
        special->setStat("range", 400.0f);
        special->setStat("minHeal", b.param(1));
        special->setStat("maxHeal", b.param(1));
        special->setStat("chance", b.param(2));
        special->setStat("param1", b.param(4));
        special->setStat("param2", b.param(5));
        special->setStat("param3", b.param(3));
        special->setStat("param4", b.param(3));
        b.addSpecialWeapon(special);
    }
}

void torchBearer(KindBuilder& b) {
    b.targetingMode(9);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", 3);
        b.bone("human_head.rkm2", "head");
        b.colour(b.bone("human_equipment_hood1.rkm2", "head"), kBrown);
        if (t >= 2) b.colour(b.bone("elf_equipment_back_cloak1.rkm2", "back"), kBrown);
        b.effectAnchor(b.bone("equipment_torch.rkm2", "r_hand"));
        if (t == 3) shoulderPair(b, "human_equipment_shoulder2.rkm2", 0);
    }
    SVModel& m = b.model();
    b.animation(m.walkAnimationName, "banner_walk");
    b.animation(m.idleAnimationName, "banner_idle");
    b.animation(m.strafeAnimationName, "banner_walk");
    b.animation(m.strafeOtherAnimationName, "banner_walk");
    b.animation(m.turnAnimationName, "banner_walk");
    b.animation(m.hitAnimationName, "");
    m.hasTorchLight = 1;
    // The melee flag alone: no arc, no pass count, no damage type.
    SVWeapon* w = b.weapon();
    w->coneStrike = true;
    w->setStat("range", 200.0f);
    w->coolDownDuration = 999999.0f;
    b.addWeapon(w);
    w->startCooldown();
}

void repairman(KindBuilder& b) {
    b.model().addFrameSound("hit-metal.wav", 2815.0f);
    b.race(kHumanRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human.rkm2", t == 3 ? 0 : 3);
        // The hammering clip passes the sound's frame.
        b.frameSound("hammer", "hit-metal.wav");
        b.bone("human_head.rkm2", "head");
        b.bone("human_equipment_waist_pouches.rkm2", "waist");
        b.bone("dwarf_equipment_goggles.rkm2", "head");
        b.bone("dwarf_equipment_back2_gunpowderkeg.rkm2", "back2");
        hammer(b);
    }
    b.ai(18);
    // The wall heal on summon and the repair per second.
    if (b.hasRecord()) {
        SVWeapon* special = b.weapon();
        special->setStat("param1", b.param(1));
        special->setStat("param2", b.param(2));
        b.addSpecialWeapon(special);
    }
}

void priest(KindBuilder& b) {
    b.targetPriority(17);
    b.targetPriority(0);
    b.race(kHumanRace);
    b.fields().teamPositionSpawn = 1;
    const int32_t t = b.tier();
    if (t != 0) {
        humanMageBody(b, 2, "6");
        if (t == 3) shoulderPair(b, "human_equipment_shoulder9.rkm2", 0);
        if (t >= 2) b.part("human_equipment_addon_cape.rkm2");
    }
    SVWeapon* w = magicShot(b, 15.0f, 600.0f);
    w->setStat("aoe", 120.0f);
    w->hitSounds = {"magic-fireball-shot.wav"};
    shotFlight(w, 3, kStraightFlight, 30.0f, false);
    b.addWeapon(w);
    if (!b.hasRecord()) return;
    // The heals, and the heroes' regeneration around the priest.
    SVWeapon* special = b.weapon();
    special->setStat("range", linear(b, 400.0, 100.0));
    special->setStat("minHeal", b.param(3));
    special->setStat("maxHeal", b.param(3));
    special->setStat("param1", 5.0f);
    special->setStat("param2", 10.0f);
    special->setStat("param3", b.param(1));
    special->hitSounds = {"Priest Human - 02c.wav", "Priest Human - 02g.wav"};
    b.addSpecialWeapon(special);
    b.aura("priest", true, "modelSubType", kHeroSubType, false, 400.0f, 0.0f);
    b.auraStat("priest", "hpRegen", 0, b.param(2));
}

void fireMage(KindBuilder& b) {
    b.targetPriority(4);
    b.targetPriority(10);
    b.race(kHumanRace);
    b.fields().teamPositionSpawn = 1;
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human_mage.rkm2", 1);
        b.bone("human_head2.rkm2", "head");
        b.variant(b.bone("mage_equipment_hat.rkm2", "head"), 1);
        staff(b, "5");
        b.colour(b.part("human_equipment_addon_cape.rkm2"), 0x78523F);
        if (t >= 2) shoulderPair(b, "human_equipment_shoulder3.rkm2", 0);
        if (t == 3) b.part("mage_equipment_scrolls.rkm2");
    }
    SVWeapon* w = magicShot(b, 15.0f, 1000.0f);
    w->heavyHit = true;
    w->hitSounds = {"magic-fireball-shot.wav"};
    shotFlight(w, 6, kStraightFlight, 30.0f, false);
    b.addWeapon(w);
}

void iceMage(KindBuilder& b) {
    b.targetPriority(17);
    b.targetPriority(0);
    b.race(kHumanRace);
    b.wallUnit();
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("human_mage.rkm2", 0);
        b.bone("human_head2.rkm2", "head");
        b.bone("mage_equipment_hat.rkm2", "head");
        staff(b, "5");
        b.colour(b.part("human_equipment_addon_cape.rkm2"), 0x4C5D78);
        if (t == 3) shoulderPair(b, "human_equipment_shoulder4.rkm2", -1);
        if (t == 3) b.part("mage_equipment_scrolls.rkm2");
    }
    SVWeapon* w = magicShot(b, 10.0f, 1000.0f);
    w->setStat("aoe", 150.0f);
    w->heavyHit = true;
    w->setStat("stunChance", b.hasRecord() ? b.param(1) : 1.0f);
    w->setStat("stunTime", b.hasRecord() ? b.param(2) : levelPlus(b, 2));
    // The armour a living victim of its hits loses.
    w->setStat("param1", 50.0f);
    w->setStat("duration", levelPlus(b, 2));
    // Its own voice, so the finish gives it none of the record's.
    b.attackSound("ice-magic-spell1.wav");
    shotFlight(w, 8, kStraightFlight, 30.0f, false);
    b.addWeapon(w);
}

// The giants' shared class settings; the scale and the hit reaction come
// with the body.
void giantClass(KindBuilder& b) {
    SVModel& m = b.model();
    m.bodyFallSound = 1;
    m.bigFootsteps = 1;
    b.fields().teamPositionSpawn = 1;
    b.targetingMode(9);
    b.race(kGiantRace);
    b.moveAnimSpeed(0.8f);
}

void giantBody(KindBuilder& b, float scale) {
    b.body("human.rkm2", 13);
    b.animation(b.model().hitAnimationName, "");
    b.scale(scale);
}

void giant(KindBuilder& b) {
    giantClass(b);
    // The charger's flag, as the stomping AI behaviour sets it.
    b.model().advancing = 1;
    const int32_t t = b.tier();
    if (t != 0) {
        giantBody(b, t == 1 ? 1.85f : t == 2 ? 1.9f : 1.95f);
        b.variant(b.bone("human_head.rkm2", "head"), 2);
        b.subMesh(b.bone("undead_bone_clubs.rkm2", "r_hand"), "3");
        if (t >= 2) b.bone("human_equipment_helmet2.rkm2", "head");
        if (t == 3) b.bone("dwarf_equipment_helmet_addon_horns1.rkm2", "head");
        giantFur(b, t >= 2);
        giantShoulders(b, t);
    }
    SVWeapon* w = b.weapon();
    w->selfKnockback = true;
    w->noPushBack = true;
    b.meleeArc(w, true, 120.0f);
    attackValues(b, w, "heavyattack", true, 0.66f, 4.0f, 70.0f, 80.0f, 400.0f);
    b.addWeapon(w);
}

void giantArcher(KindBuilder& b) {
    giantClass(b);
    const int32_t t = b.tier();
    if (t != 0) {
        giantBody(b, 1.85f);
        bowAnimations(b);
        b.variant(b.bone("human_head.rkm2", "head"), 2);
        Model* bow = b.bone("bows.rkm2", "l_hand_bow");
        b.subMesh(bow, "2");
        b.bowModel(bow);
        b.bone("equipment_quiver.rkm2", "back");
        if (t >= 2) b.bone("human_equipment_helmet2.rkm2", "head");
        if (t == 3) b.bone("dwarf_equipment_helmet_addon_horns2.rkm2", "head");
        giantFur(b, true);
        giantShoulders(b, t);
    }
    SVWeapon* w = b.weapon();
    w->noPushBack = true;
    w->setStat("shootThrough", 1.0f);
    attackValues(b, w, "bow_shoot_unit", false, 0.95f, 15.0f, 0.0f, 9000.0f, 0.0f);
    w->heavyHitChance = 0.5f;
    shotFlight(w, 2, kStraightFlight, 160.0f, false);
    b.addWeapon(w);
    b.ai(9, 300.0f, 999999.0f, 999999.0f);
}

void blunderbuss(KindBuilder& b) {
    b.targetPriority(5);
    b.targetPriority(7);
    b.targetPriority(0);
    b.race(kDwarfRace);
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("dwarf_ranged.rkm2", 0);
        b.scale(1.3f);
        Model* gun = b.bone("weapon_dwarf_blunderbuss.rkm2", "r_hand");
        if (t <= 2) b.subMesh(gun, "blunderbuss");
        if (t == 2) b.showMesh(gun, "addon_gears", true);
        if (t == 3) {
            b.showMesh(gun, "addon_scope", false);
            b.showMesh(gun, "addon_barrel2", true);
        }
        b.bowModel(gun);
        gunnerShoulders(b);
        if (t == 3) b.subMesh(b.bone("dwarf_equipment_helmet4.rkm2", "head"), "NEW_LOW_import");
        if (t >= 2) b.bone("dwarf_equipment_goggles.rkm2", "head");
        gunnerBack(b, t);
    }
    b.kindValue("hasGunPowderWeapon", 1.0f);
    SVWeapon* w = b.weapon();
    // The cone of fire: 45 degrees at level 1, 120 from level 6 on.
    w->setStat("effectArc", b.hasRecord() ? b.param(1) : float(45.0 + 15.0 * double(levelSteps(b))));
    w->setStat("shootThrough", 1.0f);
    gunFlight(w);
    w->noPushBack = true;
    attackValues(b, w, "attack1", false, 0.5f, 5.0f, 0.0f, 400.0f, 150.0f);
    w->showShotEffect = true;
    w->standardKnockback = true;
    b.addWeapon(w);
    b.attackSoundChance(0.25f);
    gunnerVoices(b);
    b.ai(9, 200.0f, 500.0f, 600.0f);
}

void rifleman(KindBuilder& b) {
    b.race(kDwarfRace);
    b.targetingMode(0);
    b.wallUnit();
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("dwarf_ranged.rkm2", 0);
        b.scale(1.3f);
        Model* gun = b.bone("weapon_dwarf_rifle.rkm2", "r_hand");
        b.subMesh(gun, "rifle");
        if (t == 3) b.showMesh(gun, "addon_scope", true);
        b.bowModel(gun);
        gunnerShoulders(b);
        if (t >= 2) b.bone("dwarf_equipment_goggles.rkm2", "head");
        gunnerBack(b, t);
    }
    gunShot(b, 8.0f, 2000.0f, 0.0f);
    b.attackSoundChance(0.25f);
    gunnerVoices(b);
}

void dwarfRepairman(KindBuilder& b) {
    b.model().addFrameSound("hit-metal.wav", 245.0f);
    b.race(kDwarfRace);
    b.wallUnit();
    const int32_t t = b.tier();
    if (t != 0) {
        b.body("dwarf.rkm2", 0);
        b.scale(1.3f);
        b.bone("dwarf_equipment_waist_pouches.rkm2", "waist");
        b.bone("dwarf_equipment_goggles.rkm2", "head");
        b.bone("dwarf_equipment_back_anvil.rkm2", "back");
        hammer(b);
        if (t == 3) b.subMesh(b.bone("dwarf_equipment_helmet4.rkm2", "head"), "NEW_LOW_import");
    }
    // Its idle is the hammering, which passes the sound's frame.
    b.animation(b.model().idleAnimationName, "attack2");
    b.aura("dwarfRepairman", true, "modelSubType", kWallSubType, false, 999999.0f, 0.0f);
    b.auraStat("dwarfRepairman", "hpRegen", 0, b.hasRecord() ? b.param(1) : 1.0f);
}

void grayBeard(KindBuilder& b) {
    b.race(kDwarfRace);
    b.wallUnit();
    const int32_t t = b.tier();
    if (t != 0) {
        b.scale(1.4f);
        b.body("dwarf_ranged.rkm2", 3);
        Model* gun = b.bone("weapon_dwarf_blunderbuss.rkm2", "r_hand");
        b.subMesh(gun, "blunderbuss");
        if (t >= 2) b.showMesh(gun, "addon_scope", true);
        b.bowModel(gun);
        b.bone("dwarf_equipment_helmet1.rkm2", "head");
        b.bone("dwarf_equipment_helmet_addon_horns1.rkm2", "head");
        if (t == 3) b.bone("dwarf_equipment_helmet_addon_horns2.rkm2", "head");
        b.bone("dwarf_equipment_back2_totem.rkm2", "back2");
        Model* pack = b.bone("dwarf_equipment_back_smallbackpack.rkm2", "back");
        if (t <= 2) b.showMesh(pack, "addon_gear", false);
        shoulderPair(b, "dwarf_equipment_shoulder3.rkm2", -1);
    }
    gunShot(b, 10.0f, 1000.0f, 0.0f);
    b.attackSoundChance(0.25f);
    gunnerVoices(b);
    b.aura("graybeard", true, "targetType", kWallUnitType, false, 9999.0f, 0.0f);
    b.auraStat("graybeard", "damageStat", 1, b.hasRecord() ? 1.0f + b.param(1) : linear(b, 1.25, 0.15));
}

constexpr std::array<std::pair<int32_t, KindRecipe>, 12> kRecipes = {{
    {1064, &paladin},
    {1065, &torchBearer},
    {1066, &repairman},
    {1067, &priest},
    {1068, &fireMage},
    {1069, &iceMage},
    {1070, &giant},
    {1071, &giantArcher},
    {1072, &blunderbuss},
    {1073, &rifleman},
    {1075, &dwarfRepairman},
    {1076, &grayBeard},
}};

}  // namespace humansupport

std::span<const std::pair<int32_t, KindRecipe>> humanSupportRecipes() { return humansupport::kRecipes; }

}  // namespace keld
