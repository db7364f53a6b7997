// The stand-in gear models: every file of the item tables built twice is the
// same model, keeps the meshes and points its row names, stays on the body's
// scale, and the files wear tints spread over the whole grid; the race
// bodies hold it where it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "tools/item_models/ItemModels.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld {
namespace {

std::unique_ptr<Rkm2Collection> gear(const itemmodels::ItemModel& model) {
    auto c = standin::build::newCollection(model.file, 1024.0f);
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    standin::build::addMaterial(*c, "skin");
    itemmodels::addGearShape(*c, model);
    return c;
}

TEST(StandInGear, EachFileIsOneModelWithItsRowsMeshesAndPointsOnTheBodysScale) {
    for (const itemmodels::ItemModel& model : itemmodels::itemModels()) {
        SCOPED_TRACE(model.file);
        const auto c = gear(model);
        ASSERT_EQ(c->meshes.size(), model.meshes.size());
        for (size_t m = 0; m < model.meshes.size(); ++m) {
            const KeldModel& mesh = *c->meshes[m];
            EXPECT_EQ(mesh.name, model.meshes[m]);
            // Every box of the mesh about its place, standing on it, small
            // beside a body 4 across and 12 high.
            const auto* p = reinterpret_cast<const int16_t*>(mesh.attributes[KeldModel::kSlotPosition].data);
            ASSERT_NE(p, nullptr);
            float lowest = 0.0f, highest = 0.0f, across = 0.0f;
            for (int32_t v = 0; v < mesh.vertexCount; ++v) {
                const float y = float(p[v * 3 + 1]) / c->positionScale;
                lowest = v == 0 ? y : std::min(lowest, y);
                highest = std::max(highest, y);
                across = std::max(across, std::abs(float(p[v * 3]) / c->positionScale - float(m)));
            }
            EXPECT_NEAR(lowest, 0.0f, 0.01f) << mesh.name;
            EXPECT_LE(highest, 2.2f) << mesh.name;
            EXPECT_LE(across, 1.6f) << mesh.name;
        }
        EXPECT_EQ(c->dummyNames, model.points);
        EXPECT_EQ(c->writeToBytes(), gear(model)->writeToBytes()) << "the same name, the same model";
    }
}

TEST(StandInGear, TheFilesTintsSpreadOverTheGrid) {
    std::set<std::pair<int, int>> cells;
    for (const itemmodels::ItemModel& model : itemmodels::itemModels()) {
        const auto c = gear(model);
        const auto* uv = reinterpret_cast<const float*>(c->meshes[0]->attributes[KeldModel::kSlotUv].data);
        ASSERT_NE(uv, nullptr);
        // The first box's uvs lie in one cell of the 8 x 8 grid.
        cells.insert({int(uv[0] * 8.0f), int(uv[1] * 8.0f)});
    }
    EXPECT_GE(cells.size(), 48u) << "files in most of the 64 tints";
}

// The gear hangs on the race body's bones: each outside the trunk (4 x 10
// x 2 about the feet) and the head above it, where what it holds shows.
TEST(StandInGear, TheRaceBodysGearBonesLieOutsideItsBoxes) {
    Rkm2Collection body;
    body.positionScale = 1024.0f;
    body.setTimeline(1, 1);
    body.timeline.frameOfKey = {0};
    itemmodels::addRaceBodyShape(body);
    for (const std::string& bone : itemmodels::boneNames()) {
        SCOPED_TRACE(bone);
        const auto at = std::find(body.dummyNames.begin(), body.dummyNames.end(), bone);
        ASSERT_NE(at, body.dummyNames.end());
        const std::array<float, 3> p = body.dummyPositions[size_t(at - body.dummyNames.begin())][0];
        const bool inTrunk = std::abs(p[0]) < 2.0f && p[1] < 10.0f && std::abs(p[2]) < 1.0f;
        const bool inHead = std::abs(p[0]) < 1.0f && p[1] < 12.0f && std::abs(p[2]) < 1.0f;
        EXPECT_FALSE(inTrunk || inHead) << p[0] << " " << p[1] << " " << p[2];
    }
}

}  // namespace
}  // namespace keld
