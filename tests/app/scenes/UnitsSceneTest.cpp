// The units scene's layout: where each kind stands and for which team; and
// the scene started in-process (nothing drawn): every kind built at the
// scene's level for its team, as a lone build of it after the scene's seed,
// and never updated while the frames run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/scenes/AppScenes.h"
#include "app/scenes/HeadlessSceneTest.h"
#include "app/scenes/UnitsScene.h"
#include "engine/core/math/Random.h"
#include "engine/scene/model/Model.h"
#include "game/units/unit/Unit.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchScenes.h"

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

template <const char* const* Name>
struct UnitsBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(*Name);
    }
};
constexpr const char* const kLevel5Name = kUnitsSceneName;

class UnitsSceneRunTest : public HeadlessSceneTest<UnitsBootUp<&kLevel5Name>> {};

TEST_F(UnitsSceneRunTest, EveryKindStandsAtTheLevelForItsTeamAndIsNeverUpdated) {
    linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    ASSERT_TRUE(plugin.startStepMode());
    auto* scene = dynamic_cast<UnitsScene*>(KeldApplication::current());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->level(), 5);
    plugin.step(3);
    using UL = UnitsSceneLayout;
    for (int32_t type = UL::kFirstType; type <= UL::kLastType; ++type) {
        SCOPED_TRACE(type);
        Unit* u = scene->unit(type);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->typeId, type);
        EXPECT_EQ(u->team, unitsSceneTeam(type));
        EXPECT_EQ(u->updateCount, 0);
        const Vector3 at = unitsCellCentre(type);
        EXPECT_FLOAT_EQ(u->x, at.x);
        EXPECT_FLOAT_EQ(u->z, at.z);
        ASSERT_NE(scene->label(type), nullptr);
        EXPECT_EQ(scene->label(type)->getText(), std::to_string(type));
    }
    // The floor is flat at 0 under every cell, corners and all.
    Model* ground = scene->ground();
    ASSERT_NE(ground, nullptr);
    DisplayObject::flushInvalidations();
    const float half = 0.5f * UL::kSpacing;
    for (int32_t type = UL::kFirstType; type <= UL::kLastType; ++type) {
        SCOPED_TRACE(type);
        const Vector3 c = unitsCellCentre(type);
        for (const Vector2 d : {Vector2{0.0f, 0.0f}, Vector2{-half, -half}, Vector2{half, half}}) {
            const Vector3 above{c.x + d.x, 500.0f, c.z + d.y};
            Vector3 hit;
            ASSERT_GT(ground->intersectRay(above, Vector3{0.0f, -1.0f, 0.0f}, &hit, false), 0.0f);
            EXPECT_NEAR(hit.y, 0.0f, 0.01f);
        }
    }
    // The kinds take their records' level.
    for (const int32_t type : {1000, 1054, 1096, 1105}) EXPECT_EQ(scene->unit(type)->level, 5) << type;
    // Each kind drew from streams seeded afresh: its scale is a lone build's.
    for (const int32_t type : {1000, 1061, 1120}) {
        SCOPED_TRACE(type);
        seedRandom(UL::kSeed);
        seedLocalRandom(UL::kSeed);
        auto* lone = new Unit(type, unitsSceneTeam(type), 0);
        EXPECT_FLOAT_EQ(scene->unit(type)->unitScale, lone->unitScale);
        EXPECT_EQ(scene->unit(type)->mirrored, lone->mirrored);
        lone->destroy();
    }
    plugin.stopStepMode();
}

}  // namespace
}  // namespace keld::app
