// The unit's construction: the defaults and the common finish with their
// two synchronised draws, data records (level, sounds, race, wall units),
// types without a recipe or outside the kinds, the level rules, the team
// count on destruction, and building every kind alike from one seed.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/particles/Effect.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/units/kinds/UnitLevels.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

class UnitTest : public ::testing::Test {
protected:
    test::UnitHarness h{213};

    // The two draws the finish takes, from a fresh copy of the stream.
    struct FinishDraws {
        bool mirrored;
        float scaleFactor;
    };
    static FinishDraws expectedDraws(int32_t seed) {
        seedRandom(seed);
        const float first = randomFloat(0.0f, 1.0f);
        const float second = randomFloat(0.0f, 1.0f);
        seedRandom(seed);
        return {first <= 0.2f, 0.98f + 0.04f * second};
    }
};

TEST_F(UnitTest, AKindWithoutRecipeGetsTheDefaultsAndTheFinish) {
    bool sawMirrored = false, sawPlain = false;
    for (int32_t seed = 1; seed <= 24; ++seed) {
        const FinishDraws want = expectedDraws(seed);
        const int32_t before = syncRandomDrawCount();
        Unit* u = h.build(1010, 3, 1, false);
        ASSERT_EQ(syncRandomDrawCount() - before, 2) << "seed " << seed;
        EXPECT_EQ(u->mirrored != 0, want.mirrored) << "seed " << seed;
        EXPECT_NEAR(u->unitScale, want.scaleFactor, 1e-6f) << "seed " << seed;
        (u->mirrored ? sawMirrored : sawPlain) = true;
        if (seed > 1) {
            u->destroy();
            continue;
        }
        EXPECT_EQ(u->getClassName(), "Unit");
        EXPECT_EQ(u->typeId, 1010);
        EXPECT_EQ(u->team, 3);
        EXPECT_EQ(u->targetingMode, -1);
        // Worked out before the roll: 40 x a scale of 1.
        EXPECT_FLOAT_EQ(u->centerOffset[1], 40.0f);
        EXPECT_FLOAT_EQ(u->radius, 20.0f);
        EXPECT_EQ(u->getIntProperty("occupySpace"), 2);
        EXPECT_EQ(u->getIntProperty("modelType"), 1);
        EXPECT_EQ(u->getIntProperty("modelSubType"), 1);
        EXPECT_EQ(u->getIntProperty("targetType"), 2);
        EXPECT_EQ(u->showHealthBar, 1);
        EXPECT_FLOAT_EQ(u->healthBarSize, 6.0f);
        EXPECT_FLOAT_EQ(u->healthBarRange, 400.0f);
        EXPECT_EQ(u->healthBarNamed, 0);
        EXPECT_TRUE(u->displayName.empty());
        EXPECT_FLOAT_EQ(u->attackShoutChance, 0.5f);
        EXPECT_EQ(u->unlimitedStamina, 1);
        EXPECT_EQ(u->strikeTargetOnly, 1);
        EXPECT_EQ(u->pushesCrowd, 1);
        EXPECT_EQ(u->pushableByAllies, 1);
        EXPECT_EQ(u->prefersWalls, 0);
        EXPECT_EQ(u->playerOwner, 0);
        u->destroy();
    }
    EXPECT_TRUE(sawMirrored && sawPlain);
}

TEST_F(UnitTest, TypesOutsideTheKindsBuildPlainCombatants) {
    // 1127 has a record but no recipe.
    for (int32_t type : {-1, 999, 1121, 1127, 2000, INT_MAX, INT_MIN}) {
        const int32_t before = syncRandomDrawCount();
        Unit* u = h.build(type, 3, 2, type == 1127);
        EXPECT_EQ(syncRandomDrawCount() - before, 2) << type;
        EXPECT_EQ(u->typeId, type);
        EXPECT_EQ(u->targetingMode, -1) << type;
        EXPECT_EQ(u->targetTypeId, 2) << type;
        EXPECT_GT(u->centerOffset[1], 0.0f) << type;
        EXPECT_EQ(u->level, type == 1127 ? 2 : 1) << type;
        u->destroy();
    }
    EXPECT_EQ(kindRecipe(INT_MAX), nullptr);
    EXPECT_EQ(kindRecipe(INT_MIN), nullptr);
}

TEST_F(UnitTest, TheRecordGivesLevelRaceSoundsAndTheWallUnitMark) {
    struct Row {
        const char* name;
        int32_t category, race;
        int32_t targetType;
        float centre;
    };
    for (const Row& row : {Row{"wall unit, dwarf", 1, 1, 3, 30.0f}, Row{"wall unit, human", 1, 0, 3, 40.0f},
                           Row{"ground unit, dwarf", 0, 1, 2, 30.0f}}) {
        UnitData* record = h.record(1010, 3, 4);
        record->category = row.category;
        record->race = row.race;
        record->sounds = {"voice_a.wav", "voice_b.wav"};
        Unit* u = Unit::create(1010, 3, 0);
        EXPECT_EQ(u->targetTypeId, row.targetType) << row.name;
        EXPECT_EQ(u->raceTypeId, row.race) << row.name;
        EXPECT_FLOAT_EQ(u->centerOffset[1], row.centre) << row.name;
        EXPECT_EQ(u->level, 4) << row.name;
        EXPECT_EQ(u->contentRecord.get(), record) << row.name;
        EXPECT_EQ(u->dataSounds, record->sounds) << row.name;
        // No voices of its own: the record's.
        EXPECT_EQ(u->attackShouts, record->sounds) << row.name;
        u->destroy();
    }
}

// A recipe for one test: the row's fields through the builder, in the
// kind's place of the table while it lives.
struct FinishInputs {
    std::vector<int32_t> criteria;
    int32_t mode = -1;
    bool wallRequest = false;
    float voiceChance = 0.5f;
    float scale = 1.0f;
    int32_t race = 0;
    bool gun = false;
    bool ranged = false;
};
FinishInputs gFinishInputs;

void finishInputsRecipe(KindBuilder& b) {
    const FinishInputs& in = gFinishInputs;
    // On, so that the finish's clearing shows.
    if (b.model().movement) b.model().movement->strictSpots = 1;
    b.targetingMode(in.mode);
    for (int32_t code : in.criteria) b.targetPriority(code);
    if (in.wallRequest) b.wallUnit();
    b.attackSoundChance(in.voiceChance);
    b.scale(in.scale);
    b.race(in.race);
    SVWeapon* w = b.weapon();
    if (in.ranged) {
        w->range = 600.0f;
        w->projectileType = in.gun ? 810 : 801;
    } else {
        b.meleeArc(w, false, 90.0f);
    }
    b.addWeapon(w);
}

class TestRecipe {
public:
    TestRecipe(int32_t type, KindRecipe recipe) : type_(type), kept_(replaceKindRecipe(type, recipe)) {}
    ~TestRecipe() { replaceKindRecipe(type_, kept_); }
    TestRecipe(const TestRecipe&) = delete;
    TestRecipe& operator=(const TestRecipe&) = delete;

private:
    int32_t type_;
    KindRecipe kept_;
};

TEST_F(UnitTest, TheFinishReadsWhatTheRecipeWrote) {
    struct Row {
        const char* name;
        FinishInputs in;
        int32_t wantMode, wantTargetType;
        bool wantPrefersWalls, wantVoices, wantGun, strictSpots;
        float wantCentre;
    };
    const std::vector<Row> rows = {
        {"criteria make mode 16", {{0, 12}, 13}, 16, 2, true, true, false, true, 40.0f},
        {"criteria without 12", {{0, 1}, 12}, 16, 2, false, true, false, true, 40.0f},
        {"mode 12 alone", {{}, 12}, 12, 2, true, true, false, true, 40.0f},
        {"a wall request", {{}, -1, true}, -1, 3, false, true, false, true, 40.0f},
        {"no voice chance: no voices copied", {{}, -1, false, 0.0f}, -1, 2, false, false, false, true, 40.0f},
        {"a dwarf of scale 1.4", {{}, -1, false, 0.5f, 1.4f, 1}, -1, 2, false, true, false, true, 42.0f},
        {"a bow", {{}, -1, false, 0.5f, 1.0f, 0, false, true}, -1, 2, false, true, false, false, 40.0f},
        {"a gun", {{}, -1, false, 0.5f, 1.0f, 0, true, true}, -1, 2, false, true, true, false, 40.0f},
    };
    TestRecipe recipe(1000, &finishInputsRecipe);
    UnitData* record = h.record(1000, 3, 1);
    record->sounds = {"voice_a.wav"};
    for (const Row& row : rows) {
        gFinishInputs = row.in;
        const int32_t before = syncRandomDrawCount();
        Unit* u = Unit::create(1000, 3, 0);
        EXPECT_EQ(syncRandomDrawCount() - before, 2) << row.name;
        EXPECT_EQ(u->targetingMode, row.wantMode) << row.name;
        EXPECT_EQ(u->targetTypeId, row.wantTargetType) << row.name;
        EXPECT_EQ(u->prefersWalls != 0, row.wantPrefersWalls) << row.name;
        EXPECT_EQ(!u->attackShouts.empty(), row.wantVoices) << row.name;
        EXPECT_EQ(u->hasGunPowderWeapon != 0, row.wantGun) << row.name;
        ASSERT_NE(u->movement, nullptr);
        EXPECT_EQ(u->movement->strictSpots != 0, row.strictSpots) << row.name;
        // Before the final roll.
        EXPECT_NEAR(u->centerOffset[1], row.wantCentre, 1e-4f) << row.name;
        u->destroy();
    }
}

TEST(KindRecipeTable, TenKindsHaveNoRecipe) {
    const std::vector<int32_t> without = {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095, 1097, 1102};
    int32_t with = 0;
    for (int32_t type = 999; type <= 1121; ++type) {
        const bool listed = std::find(without.begin(), without.end(), type) != without.end();
        const bool inRange = type >= 1000 && type <= 1120;
        EXPECT_EQ(kindRecipe(type) != nullptr, inRange && !listed) << type;
        with += kindRecipe(type) != nullptr;
    }
    EXPECT_EQ(with, 111);
    // A replaced row answers the old recipe and takes it back.
    const KindRecipe kept = replaceKindRecipe(1000, nullptr);
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(kindRecipe(1000), nullptr);
    EXPECT_EQ(replaceKindRecipe(1000, kept), nullptr);
    EXPECT_EQ(kindRecipe(1000), kept);
    EXPECT_EQ(replaceKindRecipe(1121, kept), nullptr);
    EXPECT_EQ(kindRecipe(1121), nullptr);
}

TEST(UnitLevels, CooldownStepAndTiers) {
    struct Row {
        int32_t level;
        float fourLessStep;
        int32_t tier;
    };
    for (const Row& row : {Row{1, 4.0f, 1}, Row{2, 3.5f, 1}, Row{3, 3.0f, 2}, Row{4, 2.5f, 2}, Row{5, 2.0f, 3},
                           Row{6, 1.5f, 3}, Row{100, 1.5f, 3}, Row{INT_MAX, 1.5f, 3}, Row{0, 4.5f, 0},
                           Row{-1, 5.0f, 0}, Row{INT_MIN, 4.0f + 0.5f * 2147483649.0f, 0}}) {
        EXPECT_FLOAT_EQ(float(4.0 - levelCooldownStep(row.level)), row.fourLessStep) << row.level;
        EXPECT_EQ(unitTier(row.level), row.tier) << row.level;
    }
}

TEST_F(UnitTest, DestructionGivesBackOnlyACountSpawningTook) {
    GameTeam side(3, true);
    side.addPlayer(1);
    side.unitCounts[1010] = 2;
    side.getPlayer(1)->unitCounts[1010] = 1;
    h.state.teams[3] = &side;
    struct Row {
        const char* name;
        int32_t owner;
        bool counted, released;
        int32_t teamCount, playerCount;
    };
    for (const Row& row : {Row{"never spawned", 0, false, false, 2, 1},
                           Row{"a player's, never spawned", 1, false, false, 2, 1},
                           Row{"counted and already released", 0, true, true, 2, 1},
                           Row{"counted", 0, true, false, 1, 1}, Row{"a player's, counted", 1, true, false, 2, 0}}) {
        side.unitCounts[1010] = 2;
        side.getPlayer(1)->unitCounts[1010] = 1;
        Unit* u = Unit::create(1010, 3, row.owner);
        u->teamCounted = row.counted;
        u->teamCountReleased = row.released;
        u->destroy();
        deleteDeferredObjects();
        EXPECT_EQ(side.unitCounts[1010], row.teamCount) << row.name;
        EXPECT_EQ(side.getPlayer(1)->unitCounts[1010], row.playerCount) << row.name;
    }
    h.state.teams.erase(3);
}

TEST_F(UnitTest, TheAbilityEffectStopsAtCleanUp) {
    Unit* u = h.build(1010, 3, 1, false);
    auto* flame = new Effect(1.0f, 1.0f);
    h.world().addChild(flame);
    flame->play(0.0f);
    u->abilityEffect.reset(flame);
    u->cleanUp();
    EXPECT_EQ(u->abilityEffect.get(), nullptr);
    EXPECT_TRUE(flame->isStopping(true));
    u->destroy();
}

TEST_F(UnitTest, EveryKindBuildsAlikeFromOneSeed) {
    const auto buildAll = [&](bool localDrawBetween) {
        seedRandom(77);
        std::string digest;
        for (int32_t type = 1000; type <= 1120; ++type) {
            Unit* u = h.build(type, type % 2 == 0 ? 1 : 3, 5, true);
            digest += test::UnitHarness::digest(*u);
            u->destroy();
            if (localDrawBetween) localRandomFloat(0.0f, 1.0f);
        }
        deleteDeferredObjects();
        return std::make_pair(digest, syncRandomDrawCount());
    };
    const auto first = buildAll(false);
    const auto second = buildAll(true);
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    // The finish's two draws each, and the kinds' own rolls: the skeleton
    // warrior's fast roll, the runner's targeting and fast rolls, and the
    // targeting rolls of three horde kinds, the berzerker and the swordsman.
    const int32_t rolledKinds[] = {1035, 1037, 1049, 1116, 1118};
    EXPECT_EQ(first.second, 2 * 121 + 1 + 2 + int32_t(std::size(rolledKinds)));
}

// The stats kinds' recipes write over their records'.
const std::set<std::pair<int32_t, std::string>> kRecipeWrittenStats = {
    {1000, "speedStat"}, {1001, "speedStat"}, {1001, "rangedDamageReductionPercent"},
    {1015, "speedStat"}, {1024, "rangedDamageReductionPercent"},
    {1031, "speedStat"}, {1032, "speedStat"}, {1033, "speedStat"}, {1050, "rangedDamageReductionPercent"},
    {1056, "rangedDamageReductionPercent"},
    {1077, "rangedDamageReductionPercent"}, {1079, "rangedDamageReductionPercent"},
    {1080, "explosiveDamageReductionPercent"}, {1086, "explosiveDamageReductionPercent"},
    {1106, "rangedDamageReductionPercent"}, {1116, "rangedDamageReductionPercent"},
    {1116, "meleeDamageReductionPercent"}, {1118, "meleeDamageReductionPercent"}, {1120, "rangedDamageReductionPercent"},
};

// One pass over every kind at levels 1 to 6 with its record: each content
// name the recipe used is there, and each stat is the record's (within the
// unit's own limits) but those the recipe writes.
TEST_F(UnitTest, EveryKindAtEachLevelFindsItsContentAndTakesTheRecordsStats) {
    test::UnitHarness::linkBundleSounds();
    // Stats a recipe writes over the record's (its kind group's tests check them).
    for (int32_t type = 1000; type <= 1120; ++type) {
        for (int32_t level = 1; level <= 6; ++level) {
            UnitData* record = h.record(type, 3, level);
            Unit* u = Unit::create(type, 3, 0);
            EXPECT_EQ(u->level, level) << type;
            for (const auto& [name, storage] : record->statStorage) {
                if (!storage || kRecipeWrittenStats.count({type, name})) continue;
                const float want = std::clamp(record->getStat(name), u->getStatMin(name), u->getStatMax(name));
                EXPECT_FLOAT_EQ(u->getStat(name), want) << type << " level " << level << " " << name;
            }
            u->destroy();
        }
    }
    EXPECT_EQ(UnitContentLog::missCount(), 0);
    for (const std::string& miss : UnitContentLog::misses()) ADD_FAILURE() << miss;
}

}  // namespace
}  // namespace keld
