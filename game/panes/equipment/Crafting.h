#pragma once
// The rules of crafting an item in the forge, as pure functions over the
// counters they read: the rarity weights, the raise a bought crystal pack
// guarantees, the weapon family a chosen group or a hero asks for. Counters
// come from the saved profile, so any int is taken: out-of-range values read
// as the nearest row and never index past a table.

#include <array>
#include <cstdint>

namespace keld {

class IStore;

namespace crafting {

// The local stream's named tables crafting draws from.
inline constexpr const char* kRarityTable = "eqChance";
inline constexpr const char* kFamilyTable = "craftChoice";
// The tutorial step crafting completes; until then no crafted weapon is of
// family kNoviceExcludedFamily and the purchase row is not used.
inline constexpr int32_t kCraftTutorialStep = 16;
inline constexpr int32_t kNoviceExcludedFamily = 5;
inline constexpr int32_t kRarityCount = 6;

// Weight of rarity i + 1 at index i; 0 leaves the rarity out.
using RarityWeights = std::array<float, kRarityCount>;

// The price in crystals: 2 for a rune, 5 for a weapon of a chosen family
// (choice not -1), 3 for any other craft.
int32_t craftCost(int32_t category, int32_t choice);

// The rarity row for n items crafted so far in New Game+ cycle k; with the
// purchase row (a purchase on record and the tutorial step done) the first
// cycle uses its best row whatever n is.
RarityWeights craftRarityWeights(int32_t n, int32_t k, bool purchaseRow);

// The largest crystal pack ever bought, 1 to 5; 0 for none (or no store).
int32_t largestPackTier(const IStore* store);

// R raised to the floor of the first of tier T's steps that applies to the
// n-th craft (n a multiple of its period, R below its floor); R unchanged
// when none applies, for n < 1 and for T outside 1 to 5.
int32_t raisedByPack(int32_t tier, int32_t k, int32_t n, int32_t rarity);

struct FamilyWeight {
    int32_t family = -1;
    float weight = 0.0f;
};
// The weighted families a chosen group may yield at rarity R; count 0 for a
// choice outside the groups (the choice itself is then the request).
struct FamilyWeights {
    std::array<FamilyWeight, 3> entries{};
    int32_t count = 0;
};
FamilyWeights craftFamilyWeights(int32_t choice, int32_t rarity);

// The family asked for the first weapon crafted for a hero of the race; -1
// for none.
int32_t raceFamilyRequest(int32_t race);
// The family a hero's class asks for; a Ranger asks for the short bow when
// `rangerShortBow` (a 0.3 chance the caller drew), else the long bow. -1 for
// none.
int32_t classFamilyRequest(int32_t heroClass, bool rangerShortBow);
// Whether the class's request needs that extra chance.
bool classRequestNeedsChance(int32_t heroClass);
inline constexpr float kClassRequestChance = 0.2f;
inline constexpr float kRangerShortBowChance = 0.3f;

// value + 1, held at the int range's top (counters come from the profile).
int32_t countedUp(int32_t value);

}  // namespace crafting
}  // namespace keld
