// Billboards against their layer's camera: full and upright facing through
// the flush, less the ancestors' angles, and the pull of the pivot's depth
// toward the camera in the world matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DisplayTestSupport.h"
#include "engine/display/Layer.h"
#include "engine/scene/Camera.h"

namespace keld {
namespace {

class BillboardTest : public testing::DisplayTest {
protected:
    void SetUp() override {
        testing::DisplayTest::SetUp();
        layer = own(new Layer());
        camera = std::make_unique<Camera>(layer);
        layer->camera = camera.get();
    }
    void TearDown() override {
        testing::DisplayTest::TearDown();
        camera.reset();
    }
    // The world z axis of an object, normalised.
    static Vector3 worldZ(DisplayObject* o) {
        const float* w = o->worldMatrix();
        Vector3 z{w[8], w[9], w[10]};
        z.normalize();
        return z;
    }
    static void place(DisplayObject* o) {
        for (DisplayObject* n = o->layer; n; n = n->preorderNext) {
            n->updateWorldMatrix();
            if (n == o) break;
        }
    }

    Layer* layer = nullptr;
    std::unique_ptr<Camera> camera;
};

TEST_F(BillboardTest, FacingLessTheAncestorsAngles) {
    struct Row {
        const char* name;
        int mode;
        float ownX;
        float expectedX, expectedY;
    } rows[] = {
        // Camera (20, 30); ancestors (5, 10) and (1, 2); the layer's own
        // angles do not count.
        {"full", 2, 12.0f, 20.0f - 6.0f, 30.0f - 12.0f},
        {"upright keeps its pitch", 1, 12.0f, 12.0f, 30.0f - 12.0f},
    };
    for (const Row& row : rows) {
        layer->setRotation(7.0f, 7.0f, 0.0f);
        camera->setRotation(20.0f, 30.0f, 0.0f);
        DisplayObject* outer = make(layer);
        outer->setRotation(5.0f, 10.0f, 0.0f);
        DisplayObject* inner = make(outer);
        inner->setRotation(1.0f, 2.0f, 0.0f);
        DisplayObject* o = make(inner);
        o->setRotation(row.ownX, 0.0f, 0.0f);
        o->setBillboardMode(row.mode);
        DisplayObject::flushInvalidations();
        EXPECT_FLOAT_EQ(o->rotationX, row.expectedX) << row.name;
        EXPECT_FLOAT_EQ(o->rotationY, row.expectedY) << row.name;
        // The camera turns: the next flush follows it.
        camera->setRotation(-10.0f, 50.0f, 0.0f);
        DisplayObject::flushInvalidations();
        EXPECT_FLOAT_EQ(o->rotationY, 50.0f - 12.0f) << row.name;
        EXPECT_FLOAT_EQ(o->rotationX, row.mode == 1 ? row.ownX : -10.0f - 6.0f) << row.name;
        layer->destroyChild(outer);
        deleteDeferredObjects();
    }
}

TEST_F(BillboardTest, FacesTheCamera) {
    camera->setRotation(25.0f, -60.0f, 0.0f);
    DisplayObject* full = make(layer);
    full->setBillboardMode(2);
    DisplayObject* upright = make(layer);
    upright->setPosition(0.0f, 0.0f, -5.0f);
    upright->setBillboardMode(1);
    DisplayObject::flushInvalidations();
    place(full);
    place(upright);
    camera->updateRotation();
    const float* b = camera->rotationBasis();
    const Vector3 backward{b[2], b[5], b[8]};
    const Vector3 z = worldZ(full);
    EXPECT_NEAR(z.x, backward.x, 1e-3f);
    EXPECT_NEAR(z.y, backward.y, 1e-3f);
    EXPECT_NEAR(z.z, backward.z, 1e-3f);
    // Upright: level, turned toward the camera about y only.
    Vector3 level{backward.x, 0.0f, backward.z};
    level.normalize();
    const Vector3 u = worldZ(upright);
    EXPECT_NEAR(u.x, level.x, 1e-3f);
    EXPECT_NEAR(u.y, 0.0f, 1e-3f);
    EXPECT_NEAR(u.z, level.z, 1e-3f);
}

TEST_F(BillboardTest, WithoutACameraTheAnglesStay) {
    layer->camera = nullptr;
    DisplayObject* o = make(layer);
    o->setBillboardMode(1);
    o->setRotation(3.0f, 4.0f, 0.0f);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(o->rotationX, 3.0f);
    EXPECT_EQ(o->rotationY, 4.0f);
    layer->camera = camera.get();
}

TEST_F(BillboardTest, PivotDepthPullsAlongTheLineToTheCamera) {
    struct Row {
        const char* name;
        Vector3 camera;
        float pivotZ;
        bool billboard;
        Vector3 translation;
    } rows[] = {
        {"camera straight behind", {3, 4, 100}, 5, true, {3, 4, -5}},
        {"camera off to the side", {33, 4, 40}, 5, true, {0, 4, -4}},
        {"negative depth pulls toward it", {33, 4, 40}, -10, true, {9, 4, 8}},
        {"not a billboard: the plain pivot", {33, 4, 40}, 5, false, {3, 4, -5}},
    };
    for (const Row& row : rows) {
        camera->setPosition(row.camera.x, row.camera.y, row.camera.z);
        DisplayObject* o = make(layer);
        o->setPosition(3.0f, 4.0f, 0.0f);
        o->setPivot(0.0f, 0.0f, row.pivotZ);
        if (row.billboard) o->setBillboardMode(2);
        DisplayObject::flushInvalidations();
        place(o);
        const float* w = o->worldMatrix();
        EXPECT_NEAR(w[12], row.translation.x, 1e-4f) << row.name;
        EXPECT_NEAR(w[13], row.translation.y, 1e-4f) << row.name;
        EXPECT_NEAR(w[14], row.translation.z, 1e-4f) << row.name;
        layer->destroyChild(o);
        deleteDeferredObjects();
    }
}

}  // namespace
}  // namespace keld
