#include "engine/core/math/Vector.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

TEST(VectorTest, RotationsInPlace) {
    const struct {
        const char* what;
        int axis;  // 0 x, 1 y, 2 the (x, y) pair
        Vector3 in;
        float degrees;
        Vector3 out;
    } cases[] = {
        {"y: forward turned by minus a heading of 90 faces +x", 1, {0, 0, -1}, -90, {1, 0, 0}},
        {"y: +z goes to +x", 1, {0, 0, 1}, 90, {1, 0, 0}},
        {"y: half turn", 1, {1, 2, 3}, 180, {-1, 2, -3}},
        {"y: whole turn", 1, {1, 2, 3}, 360, {1, 2, 3}},
        {"x: +y goes to +z", 0, {0, 1, 0}, 90, {0, 0, 1}},
        {"x: leaves x alone", 0, {5, 0, 0}, 33, {5, 0, 0}},
        {"z: +x goes to +y", 2, {1, 0, 7}, 90, {0, 1, 7}},
        {"z: negative angle", 2, {1, 0, 0}, -90, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        Vector3 v = c.in;
        float raw[3] = {c.in.x, c.in.y, c.in.z};
        if (c.axis == 0) {
            rotateAboutX(v, c.degrees);
            rotateAboutX(raw, c.degrees);
        } else if (c.axis == 1) {
            rotateAboutY(v, c.degrees);
            rotateAboutY(raw, c.degrees);
        } else {
            Vector2 v2{v.x, v.y};
            rotateVector2(v2, c.degrees);
            v.x = v2.x;
            v.y = v2.y;
            rotateVector2(raw, c.degrees);
        }
        EXPECT_NEAR(v.x, c.out.x, 1e-6f) << c.what;
        EXPECT_NEAR(v.y, c.out.y, 1e-6f) << c.what;
        EXPECT_NEAR(v.z, c.out.z, 1e-6f) << c.what;
        EXPECT_EQ(raw[0], v.x) << c.what;
        EXPECT_EQ(raw[1], v.y) << c.what;
        EXPECT_EQ(raw[2], v.z) << c.what;
    }
}

TEST(VectorTest, EulerTurnOfBasisFollowsAxisOrder) {
    // x first, then y: the basis y axis goes to +z under x, then to +x under y.
    Matrix3 basis;
    rotateMatrix3ByEuler(basis, 90, 90, 0);
    EXPECT_NEAR(basis.at(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(basis.at(1, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(basis.at(2, 1), 0.0f, 1e-6f);
}

TEST(VectorTest, LengthsAndDistances) {
    Vector3 zero;
    zero.normalize();
    EXPECT_EQ(zero, (Vector3{0, 0, 0}));
    Vector3 v{3, 0, 4};
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(distance3D(1, 2, 3, 4, 6, 3), 5.0f);
    EXPECT_FLOAT_EQ(distance3D(Vector3{1, 2, 3}, Vector3{4, 6, 3}), 5.0f);
    EXPECT_FLOAT_EQ(squaredDistance3DPoints(1, 2, 3, 4, 6, 3), 25.0f);
}

}  // namespace
}  // namespace keld
