// Object3D: pivot flag, sine-table angles, rotation orders against their
// elementary products, direction angles, queuing and the attribute keys.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "DisplayTestSupport.h"
#include "engine/core/math/TrigTables.h"
#include "engine/data/Data.h"
#include "engine/display/Layer.h"

namespace keld {
namespace {

using Object3DTest = testing::DisplayTest;

TEST_F(Object3DTest, PivotFlagFollowsTheLargestComponent) {
    struct Row {
        const char* name;
        float px, py, pz;
        bool set;
    } rows[] = {
        {"below a thousandth", 0.0005f, 0.0f, 0.0f, false},
        {"a thousandth", 0.001f, 0.0f, 0.0f, true},
        {"negative z", 0.0f, 0.0f, -0.001f, true},
        {"zero", 0.0f, 0.0f, 0.0f, false},
    };
    for (const Row& row : rows) {
        DisplayObject* o = make();
        o->setPivot(1, 1, 1);
        const uint32_t before = o->flags & kFlagLocalTransform;
        o->setPivot(row.px, row.py, row.pz);
        EXPECT_EQ((o->flags & kFlagPivot) != 0, row.set) << row.name;
        EXPECT_EQ(o->flags & kFlagLocalTransform, before) << row.name;
    }
}

TEST_F(Object3DTest, AnglesReadTheirTableEntry) {
    struct Row {
        float degrees;
        int index;
    } rows[] = {{-360.0f, 32768}, {0.0f, 0}, {90.0f, 8192}, {359.99f, 32767}, {-90.0f, 24576}};
    for (const Row& row : rows) EXPECT_EQ(sinCosIndex(row.degrees), row.index) << row.degrees;
    // Index 32768 repeats the first entry: a turn of -360 is no turn.
    DisplayObject* o = make();
    o->setRotation(-360.0f, 90.0f, 0.0f);
    o->updateRotationMatrix();
    EXPECT_EQ(o->rotationCos[0], 1.0f);
    EXPECT_EQ(o->rotationSin[0], 0.0f);
    EXPECT_EQ(o->rotationSin[1], sinCosTable()[8192].sin);
    EXPECT_EQ(o->flags & (kFlagRotationDirty | kFlagSinCosX | kFlagSinCosY | kFlagSinCosZ), 0u);
}

// Each order's rows are the rows of its product of elementary rotations,
// taken in double precision from the same table values.
TEST_F(Object3DTest, RotationOrdersAreTheProductsOfTheirElementaryRotations) {
    using M = std::array<std::array<double, 3>, 3>;
    auto mul = [](const M& a, const M& b) {
        M out{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
        return out;
    };
    const char* names[6] = {"Rz Rx Ry", "Ry Rz Rx", "Rx Ry Rz", "Rx Rz Ry", "Rz Ry Rx", "Ry Rx Rz"};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
    for (int trial = 0; trial < 50; ++trial) {
        const float ax = angle(random), ay = angle(random), az = angle(random);
        const SinCos sx = sinCosDegrees(ax), sy = sinCosDegrees(ay), sz = sinCosDegrees(az);
        const M rx{{{1, 0, 0}, {0, sx.cos, -sx.sin}, {0, sx.sin, sx.cos}}};
        const M ry{{{sy.cos, 0, sy.sin}, {0, 1, 0}, {-sy.sin, 0, sy.cos}}};
        const M rz{{{sz.cos, -sz.sin, 0}, {sz.sin, sz.cos, 0}, {0, 0, 1}}};
        const M expected[6] = {mul(mul(rz, rx), ry), mul(mul(ry, rz), rx), mul(mul(rx, ry), rz),
                               mul(mul(rx, rz), ry), mul(mul(rz, ry), rx), mul(mul(ry, rx), rz)};
        for (int order = 0; order < 6; ++order) {
            DisplayObject* o = make();
            o->rotationOrder = order;
            o->setRotation(ax, ay, az);
            o->updateRotationMatrix();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(o->rotationMatrix[r * 3 + c], expected[order][r][c], 1e-6)
                        << names[order] << " row " << r << " column " << c;
        }
    }
    // An order outside 0-5 leaves the basis as it was.
    DisplayObject* o = make();
    o->rotationOrder = 6;
    o->setRotation(30, 40, 50);
    o->updateRotationMatrix();
    EXPECT_EQ(o->rotationMatrix[0], 1.0f);
    EXPECT_EQ(o->rotationMatrix[1], 0.0f);
}

TEST_F(Object3DTest, VectorGettersReadTheRebuiltBasis) {
    DisplayObject* o = make();
    o->setRotation(0, 90, 0);
    const Vector3 right = o->getRightVector();
    EXPECT_NEAR(right.x, 0.0f, 1e-6);
    EXPECT_NEAR(right.z, 1.0f, 1e-6);
    const Vector3 forward = o->getForwardVector();
    EXPECT_NEAR(forward.x, 1.0f, 1e-6);  // minus the back row (-sin y, 0, cos y)
    EXPECT_NEAR(o->getUpVector().y, 1.0f, 1e-6);
}

TEST_F(Object3DTest, DirectionGivesItsAngles) {
    struct Row {
        const char* name;
        float dx, dy, dz;
        float rx, ry;
    } rows[] = {
        {"up", 0, 1, 0, -90, 0},          {"down", 0, -1, 0, 90, 0},      {"+x", 1, 0, 0, 0, 90},
        {"-x", -1, 0, 0, 0, -90},         {"+z", 0, 0, 1, 0, 180},        {"-z", 0, 0, -1, 0, 0},
        {"+x+z", 1, 0, 1, 0, 135},        {"-x+z", -1, 0, 1, 0, -135},    {"+x-z", 1, 0, -1, 0, 45},
        {"long +y", 0, 5, 0, -90, 0},
    };
    for (const Row& row : rows) {
        DisplayObject* o = make();
        o->setRotation(11, 22, 33);
        DisplayObject::flushInvalidations();
        o->setDirection(row.dx, row.dy, row.dz);
        EXPECT_NEAR(o->rotationX, row.rx, 1e-4) << row.name;
        EXPECT_NEAR(o->rotationY, row.ry, 1e-4) << row.name;
        EXPECT_EQ(o->rotationZ, 0.0f) << row.name;
        EXPECT_EQ(o->flags & kFlagsRotationChanged, kFlagsRotationChanged) << row.name;
        EXPECT_TRUE(Object3D::rotationInvalidatedObjects.contains(o)) << row.name;
    }
    DisplayObject* o = make();
    o->setRotation(11, 22, 33);
    DisplayObject::flushInvalidations();
    o->setDirection(0.00005f, 0, 0);
    EXPECT_EQ(o->rotationX, 11.0f);
    EXPECT_EQ(o->rotationY, 22.0f);
    EXPECT_EQ(o->rotationZ, 33.0f);
    EXPECT_FALSE(Object3D::rotationInvalidatedObjects.contains(o));
}

TEST_F(Object3DTest, QueuingTwiceKeepsOneEntry) {
    DisplayObject* a = make();
    DisplayObject* b = make();
    ASSERT_EQ(Object3D::rotationInvalidatedObjects.count(), 0);
    a->setRotation(1, 2, 3);
    a->setRotationZ(4);
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.count(), 1);
    b->rotateBy(1, 0, 0);
    a->setRotation(5, 6, 7);  // a is the head now
    b->setRotation(5, 6, 7);  // b is the tail
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.count(), 2);
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.head(), a);
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.tail(), b);
    b->setScale(2, 2, 2);
    b->scaleBy(0.5f);
    EXPECT_EQ(Object3D::cumulativeInvalidatedList.count(), 1);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.count(), 0);
    EXPECT_EQ(Object3D::rotationInvalidatedObjects.head(), nullptr);
    EXPECT_FALSE(Object3D::rotationInvalidatedObjects.contains(b));
}

TEST_F(Object3DTest, SettersFlagAndQueueAsTheyShould) {
    struct Row {
        const char* name;
        void (*apply)(DisplayObject&);
        uint32_t flags;
        bool rotationQueued, cumulativeQueued;
    } rows[] = {
        {"setPosition", [](DisplayObject& o) { o.setPosition(1, 2, 3); }, 0x1000, false, false},
        {"translate", [](DisplayObject& o) { o.translate(1, 0, 0); }, 0x1000, false, false},
        {"setRotation", [](DisplayObject& o) { o.setRotation(1, 2, 3); }, 0x1780, true, false},
        {"setRotationZ", [](DisplayObject& o) { o.setRotationZ(3); }, 0x1480, true, false},
        {"setScale", [](DisplayObject& o) { o.setScale(1, 2, 3); }, 0x1000, false, true},
        {"scaleBy", [](DisplayObject& o) { o.scaleBy(2); }, 0x1000, false, true},
        {"setPivot", [](DisplayObject& o) { o.setPivot(1, 0, 0); }, 0x1, false, false},
    };
    for (const Row& row : rows) {
        DisplayObject* o = make();
        DisplayObject::flushInvalidations();
        const uint32_t before = o->flags;
        row.apply(*o);
        EXPECT_EQ(o->flags & ~before, row.flags) << row.name;
        EXPECT_EQ(Object3D::rotationInvalidatedObjects.contains(o), row.rotationQueued) << row.name;
        EXPECT_EQ(Object3D::cumulativeInvalidatedList.contains(o), row.cumulativeQueued) << row.name;
    }
}

TEST_F(Object3DTest, MoveTowardsStepsAlongTheDirection) {
    DisplayObject* o = make();
    o->setPosition(1, 1, 1);
    o->moveTowards(1, 1, 11, 4);
    EXPECT_FLOAT_EQ(o->z, 5.0f);
    o->moveTowards(1, 1, 6, 4);  // not clamped at the target
    EXPECT_FLOAT_EQ(o->z, 9.0f);
    o->moveTowards(1, 1, 9, 4);  // at the target: nothing
    EXPECT_FLOAT_EQ(o->z, 9.0f);
}

TEST_F(Object3DTest, LookAtRotationLeavesTheAnglesButQueues) {
    DisplayObject* o = make();
    o->setRotation(10, 20, 30);
    DisplayObject::flushInvalidations();
    const Vector3 angles = o->getLookAtRotation(0, 0, 5);
    EXPECT_NEAR(angles.y, 180.0f, 1e-4);
    EXPECT_EQ(o->rotationX, 10.0f);
    EXPECT_EQ(o->rotationY, 20.0f);
    EXPECT_EQ(o->rotationZ, 30.0f);
    EXPECT_TRUE(Object3D::rotationInvalidatedObjects.contains(o));
    EXPECT_EQ(o->flags & kFlagsRotationChanged, kFlagsRotationChanged);
}

TEST_F(Object3DTest, AttributeKeysSetTransformsAndQueue) {
    Data node;
    node.child("x").setText("3");
    node.child("z").setText("");  // empty: not read
    node.child("rotationY").setText("45");
    node.child("scaleAll").setText("2");
    node.child("scaleY").setText("7");  // scaleAll is read last
    DisplayObject* o = make();
    o->z = 9;
    o->markWorldMoved();
    DisplayObject::flushInvalidations();
    o->setProperties(node);
    EXPECT_EQ(o->x, 3.0f);
    EXPECT_EQ(o->z, 9.0f);
    EXPECT_EQ(o->rotationY, 45.0f);
    EXPECT_EQ(o->flags & (kFlagSinCosX | kFlagSinCosY | kFlagSinCosZ), uint32_t(kFlagSinCosY));
    EXPECT_EQ(o->scaleX, 2.0f);
    EXPECT_EQ(o->scaleY, 2.0f);
    EXPECT_TRUE(Object3D::rotationInvalidatedObjects.contains(o));
    EXPECT_TRUE(Object3D::cumulativeInvalidatedList.contains(o));
}

TEST_F(Object3DTest, BillboardWithoutALayerKeepsItsDirtyBits) {
    DisplayObject* o = make();
    o->setBillboardMode(2);
    o->setRotationZ(30);
    o->updateRotationMatrix();
    EXPECT_EQ(o->flags & (kFlagRotationDirty | kFlagSinCosZ), uint32_t(kFlagRotationDirty | kFlagSinCosZ));
    EXPECT_EQ(o->rotationMatrix[1], 0.0f);
    // In a layer (no camera yet) the basis is built.
    Layer* layer = own(new Layer());
    layer->addChild(o);
    o->updateRotationMatrix();
    EXPECT_EQ(o->flags & kFlagRotationDirty, 0u);
    EXPECT_NEAR(o->rotationMatrix[1], -0.5f, 1e-3);
}

}  // namespace
}  // namespace keld
