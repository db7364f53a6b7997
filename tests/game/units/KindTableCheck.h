// The kind table's check: a row per unit type of what its recipe makes (race,
// targeting mode, target type, the scale before the finish's roll, radius,
// centre height, weapons, AI behaviours, body files by tier, synchronised
// draws), checked on units built without a record at levels 1, 3 and 5.
// Each kind group checks its own rows with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/combat/UnitAI.h"
#include "tests/support/UnitHarness.h"

namespace keld::test {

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

inline void expectKindRows(const std::vector<KindRow>& rows, int32_t seed = 2133) {
    UnitHarness h{seed};
    for (const KindRow& row : rows) {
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

}  // namespace keld::test
