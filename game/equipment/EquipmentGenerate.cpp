// The generator's frame: seed, location, quality, the rune, perks, the
// pieces' rolled variants, the name and the reseed. Every draw comes from
// the local stream seeded with the item's seed, in the order below, so a
// seed rebuilds the same item.

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/services/ICampaign.h"
#include "game/services/IPerk.h"

namespace keld {

namespace {

int64_t wallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

EquipmentClock& equipmentClock() {
    static EquipmentClock clock = nullptr;
    return clock;
}

constexpr int64_t kSeedModulus = 2147483647;

// By level 1..5 (5 also serves every level above), in the order added.
const std::array<std::vector<const char*>, 5> kSuffixWords = {{
    {"Halvery", "Longdale", "Vostrel", "Chance", "Weakness", "Whimper"},
    {"Ulmarch", "Light", "Mercy", "Ashes", "Winter"},
    {"Devotion", "Osric", "Ferocity", "Vengeance", "Grace", "Warden"},
    {"Twighlight", "Glory", "Belmoor", "Kragg", "Ashrune", "Honor", "Brotherhood"},
    {"Justice", "Draygon", "Destiny", "Decimation", "Quarne", "Nisk"},
}};
const std::array<std::vector<const char*>, 5> kPrefixWords = {{
    {"Lesser", "Rusty", "Salvaged", "Shoddy", "Peasant's", "Nameless"},
    {"Bronze", "Dog", "Conscript", "Pellam's", "Dresden", "Wormwood"},
    {"Hawk", "Wolf", "Raven", "Holy", "Warrior", "Crescent", "Shadow", "Beta"},
    {"Lion", "Chimera", "Medusa", "Serpent", "Breaker", "Guardian", "King's", "Phantom", "Alpha", "Widow"},
    {"Titan", "Doom", "Dragon", "Hydra", "Emperor's", "Omega", "Ruskell"},
}};

const char* const kSlotNames[] = {"rhand", "lhand", "armor", "rune"};

}  // namespace

void setEquipmentClock(EquipmentClock clock) { equipmentClock() = clock; }

float equipmentQualityFactor(int32_t level) {
    if (level < 3) return 0.0f;
    // In double: level - 3 must not overflow for any saved level.
    return static_cast<float>(0.1 + (static_cast<double>(level) - 3.0) * 0.15);
}

void Equipment::generate(int32_t itemLevel, int32_t location) {
    if (randSeed == -1) randSeed = localRandomInt(0, 2147483646);
    if (location == -1) location = localRandomInt(0, 3);
    level = itemLevel;
    generatedLevel = itemLevel;
    baseType = location;
    const bool slotWasEmpty = slotName.empty();
    if (slotWasEmpty && location >= 0 && location <= 3) slotName = kSlotNames[location];
    const int32_t savedSeed = getLocalRandomSeed();
    twoHanded = 0;
    clearPieces();
    seedLocalRandom(randSeed);
    qualityFactor = equipmentQualityFactor(level);
    switch (location) {
    case kRightHand: buildRightHand(); break;
    case kLeftHand: buildLeftHand(); break;
    case kArmour: buildArmour(); break;
    case kRune: buildRune(); break;
    default: break;
    }
    rollPerks();
    for (Equipment* piece : pieces) {
        if (piece->extraInt == -1) piece->extraInt = localRandomChance(qualityFactor) ? 1 : 0;
    }
    if (slotWasEmpty && leftHanded) slotName = "lhand";
    rollName();
    generationDraws = localRandomDrawCount();
    applyForgedStats();
    // In 64 bits: a seed near the top of the range plus the seconds would
    // overflow an int.
    const EquipmentClock clock = equipmentClock();
    const int64_t seconds = clock ? clock() : wallClockSeconds();
    seedLocalRandom(static_cast<int32_t>((static_cast<int64_t>(savedSeed) + seconds % kSeedModulus) % kSeedModulus));
}

// The location branches live in their own sources: EquipmentRightHand.cpp,
// EquipmentShield.cpp and EquipmentArmour.cpp.

void Equipment::buildRune() {
    name_ = "Rune";
    const int32_t iconLevel = std::clamp(level, 1, 5);
    iconName = "rune" + std::to_string(iconLevel);
}

void Equipment::rollPerks() {
    int32_t count = 0;
    if (baseType == kRune) {
        if (level <= 2) {
            count = 1;
        } else {
            const float twoChance = level == 3 ? 0.1f : level == 4 ? 0.25f : 0.5f;
            count = localRandomChance(twoChance) ? 2 : 1;
        }
    } else if (baseType != kRightHand && level >= 2) {
        // Left hand, armour, and any location without a branch.
        const float chance = level == 2 ? 0.1f : level == 3 ? 0.25f : level == 4 ? 0.65f : 1.0f;
        count = localRandomChance(chance) ? 1 : 0;
    }
    if (count == 0) return;
    const int32_t savedVersion = currentEquipmentVersion;
    currentEquipmentVersion = version;
    int32_t previous = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = campaign().pickRandomPerkId(baseType, level, previous);
        if (IPerk* perk = campaign().createPerk(id, level, 0.0f)) perks.push_back(perk);
        previous = id;
    }
    currentEquipmentVersion = savedVersion;
}

void Equipment::rollName() {
    clearNameWeights();
    const bool suffix = localRandomChance(0.5f);
    if (level >= 1) {
        const auto& words = (suffix ? kSuffixWords : kPrefixWords)[static_cast<size_t>(std::min(level, 5) - 1)];
        for (const char* word : words) addNameWeight(word, 0.0f);
    }
    if (baseName.empty()) baseName = name_;
    const std::string word = pickName();
    name_ = suffix ? name_ + " of " + word : word + " " + name_;
}

}  // namespace keld
