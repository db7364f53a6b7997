// Picking on a Model over the stand-in box (with a pick collection) and prop
// (without one): the pick box, per-mesh boxes, triangles, nearest or any hit,
// and the hit tests through the layer's camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/model/Rkm2TestSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/StandInModels.h"
#include "tools/stand_in_models/StandInProps.h"

namespace keld::testing {
namespace {

class ModelPickingTest : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        std::map<std::string, Bytes> files;
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const auto& [name, bytes] : standin::propFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        useBundle(files);
    }
    void TearDown() override {
        layer.reset();
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        Rkm2Test::TearDown();
    }
    // Down the z axis from z = 5 at (x, y).
    float cast(Model& model, float x, float y, bool anyHit, bool useLevel0, float hit[3] = nullptr) {
        const float start[3] = {x, y, 5.0f}, direction[3] = {0.0f, 0.0f, -1.0f};
        float scratch[3];
        return model.raycast(start, direction, hit ? hit : scratch, anyHit, nullptr, -1, useLevel0);
    }
    // A 3D layer whose camera shows the plane z = 0 one unit to a pixel.
    Layer3D& makeLayer() {
        layer = std::make_unique<Layer3D>();
        layer->camera->setPortraitFieldOfView(false);
        layer->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        layer->camera->updateMatrices();
        return *layer;
    }

    std::unique_ptr<Layer3D> layer;
};

// Mesh i of the prop gets a cube of half size 0.25 about x = (i - 1) * 0.7
// as its box at every key (the stand-in meshes all carry the whole box).
void spreadMeshBoxes(Model& model) {
    for (KeldModel* mesh : model.modelData->collection->meshes) {
        const float cx = float(mesh->index - 1) * 0.7f, h = 0.25f;
        for (int32_t r = 0; r < mesh->boundsCount; ++r) {
            float* lo = mesh->boundMins.data + size_t(r) * 3;
            float* hi = mesh->boundMaxs.data + size_t(r) * 3;
            lo[0] = cx - h, lo[1] = -h, lo[2] = -h;
            hi[0] = cx + h, hi[1] = h, hi[2] = h;
        }
    }
}

TEST_F(ModelPickingTest, AnyHitAnswersExactlyOne) {
    struct Row {
        const char* name;
        const char* model;
        bool pickBox;
        bool useLevel0;
    };
    const Row rows[] = {
        {"pick box", "prop.rkm2", true, false},
        {"mesh boxes", "prop.rkm2", false, false},
        {"level-0 triangles", "prop.rkm2", false, true},
        {"pick collection", "box.rkm2", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model model(row.model);
        if (row.pickBox) model.setPickBox(-1, -1, -1, 1, 1, 1);
        EXPECT_EQ(cast(model, 0.2f, 0.1f, true, row.useLevel0), 1.0f);
        float hit[3];
        const float nearest = cast(model, 0.2f, 0.1f, false, row.useLevel0, hit);
        EXPECT_NEAR(nearest, 4.0f, 0.15f) << "the front face at z = 1";
        EXPECT_NEAR(hit[2], 1.0f, 0.15f);
        EXPECT_NEAR(hit[0], 0.2f, 1e-3f);
        EXPECT_EQ(cast(model, 3.0f, 0.0f, true, row.useLevel0), -1.0f) << "beside the box";
        EXPECT_EQ(cast(model, 3.0f, 0.0f, false, row.useLevel0), -1.0f);
    }
}

TEST_F(ModelPickingTest, APickBoxHidesTheMeshes) {
    Model model("box.rkm2");
    model.setPickBox(2, -1, -1, 4, 1, 1);
    EXPECT_EQ(cast(model, 0.0f, 0.0f, false, false), -1.0f) << "the mesh is not tested";
    EXPECT_EQ(cast(model, 0.0f, 0.0f, false, true), -1.0f);
    model.lastHitTriangle = 5;
    EXPECT_NEAR(cast(model, 3.0f, 0.0f, false, false), 4.0f, 1e-3f);
    EXPECT_EQ(model.lastHitMesh, nullptr);
    EXPECT_EQ(model.lastHitTriangle, 0);
    model.clearPickBox();
    EXPECT_NEAR(cast(model, 0.0f, 0.0f, false, false), 4.0f, 0.15f);
    EXPECT_NE(model.lastHitMesh, nullptr);
}

// Turns the mesh's vertices a quarter round the y axis so that its face on
// the side `sign` (+1: +x, -1: -x) faces +z, then moves them dz along z
// (stored int16 positions, every stored frame).
void turnSideToFront(KeldModel& mesh, int sign, float dz) {
    VertexAttributeArray& p = mesh.attributes[KeldModel::kSlotPosition];
    ASSERT_EQ(p.componentType(), 2) << "int16";
    const size_t elements = size_t(p.count) * std::max<size_t>(p.storedBlocks(), 1);
    for (size_t i = 0; i < elements; ++i) {
        auto* e = reinterpret_cast<int16_t*>(p.data + i * p.elementSize);
        const int x = e[0], z = e[2];
        e[0] = int16_t(-sign * z);
        e[2] = int16_t(sign * x + int(dz * 8192.0f));
    }
}

TEST_F(ModelPickingTest, TheNearerOfTwoMeshesOnTheRaySetsTheHit) {
    Model model("prop.rkm2");
    const float front[3] = {0.2f, 0.1f, 5.0f}, down[3] = {0.0f, 0.0f, -1.0f};
    float hit[3];
    // The box's faces are shared out among its meshes: a side face of
    // another mesh than the front face's is turned to the front, half a
    // unit before it.
    ASSERT_GT(model.raycast(front, down, hit, false, nullptr, -1, true), 0.0f);
    KeldModel* frontMesh = model.lastHitMesh;
    KeldModel* sideMesh = nullptr;
    int sign = 0;
    for (int s : {1, -1}) {
        const float from[3] = {5.0f * float(s), 0.1f, 0.2f}, along[3] = {-float(s), 0.0f, 0.0f};
        if (model.raycast(from, along, hit, false, nullptr, -1, true) > 0.0f && model.lastHitMesh != frontMesh) {
            sideMesh = model.lastHitMesh;
            sign = s;
            break;
        }
    }
    ASSERT_NE(sideMesh, nullptr);
    turnSideToFront(*sideMesh, sign, 0.5f);
    const float nearest = model.raycast(front, down, hit, false, nullptr, -1, true);
    EXPECT_NEAR(nearest, 3.5f, 1e-3f);
    EXPECT_EQ(model.lastHitMesh, sideMesh);
    const int32_t triangle = model.lastHitTriangle;
    EXPECT_GE(triangle, 0);
    EXPECT_NEAR(model.raycast(front, down, hit, false, frontMesh, -1, true), 4.0f, 1e-3f) << "behind it";
    EXPECT_NEAR(model.raycast(front, down, hit, false, sideMesh, -1, true), 3.5f, 1e-3f);
    EXPECT_EQ(model.lastHitTriangle, triangle);
}

TEST_F(ModelPickingTest, WithoutAPickCollectionTheVisibleMeshesAreBoxes) {
    Model model("prop.rkm2");
    ASSERT_FALSE(model.hasPickCollection());
    spreadMeshBoxes(model);
    KeldModelCollection& meshes = *model.modelData->collection;
    // Along x from the right: the three boxes lie on the ray.
    const float start[3] = {5.0f, 0.0f, 0.0f}, direction[3] = {-2.0f, 0.0f, 0.0f};
    float hit[3];
    struct Row {
        const char* hidden;
        int32_t mesh;
        float distance;
    };
    for (const Row& row : {Row{"", 2, 5.0f - 0.95f}, Row{"body", 1, 5.0f - 0.25f}, Row{"left_arm", 0, 5.0f + 0.45f}}) {
        SCOPED_TRACE(row.hidden);
        if (*row.hidden) model.setMeshVisible(row.hidden, false);
        model.lastHitTriangle = 7;
        EXPECT_NEAR(model.raycast(start, direction, hit, false, nullptr, -1, false), row.distance, 1e-3f);
        EXPECT_EQ(model.lastHitMesh, meshes.meshes[size_t(row.mesh)]);
        EXPECT_EQ(model.lastHitTriangle, 0);
        EXPECT_NEAR(hit[0], 5.0f - row.distance, 1e-3f);
    }
    // A box scales with the model.
    model.modelScale = 2.0f;
    EXPECT_NEAR(model.raycast(start, direction, hit, false, nullptr, -1, false), 5.0f + 0.9f, 1e-3f);
}

TEST_F(ModelPickingTest, AMissClearsTheLastHit) {
    Model model("box.rkm2");
    EXPECT_GT(cast(model, 0.0f, 0.0f, false, false), 0.0f);
    ASSERT_NE(model.lastHitMesh, nullptr);
    EXPECT_EQ(cast(model, 3.0f, 0.0f, false, false), -1.0f);
    EXPECT_EQ(model.lastHitMesh, nullptr);
    EXPECT_EQ(model.lastHitTriangle, -1);
}

TEST_F(ModelPickingTest, HitPointsComeBackInWorldSpace) {
    Layer3D& world = makeLayer();
    auto* model = new Model("box.rkm2");
    world.addChild(model);
    model->setPosition(320.0f, 240.0f, 0.0f);
    model->setScale(40.0f, 40.0f, 40.0f);
    DisplayObject::flushInvalidations();
    Vector3 hit;
    const float d = model->intersectRay({330.0f, 250.0f, 100.0f}, {0.0f, 0.0f, -1.0f}, &hit, false, false);
    EXPECT_NEAR(d, 60.0f, 1.0f) << "the front face at z = 40";
    EXPECT_NEAR(hit.x, 330.0f, 1e-2f);
    EXPECT_NEAR(hit.y, 250.0f, 1e-2f);
    EXPECT_NEAR(hit.z, 40.0f, 1.0f);
    EXPECT_EQ(model->intersectRay({330.0f, 250.0f, 100.0f}, {0.0f, 0.0f, -1.0f}, nullptr, false), 1.0f);
    // Through the camera: the centre of the view shows the model.
    EXPECT_TRUE(model->hitTestPoint(nullptr, false, 320.0f, 240.0f));
    EXPECT_FALSE(model->hitTestPoint(nullptr, false, 20.0f, 20.0f));
}

TEST_F(ModelPickingTest, RecursiveTestsTakeTheNearerOfModelAndChildren) {
    Layer3D& world = makeLayer();
    auto* back = new Model("box.rkm2");
    world.addChild(back);
    back->setPosition(320.0f, 240.0f, -200.0f);
    back->setScale(40.0f, 40.0f, 40.0f);
    auto* front = new Model("box.rkm2");
    back->addChild(front);
    // In the parent's units: 100 world units nearer the camera.
    front->setPosition(0.0f, 0.0f, 2.5f);
    auto* aside = new Model("box.rkm2");
    back->addChild(aside);
    aside->setPosition(5.0f, 0.0f, 0.0f);
    DisplayObject::flushInvalidations();

    ScreenRay ray;
    const float alone = back->rayHitDistance(ray, nullptr, false, false, 320.0f, 240.0f);
    ASSERT_GT(alone, 0.0f);
    const float withChildren = back->rayHitDistance(ray, nullptr, true, false, 320.0f, 240.0f);
    EXPECT_NEAR(alone - withChildren, 100.0f, 1.0f) << "the child in front is nearer";
    EXPECT_NEAR(ray.hit.z, -200.0f + 100.0f + 40.0f, 1.0f);
    // Only a child is hit: the recursive test still finds it.
    ScreenRay side;
    const float sx = 320.0f + 200.0f * 579.4f / (579.4f + 200.0f);
    EXPECT_EQ(back->rayHitDistance(side, nullptr, false, false, sx, 240.0f), -1.0f);
    EXPECT_GT(back->rayHitDistance(side, nullptr, true, false, sx, 240.0f), 0.0f);
    EXPECT_TRUE(back->hitTestPoint(nullptr, false, sx, 240.0f));
    Vector3 hit;
    EXPECT_GT(back->intersectRay(side.start, side.direction, &hit, true), 0.0f);
    EXPECT_NEAR(hit.x, 520.0f, 45.0f);
}

}  // namespace
}  // namespace keld::testing
