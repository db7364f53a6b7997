#include "game/data/GameTexts.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/string/Strings.h"

namespace keld {

namespace {
namespace game_texts {

struct RarityRow {
    int32_t rarity;
    const char* name;
    int32_t color;
};

constexpr RarityRow kRarities[] = {
    {1, "Common", 0xE0E0E0}, {2, "Uncommon", 0xD9D2B3},  {3, "Rare", 0xD9AFAE},
    {4, "Epic", 0xB1D9BD},   {5, "Legendary", 0xCCEEF5}, {6, "Godly", 0xFF9944},
};

struct IdName {
    int32_t id;
    const char* name;
};

constexpr IdName kRaces[] = {
    {0, "Human"},    {1, "Dwarf"},    {2, "Elf"},   {100, "Skeleton"}, {101, "Goblin"},
    {102, "Mummy"}, {200, "Orc"},    {201, "Ghoul"}, {202, "Spider"},
};

constexpr const char* kHeroClasses[] = {"Knight",    "Paladin", "Mage",        "Engineer", "Berzerker",
                                        "Runesmith", "Ranger",  "Grandmaster", "Druid"};

constexpr const char* kSlots[] = {"rhand", "lhand", "armor", "rune"};

struct CategoryRow {
    int32_t kind;
    int32_t category;
    const char* name;
};

constexpr CategoryRow kCategories[] = {
    {2, 0, "Structures"}, {2, 3, "Towers"}, {1, 0, "Ground"}, {1, 1, "Wall"}, {1, 2, "Support"}, {1, 4, "Heroes"},
};
constexpr int32_t kTechKind = 5;

struct StatRow {
    const char* key;
    const char* text;
};

constexpr StatRow kDescriptions[] = {
    {"hpStat", "Max Health."},
    {"manaStat", "Max Mana."},
    {"damageStat", "Damage."},
    {"weaponSkill", "Weapon Skill. Chance to block melee attacks."},
    {"criticalChance", "Chance to deal 3x damage."},
    {"armorPiercingStat", "Armor Piercing. Reduces enemy armor save."},
    {"defenseStat", "Defense. Reduces damage taken."},
    {"armorStat", "Armor. Chance to block attacks."},
    {"dodgeStat", "Dodge. Chance to dodge attacks."},
    {"staminaStat", "Max Stamina. Used to attack, run, dash."},
    {"staminaRecoveryPerSecStat", "Stamina Regen."},
    {"blockTimeStat", "Block Time."},
};

constexpr StatRow kAbbreviations[] = {
    {"hpStat", "HP"},       {"manaStat", "MANA"},         {"damageStat", "DMG"},
    {"armorPiercingStat", "AP"}, {"criticalChance", "CRIT"}, {"weaponSkill", "WS"},
    {"defenseStat", "DEF"}, {"armorStat", "ARM"},          {"dodgeStat", "DGE"},
    {"staminaStat", "STA"}, {"staminaRecoveryPerSecStat", "ST.REG"}, {"blockTimeStat", "BLK"},
};

template <size_t N>
const char* lookUp(const StatRow (&rows)[N], std::string_view key) {
    for (const StatRow& row : rows) {
        if (key == row.key) return row.text;
    }
    return nullptr;
}

const RarityRow* rarityRow(int32_t rarity) {
    for (const RarityRow& row : kRarities) {
        if (row.rarity == rarity) return &row;
    }
    return nullptr;
}

bool isUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
char toUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// "runSpeedStat" -> "Run Speed".
std::string keyToWords(std::string_view key) {
    std::string word = replaceAll("Stat", "", key);
    if (word.empty()) return word;
    word[0] = toUpper(word[0]);
    if (word.size() > 2) {
        std::string spaced(1, word[0]);
        for (size_t i = 1; i < word.size(); ++i) {
            if (isUpper(word[i])) spaced += ' ';
            spaced += word[i];
        }
        word = spaced;
    } else {
        for (char& c : word) c = toUpper(c);
    }
    return replaceAll("Gold", "Command Points", word);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace game_texts
}  // namespace

std::string getRarityName(int32_t rarity) {
    const game_texts::RarityRow* row = game_texts::rarityRow(rarity);
    return row ? row->name : "???";
}

int32_t getRarityColor(int32_t rarity) {
    const game_texts::RarityRow* row = game_texts::rarityRow(rarity);
    return row ? row->color : 0xFFFFFF;
}

std::string getRaceName(int32_t race) {
    for (const game_texts::IdName& row : game_texts::kRaces) {
        if (row.id == race) return row.name;
    }
    return "Other";
}

std::string getHeroClassName(int32_t heroClass) {
    if (heroClass < 0 || heroClass >= static_cast<int32_t>(std::size(game_texts::kHeroClasses))) return "Hero";
    return game_texts::kHeroClasses[heroClass];
}

std::string getEquipSlotName(int32_t location) {
    if (location < 0 || location >= static_cast<int32_t>(std::size(game_texts::kSlots))) return {};
    return game_texts::kSlots[location];
}

std::string getDataCategoryName(int32_t kind, int32_t category) {
    if (kind == game_texts::kTechKind) return "Research";
    for (const game_texts::CategoryRow& row : game_texts::kCategories) {
        if (row.kind == kind && row.category == category) return row.name;
    }
    return "Undefined";
}

std::string getStatDescription(std::string_view statKey) {
    const char* text = game_texts::lookUp(game_texts::kDescriptions, statKey);
    return text ? text : "???";
}

std::string getStatDisplayName(std::string_view statKey, bool abbreviated) {
    if (statKey.empty()) return {};
    if (abbreviated) {
        if (const char* text = game_texts::lookUp(game_texts::kAbbreviations, statKey)) return text;
    }
    if (statKey == "techDiscount") return "Research Time";
    if (statKey == "staminaRecoveryPerSecStat") return "Stamina Recovery";
    return game_texts::keyToWords(statKey);
}

std::string getStatModificationText(std::string_view statKey, bool isMultiplier, bool abbreviated, float value) {
    using game_texts::contains;
    const std::string name = getStatDisplayName(statKey, abbreviated);
    // A discount shortens the research: shown as time taken off.
    if (statKey == "techDiscount") value = -value;
    if (isMultiplier) return formatSignedFloat("%.0f", (value - 1.0f) * 100.0f) + "% " + name;
    if (contains(statKey, "criticalDamage") || contains(statKey, "Chance") || contains(statKey, "Discount") ||
        contains(statKey, "mobility") || contains(statKey, "dodge") || contains(statKey, "ailmentResistance")) {
        return formatSignedFloat("%.0f", value * 100.0f) + "% " + name;
    }
    if (contains(statKey, "Time")) return formatSignedFloat("%.1f", value) + "s " + name;
    if (contains(statKey, "Income")) return formatSignedFloat("%.1f", value) + " " + name;
    // A small gain still shows as at least one whole point.
    if (value > 0.0f) value = std::fmax(1.0f, std::round(value));
    return formatSignedFloat("%.0f", value) + " " + name;
}

int32_t getWeaponTypeId(int32_t family, bool variant, bool flag) {
    if (family > 14) return 2 * family;
    switch (family) {
    case 0:
    case 1:
    case 3:
    case 9:
    case 10: return 2 * family + (variant ? 1 : 0);
    case 4:
    case 14: return variant ? 7 : 6;
    case 6: return flag ? 12 : 10;
    default: return 2 * family;
    }
}

}  // namespace keld
