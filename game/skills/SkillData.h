#pragma once
// One hero skill: a content record whose type is a skill id (600 to 779).
// Every change of level rebuilds it from the skill table (SkillTable.h):
// name, icon, price, parameters, stat modifiers, the weapons that carry its
// proc effects and the ability it grants. The record has no battle
// behaviour; the hero's combatant reads it. Game thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/data/SVData.h"

namespace keld {

class SVWeapon;

struct SkillStatModifier {
    // 0 adds value to the stat, 1 multiplies the stat by it.
    uint8_t kind = 0;
    // A key only: never an order or part of a checksum.
    int32_t serial = 0;
    std::string stat;
    float value = 0.0f;
    // -1: permanent.
    int32_t duration = -1;
};

class SkillData : public SVData {
public:
    static constexpr int32_t kFirstSkill = 600;
    static constexpr int32_t kLastSkill = 779;
    static constexpr int32_t kColor = 0xECEEFF;
    static constexpr int32_t kAbilityColor = 0x97BDB2;

    SkillData(int32_t skillId, int32_t discipline, int32_t tier);
    ~SkillData() override;
    SkillData(const SkillData&) = delete;
    SkillData& operator=(const SkillData&) = delete;

    // --- Fields, in order ---------------------------------------------------
    int32_t tier = 1;
    int32_t discipline = 0;
    // The granted ability; -1 none.
    int32_t abilityId = -1;
    std::vector<SkillStatModifier> statModifiers;
    bool ready = true;
    // Owned; released deferred.
    SVWeapon* skillWeapon = nullptr;
    SVWeapon* skillWeapon2 = nullptr;
    // Weak: the combatant carrying the skill, and one its effect holds.
    Reference owner;
    Reference linkedModel;

    // --- SVData --------------------------------------------------------------
    // Rebuilds everything from type and level.
    void setUpData() override;
    // What the next level gives, always for level + 1.
    std::string getDescription() override;

    // --- Own operations, in slot order ---------------------------------------
    // An empty line is ignored.
    virtual void addDescriptionLine(const std::string& line);
    virtual void addStatModifier(const std::string& stat, uint8_t kind, float value);
    virtual int64_t getSkillPointCost();
    virtual bool isReady();
    virtual void setReady();
    virtual void clearReady();

    // Fills every "[param1]" ... "[param7]" of the text from the values by
    // the number rule.
    static std::string fillParams(std::string text, const float (&values)[kParamCount]);
    // Replaces every occurrence of the placeholder by the number rule: the
    // character after it and the fourth one choose the format.
    static std::string fillPlaceholder(std::string text, const std::string& placeholder, float value);

protected:
    // A saved level outside 1 ... maxLevel is refused.
    bool acceptsSavedValue(const std::string& key, const std::string& text) const override;

private:
    void releaseWeapons();
    // The text of the ability granted at the level.
    std::string abilityText(int32_t atLevel);
};

}  // namespace keld
