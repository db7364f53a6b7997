#include "game/skills/SkillData.h"

#include <string_view>

#include "engine/core/os/UniqueId.h"
#include "engine/core/string/Strings.h"
#include "game/abilities/SVAbility.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillTable.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

// "25 Mana - " and the ability's full description.
std::string manaLine(const SVAbility& ability) {
    return formatFloat("%.0f", ability.getStat("manaCost")) + " Mana - " + ability.extraText3;
}

}  // namespace

SkillData::SkillData(int32_t skillId, int32_t disciplineIn, int32_t tierIn) : SVData(skillId) {
    className_ = "SkillData";
    discipline = disciplineIn;
    tier = tierIn;
    maxLevel = 1;
    color = kColor;
    setUpData();
}

SkillData::~SkillData() {
    releaseWeapons();
    owner = nullptr;
    linkedModel = nullptr;
    statModifiers.clear();
}

void SkillData::releaseWeapons() {
    if (skillWeapon) skillWeapon->destroy(true);
    if (skillWeapon2) skillWeapon2->destroy(true);
    skillWeapon = nullptr;
    skillWeapon2 = nullptr;
}

void SkillData::setUpData() {
    name.clear();
    description.clear();
    abilityId = -1;
    statModifiers.clear();
    cost.clear();
    for (float& p : params) p = 0.0f;
    ready = true;
    releaseWeapons();

    skill_table::runEntry(*this);

    // Keeps them out of owner hand-over and the attack animation choice.
    if (skillWeapon) skillWeapon->fixedAttack = true;
    if (skillWeapon2) skillWeapon2->fixedAttack = true;

    if (!description.empty()) return;
    for (const SkillStatModifier& m : statModifiers) {
        if (!description.empty()) description += ", ";
        description += gameState().getStatModificationText(m.stat, m.kind, true, m.value);
    }
    if (abilityId != -1) {
        const SVAbility ability(abilityId, level);
        if (name.empty()) name = ability.getName();
        if (!description.empty()) description += "\n";
        description += manaLine(ability);
    }
}

std::string SkillData::getDescription() {
    // A record of the same id at level + 1, unlocked as the first upgrade
    // leaves it, whether or not this one is.
    auto nextLevel = [this](SkillData& next) {
        next.unlocked = UnlockState::kUnlocked;
        next.level = level + 1;
        next.setUpData();
    };
    if (!effectText.empty()) {
        SkillData next(type, 0, 1);
        nextLevel(next);
        return fillParams(effectText, next.params);
    }
    if (abilityId != -1) return abilityText(level + 1);
    SkillData next(type, 0, 1);
    nextLevel(next);
    return next.description;
}

std::string SkillData::abilityText(int32_t atLevel) {
    const SVAbility ability(abilityId, atLevel);
    std::string text = ability.effectText;
    if (text.empty()) return manaLine(ability);
    auto stat = [&ability](const char* key) { return ability.getStat(key); };
    const std::pair<const char*, float> values[] = {
        {"[param1]", stat("param1")},
        {"[param2]", stat("param2")},
        {"[param3]", stat("param3")},
        {"[param4]", stat("param4")},
        {"[param5]", stat("param5")},
        {"[duration]", stat("duration")},
        {"[damage]", (stat("minDamage") + stat("maxDamage")) / 2.0f},
        {"[damageMultiplier]", ability.strikeMultiplier},
        {"[stunTime]", stat("stunTime")},
        {"[effectAmount]", stat("effectAmount")},
        {"[poisonTime]", stat("poisonTime")},
        {"[poisonDamage]", (stat("minPoisonDamage") + stat("maxPoisonDamage")) / 2.0f},
        {"[chance]", stat("chance")},
        {"[manaCost]", stat("manaCost")},
    };
    for (const auto& [placeholder, value] : values) text = fillPlaceholder(std::move(text), placeholder, value);
    return text;
}

std::string SkillData::fillParams(std::string text, const float (&values)[kParamCount]) {
    for (int32_t n = 1; n <= kParamCount; ++n) {
        text = fillPlaceholder(std::move(text), "[param" + std::to_string(n) + "]", values[n - 1]);
    }
    return text;
}

std::string SkillData::fillPlaceholder(std::string text, const std::string& placeholder, float value) {
    size_t at = text.find(placeholder);
    while (at != std::string::npos) {
        const size_t after = at + placeholder.size();
        const char c1 = after < text.size() ? text[after] : ' ';
        const char c4 = after + 3 < text.size() ? text[after + 3] : ' ';
        std::string number;
        if (c1 == 's') {
            number = formatFloat("%.1f", value);
        } else if (c1 == '%') {
            number = formatFloat("%.0f", value * 100.0f);
        } else if (c1 == ' ' && c4 == '/') {
            number = formatFloat("%.1f", value);
        } else {
            number = formatFloat("%.0f", value);
        }
        text.replace(at, placeholder.size(), number);
        at = text.find(placeholder, at + 1);
    }
    return text;
}

void SkillData::addDescriptionLine(const std::string& line) {
    if (line.empty()) return;
    if (!description.empty()) description += "\n";
    description += line;
}

void SkillData::addStatModifier(const std::string& stat, uint8_t kind, float value) {
    statModifiers.push_back({kind, nextUniqueId(), stat, value, -1});
}

int64_t SkillData::getSkillPointCost() { return cost.getAmount("skillPoints"); }

bool SkillData::isReady() { return ready; }

void SkillData::setReady() { ready = true; }

void SkillData::clearReady() { ready = false; }

bool SkillData::acceptsSavedValue(const std::string& key, const std::string& text) const {
    if (!SVData::acceptsSavedValue(key, text)) return false;
    if (key == "level") {
        int32_t v = 0;
        return parseSavedInt(text, v) && v >= 1 && v <= maxLevel;
    }
    return true;
}

}  // namespace keld
