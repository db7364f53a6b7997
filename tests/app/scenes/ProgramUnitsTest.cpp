// The program's pictures of every unit kind (--scene units and units-1,
// 1280 x 720, their folder and name head in KELD_UNITS_PNGS), read cell by
// cell: a kind without a recipe leaves its cell to the ground, every other
// kind stands in its cell; between level 5 and level 1 the cells of the
// kinds whose content changes with the level differ and all others are
// pixel-equal. Both pictures stay in test-artifacts for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/scenes/UnitsScene.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/scene/model/Model.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/units/UnitTable.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/units/unit/Unit.h"
#include "support/ProgramPicture.h"
#include "SkarnveldProgramPath.h"

namespace keld::testing {
namespace {

using UL = app::UnitsSceneLayout;

// Screen boxes of a kind's cell. Body: a little either side of the cell's
// centre, from the ground to some way up, clear of the labels (in front of
// the centres). Cell: as far as a unit of the scene reaches, short of the
// neighbours' units.
struct CellBox {
    int left, top, right, bottom;
};

CellBox screenBox(int32_t type, float halfWidth, float height, int width, int picHeight) {
    const Vector3 c = app::unitsCellCentre(type);
    const Vector2 foot = app::unitsScreenPixel(c, width, picHeight);
    const Vector2 head = app::unitsScreenPixel(Vector3{c.x, c.y + height, c.z}, width, picHeight);
    const Vector2 side = app::unitsScreenPixel(Vector3{c.x + halfWidth, c.y, c.z}, width, picHeight);
    const int half = int(side.x - foot.x);
    return CellBox{int(foot.x) - half, int(head.y), int(foot.x) + half, int(foot.y) + 1};
}
CellBox bodyBox(int32_t type, int width, int height) { return screenBox(type, 14.0f, 20.0f, width, height); }
CellBox cellBox(int32_t type, int width, int height) { return screenBox(type, 25.0f, 44.0f, width, height); }

// Pixels of the box that stand out from their right and lower neighbours:
// the ground is smooth at this distance, a body's edges are not.
int edgePixels(const Picture& p, const CellBox& b) {
    int count = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            const uint8_t* here = p.at(x, y);
            const uint8_t* right = p.at(x + 1, y);
            const uint8_t* below = p.at(x, y + 1);
            int step = 0;
            for (int c = 0; c < 3; ++c) step += std::abs(int(here[c]) - int(right[c])) + std::abs(int(here[c]) - int(below[c]));
            if (step > 60) ++count;
        }
    }
    return count;
}

bool boxesEqual(const Picture& a, const Picture& b, const CellBox& box) {
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) return false;
        }
    }
    return true;
}


// What a kind's construction asks of the bundle at the level (found or
// not): its model files, and everything that decides their look (models,
// the points they hang on, sub-meshes, texture variants).
struct ContentAsked {
    std::set<std::string> models;
    std::set<std::string> look;
};

// The models under the object with the meshes each shows or hides: a tier
// may only show or hide a mesh.
void addShownMeshes(DisplayObject& o, std::set<std::string>& look) {
    if (auto* model = dynamic_cast<Model*>(&o)) {
        for (const auto& [mesh, settings] : model->meshSettings) {
            look.insert("mesh " + model->modelName + " " + mesh + (settings.visible ? " shown" : " hidden"));
        }
    }
    for (int32_t i = 0; i < o.getNumChildren(); ++i) {
        if (DisplayObject* child = o.getChildAt(i)) addShownMeshes(*child, look);
    }
}

ContentAsked contentAsked(int32_t type, int32_t level) {
    app::UnitLevelRecords records(level);
    IGameState* before = &gameState();
    setGameState(&records);
    setLogSink([](const std::string&) {});
    UnitContentLog::reset();
    // A kind may pick its looks from the local stream (the skeleton knight's
    // shield): both levels draw the same, so only the level tells them apart.
    const int32_t seedBefore = getLocalRandomSeed();
    seedLocalRandom(0);
    auto* unit = new Unit(type, app::unitsSceneTeam(type), 0);
    ContentAsked asked;
    addShownMeshes(*unit, asked.look);
    unit->destroy();
    deleteDeferredObjects();
    using Kind = UnitContentLog::Kind;
    for (const auto& [kind, byWhere] : UnitContentLog::manifest()) {
        if (kind == Kind::Animation || kind == Kind::Sound) continue;
        for (const auto& [where, names] : byWhere) {
            for (const std::string& name : names) {
                if (kind == Kind::Model) asked.models.insert(name);
                asked.look.insert(std::string(UnitContentLog::kindName(kind)) + " " + where + " " + name);
            }
        }
    }
    UnitContentLog::reset();
    seedLocalRandom(seedBefore);
    setLogSink(nullptr);
    setGameState(before);
    return asked;
}

// What one level asks that the other does not, for the failure's message.
std::string lookChange(const std::set<std::string>& five, const std::set<std::string>& one) {
    std::string out;
    for (const std::string& l : five) {
        if (!one.count(l)) out += "\n  level 5 only: " + l;
    }
    for (const std::string& l : one) {
        if (!five.count(l)) out += "\n  level 1 only: " + l;
    }
    return out;
}

TEST(ProgramUnits, EachKindStandsInItsCellAndOnlyTheTieredOnesChangeWithTheLevel) {
    const char* head = std::getenv("KELD_UNITS_PNGS");
    if (!head) GTEST_SKIP() << "run by the skarnveld_units_png ctest";
    Picture five, one;
    ASSERT_TRUE(readPicture(std::string(head) + ".png", five));
    ASSERT_TRUE(readPicture(std::string(head) + "-1.png", one));
    ASSERT_EQ(five.width(), 1280);
    ASSERT_EQ(five.height(), 720);
    ASSERT_EQ(one.width(), 1280);
    ASSERT_EQ(one.height(), 720);

    int changed = 0;
    // The kinds are built here from the program's own bundle, as the scene
    // built them: a model's meshes and variants are asked once it loads.
    const std::string rootBefore = File::resourceRoot();
    File::setResourceRoot((std::filesystem::path(KELD_SKARNVELD_PROGRAM).parent_path() / "resources").string());
    File::scanResourceRoot();
    for (int32_t type = UL::kFirstType; type <= UL::kLastType; ++type) {
        SCOPED_TRACE(type);
        const CellBox body = bodyBox(type, five.width(), five.height());
        const CellBox cell = cellBox(type, five.width(), five.height());
        for (const CellBox& box : {body, cell}) {
            ASSERT_GE(box.left, 0);
            ASSERT_GE(box.top, 0);
            ASSERT_LT(box.right + 1, five.width());
            ASSERT_LT(box.bottom + 1, five.height());
        }
        const ContentAsked atFive = contentAsked(type, 5);
        const ContentAsked atOne = contentAsked(type, 1);
        const int edges = edgePixels(five, body);
        if (!kindRecipe(type)) {
            EXPECT_EQ(edges, 0) << "only the ground";
        } else if (!atFive.models.empty()) {
            EXPECT_GE(edges, 4) << "a body in the cell";
        }
        const bool differs = !boxesEqual(five, one, cell);
        if (atFive.look == atOne.look) {
            EXPECT_FALSE(differs) << "a kind whose look does not change with the level";
        } else {
            // Every gear file looks its own: another model, mesh or variant
            // shows.
            EXPECT_TRUE(differs) << "a kind whose look changes with the level:" << lookChange(atFive.look, atOne.look);
            ++changed;
        }
    }
    File::setResourceRoot(rootBefore);
    File::scanResourceRoot();
    // The level reaches the scene.
    EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace keld::testing
