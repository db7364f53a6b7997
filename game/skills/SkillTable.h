#pragma once
// The skill table: what SkillData::setUpData builds for each skill id from
// 600 to 779, typed as constant data. An entry reads only the record's level
// and writes it through the record's operations and fields.

#include <cstdint>
#include <span>

namespace keld {

class SkillData;

namespace skill_table {

struct Row {
    int32_t id = 0;
    int32_t maxLevel = 3;
    // Null for ability skills: they take their ability's name.
    const char* name = nullptr;
    const char* icon = "";
};

// An effect skill's own part: its parameters (before modifiers and
// weapons), then its description and effect text. Either may be null.
struct EffectEntry {
    int32_t id = 0;
    void (*params)(SkillData& skill, int32_t level) = nullptr;
    void (*texts)(SkillData& skill, int32_t level) = nullptr;
};

// Every row, ordered by id.
std::span<const Row> rows();
// Null outside 600 to 779.
const Row* findRow(int32_t skillId);
// Null for skills without an effect entry.
const EffectEntry* findEffect(int32_t skillId);
// Runs the entry of the record's type on the cleared record; an id without
// a row runs nothing.
void runEntry(SkillData& skill);

}  // namespace skill_table
}  // namespace keld
