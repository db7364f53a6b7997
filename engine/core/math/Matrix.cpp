#include "engine/core/math/Matrix.h"

#include "engine/core/math/TrigTables.h"

namespace keld {

void multiplyMatrix4(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            r[column * 4 + row] = b[row] * a[column * 4] + b[4 + row] * a[column * 4 + 1] +
                                  b[8 + row] * a[column * 4 + 2] + b[12 + row] * a[column * 4 + 3];
        }
    }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

void transformVector4(float out[4], const float vector[4], const float m[16]) {
    const float x = vector[0], y = vector[1], z = vector[2], w = vector[3];
    for (int row = 0; row < 4; ++row) {
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    }
}

bool invertMatrix4(float out[16], const float m[16]) {
    // Inverse of the 3 x 3 part by cofactors; translation t becomes -inverse * t.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float c00 = e * i - f * h;
    const float c01 = f * g - d * i;
    const float c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    if (det == 0.0f || !(det == det)) return false;
    const float k = 1.0f / det;
    float r[16];
    r[0] = c00 * k;
    r[4] = (c * h - b * i) * k;
    r[8] = (b * f - c * e) * k;
    r[1] = c01 * k;
    r[5] = (a * i - c * g) * k;
    r[9] = (c * d - a * f) * k;
    r[2] = c02 * k;
    r[6] = (b * g - a * h) * k;
    r[10] = (a * e - b * d) * k;
    const float tx = m[12], ty = m[13], tz = m[14];
    r[12] = -(r[0] * tx + r[4] * ty + r[8] * tz);
    r[13] = -(r[1] * tx + r[5] * ty + r[9] * tz);
    r[14] = -(r[2] * tx + r[6] * ty + r[10] * tz);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    for (int n = 0; n < 16; ++n) out[n] = r[n];
    return true;
}

void transformPoints(float* out, const float* in, const float m[16], int count) {
    for (int n = 0; n < count; ++n) {
        const float x = in[n * 3], y = in[n * 3 + 1], z = in[n * 3 + 2];
        for (int row = 0; row < 3; ++row) {
            out[n * 3 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
        }
    }
}

void rotatePoints(float* out, const float* in, const float m[16], int count) {
    for (int n = 0; n < count; ++n) {
        const float x = in[n * 3], y = in[n * 3 + 1], z = in[n * 3 + 2];
        for (int row = 0; row < 3; ++row) {
            out[n * 3 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z;
        }
    }
}

Matrix3 multiplyMatrix3(const Matrix3& a, const Matrix3& b) {
    Matrix3 r;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            r.m[column * 3 + row] = b.m[row] * a.m[column * 3] + b.m[3 + row] * a.m[column * 3 + 1] +
                                    b.m[6 + row] * a.m[column * 3 + 2];
        }
    }
    return r;
}

namespace {

// Rotations by minus the angle: the table's (cos, sin) of the angle with the sine negated.
Matrix3 negativeRotationX(float degrees) {
    const SinCos sc = sinCosDegrees(degrees);
    return Matrix3{{1, 0, 0, 0, sc.cos, -sc.sin, 0, sc.sin, sc.cos}};
}

Matrix3 negativeRotationY(float degrees) {
    const SinCos sc = sinCosDegrees(degrees);
    return Matrix3{{sc.cos, 0, sc.sin, 0, 1, 0, -sc.sin, 0, sc.cos}};
}

Matrix3 negativeRotationZ(float degrees) {
    const SinCos sc = sinCosDegrees(degrees);
    return Matrix3{{sc.cos, -sc.sin, 0, sc.sin, sc.cos, 0, 0, 0, 1}};
}

}  // namespace

Matrix3 rotationMatrixYXZ(float xDegrees, float yDegrees, float zDegrees) {
    // Ry * Rx * Rz: Rz is applied first.
    const Matrix3 xz = multiplyMatrix3(negativeRotationZ(zDegrees), negativeRotationX(xDegrees));
    return multiplyMatrix3(xz, negativeRotationY(yDegrees));
}

Matrix3 rotationMatrixZXY(float xDegrees, float yDegrees, float zDegrees) {
    const Matrix3 xy = multiplyMatrix3(negativeRotationY(yDegrees), negativeRotationX(xDegrees));
    return multiplyMatrix3(xy, negativeRotationZ(zDegrees));
}

}  // namespace keld
