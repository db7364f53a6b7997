// The units scene's layout: where each kind stands and for which team.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/scenes/UnitsScene.h"

namespace keld::app {
namespace {

TEST(UnitsScene, KindsFillTheGridInIdOrderFromTheFarLeftCorner) {
    struct Case {
        int32_t type;
        Vector3 centre;
    };
    const Case cases[] = {
        {1000, {-500.0f, 0.0f, -500.0f}}, {1010, {500.0f, 0.0f, -500.0f}}, {1011, {-500.0f, 0.0f, -400.0f}},
        {1060, {0.0f, 0.0f, 0.0f}},       {1120, {500.0f, 0.0f, 500.0f}},
        // Outside the grid: its centre.
        {999, {0.0f, 0.0f, 0.0f}},        {1121, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Vector3 at = unitsCellCentre(c.type);
        EXPECT_FLOAT_EQ(at.x, c.centre.x);
        EXPECT_FLOAT_EQ(at.y, c.centre.y);
        EXPECT_FLOAT_EQ(at.z, c.centre.z);
    }
}

TEST(UnitsScene, EachKindIsBuiltForItsRecordsSide) {
    struct Case {
        int32_t type;
        int32_t team;
    };
    // Undead and horde 3, the human and dwarf and elf kinds 1; an id
    // without a record 3.
    const Case cases[] = {{1000, 3}, {1043, 3}, {1054, 1}, {1096, 1}, {1105, 1}, {1010, 3}, {1097, 3}, {1121, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(unitsSceneTeam(c.type), c.team);
    }
}

TEST(UnitsScene, TheGridLiesInThePictureWithItsNearRowLowest) {
    const Vector2 farLeft = unitsScreenPixel(unitsCellCentre(1000), 1280, 720);
    const Vector2 farRight = unitsScreenPixel(unitsCellCentre(1010), 1280, 720);
    const Vector2 nearLeft = unitsScreenPixel(unitsCellCentre(1110), 1280, 720);
    const Vector2 nearRight = unitsScreenPixel(unitsCellCentre(1120), 1280, 720);
    for (const Vector2& p : {farLeft, farRight, nearLeft, nearRight}) {
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 1280.0f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 720.0f);
    }
    EXPECT_LT(farLeft.x, farRight.x);
    EXPECT_GT(nearLeft.y, farLeft.y);
    // Nearer is larger.
    EXPECT_GT(nearRight.x - nearLeft.x, farRight.x - farLeft.x);
    // Behind the camera: no point.
    const Vector2 behind = unitsScreenPixel(Vector3{0.0f, 0.0f, 5000.0f}, 1280, 720);
    EXPECT_EQ(behind.x, -1.0f);
}

}  // namespace
}  // namespace keld::app
