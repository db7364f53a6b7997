#pragma once
// The recipe table of the unit kinds 1000 to 1120: one entry per kind, null
// for the kinds that get the common settings only (1010, 1011, 1074, 1082,
// 1084, 1085, 1094, 1095, 1097, 1102). The kind groups fill their entries;
// until a group lands its entries run nothing.

#include <cstdint>

namespace keld {

class KindBuilder;

using KindRecipe = void (*)(KindBuilder& builder);

constexpr int32_t kFirstKindType = 1000;
constexpr int32_t kKindCount = 121;

// The entry of a type, or null (no recipe, or a type outside 1000-1120).
KindRecipe kindRecipe(int32_t type);
// Runs the type's recipe; false when it has none.
bool runKindRecipe(int32_t type, KindBuilder& builder);
// Puts another recipe (or none) in a kind's row and answers the one it
// replaced; a type outside the kinds changes nothing and answers null.
KindRecipe replaceKindRecipe(int32_t type, KindRecipe recipe);

}  // namespace keld
