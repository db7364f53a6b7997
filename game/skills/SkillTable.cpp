#include "game/skills/SkillTable.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "game/abilities/AbilityTable.h"
#include "game/skills/SkillData.h"
#include "game/skills/SkillEffects.h"
#include "game/weapons/SVWeapon.h"

namespace keld::skill_table {

namespace {

// clang-format off
constexpr Row kRows[] = {
    {600, 10, "Knightly Training", "knightly_training"},
    {601, 5, "Leadership", "leadership"},
    {602, 5, "Counter Attack", "counter_attack"},
    {603, 3, "First Strike", "first_strike"},
    {604, 5, "Revenge", "revenge"},
    {605, 4, "Valor", "valor"},
    {606, 5, "Swordmaster", "sword_master"},
    {607, 3, "Heavy Armor", "heavy_armor"},
    {608, 5, "Shield Prowess", "shield_prowess"},
    {609, 5, "Offensive Shield", "offensive_shield"},
    {610, 4, "Power Swipe", "power_swipe"},
    {611, 1, "Into the Fray", "into_the_fray"},
    {612, 3, "Charge", "charge"},
    {613, 3, "Parry", "parry"},
    {614, 5, "Adrenaline", "adrenaline"},
    {615, 3, "Bolster", "bolster"},
    {616, 10, "Stalwart", "stalwart"},
    {617, 5, "Divine Intervention", "divine_intervention"},
    {618, 3, "Holy Protection", "holy_protection"},
    {619, 1, "Holy Light", "holy_light"},
    {620, 5, "Holy Punishment", "holy_punishment"},
    {621, 3, "Imbued Cape", "imbued_cape"},
    {622, 5, "Inspire", "inspire"},
    {623, 5, "Holy Vengeance", "holy_vengeance"},
    {624, 5, "Resolute", "resolute"},
    {625, 3, "Tremor Smash", "tremor_smash"},
    {626, 5, "Trauma", "trauma"},
    {627, 5, "Prayer", "prayer"},
    {628, 1, "Rush", "rush"},
    {629, 4, "Blessed", "blessed"},
    {630, 3, "God Rays", "god_rays"},
    {631, 1, "Smite", "smite"},
    {632, 10, "Mana", "mana"},
    {633, 5, "Staff Prowess", "staff_prowess"},
    {634, 3, "Magi-Blood", "magi-blood"},
    {635, 3, "Mana Marker", "mana_marker"},
    {636, 5, "Unstable Magic", "unstable_magic"},
    {637, 3, "Uninhibited Magic", "uninhibited_magic"},
    {638, 3, "Silence", "ability_silence"},
    {639, 1, "Shimmer", "shimmer"},
    {640, 5, "Mana Channel", "mana_channel"},
    {641, 5, "Magic Blast", "magic_blast"},
    {642, 3, "Overload", "overload"},
    {643, 5, "Mana Save", "mana_save"},
    {644, 5, "Higher Learning", "higher_learning"},
    {645, 5, "Lightning Block", "lightning_block"},
    {646, 10, "Resolve", "resolve"},
    {647, 5, "Advanced Weaponry", "advanced_weaponry"},
    {648, 3, "Advanced Artillery", "advanced_artillery"},
    {649, 5, "Dwarven Optics", "dwarven_optics"},
    {650, 3, "Unstable Powder", "unstable_powder"},
    {651, 3, "Mines", "mines"},
    {652, 5, "Barricade", "barricade"},
    {653, 5, "Tinker", "tinker"},
    {654, 1, "Stalwart Defense", "stalwart_defense"},
    {655, 3, "Repulsion Armor", "repulsion_armor"},
    {656, 3, "Siege Shells", "siege_shells"},
    {657, 5, "Craftsman", "craftsman"},
    {658, 3, "Last Resort", "last_resort"},
    {659, 3, "Shrapnel", "shrapnel"},
    {660, 5, "Repair", "repair"},
    {661, 5, "Gun Powder Proficiency", "gunpowder_proficiency"},
    {662, 10, "Ferocity", "ferocity"},
    {663, 5, "Tradeoff", "tradeoff"},
    {664, 3, "Grudge", "grudge"},
    {665, 5, "Dual Wield", "dual_wield"},
    {666, 5, "Adrenaline Rush", "adrenaline_rush"},
    {667, 5, "Axeman", "axeman"},
    {668, 5, "Charge", "charge"},
    {669, 3, "Nature Spirit", "nature_spirit"},
    {670, 5, "Savagery", "savagery"},
    {671, 5, "Flurry", "flurry"},
    {672, 3, "Reckless", "reckless"},
    {673, 3, "Hatred", "hatred"},
    {674, 5, "Bloodlust", "blood_lust"},
    {675, 3, "Enrage", "enrage"},
    {676, 3, "Berzerk", "berzerk"},
    {677, 3, "Stampede", "stampede"},
    {678, 10, "Rune of Protection", "rune_of_protection"},
    {679, 5, "Hammersmith", "hammersmith"},
    {680, 5, "Runic Curse", "runic_curse"},
    {681, 3, "Lightning Rune", "lightning_rune"},
    {682, 3, "Counter Spell", "counter_spell"},
    {683, 3, "Fire Rune", "fire_rune"},
    {684, 5, "Hammer Smash", "hammer_smash"},
    {685, 3, "Rune Crafting", "rune_crafting"},
    {686, 3, "Dwarven Inscription", "dwarven_inscription"},
    {687, 4, "Healing Rune", "healing_rune"},
    {688, 3, "Magic Channel", "magic_channel"},
    {689, 3, "Rune Anvil", "rune_anvil"},
    {690, 5, "Hammer Blow", "hammer_blow"},
    {691, 1, "Iron Strength", "iron_strength"},
    {692, 3, "Shield Forge", "shield_forge"},
    {693, 3, "Ice Rune", "ice_rune"},
    {694, 10, "Swift", "swift"},
    {695, 5, "Camouflage", "camoflauge"},
    {696, 5, "Sniper", "sniper"},
    {697, 5, "Quickness", "quickness"},
    {698, 3, "Precision Aim", "precision_aim"},
    {699, 5, "No Mercy", "no_mercy"},
    {700, 3, "Poison Tip", "poison_tip"},
    {701, 3, "Sharpened Arrows", "sharpened_arrows"},
    {702, 3, "Critical", "critical"},
    {703, 5, "Conditioning", "conditioning"},
    {704, 1, "Evasive Arrow", "evasive_arrow"},
    {705, 5, "Nature's Touch", "natures_touch"},
    {706, 3, "Brambles", "brambles"},
    {707, 3, "Triple Shot", "triple_shot"},
    {708, 5, "Nimble", "nimble"},
    {709, 3, "Forest Magic", "forest_magic"},
    {710, 10, "Weapon Master", "weapon_master_ability"},
    {711, 3, "Quickstrike", "quickstrike"},
    {712, 3, "Offensive Stance", "offensive_stance"},
    {713, 5, "Cleave", "cleave"},
    {714, 3, "Battlefield Awareness", "battlefield_awareness"},
    {715, 5, "Counter Blow", "counter_blow"},
    {716, 1, "Weakspot", "weakspot"},
    {717, 5, "Greater Weapon Skill", "greater_weapon_skill"},
    {718, 5, "Charge Attack", "charge_attack"},
    {719, 3, "Backstab", "backstab"},
    {720, 3, "Mana Channel", "mana_channel"},
    {721, 3, "Master Parry", "master_parry"},
    {722, 5, "Elven Magic", "elven_magic"},
    {723, 5, "Warlock Blast", "warlock_blast"},
    {724, 5, "Disarm", "disarm_ability"},
    {725, 3, "Rending Blow", "rending_blow"},
    {726, 10, "Spirit Magic", "spirit_magic"},
    {727, 3, "Strangle Vines", "strangle_vines"},
    {728, 5, "Staff Prowess", "staff_prowess"},
    {729, 5, "Root", "root"},
    {730, 5, "Medicinal Herbs", "medicinal_herbs"},
    {731, 5, "Wild Growth", "wild_growth"},
    {732, 5, "Forest Might", "forest_might"},
    {733, 3, "Wind Spirit", "wind_spirit"},
    {734, 5, "Wisp Ally", "wisp_ally"},
    {735, 3, "Sapling", "sapling"},
    {736, 5, "Nature Shield", "nature_shield"},
    {737, 3, "Regrowth", "regrowth"},
    {738, 4, "Nature's Wrath", "natures_wrath"},
    {739, 3, "Spirit of the Bear", "spirit_of_the_bear"},
    {740, 3, "Elemental Power", "elemental_power"},
    {741, 3, nullptr, "heal"},
    {742, 5, nullptr, "sword_strike"},
    {743, 3, nullptr, "valiant_charge"},
    {744, 3, nullptr, "taunt"},
    {745, 3, nullptr, "juggernaught"},
    {746, 5, nullptr, "retribution"},
    {747, 3, nullptr, "holy_shield"},
    {748, 3, nullptr, "vengeance_aura"},
    {749, 5, nullptr, "fire_blast"},
    {750, 4, nullptr, "ice_blast"},
    {751, 3, nullptr, "lightning_storm"},
    {752, 3, nullptr, "black_hole"},
    {753, 3, nullptr, "time_shift"},
    {754, 3, nullptr, "heavy_shot"},
    {755, 5, nullptr, "fortify"},
    {756, 5, nullptr, "dynamite"},
    {757, 3, nullptr, "auto_turret"},
    {758, 3, nullptr, "rage"},
    {759, 5, nullptr, "warrior_blow"},
    {760, 3, nullptr, "unstoppable"},
    {761, 3, nullptr, "feral_instincts"},
    {762, 5, nullptr, "tremor"},
    {763, 1, nullptr, "rune_inscription"},
    {764, 3, nullptr, "steadfast_defense"},
    {765, 5, nullptr, "forge"},
    {766, 4, nullptr, "cutting_arrows"},
    {767, 5, nullptr, "sniper_shot"},
    {768, 4, nullptr, "barrage"},
    {769, 4, nullptr, "elven_arrows"},
    {770, 5, nullptr, "heightened_senses"},
    {771, 5, nullptr, "guillotine"},
    {772, 3, nullptr, "incapacitate"},
    {773, 3, nullptr, "omega_cut"},
    {774, 3, nullptr, "treeman_retinue"},
    {775, 5, nullptr, "bark_armor"},
    {776, 3, nullptr, "damage_channel"},
    {777, 4, nullptr, "circle_of_protection"},
    {778, 3, nullptr, "mana_blast"},
    {779, 3, nullptr, "arcane_magic"},
};
// clang-format on
static_assert(std::size(kRows) == 180);

// Prices other than one point per level, locked and unlocked. An unlocked
// price of -1 is the current level.
struct Price {
    int32_t id;
    int32_t locked;
    int32_t unlocked;
};
constexpr Price kPrices[] = {
    {611, 3, 3}, {614, 1, 1}, {618, 2, 1}, {619, 3, 3}, {628, 2, 2}, {630, 3, 1}, {631, 2, -1}, {639, 2, 2},
    {643, 3, 1}, {654, 3, 3}, {689, 2, 2}, {691, 3, 3}, {704, 2, 2}, {716, 3, 3}, {763, 5, 5},
};

// perLevel x L + base in double precision (exact for whole factors), or one
// of the entry's own parameters when param is 1 to 7.
struct Value {
    int32_t param = 0;
    double perLevel = 0.0;
    double base = 0.0;

    float at(const SkillData& skill, int32_t level) const {
        if (param > 0) return skill.params[param - 1];
        return static_cast<float>(perLevel * static_cast<double>(level) + base);
    }
};
constexpr Value P(int32_t n) { return {n, 0.0, 0.0}; }
constexpr Value C(double v) { return {0, 0.0, v}; }
constexpr Value L(double perLevel, double base = 0.0) { return {0, perLevel, base}; }

struct Modifier {
    const char* stat = nullptr;
    Value value{};
};
struct StatSkill {
    int32_t id;
    std::array<Modifier, 4> modifiers;
};
// clang-format off
constexpr StatSkill kStatSkills[] = {
    {600, {{{"damageStat", L(2)}}}},
    {616, {{{"hpStat", L(15)}}}},
    {619, {{{"ailmentResistance", C(0.75)}}}},
    {632, {{{"manaStat", L(5)}}}},
    {646, {{{"armorStat", L(4)}}}},
    {662, {{{"damageStat", L(3)}, {"armorStat", L(-2)}}}},
    {678, {{{"armorStat", L(2)}, {"defenseStat", L(1)}}}},
    {682, {{{"magicDefenseStat", L(15)}}}},
    {694, {{{"staminaStat", L(5)}}}},
    {702, {{{"criticalDamage", L(0.5)}}}},
    {710, {{{"weaponSkill", L(1)}, {"damageStat", L(1)}, {"armorPiercingStat", L(1)}, {"hpStat", L(-1)}}}},
    {726, {{{"manaStat", L(6)}}}},
};
// clang-format on

enum class Op : uint8_t { None, StartSound, HitSound, DamageType, Damage, Stat, Projectile, FlashOnHit, OwnTypeId };
struct Setting {
    Op op = Op::None;
    const char* key = nullptr;
    Value value{};
    int32_t a = 0;
    int32_t b = 0;
};
constexpr Setting startSound(const char* name) { return {Op::StartSound, name}; }
constexpr Setting hitSound(const char* name) { return {Op::HitSound, name}; }
constexpr Setting damageType(int32_t type) { return {Op::DamageType, nullptr, {}, type}; }
constexpr Setting damage(Value v) { return {Op::Damage, nullptr, v}; }
constexpr Setting stat(const char* key, Value v) { return {Op::Stat, key, v}; }
// Model kind, flight kind (801 to 810), speed.
constexpr Setting projectile(int32_t ref, int32_t flight, double speed) {
    return {Op::Projectile, nullptr, C(speed), ref, flight};
}
constexpr Setting flashOnHit(int32_t on) { return {Op::FlashOnHit, nullptr, {}, on}; }
constexpr Setting ownTypeId() { return {Op::OwnTypeId}; }

struct WeaponSkill {
    int32_t id;
    // 1: skillWeapon, 2: skillWeapon2.
    int32_t slot;
    std::array<Setting, 12> settings;
};
// clang-format off
constexpr WeaponSkill kWeaponSkills[] = {
    {630, 1, {startSound("thunder4.wav"), damageType(11), damage(P(1)), stat("chance", C(0.1)), stat("range", C(300)),
              stat("param1", C(5)), stat("coolDownDuration", C(1)), projectile(11, 808, 0), flashOnHit(0),
              stat("shootThrough", C(1))}},
    {631, 1, {startSound("magic-fireball-shot.wav"), stat("force", C(300)), stat("maxRange", C(300)),
              stat("range", C(300)), projectile(10, 801, 15), flashOnHit(0), stat("shootThrough", C(1))}},
    {634, 1, {damageType(11), stat("aoe", C(120)), damage(P(2))}},
    {636, 1, {damageType(11), damage(P(2)), stat("force", C(50)), stat("aoe", C(120))}},
    {639, 1, {stat("force", C(300)), stat("aoe", C(120))}},
    {641, 1, {ownTypeId(), damageType(11), damage(P(3)), stat("force", C(200)), stat("maxRange", C(600)),
              stat("range", C(600)), projectile(3, 801, 20), flashOnHit(0), hitSound("magic-fireball-shot.wav")}},
    {645, 1, {damageType(11), damage(P(4))}},
    {651, 1, {damageType(10), damage(L(50)), stat("force", C(300)), stat("aoe", C(120)), stat("param1", C(40))}},
    {666, 1, {stat("force", C(500)), stat("aoe", L(20, 120))}},
    {677, 1, {damage(P(2)), stat("force", C(200))}},
    {681, 1, {damage(P(2)), stat("force", C(80)), stat("aoe", C(80)), stat("range", C(300)), stat("effectArc", C(145))}},
    {683, 1, {damage(P(2)), stat("force", C(0)), stat("maxRange", C(300)), stat("range", C(300)),
              projectile(12, 801, 15), flashOnHit(0), stat("shootThrough", C(1))}},
    {693, 1, {damage(P(2)), stat("force", C(80)), stat("aoe", C(80)), stat("stunChance", C(1)), stat("stunTime", C(5))}},
    {705, 1, {damage(P(3)), stat("force", L(100, 200)), stat("aoe", C(120))}},
    {705, 2, {damage(P(4)), stat("aoe", C(80)), stat("stunChance", C(1)), stat("stunTime", C(5))}},
    {722, 1, {damageType(11), damage(P(2)), stat("force", C(200)), stat("maxRange", C(600)), stat("range", C(600)),
              projectile(16, 801, 20), flashOnHit(0)}},
    {723, 1, {startSound("thunder4.wav"), damageType(11), damage(L(10)), stat("chance", P(1)), stat("range", C(300)),
              stat("param1", C(5)), stat("coolDownDuration", C(1)), projectile(13, 808, 0), flashOnHit(0),
              stat("shootThrough", C(1))}},
    {731, 1, {ownTypeId(), stat("aoe", L(20, 120)), stat("moveModifierChance", C(1)), stat("moveModifier", L(0.2)),
              stat("moveModifierTime", L(3)), stat("stunChance", C(1)), stat("stunTime", L(1))}},
    {732, 1, {damage(L(5)), stat("force", C(750)), stat("aoe", L(60, 60))}},
    {738, 1, {damageType(11), damage(P(3)), stat("force", C(200)), stat("aoe", L(60, 60))}},
    {740, 1, {damage(P(6)), stat("force", C(200)), stat("aoe", C(80)), stat("range", C(300)), stat("effectArc", C(145))}},
};
// clang-format on

template <typename T, size_t N>
const T* findById(const T (&table)[N], int32_t id) {
    const T* it = std::find_if(std::begin(table), std::end(table), [id](const T& e) { return e.id == id; });
    return it != std::end(table) ? it : nullptr;
}

void applySetting(const Setting& s, SVWeapon& weapon, const SkillData& skill, int32_t level) {
    switch (s.op) {
        case Op::None: break;
        case Op::StartSound: weapon.startSounds = {s.key}; break;
        case Op::HitSound: weapon.hitSounds = {s.key}; break;
        case Op::DamageType: weapon.setDamageType(s.a); break;
        case Op::Damage: weapon.setDamage(s.value.at(skill, level), -1.0f); break;
        case Op::Stat: weapon.setStat(s.key, s.value.at(skill, level)); break;
        case Op::Projectile:
            weapon.projectileRef = s.a;
            weapon.projectileType = s.b;
            weapon.projectileSpeed = s.value.at(skill, level);
            break;
        case Op::FlashOnHit: weapon.showShotEffect = s.a != 0; break;
        case Op::OwnTypeId: weapon.typeId = skill.type; break;
    }
}

int64_t priceOf(const SkillData& skill) {
    const Price* p = findById(kPrices, skill.type);
    if (!p) return 1;
    if (skill.unlocked == SVData::UnlockState::kLocked) return p->locked;
    return p->unlocked < 0 ? skill.level : p->unlocked;
}

}  // namespace

std::span<const Row> rows() { return kRows; }

const Row* findRow(int32_t skillId) {
    if (skillId < SkillData::kFirstSkill || skillId > SkillData::kLastSkill) return nullptr;
    return &kRows[skillId - SkillData::kFirstSkill];
}

// The effect skills' parameters, descriptions and effect texts.
const EffectEntry* findEffect(int32_t skillId) { return skill_effects::findEffectEntry(skillId); }

void runEntry(SkillData& skill) {
    const Row* row = findRow(skill.type);
    if (!row) return;
    const int32_t level = skill.level;
    skill.maxLevel = row->maxLevel;
    if (row->name) skill.name = row->name;
    skill.icon = row->icon;
    const int32_t granted = ability_table::abilityForSkill(skill.type);
    if (granted >= 0) skill.color = SkillData::kAbilityColor;
    skill.cost.setAmount("skillPoints", priceOf(skill));

    const EffectEntry* effect = findEffect(skill.type);
    if (effect && effect->params) effect->params(skill, level);
    if (const StatSkill* s = findById(kStatSkills, skill.type)) {
        for (const Modifier& m : s->modifiers) {
            if (m.stat) skill.addStatModifier(m.stat, 0, m.value.at(skill, level));
        }
    }
    for (const WeaponSkill& w : kWeaponSkills) {
        if (w.id != skill.type) continue;
        auto* weapon = new SVWeapon();
        (w.slot == 1 ? skill.skillWeapon : skill.skillWeapon2) = weapon;
        for (const Setting& s : w.settings) applySetting(s, *weapon, skill, level);
    }
    if (effect && effect->texts) effect->texts(skill, level);
    if (granted >= 0) skill.abilityId = granted;
}

}  // namespace keld::skill_table
