#include "game/heroes/HeroTables.h"

namespace keld {

namespace {

// Columns: types 0 and 100, types 1 and 102, types 2 and 101.
struct HeroBaseRow {
    const char* key;
    float byColumn[3];
};

constexpr HeroBaseRow kHeroBaseRows[] = {
    {"hpStat", {150, 100, 90}},
    {"manaStat", {50, 50, 50}},
    {"manaRecoveryStat", {1.2f, 1.2f, 1.2f}},
    {"speedStat", {3.25f, 2.75f, 4.25f}},
    {"runSpeedStat", {7, 6, 8.5f}},
    {"forceStat", {0, 50, 0}},
    {"damageStat", {20, 25, 20}},
    {"armorPiercingStat", {0, 0, 0}},
    {"defenseStat", {0, 10, 0}},
    {"armorStat", {0, 0, 0}},
    {"staminaStat", {100, 100, 125}},
    {"blockTimeStat", {1.25f, 1.25f, 1.25f}},
    {"blockUseTimeStat", {0.25f, 0.25f, 0.25f}},
    {"blockRecoveryDelayStat", {4, 4, 4}},
    {"blockAngleStat", {180, 180, 180}},
    {"blockPowerStat", {80, 80, 80}},
    {"blockDisarmStat", {2, 2, 2}},
    {"staminaRecoveryDelayStat", {3, 3, 3}},
    {"staminaRecoveryPerSecStat", {20, 17, 25}},
    {"runStaminaCostPerSecStat", {20, 30, 20}},
    {"rollDistanceStat", {150, 120, 150}},
    {"rollStaminaCostStat", {30, 30, 30}},
    {"dodgeStat", {0, 0, 0}},
    {"weaponSkill", {5, 15, 20}},
    {"passiveBlockAngleStat", {90, 90, 90}},
};

std::vector<HeroStatValue> baseColumn(int column) {
    std::vector<HeroStatValue> out;
    for (const HeroBaseRow& row : kHeroBaseRows) out.push_back({row.key, row.byColumn[column]});
    return out;
}

int baseColumnOf(int32_t heroType) {
    switch (heroType) {
        case 0:
        case 100:
            return 0;
        case 1:
        case 102:
            return 1;
        case 2:
        case 101:
            return 2;
        default:
            return -1;
    }
}

const std::vector<std::string> kNoVoices;

// A table's human, dwarf or elf entry (hero types 0, 1, 2), else `none`.
template <class T>
const T& byHeroType(int32_t heroType, const T& human, const T& dwarf, const T& elf, const T& none) {
    switch (heroType) {
        case 0:
            return human;
        case 1:
            return dwarf;
        case 2:
            return elf;
        default:
            return none;
    }
}

}  // namespace

const std::vector<HeroStatValue>& heroBaseStats(int32_t heroType) {
    static const std::vector<HeroStatValue> columns[3] = {baseColumn(0), baseColumn(1), baseColumn(2)};
    static const std::vector<HeroStatValue> none;
    const int column = baseColumnOf(heroType);
    return column < 0 ? none : columns[column];
}

const std::vector<HeroStatValue>& heroLevelGains(int32_t heroType) {
    static const std::vector<HeroStatValue> human = {
        {"hpStat", 2}, {"staminaStat", 0.25f}, {"manaStat", 1}, {"weaponSkill", 0.15f}};
    static const std::vector<HeroStatValue> dwarf = {
        {"hpStat", 1.5f}, {"defenseStat", 0.25f}, {"staminaStat", 0.1f}, {"manaStat", 1}, {"weaponSkill", 0.25f}};
    static const std::vector<HeroStatValue> elf = {
        {"hpStat", 1}, {"staminaStat", 0.5f}, {"manaStat", 1}, {"weaponSkill", 0.3f}};
    static const std::vector<HeroStatValue> none;
    return byHeroType(heroType, human, dwarf, elf, none);
}

std::pair<std::string, int32_t> heroPortraits(int32_t heroType) {
    switch (heroType) {
        case 0:
            return {"hero_human", 11};
        case 1:
            return {"hero_dwarf", 8};
        case 2:
            return {"hero_elf", 12};
        default:
            return {"", 0};
    }
}

const std::vector<std::string>& heroSelectVoices(int32_t heroType) {
    static const std::vector<std::string> human = {
        "Human Elite - 03a.wav", "Human Elite - 04a.wav", "Human Elite - 04b.wav", "Human Elite - 04c.wav",
        "Human Elite - 05a.wav", "Human Elite - 05b.wav", "Human Elite - 05c.wav", "Human Elite - 08a.wav",
        "Human Elite - 08b.wav", "Human Elite - 08c.wav"};
    static const std::vector<std::string> dwarf = {"Dwarf - 03a.wav", "Dwarf - 03b.wav", "Dwarf - 03c.wav",
                                                   "Dwarf - 04a.wav", "Dwarf - 04b.wav", "Dwarf - 04c.wav",
                                                   "Dwarf - 05a.wav", "Dwarf - 05b.wav", "Dwarf - 05c.wav"};
    static const std::vector<std::string> elf = {"Elf - 04a.wav", "Elf - 04b.wav", "Elf - 04c.wav", "Elf - 04d.wav",
                                                 "Elf - 06a.wav", "Elf - 06b.wav", "Elf - 06c.wav", "Elf - 06d.wav",
                                                 "Elf - 07a.wav", "Elf - 07b.wav", "Elf - 07c.wav", "Elf - 07d.wav"};
    return byHeroType(heroType, human, dwarf, elf, kNoVoices);
}

const std::vector<std::string>& heroBattleVoices(int32_t heroType) {
    static const std::vector<std::string> human = {"Human Elite - 01a.wav", "Human Elite - 01b.wav",
                                                   "Human Elite - 01c.wav", "Human Elite - 02a.wav",
                                                   "Human Elite - 02b.wav", "Human Elite - 02c.wav"};
    static const std::vector<std::string> dwarf = {"Dwarf - 02a.wav", "Dwarf - 02b.wav", "Dwarf - 02c.wav",
                                                   "Dwarf - 02d.wav", "Dwarf - 06a.wav", "Dwarf - 06b.wav",
                                                   "Dwarf - 06c.wav"};
    static const std::vector<std::string> elf = {"Elf - 01a.wav", "Elf - 01b.wav", "Elf - 01c.wav", "Elf - 04a.wav",
                                                 "Elf - 04b.wav", "Elf - 04c.wav", "Elf - 04d.wav"};
    return byHeroType(heroType, human, dwarf, elf, kNoVoices);
}

}  // namespace keld
