// The recipe table; each kind group's recipes replace pendingKindRecipe in
// their rows.
#include "game/units/kinds/KindRecipes.h"

#include <array>

#include "game/units/kinds/GoblinKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/SkeletonGhoulKinds.h"

namespace keld {

namespace {

// A kind whose group has not landed yet: the common finish only.
void pendingKindRecipe(KindBuilder&) {}

constexpr int32_t kKindsWithoutRecipe[] = {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095, 1097, 1102};

std::array<KindRecipe, kKindCount> makeKindRecipes() {
    std::array<KindRecipe, kKindCount> table{};
    for (KindRecipe& r : table) r = &pendingKindRecipe;
    for (int32_t type : kKindsWithoutRecipe) table[size_t(type - kFirstKindType)] = nullptr;
    putSkeletonGhoulRecipes(table);
    putGoblinRecipes(table);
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
