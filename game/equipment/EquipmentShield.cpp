// The left-hand branch of the generator: every left-hand item is a shield
// of a race, with its look and the stat bonuses its wearer receives. The
// race of a new shield is the one draw of the synchronised stream (it is
// saved; a loaded shield without one takes it from its own seed); every
// other draw is local.

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"

namespace keld {

namespace {

constexpr const char* kHp = "hpStat";
constexpr const char* kArmor = "armorStat";
constexpr const char* kBlock = "blockTimeStat";

// Icons by n, from n = 0.
constexpr std::array<const char*, 7> kHumanIcons = {"",
                                                    "human_shield3",
                                                    "human_shield2",
                                                    "human_shield1",
                                                    "human_shield4",
                                                    "human_shield5",
                                                    "human_shield4"};
constexpr std::array<const char*, 4> kDwarfIcons = {"dwarf_shield4", "dwarf_shield3", "dwarf_shield1", "dwarf_shield2"};
constexpr std::array<const char*, 6> kElfIcons = {"", "elf_shield2", "elf_shield5", "elf_shield1", "elf_shield4",
                                                  "elf_shield3"};

int32_t qualityChance(const Equipment& e) { return localRandomChance(e.qualityFactor) ? 1 : 0; }

}  // namespace

void Equipment::buildLeftHand() {
    name_ = "Shield";
    iconName = "human_shield";
    if (raceType == -1) raceType = drawRace();
    clearValueWeights();
    addValueWeight(static_cast<float>(raceType), 1.0f);
    // Compared as a float: a saved race need not fit the float's range of
    // whole numbers.
    const float drawn = pickValue();
    extraText2 = "l_hand";
    usesLeftHand = 1;
    if (drawn == 0.0f) {
        name_ = "Human Shield";
        const int32_t n = level >= 3 ? localRandomInt(1, 6) : localRandomInt(1, 5);
        iconName = kHumanIcons[static_cast<size_t>(n)];
        modelName = "human_equipment_shield" + std::to_string(n) + ".rkm2";
        extraInt = n == 2 || n == 3 ? localRandomInt(0, 1) : qualityChance(*this);
    } else if (drawn == 1.0f) {
        name_ = "Dwarven Shield";
        const int32_t n = localRandomInt(0, 3);
        iconName = kDwarfIcons[static_cast<size_t>(n)];
        modelName = n == 0 ? "dwarf_equipment_shield_stone.rkm2" : "dwarf_equipment_shield" + std::to_string(n) + ".rkm2";
        if (n != 0) extraInt = qualityChance(*this);
    } else if (drawn == 2.0f) {
        name_ = "Elven Shield";
        const int32_t n = localRandomInt(1, 5);
        iconName = kElfIcons[static_cast<size_t>(n)];
        modelName = "elf_equipment_shield" + std::to_string(n) + ".rkm2";
        extraInt = n == 5 ? localRandomInt(0, 1) : qualityChance(*this);
    }
    if (starterEquipmentForRace != -1) return;

    const float L = static_cast<float>(level);
    statBonuses[kHp] = 0.0f;
    statBonuses[kArmor] = 0.0f;
    statBonuses[kBlock] = 0.5f;
    std::vector<const char*> candidates = {kHp, kArmor, kBlock};
    const int32_t count = localRandomInt(1, 2);
    const float share = 1.0f / static_cast<float>(count);
    for (int32_t i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(localRandomInt(0, static_cast<int32_t>(candidates.size()) - 1));
        const std::string stat = candidates[at];
        if (stat == kBlock) {
            statBonuses[kBlock] += L * share;
        } else {
            statBonuses[stat] = (stat == kArmor ? 6.0f : 25.0f) * L * share;
        }
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
    }

    float& hp = statBonuses[kHp];
    float& armor = statBonuses[kArmor];
    float& block = statBonuses[kBlock];
    if (localRandomChance(0.25f)) {
        if (localRandomChance(0.5f) && (hp > 0.0f || armor > 0.0f)) {
            block += 0.75f * L;
            if (localRandomChance(0.5f) && hp > 0.0f && armor > 0.0f) {
                hp *= 0.8f;
                armor *= 0.8f;
            } else if (localRandomChance(0.5f) && hp > 0.0f) {
                hp *= 0.5f;
            } else if (armor > 0.0f) {
                armor *= 0.5f;
            }
        } else {
            block *= 0.5f;
            if (localRandomChance(0.5f)) {
                hp += 6.0f * L;
                armor += 2.0f * L;
            } else if (localRandomChance(0.5f)) {
                hp += 12.0f * L;
            } else {
                armor += 4.0f * L;
            }
        }
    }

    if (block <= 0.5f) block = 0.5f;
    for (auto it = statBonuses.begin(); it != statBonuses.end();) {
        it = it->second == 0.0f ? statBonuses.erase(it) : std::next(it);
    }
    for (auto& [stat, amount] : statBonuses) amount *= localRandomFloat(0.9f, 1.1f);
}

}  // namespace keld
