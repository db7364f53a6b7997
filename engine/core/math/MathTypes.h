#pragma once
// Small value types shared by the math helpers. Matrices are plain column-major
// float arrays so that they can be handed to the graphics API as they are.

namespace keld {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    // Scales to length 1; a zero vector stays zero.
    void normalize();
    Vector3 normalized() const {
        Vector3 v = *this;
        v.normalize();
        return v;
    }
    float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vector3&) const = default;
};

// A 3 x 3 matrix, nine floats stored column by column: m[column * 3 + row].
struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float at(int row, int column) const { return m[column * 3 + row]; }
};

// A 4 x 4 matrix, sixteen floats stored column by column: m[column * 4 + row].
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float at(int row, int column) const { return m[column * 4 + row]; }
};

}  // namespace keld
