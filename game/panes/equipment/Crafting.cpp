#include "game/panes/equipment/Crafting.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "engine/app/Store.h"

namespace keld {

namespace {
namespace crafting_rules {

// The first cycle's rows, by the smallest n of each.
struct CountRow {
    int32_t fromCount;
    crafting::RarityWeights weights;
};
constexpr CountRow kFirstCycle[] = {
    {0, {0.85f, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f}},   {8, {0.75f, 0.20f, 0.05f, 0.0f, 0.0f, 0.0f}},
    {16, {0.68f, 0.20f, 0.10f, 0.02f, 0.0f, 0.0f}}, {23, {0.64f, 0.20f, 0.10f, 0.05f, 0.01f, 0.0f}},
    {31, {0.55f, 0.23f, 0.13f, 0.07f, 0.02f, 0.0f}}, {101, {0.37f, 0.30f, 0.20f, 0.10f, 0.03f, 0.0f}},
};
constexpr crafting::RarityWeights kPurchaseRow = {0.37f, 0.30f, 0.20f, 0.10f, 0.03f, 0.0f};
// New Game+ cycles 1 to 5; later cycles use the last.
constexpr crafting::RarityWeights kNewGamePlus[] = {
    {0.40f, 0.25f, 0.15f, 0.10f, 0.05f, 0.05f}, {0.30f, 0.25f, 0.15f, 0.10f, 0.10f, 0.10f},
    {0.0f, 0.25f, 0.25f, 0.20f, 0.15f, 0.15f},  {0.0f, 0.0f, 0.30f, 0.30f, 0.20f, 0.20f},
    {0.0f, 0.0f, 0.0f, 0.50f, 0.25f, 0.25f},
};

struct PackStep {
    int32_t period;
    int32_t floor;
    bool newGamePlusOnly;
};
struct PackSteps {
    PackStep steps[4];
    int32_t count;
};
// By tier 1 to 5, each tier's steps in the order they are tried.
constexpr PackSteps kPackSteps[] = {
    {{{20, 4, true}, {10, 3, false}}, 2},
    {{{40, 5, true}, {20, 4, false}, {10, 3, false}}, 3},
    {{{60, 6, true}, {40, 5, false}, {25, 4, false}, {15, 3, false}}, 4},
    {{{60, 6, true}, {40, 5, false}, {30, 4, false}, {20, 3, false}}, 4},
    {{{60, 6, true}, {40, 5, false}, {30, 4, false}, {20, 3, false}}, 4},
};

// Packs from the largest down: the first bought one is the tier.
constexpr const char* kPackSuffixes[] = {".crystals5", ".crystals4", ".crystals3", ".crystals2", ".crystals1"};

constexpr int32_t kMage = 2, kEngineer = 3, kBerzerker = 4, kRunesmith = 5, kRanger = 6, kDruid = 8;

}  // namespace crafting_rules
}  // namespace

namespace crafting {

int32_t craftCost(int32_t category, int32_t choice) {
    if (category == 0 && choice != -1) return 5;
    return category == 3 ? 2 : 3;
}

RarityWeights craftRarityWeights(int32_t n, int32_t k, bool purchaseRow) {
    namespace cr = crafting_rules;
    if (k >= 1) return cr::kNewGamePlus[k >= int32_t(std::size(cr::kNewGamePlus)) ? std::size(cr::kNewGamePlus) - 1
                                                                                      : size_t(k - 1)];
    if (purchaseRow) return cr::kPurchaseRow;
    const RarityWeights* row = &cr::kFirstCycle[0].weights;
    for (const cr::CountRow& entry : cr::kFirstCycle) {
        if (n >= entry.fromCount) row = &entry.weights;
    }
    return *row;
}

int32_t largestPackTier(const IStore* store) {
    if (!store) return 0;
    int32_t tier = int32_t(std::size(crafting_rules::kPackSuffixes));
    for (const char* suffix : crafting_rules::kPackSuffixes) {
        if (store->isPurchased(store->productIdPrefix + suffix)) return tier;
        --tier;
    }
    return 0;
}

int32_t raisedByPack(int32_t tier, int32_t k, int32_t n, int32_t rarity) {
    if (n < 1 || tier < 1 || tier > int32_t(std::size(crafting_rules::kPackSteps))) return rarity;
    const crafting_rules::PackSteps& steps = crafting_rules::kPackSteps[tier - 1];
    for (int32_t i = 0; i < steps.count; ++i) {
        const crafting_rules::PackStep& step = steps.steps[i];
        if (step.newGamePlusOnly && k < 1) continue;
        if (n % step.period == 0 && rarity < step.floor) return step.floor;
    }
    return rarity;
}

FamilyWeights craftFamilyWeights(int32_t choice, int32_t rarity) {
    FamilyWeights out;
    if (choice == 3 || choice == 4 || choice == 14) {
        const float q = rarity < 3 ? 0.0f : float(rarity - 2) * 0.15f;
        out.entries = {{{3, 0.85f * (1.0f - q)}, {4, 0.15f * (1.0f - q)}, {14, q}}};
        out.count = 3;
    } else if (choice == 5 || choice == 6) {
        out.entries[0] = {5, 0.4f};
        out.entries[1] = {6, 0.6f};
        out.count = 2;
    }
    return out;
}

int32_t raceFamilyRequest(int32_t race) {
    if (race == 1) return 8;
    if (race == 2) return 6;
    return -1;
}

bool classRequestNeedsChance(int32_t heroClass) { return heroClass == crafting_rules::kRanger; }

int32_t classFamilyRequest(int32_t heroClass, bool rangerShortBow) {
    namespace cr = crafting_rules;
    switch (heroClass) {
    case cr::kMage:
    case cr::kDruid: return 13;
    case cr::kEngineer: return 8;
    case cr::kBerzerker: return 0;
    case cr::kRunesmith: return 1;
    case cr::kRanger: return rangerShortBow ? 5 : 6;
    default: return -1;
    }
}

int32_t countedUp(int32_t value) { return value == std::numeric_limits<int32_t>::max() ? value : value + 1; }

}  // namespace crafting
}  // namespace keld
