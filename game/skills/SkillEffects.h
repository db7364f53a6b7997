#pragma once
// The effect skills' own rows of the skill table: their parameters as small
// formulas of the level, the pieces of their description and their effect
// text. The rows are constant data, one file per group of three disciplines;
// nothing is parsed at run time.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "game/skills/SkillTable.h"

namespace keld {

class SkillData;

namespace skill_effects {

// One parameter: base + step × L, or step × an earlier parameter (ref 1 to
// 7), then clamped to lo ... hi. Whole-number formulas are computed in
// integers; a fraction formula in double; either is stored as float.
struct Param {
    bool set = false;
    bool fraction = false;
    int8_t ref = 0;
    double base = 0.0;
    double step = 0.0;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    // Clamped from above: min(limit, formula).
    constexpr Param atMost(double limit) const {
        Param p = *this;
        p.hi = limit;
        return p;
    }
};

// A whole constant.
constexpr Param num(double value) { return {true, false, 0, value, 0.0}; }
// step × L + base in integers ("3 × L + 7", "6 - L" is lvl(-1, 6)).
constexpr Param lvl(double step, double base = 0.0) { return {true, false, 0, base, step}; }
// A fraction constant.
constexpr Param fracNum(double value) { return {true, true, 0, value, 0.0}; }
// base + step × L in double ("0.25 + 0.15 × L" is frac(0.25, 0.15)).
constexpr Param frac(double base, double step) { return {true, true, 0, base, step}; }
// step × L in double ("0.1 × L").
constexpr Param fracLvl(double step) { return frac(0.0, step); }
// factor × an earlier parameter: whole factors in integers, others in double.
constexpr Param times(double factor, int8_t param) { return {true, false, param, 0.0, factor}; }
constexpr Param fracTimes(double factor, int8_t param) { return {true, true, param, 0.0, factor}; }

// Computes one parameter at the level from the values before it.
float evaluate(const Param& param, int32_t level, const float (&params)[7]);

// One piece of a description: a literal text, or a value written with
// formatFloat ("+" in front when signed), "%.0f" or "%.1f", as is or × 100
// (taken in float, as the parameter is stored).
struct Piece {
    const char* text = nullptr;
    // 1 to 7, or kWeaponChance: the skill weapon's "chance" stat.
    int8_t param = 0;
    bool percent = false;
    bool plus = false;
    bool tenths = false;
};
constexpr int8_t kWeaponChance = -1;

constexpr Piece t(const char* text) { return {text}; }
// P "%.0f", P "%.1f", P signed "%.0f", P signed "%.1f".
constexpr Piece val(int8_t p) { return {nullptr, p}; }
constexpr Piece val1(int8_t p) { return {nullptr, p, false, false, true}; }
constexpr Piece plus(int8_t p) { return {nullptr, p, false, true}; }
constexpr Piece plus1(int8_t p) { return {nullptr, p, false, true, true}; }
// P × 100 "%.0f", P × 100 signed "%.0f".
constexpr Piece pct(int8_t p) { return {nullptr, p, true}; }
constexpr Piece plusPct(int8_t p) { return {nullptr, p, true, true}; }

struct Modifier {
    const char* stat = nullptr;
    // Added (kind 0) with the value of this parameter.
    int8_t param = 0;
};

constexpr size_t kMaxPieces = 13;

struct Entry {
    int32_t id = 0;
    std::array<Param, 7> params{};
    Modifier modifier{};
    std::array<Piece, kMaxPieces> description{};
    // Null: the entry sets no effect text.
    const char* effectText = nullptr;
};

// The three groups, each ordered as its disciplines list the skills.
std::span<const Entry> knightPaladinMageEntries();
std::span<const Entry> engineerBerzerkerRunesmithEntries();
std::span<const Entry> rangerGrandmasterDruidEntries();

// Null for skills without an effect row.
const Entry* findEntry(int32_t skillId);
// The table's plug for the row of the id; null without one.
const skill_table::EffectEntry* findEffectEntry(int32_t skillId);

// The description text of the record from the pieces, with its parameters
// (and skill weapon) as they are now.
std::string describe(const Entry& entry, const SkillData& skill);

}  // namespace skill_effects
}  // namespace keld
