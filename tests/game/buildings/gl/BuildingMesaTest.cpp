// A castle front drawn on Mesa through the effects kit's 3D layer (128 x
// 128, mid grey, one sun, the camera high in front): a gate between two
// plain wall sections, a cannon tower and a ballista tower before them. The
// walls, the gate's towers and the turrets on their bases stand out from
// the grey, the lit stone is warm, and the sky and ground stay bare. The
// picture is kept as an artifact.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "tests/game/effects/gl/EffectMesaTest.h"
#include "tests/support/GameDoubles.h"
#include "tools/combat_models/BuildingModels.h"

namespace keld::testing {
namespace {

constexpr float kCastleCameraHeight = 420.0f;
constexpr float kCastleCameraDistance = 760.0f;
constexpr float kCastleLookHeight = 60.0f;
constexpr float kCastleFarDistance = 5000.0f;

class BuildingMesaTest : public EffectMesaTest {
protected:
    BuildingMesaTest() : EffectMesaTest("buildings") {}
    ~BuildingMesaTest() override {
        for (SVData* r : records_) r->destroy();
    }
    SVData* record(int32_t kind, int32_t level, int32_t index) {
        auto* r = new SVData(kind);
        r->recordKind = SVData::RecordKind::kBuilding;
        r->level = level;
        r->addIntProperty("buildingIndex", index);
        r->addIntProperty("modelSubType", kind == Building::kWall ? 3 : 5);
        records_.push_back(r);
        return r;
    }
    test::TestGameState state_;

private:
    std::vector<SVData*> records_;
};

INSTANTIATE_TEST_SUITE_P(Versions, BuildingMesaTest, ::testing::Values(30), versionName);

TEST_P(BuildingMesaTest, AGateBetweenWallsWithTwoTowersBeforeThem) {
    EffectKit& k = makeKit();
    auto* sun = new Light(Light::Directional);
    sun->direction[0] = 0.0f, sun->direction[1] = -0.6f, sun->direction[2] = -0.8f;
    sun->setCastsShadows(false);
    k.layer3D().addLight(sun);
    Camera* camera = k.layer3D().camera;
    const float pitch =
        std::atan2(kCastleCameraHeight - kCastleLookHeight, kCastleCameraDistance) * 180.0f / 3.14159265f;
    camera->setPosition(0.0f, kCastleCameraHeight, kCastleCameraDistance);
    camera->setRotation(pitch, 0.0f, 0.0f);
    // The castle stands well inside the fog's end.
    camera->setFarDistance(kCastleFarDistance);
    camera->updateMatrices();

    const float w = combatmodels::kWallWidth;
    auto* gate = k.add(new Building(record(Building::kWall, 6, 0), 1), 0.0f, 0.0f, 0.0f);
    auto* left = k.add(new Building(record(Building::kWall, 6, 1), 1), -w, 0.0f, 0.0f);
    auto* right = k.add(new Building(record(Building::kWall, 6, 2), 1), w, 0.0f, 0.0f);
    auto* cannon = k.add(new Building(record(Building::kCannonTower, 1, 1), 1), -150.0f, 0.0f, 170.0f);
    auto* ballista = k.add(new Building(record(Building::kBallistaTower, 1, 1), 1), 150.0f, 0.0f, 170.0f);
    // The kit's sun casts no shadow maps: the towers' casting is left out.
    for (Building* t : {cannon, ballista}) {
        t->setCastsShadows(false, true);
        t->setReceivesShadows(false, true);
    }
    ASSERT_TRUE(gate->gate);
    EXPECT_EQ(gate->bodyModelName(), "gate2.rkm2");
    EXPECT_EQ(left->bodyModelName(), "wall5.rkm2");

    const Bytes pixels = frameAfter(2, "castle_front");
    // The feet of the walls and of the gate's towers stand out from the grey.
    for (float x : {-w, w, -70.0f, 70.0f}) {
        EXPECT_GT(std::abs(meanAt(pixels, x, 20.0f, 45.0f, 1).sum() - kEffectBare), 30.0f) << x;
    }
    // The left wall's foot, lit: stone, warmer than the grey.
    const MeanColour stone = meanAt(pixels, -w, 20.0f, 45.0f, 1);
    EXPECT_GT(stone.r, stone.b + 8.0f);
    // The wall stands up to its battlements: nothing of the grey shows there.
    EXPECT_GT(std::abs(meanAt(pixels, -w, 120.0f, 21.0f, 1).sum() - kEffectBare), 60.0f);
    // Stone up there too, as at its foot: a texture that covered only part of
    // what the faces sample would leave them black.
    EXPECT_GT(meanAt(pixels, -w, 120.0f, 21.0f, 1).sum(), 200.0f);
    // Each turret on its base, above the swivel.
    for (Building* t : {cannon, ballista}) {
        EXPECT_GT(std::abs(meanAt(pixels, t->x, combatmodels::kTowerBaseHeight + 20.0f, t->z, 1).sum() - kEffectBare),
                  30.0f)
            << t->typeId;
    }
    // The sky above the castle and the ground before it: bare.
    EXPECT_NEAR(meanColour(pixels, 4, 4, 2).sum(), kEffectBare, 6.0f);
    EXPECT_NEAR(meanColour(pixels, kEffectSide / 2, kEffectSide - 5, 2).sum(), kEffectBare, 6.0f);
    for (Building* b : {gate, left, right, cannon, ballista}) b->destroy();
}

}  // namespace
}  // namespace keld::testing
