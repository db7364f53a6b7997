#include "game/skills/SkillEffects.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/string/Strings.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld::skill_effects {

namespace {

constexpr int32_t kSkillEffectsSlots = SkillData::kLastSkill - SkillData::kFirstSkill + 1;

struct SkillEffectsIndex {
    std::array<const Entry*, kSkillEffectsSlots> entries{};
    std::array<skill_table::EffectEntry, kSkillEffectsSlots> plugs{};
};

void skillEffectsParams(SkillData& skill, int32_t level);
void skillEffectsTexts(SkillData& skill, int32_t level);

const SkillEffectsIndex& skillEffectsIndex() {
    static const SkillEffectsIndex index = [] {
        SkillEffectsIndex built;
        for (auto group : {knightPaladinMageEntries(), engineerBerzerkerRunesmithEntries(),
                           rangerGrandmasterDruidEntries()}) {
            for (const Entry& e : group) {
                const int32_t slot = e.id - SkillData::kFirstSkill;
                built.entries[slot] = &e;
                built.plugs[slot] = {e.id, &skillEffectsParams, &skillEffectsTexts};
            }
        }
        return built;
    }();
    return index;
}

void skillEffectsParams(SkillData& skill, int32_t level) {
    const Entry* entry = findEntry(skill.type);
    if (!entry) return;
    for (size_t i = 0; i < entry->params.size(); ++i) {
        if (entry->params[i].set) skill.params[i] = evaluate(entry->params[i], level, skill.params);
    }
    if (entry->modifier.stat) {
        skill.addStatModifier(entry->modifier.stat, 0, skill.params[entry->modifier.param - 1]);
    }
}

void skillEffectsTexts(SkillData& skill, int32_t /*level*/) {
    const Entry* entry = findEntry(skill.type);
    if (!entry) return;
    skill.addDescriptionLine(describe(*entry, skill));
    if (entry->effectText) skill.effectText = entry->effectText;
}

}  // namespace

float evaluate(const Param& param, int32_t level, const float (&params)[7]) {
    double value = 0.0;
    if (param.ref >= 1 && param.ref <= 7) {
        const float earlier = params[param.ref - 1];
        if (param.fraction) {
            value = param.step * static_cast<double>(earlier);
        } else {
            value = static_cast<double>(static_cast<int64_t>(param.step) * static_cast<int64_t>(earlier));
        }
    } else if (param.fraction) {
        value = param.base + param.step * static_cast<double>(level);
    } else {
        value = static_cast<double>(static_cast<int64_t>(param.base) + static_cast<int64_t>(param.step) * level);
    }
    return static_cast<float>(std::clamp(value, param.lo, param.hi));
}

std::string describe(const Entry& entry, const SkillData& skill) {
    std::string text;
    for (const Piece& piece : entry.description) {
        if (piece.text) {
            text += piece.text;
            continue;
        }
        float value = 0.0f;
        if (piece.param == kWeaponChance) {
            value = skill.skillWeapon ? skill.skillWeapon->getStat("chance") : 0.0f;
        } else if (piece.param >= 1 && piece.param <= 7) {
            value = skill.params[piece.param - 1];
        } else {
            continue;  // an unused slot
        }
        if (piece.percent) value *= 100.0f;
        const char* format = piece.tenths ? "%.1f" : "%.0f";
        text += piece.plus ? formatSignedFloat(format, value) : formatFloat(format, value);
    }
    return text;
}

const Entry* findEntry(int32_t skillId) {
    if (skillId < SkillData::kFirstSkill || skillId > SkillData::kLastSkill) return nullptr;
    return skillEffectsIndex().entries[skillId - SkillData::kFirstSkill];
}

const skill_table::EffectEntry* findEffectEntry(int32_t skillId) {
    if (!findEntry(skillId)) return nullptr;
    return &skillEffectsIndex().plugs[skillId - SkillData::kFirstSkill];
}

}  // namespace keld::skill_effects
