// The kind table's rows of the kinds without a recipe of their own: the
// common settings only. Each kind group checks its rows in its own test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/units/KindTableCheck.h"

namespace keld {
namespace {

TEST(UnitKindTable, KindsWithoutRecipeGetTheCommonSettings) {
    std::vector<test::KindRow> rows;
    for (int32_t type : {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095, 1097, 1102}) {
        rows.push_back({type, 0, -1, 2, 1.0f, 20.0f, 40.0f, 0, {}, {"", "", ""}, 2});
    }
    test::expectKindRows(rows);
}

}  // namespace
}  // namespace keld
