// Points between an object's space, its root's and the screen; the screen
// ray; the default hit tests over the children.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DisplayTestSupport.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/math/TrigTables.h"
#include "engine/display/Layer.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld::testing {
namespace {

class CoordinateConversionTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        initTrigTables();
    }
    // A chain root -> ... -> leaf of `length` objects below the root.
    std::vector<DisplayObject*> chain(int length) {
        std::vector<DisplayObject*> nodes{make()};
        for (int i = 0; i < length; ++i) nodes.push_back(make(nodes.back()));
        return nodes;
    }
    static void updateMatrices(const std::vector<DisplayObject*>& nodes) {
        DisplayObject::flushInvalidations();
        for (DisplayObject* n : nodes) n->updateWorldMatrix();
    }
};

void expectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(CoordinateConversionTest, GlobalToLocalUndoesLocalToGlobalBelowPlainAncestors) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    std::uniform_real_distribution<float> scale(0.25f, 4.0f);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<DisplayObject*> nodes = chain(1 + trial % 4);
        for (DisplayObject* n : nodes) {
            n->setPosition(value(random), value(random), value(random));
            n->setScale(scale(random), scale(random), scale(random));
        }
        // The object itself may turn and have a pivot; its ancestors do not.
        DisplayObject* leaf = nodes.back();
        leaf->setRotation(value(random) * 3, value(random) * 3, value(random) * 3);
        leaf->setPivot(value(random), value(random), value(random));
        const Vector3 p{value(random), value(random), value(random)};
        const Vector3 global = leaf->localToGlobal(nullptr, false, p.x, p.y, p.z);
        expectNear(leaf->globalToLocal(false, 0, global.x, global.y, global.z), p, 2e-3f);
        if (trial % 4 == 0) {  // 2D needs a leaf turning about z only
            leaf->setRotation(0, 0, value(random) * 3);
            const Vector2 flat = leaf->localToGlobal2D(false, false, p.x, p.y);
            const Vector2 back = leaf->globalToLocal2D(false, 0, flat.x, flat.y);
            EXPECT_NEAR(back.x, p.x, 2e-3f);
            EXPECT_NEAR(back.y, p.y, 2e-3f);
        }
        delete nodes[0];
        deleteDeferredObjects();
    }
}

TEST_F(CoordinateConversionTest, LocalToGlobalMatchesTheWorldMatrix) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-20.0f, 20.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<DisplayObject*> nodes = chain(1 + trial % 5);
        for (size_t i = 1; i < nodes.size(); ++i) {
            DisplayObject* n = nodes[i];
            n->setPosition(value(random), value(random), value(random));
            n->setRotation(angle(random), angle(random), angle(random));
            n->setScale(scale(random), scale(random), scale(random));
            n->setPivot(value(random), value(random), value(random));
        }
        updateMatrices(nodes);
        DisplayObject* leaf = nodes.back();
        const Vector3 p{value(random), value(random), value(random)};
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        const float* w = leaf->worldMatrix();
        const Vector3 expected{w[0] * in[0] + w[4] * in[1] + w[8] * in[2] + w[12],
                               w[1] * in[0] + w[5] * in[1] + w[9] * in[2] + w[13],
                               w[2] * in[0] + w[6] * in[1] + w[10] * in[2] + w[14]};
        expectNear(leaf->localToGlobal(nullptr, true, p.x, p.y, p.z), expected, 1e-3f);
        delete nodes[0];
        deleteDeferredObjects();
    }
}

TEST_F(CoordinateConversionTest, ConversionsTable) {
    // root at (100, 200, 0) scaled 2; a at (10, 0, 0) turned 90 degrees about
    // z with pivot (1, 0, 0); b at (0, 5, 0) scaled 3 with pivot (2, 2, 0).
    DisplayObject* root = make();
    root->setPosition(100, 200, 0);
    root->setScale(2, 2, 2);
    DisplayObject* a = make(root);
    a->setPosition(10, 0, 0);
    a->setRotation(0, 0, 90);
    a->setPivot(1, 0, 0);
    DisplayObject* b = make(a);
    b->setPosition(0, 5, 0);
    b->setScale(3, 3, 3);
    b->setPivot(2, 2, 0);
    DisplayObject::flushInvalidations();

    struct Row {
        const char* name;
        Vector3 result;
        Vector3 expected;
    };
    // b's (1, 1) less its pivot: (-1, -1) x 3 = (-3, -3) + (0, 5) = (-3, 2);
    // in a: less a's pivot (-4, 2), turned by 90 (x, y) -> (y, -x): (2, 4),
    // plus (10, 0) = (12, 4); at the root: x 2 + (100, 200) = (124, 208).
    const std::vector<Row> rows = {
        {"minus pivot, to the root", b->localToGlobal(nullptr, true, 1, 1, 0), {124, 208, 0}},
        {"keeping the pivot", b->localToGlobal(nullptr, false, -1, -1, 0), {124, 208, 0}},
        {"stop at a: a's space", b->localToGlobal(a, true, 1, 1, 0), {-3, 2, 0}},
        {"stop at the root: the root's space", b->localToGlobal(root, true, 1, 1, 0), {12, 4, 0}},
        {"back from the root", b->globalToLocal(true, 0, 124, 208, 0), {1, 1, 0}},
        {"a direction up, below the root", b->localToGlobalPoint(1, 0, 0), {0, -3, 0}},
        {"a direction down, the root's scale too", b->globalToLocalPoint(0, 6, 0), {-1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectNear(row.result, row.expected, 1e-4f);
    }
    const Vector2 flat = b->localToGlobal2D(true, false, 1, 1);
    EXPECT_NEAR(flat.x, 124, 1e-4f);
    EXPECT_NEAR(flat.y, 208, 1e-4f);
}

TEST_F(CoordinateConversionTest, CustomMatrixReplacesTheTransform) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    o->setPosition(1000, 1000, 1000);  // ignored under a custom matrix
    float* m = o->ensureCustomMatrix();
    m[0] = 2;
    m[5] = 4;
    m[12] = 10;
    m[13] = -6;
    o->flags |= kFlagCustomMatrix;
    expectNear(o->localToGlobal(nullptr, true, 1, 1, 1), {12, -2, 1}, 1e-5f);
    expectNear(o->globalToLocal(false, 0, 12, -2, 1), {1, 1, 1}, 1e-5f);
}

TEST_F(CoordinateConversionTest, LookAtTurnsAChildAsItsWorldPositionWould) {
    struct Row {
        const char* name;
        bool customMatrix;
        Vector3 world;  // the child's position in the root's space
    } rows[] = {
        {"a moved and scaled parent", false, {7, 2, 1}},
        {"a parent on a custom matrix", true, {12, 2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DisplayObject* root = make();
        DisplayObject* parent = make(root);
        parent->setPosition(5, 2, -3);
        parent->setScale(2, 2, 2);
        if (row.customMatrix) {
            // Attached to a bone: the matrix replaces the position and scale.
            float* m = parent->ensureCustomMatrix();
            m[0] = m[5] = m[10] = 2;
            m[12] = 10;
            m[13] = 2;
            m[14] = -4;
            parent->flags |= kFlagCustomMatrix;
        }
        DisplayObject* child = make(parent);
        child->setPosition(1, 0, 2);
        DisplayObject::flushInvalidations();
        const Vector3 target{row.world.x + 6, row.world.y, row.world.z + 8};
        DisplayObject* alone = make();
        alone->setPosition(row.world.x, row.world.y, row.world.z);
        alone->lookAt(target.x, target.y, target.z);
        child->lookAt(target.x, target.y, target.z);
        EXPECT_NEAR(child->rotationX, alone->rotationX, 1e-3f);
        EXPECT_NEAR(child->rotationY, alone->rotationY, 1e-3f);
        EXPECT_EQ(child->flags & kFlagsRotationChanged, kFlagsRotationChanged);
    }
}

class TestBounds : public IUIBounds {
public:
    float width() const override { return 0; }
    float height() const override { return 0; }
    void setWidth(float) override {}
    void setHeight(float) override {}
    float getX() const override { return 8; }
    float getY() const override { return 4; }
    float scale() const override { return 2; }
    void applySafeArea() override {}
    float getScreenWidth() const override { return 0; }
    float getScreenHeight() const override { return 0; }
    Vector2 toUIUnits(float x, float y) const override { return {x, y}; }
};

TEST_F(CoordinateConversionTest, ScreenUnitsTakeTheUIScaleAndInsets) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    o->setPosition(10, 20, 0);
    const float scaleBefore = uiScale();
    setUiScale(3.0f);
    expectNear(o->localToScreen(1, 1, 5, true), {33, 63, 5}, 1e-5f);  // no bounds: the app's scale
    TestBounds bounds;
    IUIBounds* previous = uiBounds();
    setUIBounds(&bounds);
    expectNear(o->localToScreen(1, 1, 5, true), {22 - 8, 42 - 4, 5}, 1e-5f);
    expectNear(o->localToScreen(1, 1, 5, false), {11, 21, 5}, 1e-5f);
    const Vector2 flat = o->localToGlobal2D(false, true, 1, 1);
    EXPECT_FLOAT_EQ(flat.x, 14);
    EXPECT_FLOAT_EQ(flat.y, 38);
    setUIBounds(previous);
    setUiScale(scaleBefore);
}

TEST_F(CoordinateConversionTest, ScreenRayFromTheEventOrTheLayerCamera) {
    static Layer* askedLayer = nullptr;
    const ScreenRaySource previous = setScreenRaySource([](Layer& layer, float x, float y, ScreenRay& out) {
        askedLayer = &layer;
        out.start = {x, y, 100};
        out.direction = {0, 0, -1};
        return true;
    });
    DisplayObject* loose = make();
    ScreenRay ray;
    EXPECT_FALSE(loose->getScreenRay(nullptr, 1, 2, ray));  // in no layer

    auto* layer = own(new Layer());
    DisplayObject* o = make(layer);
    ASSERT_TRUE(o->getScreenRay(nullptr, 1, 2, ray));
    EXPECT_EQ(askedLayer, layer);
    expectNear(ray.start, {1, 2, 100}, 0);

    InputEvent event;
    event.device = kInputDeviceRay;
    event.rayStart[0] = 5;
    event.rayDirection[1] = 1;
    ASSERT_TRUE(loose->getScreenRay(&event, 1, 2, ray));  // the event's own ray, no layer needed
    expectNear(ray.start, {5, 0, 0}, 0);
    expectNear(ray.direction, {0, 1, 0}, 0);
    event.device = kInputDevicePointer;
    ASSERT_TRUE(o->getScreenRay(&event, 3, 4, ray));
    expectNear(ray.start, {3, 4, 100}, 0);
    setScreenRaySource(previous);
}

// A leaf that reports a fixed distance and hit point.
class Target : public DisplayObject {
public:
    Target(float distance, float hitX) : distance(distance), hitX(hitX) {}
    bool hitTestPoint(const InputEvent*, bool, float, float) override { return distance > 0; }
    float rayHitDistance(ScreenRay& ray, const InputEvent*, bool, bool, float, float) override {
        ray.hit = {hitX, 0, 0};
        return distance;
    }
    float intersectRay(const Vector3&, const Vector3&, Vector3* hitOut, bool) override {
        if (hitOut) *hitOut = {hitX, 0, 0};
        return distance;
    }
    float distance, hitX;
};

TEST_F(CoordinateConversionTest, DefaultHitTestsAskTheChildren) {
    struct Row {
        const char* name;
        std::vector<float> distances;
        bool recursive, firstHit;
        float distance, hitX;
        bool point;
    };
    const std::vector<Row> rows = {
        {"not recursive", {5, 3}, false, false, -1, 0, false},
        {"no children", {}, true, false, -1, 0, false},
        {"nearest positive", {5, -1, 3, 0, 4}, true, false, 3, 2, true},
        {"first hit answers 1", {-1, 5, 3}, true, true, 1, 1, true},
        {"nothing hit", {-1, 0}, true, false, -1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DisplayObject* parent = make();
        for (size_t i = 0; i < row.distances.size(); ++i) parent->addChild(own(new Target(row.distances[i], float(i))));
        ScreenRay ray;
        EXPECT_EQ(parent->rayHitDistance(ray, nullptr, row.recursive, row.firstHit, 0, 0), row.distance);
        if (row.distance > 0) {
            EXPECT_EQ(ray.hit.x, row.hitX);
        }
        if (!row.firstHit) {
            Vector3 hit{-9, -9, -9};
            EXPECT_EQ(parent->intersectRay({}, {0, 0, 1}, &hit, row.recursive), row.distance);
            if (row.distance > 0) {
                EXPECT_EQ(hit.x, row.hitX);
            }
            EXPECT_EQ(parent->intersectRay({}, {0, 0, 1}, nullptr, row.recursive), row.distance);
        }
        EXPECT_EQ(parent->hitTestPoint(nullptr, row.recursive, 0, 0), row.point);
    }
}

}  // namespace
}  // namespace keld::testing
