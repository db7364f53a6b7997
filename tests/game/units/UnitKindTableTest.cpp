// The kind table: a row per unit type of what its recipe makes (race,
// targeting mode, target type, the scale before the finish's roll, radius,
// centre height, weapons, AI behaviours, body files by tier, synchronised
// draws), checked on units built without a record at level 1. The kinds
// without a recipe of their own have their rows here; each kind group adds
// the rows of its kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/combat/UnitAI.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

struct KindRow {
    int32_t type;
    int32_t race;
    int32_t mode;
    int32_t targetType;
    float preRollScale;
    float radius;
    float centre;
    size_t weapons;
    std::vector<int32_t> ais;
    // The body at tiers 1, 2 and 3 (empty: none).
    const char* bodies[3];
    int32_t draws;
};

// The kinds that get the common settings only.
const std::vector<KindRow>& kindRows() {
    static const std::vector<KindRow> rows = [] {
        std::vector<KindRow> out;
        for (int32_t type : {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095, 1097, 1102}) {
            out.push_back({type, 0, -1, 2, 1.0f, 20.0f, 40.0f, 0, {}, {"", "", ""}, 2});
        }
        return out;
    }();
    return rows;
}

TEST(UnitKindTable, EachKindMakesItsRow) {
    test::UnitHarness h{2133};
    for (const KindRow& row : kindRows()) {
        for (int32_t tier = 1; tier <= 3; ++tier) {
            const int32_t level = 2 * tier - 1;
            const int32_t before = syncRandomDrawCount();
            Unit* u = h.build(row.type, 3, level, false);
            EXPECT_EQ(syncRandomDrawCount() - before, row.draws) << row.type;
            EXPECT_EQ(u->raceTypeId, row.race) << row.type;
            EXPECT_EQ(u->targetingMode, row.mode) << row.type;
            EXPECT_EQ(u->targetTypeId, row.targetType) << row.type;
            // The roll scales by 0.98 to 1.02.
            EXPECT_GE(u->unitScale, row.preRollScale * 0.98f - 1e-6f) << row.type;
            EXPECT_LE(u->unitScale, row.preRollScale * 1.02f + 1e-6f) << row.type;
            EXPECT_FLOAT_EQ(u->radius, row.radius) << row.type;
            EXPECT_FLOAT_EQ(u->centerOffset[1], row.centre) << row.type;
            EXPECT_EQ(u->weapons.size(), row.weapons) << row.type;
            std::vector<int32_t> ais;
            for (UnitAI* ai : u->ais) ais.push_back(ai->type);
            EXPECT_EQ(ais, row.ais) << row.type;
            EXPECT_EQ(u->modelName, row.bodies[tier - 1]) << row.type << " tier " << tier;
            u->destroy();
        }
    }
}

}  // namespace
}  // namespace keld
