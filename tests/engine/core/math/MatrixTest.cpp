#include "engine/core/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/TrigTables.h"

namespace keld {
namespace {

Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix4 scaling(float x, float y, float z) {
    Matrix4 m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// Rotation from rotationMatrixYXZ with scale and translation: a general affine matrix.
Matrix4 affineSample() {
    const Matrix3 r = rotationMatrixYXZ(30.0f, -50.0f, 110.0f);
    Matrix4 m;
    const float scale[3] = {2.0f, 0.5f, 3.0f};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m.m[c * 4 + row] = r.m[c * 3 + row] * scale[c];
    m.m[12] = 4.0f;
    m.m[13] = -7.0f;
    m.m[14] = 1.5f;
    return m;
}

void expectNear(const float* got, const float* want, int n, float tolerance) {
    for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST(MatrixTest, MultiplyAppliesFirstArgumentFirst) {
    const Matrix4 move = translation(1.0f, 2.0f, 3.0f);
    const Matrix4 grow = scaling(2.0f, 2.0f, 2.0f);
    const float origin[4] = {0, 0, 0, 1};

    Matrix4 out;
    multiplyMatrix4(out.m, move.m, grow.m);  // grow * move: move first
    float p[4];
    transformVector4(p, origin, out.m);
    const float moveThenGrow[4] = {2, 4, 6, 1};
    expectNear(p, moveThenGrow, 4, 0.0f);

    // Output aliasing either input gives the same product.
    Matrix4 a = move;
    multiplyMatrix4(a.m, a.m, grow.m);
    expectNear(a.m, out.m, 16, 0.0f);
    Matrix4 b = grow;
    multiplyMatrix4(b.m, move.m, b.m);
    expectNear(b.m, out.m, 16, 0.0f);
}

TEST(MatrixTest, InvertRoundTrips) {
    const Matrix4 cases[] = {Matrix4{}, translation(5, -3, 2), scaling(4, 0.25f, -1), affineSample()};
    const Matrix4 identity;
    for (const Matrix4& m : cases) {
        Matrix4 inverse;
        ASSERT_TRUE(invertMatrix4(inverse.m, m.m));
        Matrix4 product;
        multiplyMatrix4(product.m, m.m, inverse.m);
        expectNear(product.m, identity.m, 16, 1e-5f);
        multiplyMatrix4(product.m, inverse.m, m.m);
        expectNear(product.m, identity.m, 16, 1e-5f);
        // In place.
        Matrix4 same = m;
        ASSERT_TRUE(invertMatrix4(same.m, same.m));
        expectNear(same.m, inverse.m, 16, 0.0f);
    }
}

TEST(MatrixTest, InvertRefusesSingular) {
    const Matrix4 flat = scaling(1, 0, 1);
    Matrix4 out = translation(9, 9, 9);
    const Matrix4 before = out;
    EXPECT_FALSE(invertMatrix4(out.m, flat.m));
    expectNear(out.m, before.m, 16, 0.0f);
}

TEST(MatrixTest, PointsThroughMatrix) {
    const Matrix4 m = affineSample();
    float points[6] = {1, 2, 3, -4, 0.5f, 8};
    float want[6];
    for (int n = 0; n < 2; ++n) {
        const float v[4] = {points[n * 3], points[n * 3 + 1], points[n * 3 + 2], 1.0f};
        float r[4];
        transformVector4(r, v, m.m);
        for (int i = 0; i < 3; ++i) want[n * 3 + i] = r[i];
    }
    float rotated[6];
    rotatePoints(rotated, points, m.m, 2);
    transformPoints(points, points, m.m, 2);  // in place
    expectNear(points, want, 6, 1e-5f);
    for (int n = 0; n < 2; ++n) {
        EXPECT_NEAR(rotated[n * 3] + m.m[12], want[n * 3], 1e-5f);
        EXPECT_NEAR(rotated[n * 3 + 1] + m.m[13], want[n * 3 + 1], 1e-5f);
        EXPECT_NEAR(rotated[n * 3 + 2] + m.m[14], want[n * 3 + 2], 1e-5f);
    }
}

// Reference rotation about one axis by an angle in degrees, as a row-major 3 x 3 in double.
struct Ref {
    double r[3][3];
};

Ref axisRotation(int axis, double degrees) {
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    Ref m{};
    if (axis == 0) m = {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    if (axis == 1) m = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    if (axis == 2) m = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    return m;
}

Ref product(const Ref& a, const Ref& b) {
    Ref m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m.r[i][j] += a.r[i][k] * b.r[k][j];
    return m;
}

TEST(MatrixTest, EulerRotationsMatchAxisProducts) {
    const float angles[][3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, -50, 110}, {-170, 200, 45}};
    for (const auto& e : angles) {
        const Ref rx = axisRotation(0, -e[0]), ry = axisRotation(1, -e[1]), rz = axisRotation(2, -e[2]);
        const Ref yxz = product(product(ry, rx), rz);
        const Ref zxy = product(product(rz, rx), ry);
        const Matrix3 gotYxz = rotationMatrixYXZ(e[0], e[1], e[2]);
        const Matrix3 gotZxy = rotationMatrixZXY(e[0], e[1], e[2]);
        const Matrix3 undo = rotationMatrixZXY(-e[0], -e[1], -e[2]);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_NEAR(gotYxz.at(row, col), yxz.r[row][col], 1e-3) << e[0] << "," << e[1] << "," << e[2];
                EXPECT_NEAR(gotZxy.at(row, col), zxy.r[row][col], 1e-3) << e[0] << "," << e[1] << "," << e[2];
                EXPECT_NEAR(undo.at(row, col), gotYxz.at(col, row), 1e-3);  // inverse = transpose
            }
        }
    }
    // A turn of 90 degrees about y by this convention carries +x to +z.
    const Matrix3 y90 = rotationMatrixYXZ(0, 90, 0);
    EXPECT_EQ(y90.at(0, 0), 0.0f);
    EXPECT_EQ(y90.at(2, 0), 1.0f);
}

}  // namespace
}  // namespace keld
