#pragma once
// The ability table: for each ability id from 100 to 140 its identity,
// costs and timing, the values it sets on the ability and its texts, as
// constant data. Numbers that grow with the level are level formulas a·L + b:
// whole coefficients are worked in 64-bit integers, fractions in double, and
// either is stored as float, so any int level gives a defined value.

#include <array>
#include <cstdint>
#include <span>

namespace keld {

class SVAbility;

namespace ability_table {

struct LevelFormula {
    double perLevel = 0.0;
    double base = 0.0;
    bool whole = true;
    // Absent values are left as they are.
    bool present = false;
    float at(int32_t level) const;
};

// a·L + b with whole coefficients.
constexpr LevelFormula W(int64_t perLevel, int64_t base) { return {double(perLevel), double(base), true, true}; }
// A whole constant.
constexpr LevelFormula C(int64_t value) { return W(0, value); }
// a·L + b with fractions.
constexpr LevelFormula F(double perLevel, double base) { return {perLevel, base, false, true}; }

enum class Animation : uint8_t { Keep, Empty, Named };

enum class Op : uint8_t {
    None,
    Stat,              // key, a
    Damage,            // a, b (b absent: both ends a)
    PoisonDamage,      // a, b as Damage
    ConeStrike,        // arc a, pass count b
    StrikeMultiplier,  // a
    DamageType,        // ints[0]
    UseKind,           // ints[0]
    HeavyHit,          // ints[0]
    IsBow,             // ints[0]
    CameraShake,       // a
    FlashOnHit,        // ints[0]
    FlashColor,        // ints[0..2]
    ChargeTint,        // ints[0]
    ChargeTime,        // a
    Projectile,        // model kind ints[0], flight ints[1], speed a
    PoisonEffect,      // key
    EffectColor,       // ints[0]
    EffectColor2,      // ints[0]
    // "param1": the smaller of 99 and 15L + 20.
    BarkArmor,
    // "param4" = "duration" / "param3".
    ForgeInterval,
    // "param3": the damage of a turret unit of the same level.
    TurretDamage,
};

struct Setting {
    Op op = Op::None;
    const char* key = nullptr;
    LevelFormula a{};
    LevelFormula b{};
    std::array<int32_t, 3> ints{0, 0, 0};
};

enum class FragmentKind : uint8_t {
    None,
    Text,        // text
    Number,      // formula, "%.0f"
    Signed,      // formula, signed "%.0f"
    Stat,        // the built ability's stat `text`, "%.0f"
    SignedStat,  // as Stat, signed
    Dryads,      // "param1" Dryads, counted
};

struct Fragment {
    FragmentKind kind = FragmentKind::None;
    const char* text = nullptr;
    LevelFormula value{};
};

struct AbilityEntry {
    int32_t id = 0;
    const char* name = "";
    // The ability skill that grants it; 0 for the two tower spells.
    int32_t skill = 0;
    LevelFormula mana{};
    // Before the duration is added.
    LevelFormula cooldown{};
    LevelFormula duration{};
    Animation animation = Animation::Keep;
    const char* animationName = "";
    const char* startSound = nullptr;
    const char* attackSound = nullptr;
    std::array<Setting, 16> settings{};
    // Null for none.
    const char* effectText = nullptr;
    std::array<Fragment, 10> description{};
};

// Every entry, ordered by id.
std::span<const AbilityEntry> entries();
// Null outside the table.
const AbilityEntry* findEntry(int32_t abilityId);
// The ability an ability skill grants; -1 for any other skill id.
int32_t abilityForSkill(int32_t skillId);
// Writes the entry's values, name and texts onto the ability.
void apply(const AbilityEntry& entry, SVAbility& ability, int32_t level);

}  // namespace ability_table
}  // namespace keld
