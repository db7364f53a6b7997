// The recipe table; each kind group's recipes replace pendingKindRecipe in
// their rows.
#include "game/units/kinds/KindRecipes.h"

#include <array>

#include "game/units/kinds/HumanArmyKinds.h"
#include "game/units/kinds/HumanSupportKinds.h"
#include "game/units/kinds/HordeKinds.h"
#include "game/units/kinds/DwarfElfKinds.h"
#include "game/units/kinds/EliteElfMachineKinds.h"
#include "game/units/kinds/EnemyEliteKinds.h"
#include "game/units/kinds/GoblinKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/SkeletonGhoulKinds.h"

namespace keld {

namespace {

// A kind of no group: the common finish only.
void pendingKindRecipe(KindBuilder&) {}

constexpr int32_t kKindsWithoutRecipe[] = {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095, 1097, 1102};

std::array<KindRecipe, kKindCount> makeKindRecipes() {
    std::array<KindRecipe, kKindCount> table{};
    for (KindRecipe& r : table) r = &pendingKindRecipe;
    // The kind groups, in type order.
    putSkeletonGhoulRecipes(table);
    putGoblinRecipes(table);
    for (int32_t type = kFirstHordeType; type <= kLastHordeType; ++type) {
        KindRecipe horde = orcMummyTrollRecipe(type);
        table[size_t(type - kFirstKindType)] = horde ? horde : darkCasterSpiderRecipe(type);
    }
    for (const auto& [type, recipe] : humanArmyRecipes()) table[size_t(type - kFirstKindType)] = recipe;
    for (const auto& [type, recipe] : humanSupportRecipes()) table[size_t(type - kFirstKindType)] = recipe;
    addDwarfElfKindRecipes(table);
    addEliteElfMachineKindRecipes(table);
    addEnemyEliteKindRecipes(table);
    for (int32_t type : kKindsWithoutRecipe) table[size_t(type - kFirstKindType)] = nullptr;
    return table;
}

std::array<KindRecipe, kKindCount>& kindRecipeRows() {
    static std::array<KindRecipe, kKindCount> rows = makeKindRecipes();
    return rows;
}

// The row of a type, or null outside the kinds (in 64 bits: any int is safe).
KindRecipe* kindRecipeRow(int32_t type) {
    const int64_t k = int64_t(type) - kFirstKindType;
    if (k < 0 || k >= kKindCount) return nullptr;
    return &kindRecipeRows()[size_t(k)];
}

}  // namespace

KindRecipe kindRecipe(int32_t type) {
    KindRecipe* row = kindRecipeRow(type);
    return row ? *row : nullptr;
}

KindRecipe replaceKindRecipe(int32_t type, KindRecipe recipe) {
    KindRecipe* row = kindRecipeRow(type);
    if (!row) return nullptr;
    const KindRecipe previous = *row;
    *row = recipe;
    return previous;
}

bool runKindRecipe(int32_t type, KindBuilder& builder) {
    const KindRecipe recipe = kindRecipe(type);
    if (!recipe) return false;
    recipe(builder);
    return true;
}

}  // namespace keld
