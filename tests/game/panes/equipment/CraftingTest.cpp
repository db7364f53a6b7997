// The crafting rules as tables: the rarity rows by count, purchase and New
// Game+ cycle, the raise a bought pack guarantees, the family groups and the
// requests of a hero's race and class, with the profile's out-of-range
// counters.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/app/Store.h"
#include "game/app/state/BattleRewards.h"
#include "game/panes/equipment/Crafting.h"

namespace keld {
namespace {
namespace crafting_cases {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

void expectRow(const crafting::RarityWeights& got, const crafting::RarityWeights& want, const std::string& what) {
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << what << ", rarity " << i + 1;
}

// A store whose bought products are set by the test.
struct BoughtStore : IStore {
    void buy(const std::string& suffix) { purchaseCounts[productIdPrefix + suffix] = 1; }
};

}  // namespace crafting_cases

TEST(Crafting, FirstCycleRowsFollowTheCraftCount) {
    using crafting_cases::expectRow;
    struct Case {
        int32_t n;
        crafting::RarityWeights want;
    };
    const Case cases[] = {
        {0, {0.85f, 0.15f, 0, 0, 0, 0}},
        {7, {0.85f, 0.15f, 0, 0, 0, 0}},
        {8, {0.75f, 0.20f, 0.05f, 0, 0, 0}},
        {16, {0.68f, 0.20f, 0.10f, 0.02f, 0, 0}},
        {22, {0.68f, 0.20f, 0.10f, 0.02f, 0, 0}},
        {23, {0.64f, 0.20f, 0.10f, 0.05f, 0.01f, 0}},
        {31, {0.55f, 0.23f, 0.13f, 0.07f, 0.02f, 0}},
        {100, {0.55f, 0.23f, 0.13f, 0.07f, 0.02f, 0}},
        {101, {0.37f, 0.30f, 0.20f, 0.10f, 0.03f, 0}},
        // Counters from a damaged profile: the nearest row.
        {-5, {0.85f, 0.15f, 0, 0, 0, 0}},
        {crafting_cases::kMin, {0.85f, 0.15f, 0, 0, 0, 0}},
        {crafting_cases::kMax, {0.37f, 0.30f, 0.20f, 0.10f, 0.03f, 0}},
    };
    for (const Case& c : cases) expectRow(crafting::craftRarityWeights(c.n, 0, false), c.want, "n " + std::to_string(c.n));
}

TEST(Crafting, APurchaseGivesTheFirstCycleItsBestRowWhateverTheCount) {
    const crafting::RarityWeights best = {0.37f, 0.30f, 0.20f, 0.10f, 0.03f, 0};
    for (int32_t n : {0, 3, 50}) crafting_cases::expectRow(crafting::craftRarityWeights(n, 0, true), best, "n");
    // New Game+ keeps its own table.
    crafting_cases::expectRow(crafting::craftRarityWeights(3, 2, true), crafting::craftRarityWeights(3, 2, false),
                              "k 2");
}

TEST(Crafting, NewGamePlusRowsLeaveOutTheLowRarities) {
    struct Case {
        int32_t k;
        crafting::RarityWeights want;
    };
    const Case cases[] = {
        {1, {0.40f, 0.25f, 0.15f, 0.10f, 0.05f, 0.05f}},
        {2, {0.30f, 0.25f, 0.15f, 0.10f, 0.10f, 0.10f}},
        {3, {0, 0.25f, 0.25f, 0.20f, 0.15f, 0.15f}},
        {4, {0, 0, 0.30f, 0.30f, 0.20f, 0.20f}},
        {5, {0, 0, 0, 0.50f, 0.25f, 0.25f}},
        {6, {0, 0, 0, 0.50f, 0.25f, 0.25f}},
        {crafting_cases::kMax, {0, 0, 0, 0.50f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        for (int32_t n : {0, 200}) {
            crafting_cases::expectRow(crafting::craftRarityWeights(n, c.k, false), c.want, "k " + std::to_string(c.k));
        }
    }
    // A negative cycle is the first playthrough.
    crafting_cases::expectRow(crafting::craftRarityWeights(0, -3, false), crafting::craftRarityWeights(0, 0, false),
                              "k -3");
}

TEST(Crafting, APackRaisesTheRollByItsFirstApplyingStep) {
    struct Case {
        int32_t tier, k, n, rolled, want;
    };
    const Case cases[] = {
        // The step of 60 needs New Game+ and 60 is no multiple of 40: 30's.
        {5, 0, 60, 2, 4},
        {5, 1, 60, 2, 6},
        {4, 0, 40, 1, 5},
        {5, 0, 20, 1, 3},
        {3, 0, 25, 2, 4},
        {3, 0, 15, 1, 3},
        {3, 0, 30, 1, 3},
        {2, 0, 40, 1, 4},
        {2, 1, 40, 1, 5},
        {2, 0, 10, 2, 3},
        // Only the 30-crystal pack: every 10th craft at least 3, a 20th
        // raised to 4 only in New Game+.
        {1, 0, 20, 2, 3},
        {1, 1, 20, 2, 4},
        {1, 0, 10, 1, 3},
        {1, 0, 11, 1, 1},
        // The very first craft is never raised.
        {5, 1, 0, 1, 1},
        // A roll at or above the floor stays.
        {5, 0, 60, 5, 5},
        {1, 0, 10, 3, 3},
        {1, 0, 10, 6, 6},
        // No pack, or none the table knows.
        {0, 0, 60, 1, 1},
        {6, 0, 60, 1, 1},
        {-1, 0, 60, 1, 1},
        // Negative counts from the profile are never a multiple here.
        {5, 0, -60, 1, 1},
        {5, 0, crafting_cases::kMin, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crafting::raisedByPack(c.tier, c.k, c.n, c.rolled), c.want)
            << "T " << c.tier << " k " << c.k << " n " << c.n << " R " << c.rolled;
    }
}

TEST(Crafting, TheTierIsTheLargestPackBought) {
    crafting_cases::BoughtStore store;
    store.productIdPrefix = "com.test.forge";
    EXPECT_EQ(crafting::largestPackTier(&store), 0);
    EXPECT_EQ(crafting::largestPackTier(nullptr), 0);
    store.buy(".crystals2");
    EXPECT_EQ(crafting::largestPackTier(&store), 2);
    store.buy(".crystals4");
    store.buy(".crystals1");
    EXPECT_EQ(crafting::largestPackTier(&store), 4);
    store.buy(".crystals5");
    EXPECT_EQ(crafting::largestPackTier(&store), 5);
    // Another prefix's packs are not this game's.
    crafting_cases::BoughtStore other;
    other.purchaseCounts["com.other.crystals5"] = 3;
    other.productIdPrefix = "com.test.forge";
    EXPECT_EQ(crafting::largestPackTier(&other), 0);
}

TEST(Crafting, ChosenGroupsWeighTheirFamilies) {
    struct Case {
        int32_t choice, rarity;
        crafting::FamilyWeights want;
    };
    const Case cases[] = {
        {3, 2, {{{{3, 0.85f}, {4, 0.15f}, {14, 0.0f}}}, 3}},
        {4, 1, {{{{3, 0.85f}, {4, 0.15f}, {14, 0.0f}}}, 3}},
        {14, 3, {{{{3, 0.85f * 0.85f}, {4, 0.15f * 0.85f}, {14, 0.15f}}}, 3}},
        {3, 5, {{{{3, 0.85f * 0.55f}, {4, 0.15f * 0.55f}, {14, 0.45f}}}, 3}},
        {5, 1, {{{{5, 0.4f}, {6, 0.6f}, {}}}, 2}},
        {6, 6, {{{{5, 0.4f}, {6, 0.6f}, {}}}, 2}},
        {7, 3, {{}, 0}},
        {-1, 3, {{}, 0}},
        {99, 3, {{}, 0}},
    };
    for (const Case& c : cases) {
        const crafting::FamilyWeights got = crafting::craftFamilyWeights(c.choice, c.rarity);
        ASSERT_EQ(got.count, c.want.count) << "choice " << c.choice;
        for (int32_t i = 0; i < got.count; ++i) {
            EXPECT_EQ(got.entries[size_t(i)].family, c.want.entries[size_t(i)].family) << "choice " << c.choice;
            EXPECT_NEAR(got.entries[size_t(i)].weight, c.want.entries[size_t(i)].weight, 1e-6)
                << "choice " << c.choice << " R " << c.rarity;
        }
    }
}

TEST(Crafting, RacesAndClassesAskForTheirFamilies) {
    EXPECT_EQ(crafting::raceFamilyRequest(0), -1);
    EXPECT_EQ(crafting::raceFamilyRequest(1), 8);
    EXPECT_EQ(crafting::raceFamilyRequest(2), 6);
    EXPECT_EQ(crafting::raceFamilyRequest(101), -1);
    struct Case {
        int32_t heroClass, plain, withChance;
    };
    // Knight, Paladin, Mage, Engineer, Berzerker, Runesmith, Ranger,
    // Grandmaster, Druid; then no class.
    const Case cases[] = {{0, -1, -1}, {1, -1, -1}, {2, 13, 13}, {3, 8, 8},   {4, 0, 0},    {5, 1, 1},
                          {6, 6, 5},   {7, -1, -1}, {8, 13, 13}, {-1, -1, -1}, {9, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(crafting::classFamilyRequest(c.heroClass, false), c.plain) << "class " << c.heroClass;
        EXPECT_EQ(crafting::classFamilyRequest(c.heroClass, true), c.withChance) << "class " << c.heroClass;
        EXPECT_EQ(crafting::classRequestNeedsChance(c.heroClass), c.heroClass == 6);
    }
}

TEST(Crafting, PricesAreTheGamesCraftCosts) {
    struct Case {
        int32_t category, choice, want;
    };
    const Case cases[] = {{0, -1, 3}, {0, 3, 5}, {0, 13, 5}, {1, -1, 3}, {1, 3, 3}, {2, -1, 3}, {3, -1, 2}, {3, 5, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(crafting::craftCost(c.category, c.choice), c.want) << c.category << " " << c.choice;
        // The pane's price is the one the rest of the game shows.
        EXPECT_EQ(crafting::craftCost(c.category, c.choice), getCraftCost(c.category, c.choice));
    }
}

TEST(Crafting, CountersStopAtTheTop) {
    EXPECT_EQ(crafting::countedUp(0), 1);
    EXPECT_EQ(crafting::countedUp(-4), -3);
    EXPECT_EQ(crafting::countedUp(crafting_cases::kMax), crafting_cases::kMax);
}

}  // namespace
}  // namespace keld
