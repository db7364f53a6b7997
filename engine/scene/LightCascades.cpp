// Light: shadow cascade fitting. Each cascade covers a slice of the camera's
// view; its light-space bounds give the cascade view, and the projection comes
// from a trapezoid around the slice (perspective shadow maps) or, when that is
// degenerate or off, from an affine fit of the slice.
#include <cmath>
#include <cstring>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

constexpr float kFocusXi = -0.6f;
constexpr float kAffineDepthRoom = 10000.0f;
constexpr float kCasterRoom = 3000.0f;
constexpr float kParallel = 0.0001f;
constexpr float kShortCentreLine = 0.01f;
constexpr float kCascadeFractions[RenderLight::kCascades][2] = {{0.0f, 0.05f}, {0.05f, 0.2f}, {0.2f, 0.5f}, {0.5f, 1.0f}};

// Where each cascade lands in the shadow atlas: a quarter each with cascades,
// the whole map without; clip x, y (-1..1) and depth (0..1) map to texture
// space by scale * clip + offset.
constexpr float kAtlasScale[3] = {0.25f, 0.25f, 1.0f};
constexpr float kAtlasOffsets[RenderLight::kCascades][3] = {
    {0.25f, 0.25f, 0.0f}, {0.25f, 0.75f, 0.0f}, {0.75f, 0.75f, 0.0f}, {0.75f, 0.25f, 0.0f}};
constexpr float kSingleScale[3] = {0.5f, 0.5f, 1.0f};
constexpr float kSingleOffset[3] = {0.5f, 0.5f, 0.0f};

struct V2 {
    float x = 0.0f, y = 0.0f;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
float length(V2 a) { return std::sqrt(dot(a, a)); }
V2 normalised(V2 a) {
    float l = length(a);
    if (l == 0.0f) l = 1.0f;
    return {a.x / l, a.y / l};
}
// Where the line p + s d meets q + t e; (0, 0) for (nearly) parallel lines.
V2 intersect(V2 p, V2 d, V2 q, V2 e) {
    const float den = cross(d, e);
    if (std::fabs(den) < kParallel) return {};
    return p + d * (cross(q - p, e) / den);
}

// The camera values the fit reads.
struct SliceCamera {
    float position[3];
    float forward[3];
    float right[3];
    float up[3];
    float backward[3];
    float tangentX, tangentY;
    const float* projection;
};

SliceCamera sliceCamera(const Camera& camera) {
    SliceCamera c{};
    const Vector3 p = camera.getPosition();
    c.position[0] = p.x;
    c.position[1] = p.y;
    c.position[2] = p.z;
    const float* m = camera.rotationBasis();
    for (int i = 0; i < 3; ++i) {
        c.right[i] = m[3 * i];
        c.up[i] = m[3 * i + 1];
        c.backward[i] = m[3 * i + 2];
        c.forward[i] = -m[3 * i + 2];
    }
    c.tangentX = camera.tangentX();
    c.tangentY = camera.tangentY();
    c.projection = camera.projection;
    return c;
}

// Corners 0-3 at `start`, 4-7 at `end`: (-right, +up), (-right, -up),
// (+right, -up), (+right, +up).
void sliceCorners(const SliceCamera& c, const float right[3], float start, float end, float out[8][3]) {
    static constexpr float kSigns[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (int k = 0; k < 8; ++k) {
        const float s = k < 4 ? start : end;
        const float* sign = kSigns[k & 3];
        for (int i = 0; i < 3; ++i) {
            out[k][i] = c.position[i] + c.forward[i] * s + right[i] * (sign[0] * c.tangentX * s) +
                        c.up[i] * (sign[1] * c.tangentY * s);
        }
    }
}

// Rotation part of a column-major matrix applied to a point.
void rotate(const float m[16], const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2];
}

void identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// out = a * b, column-major (out may alias neither).
void multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    }
}

// m = step * m.
void applyLeft(const float step[16], float m[16]) {
    float result[16];
    multiply(step, m, result);
    std::memcpy(m, result, sizeof result);
}

// m applied to (x, y, 0, 1).
void transform(const float m[16], V2 p, float out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[r] * p.x + m[4 + r] * p.y + m[12 + r];
}

bool finite(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

}  // namespace

// --- Light view ---------------------------------------------------------------

void Light::updateLightView() {
    if (type_ != Directional) return;
    float* d = direction;
    if (d[0] == cachedDirection_[0] && d[1] == cachedDirection_[1] && d[2] == cachedDirection_[2]) return;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0f) {
        d[0] /= length;
        d[1] /= length;
        d[2] /= length;
    }
    std::memcpy(cachedDirection_, d, sizeof cachedDirection_);
    float a[3], b[3];
    if (d[2] > -0.999999f && d[2] < 0.999999f) {
        a[0] = -d[0] * d[2];
        a[1] = -d[1] * d[2];
        a[2] = 1.0f - d[2] * d[2];
        const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        for (float& v : a) v /= l;
        b[0] = d[1] * a[2] - d[2] * a[1];
        b[1] = d[2] * a[0] - d[0] * a[2];
        b[2] = d[0] * a[1] - d[1] * a[0];
    } else {
        a[0] = d[2];
        a[1] = a[2] = 0.0f;
        b[0] = 0.0f;
        b[1] = 1.0f;
        b[2] = 0.0f;
    }
    identity(lightView);
    for (int i = 0; i < 3; ++i) {
        lightView[4 * i] = a[i];
        lightView[4 * i + 1] = b[i];
        lightView[4 * i + 2] = d[i];
    }
}

// --- Update -----------------------------------------------------------------------

void Light::updateShadowMatrices(RenderCamera* renderCamera, bool cascaded) {
    auto* camera = dynamic_cast<Camera*>(renderCamera);
    if (!camera || !cascades_) return;
    updateLightView();
    // A zero direction has no light space: the cascades keep what they had.
    if (direction[0] == 0.0f && direction[1] == 0.0f && direction[2] == 0.0f) return;
    IGraphics* graphics = graphicsInstance();
    const bool trapezoid = graphics ? graphics->trapezoidalProjection : true;
    if (!cascaded) {
        const float* range = camera->singleRange();
        fitCascade(0, *camera, trapezoid, range[0], range[1], 0.0f, 1.0f, range[2]);
        return;
    }
    const float* ranges = camera->cascadeRanges();
    for (int i = 0; i < kCascades; ++i) {
        fitCascade(i, *camera, trapezoid, ranges[0], ranges[1], kCascadeFractions[i][0], kCascadeFractions[i][1],
                   ranges[2 + i]);
    }
}

// --- Cascade ------------------------------------------------------------------------

void Light::fitCascade(int index, const Camera& camera, bool useTrapezoid, float nearDistance, float farDistance,
                       float startFraction, float endFraction, float focusFactor) {
    if (!cascades_ || index < 0 || index >= kCascades) return;
    const float start = nearDistance + (farDistance - nearDistance) * startFraction;
    const float end = nearDistance + (farDistance - nearDistance) * endFraction;
    setCascadeRange(index, start, end);

    ShadowCascade fitted = cascades_[index];
    float points[4][2] = {};
    float minZ = 0.0f, maxZ = 0.0f;
    bool trapezoid = useTrapezoid && fitTrapezoid(camera, start, end, end * focusFactor, points, minZ, maxZ);
    float projection[16];
    if (trapezoid) {
        trapezoidToSquare(points, projection);
        // A projective matrix that came out non-finite fails the fit too.
        trapezoid = finite(projection, 16);
    }
    float minX, minY, maxX, maxY;
    if (trapezoid) {
        minX = maxX = points[0][0];
        minY = maxY = points[0][1];
        for (const auto& p : points) {
            minX = std::fmin(minX, p[0]);
            maxX = std::fmax(maxX, p[0]);
            minY = std::fmin(minY, p[1]);
            maxY = std::fmax(maxY, p[1]);
        }
    } else {
        // The affine fit keeps the slice's x and y extent so that the
        // cascade queries find what it covers.
        const SliceCamera c = sliceCamera(camera);
        float corners[8][3];
        sliceCorners(c, c.right, start, end, corners);
        float l[3];
        rotate(lightView, corners[0], l);
        minX = maxX = l[0];
        minY = maxY = l[1];
        minZ = maxZ = l[2];
        for (int k = 1; k < 8; ++k) {
            rotate(lightView, corners[k], l);
            minX = std::fmin(minX, l[0]);
            maxX = std::fmax(maxX, l[0]);
            minY = std::fmin(minY, l[1]);
            maxY = std::fmax(maxY, l[1]);
            minZ = std::fmin(minZ, l[2]);
            maxZ = std::fmax(maxZ, l[2]);
        }
        minZ -= kAffineDepthRoom;
        maxZ += kAffineDepthRoom;
        fitSlice(camera, start, end, projection);
    }

    fitted.minX = minX;
    fitted.minY = minY;
    fitted.minZ = minZ;
    fitted.maxX = maxX;
    fitted.maxY = maxY;
    fitted.maxZ = maxZ;
    fitted.width = maxX - minX;
    fitted.height = maxY - minY;
    fitted.depth = maxZ - minZ + 10.0f;
    fitted.halfWidth = fitted.width * 0.5f;
    fitted.halfHeight = fitted.height * 0.5f;
    fitted.centreX = (minX + maxX) * 0.5f;
    fitted.centreY = (minY + maxY) * 0.5f;
    fitted.farZ = maxZ + 10.0f;
    std::memcpy(fitted.view, lightView, sizeof fitted.view);
    fitted.view[12] = 0.0f;
    fitted.view[13] = 0.0f;
    fitted.view[14] = -fitted.farZ;
    fitted.trapezoidUsed = trapezoid;
    // Cascade-view z from -10 to -depth maps to -1 .. 1.
    projection[10] = -2.0f / (fitted.depth - 10.0f);
    projection[14] = -(fitted.depth + 10.0f) / (fitted.depth - 10.0f);
    std::memcpy(fitted.projection, projection, sizeof fitted.projection);
    multiply(fitted.projection, fitted.view, fitted.viewProjection);
    // Depth 0..1 for the shadow map, 0 nearest the light: the view looks
    // back along the light's travel (-1 is the far side), so z' = (w - z) / 2.
    for (int col = 0; col < 4; ++col) {
        float* m = fitted.viewProjection + 4 * col;
        m[2] = 0.5f * m[3] - 0.5f * m[2];
    }
    const bool single = startFraction == 0.0f && endFraction == 1.0f;
    std::memcpy(fitted.textureScale, single ? kSingleScale : kAtlasScale, sizeof fitted.textureScale);
    std::memcpy(fitted.textureOffset, single ? kSingleOffset : kAtlasOffsets[index], sizeof fitted.textureOffset);

    // Never publish NaN: a fit that went non-finite keeps the last matrices.
    if (!fitFinite(index, fitted)) return;
    cascades_[index] = fitted;
    std::memcpy(cascadeViewProjection[index], fitted.viewProjection, sizeof cascadeViewProjection[index]);
    std::memcpy(cascadeValues[index][0], fitted.textureScale, sizeof cascadeValues[index][0]);
    std::memcpy(cascadeValues[index][1], fitted.textureOffset, sizeof cascadeValues[index][1]);
}

bool Light::fitFinite(int, const ShadowCascade& fitted) const {
    return finite(fitted.viewProjection, 16) && finite(fitted.view, 16) && std::isfinite(fitted.width) &&
           std::isfinite(fitted.height) && std::isfinite(fitted.depth);
}

// --- Trapezoid ------------------------------------------------------------------------

bool Light::fitTrapezoid(const Camera& camera, float start, float end, float focusDistance, float points[4][2],
                         float& minZ, float& maxZ) const {
    const SliceCamera c = sliceCamera(camera);
    const float* d = direction;
    // The light direction in clip space: nearly along the view, no trapezoid.
    const float v[3] = {c.right[0] * d[0] + c.right[1] * d[1] + c.right[2] * d[2],
                        c.up[0] * d[0] + c.up[1] * d[1] + c.up[2] * d[2],
                        c.backward[0] * d[0] + c.backward[1] * d[1] + c.backward[2] * d[2]};
    const float* P = c.projection;
    const float cx = P[0] * v[0] + P[4] * v[1] + P[8] * v[2];
    const float cy = P[1] * v[0] + P[5] * v[1] + P[9] * v[2];
    const float cw = P[3] * v[0] + P[7] * v[1] + P[11] * v[2];
    if (std::fabs(cx) < 1.5f * std::fabs(cw) && std::fabs(cy) < 1.5f * std::fabs(cw)) return false;

    float world[8][3];
    sliceCorners(c, c.right, start, end, world);
    float corners[8][3];
    for (int k = 0; k < 8; ++k) rotate(lightView, world[k], corners[k]);

    float f[3];
    rotate(lightView, c.forward, f);
    V2 u{f[0], f[1]};
    if (dot(u, u) <= 0.0001f) return false;
    u = normalised(u);
    const float nearCentre[3] = {c.position[0] + c.forward[0] * start, c.position[1] + c.forward[1] * start,
                                 c.position[2] + c.forward[2] * start};
    float l[3];
    rotate(lightView, nearCentre, l);
    const V2 n{l[0], l[1]};

    int top = 0, base = 0;
    float tMin = 0.0f, tMax = 0.0f;
    minZ = maxZ = corners[0][2];
    for (int k = 0; k < 8; ++k) {
        const float t = dot(V2{corners[k][0], corners[k][1]} - n, u);
        if (k == 0 || t < tMin) {
            tMin = t;
            top = k;
        }
        if (k == 0 || t > tMax) {
            tMax = t;
            base = k;
        }
        minZ = std::fmin(minZ, corners[k][2]);
        maxZ = std::fmax(maxZ, corners[k][2]);
    }
    const V2 w{u.y, -u.x};
    const V2 topCorner{corners[top][0], corners[top][1]};
    const V2 baseCorner{corners[base][0], corners[base][1]};
    const V2 T = intersect(n, u, topCorner, w);
    const V2 B = intersect(n, u, baseCorner, w);

    const float focus[3] = {c.position[0] + c.forward[0] * focusDistance,
                            c.position[1] + c.forward[1] * focusDistance,
                            c.position[2] + c.forward[2] * focusDistance};
    rotate(lightView, focus, l);
    const V2 p{l[0], l[1]};
    const float delta = length(p - T);
    const float lambda = length(B - T);
    // A centre line too short to span, or a focus that puts the projection
    // centre at infinity, has no trapezoid.
    if (!(lambda >= kShortCentreLine)) return false;
    const float den = lambda - 2.0f * delta - lambda * kFocusXi;
    if (std::fabs(den) < 1e-6f * lambda) return false;
    const float eta = -(lambda * delta + lambda * delta * kFocusXi) / den;
    const V2 q = T + u * eta;

    const V2 side{-u.y, u.x};
    int sideA = 0, sideB = 0;
    float least = 0.0f, most = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const float along = dot(normalised(V2{corners[k][0], corners[k][1]} - q), side);
        if (k == 0 || along < least) {
            least = along;
            sideA = k;
        }
        if (k == 0 || along > most) {
            most = along;
            sideB = k;
        }
    }
    const V2 a = normalised(V2{corners[sideA][0], corners[sideA][1]} - q);
    const V2 b = normalised(V2{corners[sideB][0], corners[sideB][1]} - q);
    const V2 t0 = intersect(q, a, B, w);
    const V2 t1 = intersect(q, b, B, w);
    const V2 t2 = intersect(q, b, T, w);
    const V2 t3 = intersect(q, a, T, w);
    const V2 out[4] = {t0, t1, t2, t3};
    for (int i = 0; i < 4; ++i) {
        points[i][0] = out[i].x;
        points[i][1] = out[i].y;
    }
    maxZ += kCasterRoom;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(points[i][0]) || !std::isfinite(points[i][1])) return false;
    return std::isfinite(minZ) && std::isfinite(maxZ);
}

void Light::trapezoidToSquare(const float points[4][2], float out[16]) {
    const V2 t0{points[0][0], points[0][1]}, t1{points[1][0], points[1][1]};
    const V2 t2{points[2][0], points[2][1]}, t3{points[3][0], points[3][1]};
    const V2 topCentre = (t2 + t3) * 0.5f;
    const V2 e = normalised(t2 - t3);
    // R (symmetric) after moving the side lines' meeting point to the origin.
    const V2 apex = intersect(t0, t3 - t0, t1, t2 - t1);
    float m[16];
    identity(m);
    m[0] = -e.x;
    m[4] = -e.y;
    m[1] = -e.y;
    m[5] = e.x;
    m[12] = -(m[0] * apex.x + m[4] * apex.y);
    m[13] = -(m[1] * apex.x + m[5] * apex.y);

    float p[4];
    transform(m, topCentre, p);
    float step[16];
    identity(step);
    step[4] = -p[0] / p[1];  // x' = x + h y
    applyLeft(step, m);

    transform(m, t3, p);
    identity(step);
    step[0] = 1.0f / p[0];
    step[5] = 1.0f / p[1];
    applyLeft(step, m);

    // y' = y + w, w' = y.
    identity(step);
    step[13] = 1.0f;
    step[7] = 1.0f;
    step[15] = 0.0f;
    applyLeft(step, m);

    float p0[4], p2[4];
    transform(m, t0, p0);
    transform(m, t2, p2);
    identity(step);
    step[13] = -(p0[1] / p0[3] + p2[1] / p2[3]) * 0.5f;
    applyLeft(step, m);

    transform(m, t0, p0);
    identity(step);
    step[5] = -p0[3] / p0[1];
    applyLeft(step, m);
    std::memcpy(out, m, sizeof m);
}

// --- Affine fit ------------------------------------------------------------------------

void Light::fitSlice(const Camera& camera, float start, float end, float out[16]) const {
    const SliceCamera c = sliceCamera(camera);
    float right[3] = {c.right[0], c.right[1], c.right[2]};
    const float* d = direction;
    if (d[0] * c.forward[0] + d[1] * c.forward[1] + d[2] * c.forward[2] > 0.0f) {
        for (float& v : right) v = -v;
    }
    float world[8][3];
    sliceCorners(c, right, start, end, world);
    V2 C[8];
    for (int k = 0; k < 8; ++k) {
        float l[3];
        rotate(lightView, world[k], l);
        C[k] = {l[0], l[1]};
    }
    const V2 e1 = normalised(C[0] - C[3]);
    const V2 e2 = normalised(C[0] - C[1]);
    const V2 e3 = normalised(C[4] - C[5]);
    const V2 e4 = normalised(C[6] - C[5]);
    // Near corners slide onto the far edge lines, their partners with them.
    struct Correction {
        int moved;
        V2 along;
        int farPoint;
        V2 farDirection;
        int partner;
    };
    const Correction corrections[4] = {
        {0, e1, 5, e3, 1}, {3, e1 * -1.0f, 6, e3, 2}, {0, e2, 4, e4, 3}, {1, e2 * -1.0f, 5, e4, 2}};
    for (const Correction& k : corrections) {
        const float den = cross(k.along, k.farDirection);
        if (std::fabs(den) < 0.0001f) continue;
        const float t = cross(C[k.farPoint] - C[k.moved], k.farDirection) / den;
        if (!(t > -0.0005f)) continue;
        const V2 shift = k.along * t;
        C[k.moved] = C[k.moved] + shift;
        C[k.partner] = C[k.partner] + shift;
    }

    float m[16];
    identity(m);
    const V2 nearMid = (C[1] + C[2]) * 0.5f;
    m[12] = -nearMid.x;
    m[13] = -nearMid.y;
    float step[16];
    const V2 axis = normalised(C[2] - C[1]);
    identity(step);
    step[0] = axis.x;
    step[4] = axis.y;
    step[1] = -axis.y;
    step[5] = axis.x;
    applyLeft(step, m);
    float p[4];
    transform(m, (C[0] + C[3]) * 0.5f, p);
    identity(step);
    step[4] = -p[0] / p[1];
    applyLeft(step, m);
    transform(m, C[0], p);
    identity(step);
    step[0] = -1.0f / p[0];
    step[5] = 2.0f / p[1];
    applyLeft(step, m);
    identity(step);
    step[13] = -1.0f;
    applyLeft(step, m);
    std::memcpy(out, m, sizeof m);
}

// --- Queries ---------------------------------------------------------------------------

bool Light::isInCascade(int cascade, float x, float y, float z, float margin) const {
    if (!cascades_ || cascade < 0 || cascade >= kCascades) return false;
    const ShadowCascade& c = cascades_[cascade];
    const float* m = c.view;
    float lx = m[0] * x + m[4] * y + m[8] * z + m[12];
    float ly = m[1] * x + m[5] * y + m[9] * z + m[13];
    return std::fabs(lx - c.centreX) < c.halfWidth + margin && std::fabs(ly - c.centreY) < c.halfHeight + margin;
}

std::pair<float, float> Light::getCascadeRange(int cascade) const {
    if (cascade < 0 || cascade >= kCascades) return {0.0f, 0.0f};
    return {cascadeRanges_[cascade][0], cascadeRanges_[cascade][1]};
}

std::array<float, 4> Light::getCascadeEnds() const {
    return {cascadeRanges_[0][1], cascadeRanges_[1][1], cascadeRanges_[2][1], cascadeRanges_[3][1]};
}

void Light::setCascadeRange(int cascade, float start, float end) {
    if (cascade < 0 || cascade >= kCascades) return;
    cascadeRanges_[cascade][0] = start;
    cascadeRanges_[cascade][1] = end;
    cascadeEnds[cascade] = end;
}

int Light::lightingCascadeOf(const Camera* camera, const float centre[3], float radius) {
    Light* light = firstShadowCaster();
    while (light && light->type() != Directional) light = light->nextShadowCaster();
    if (!light) return 0;
    const float x = centre[0], y = centre[1], z = centre[2];
    bool touchedBefore = false;
    bool anyTouchBefore = false;
    for (int j = 0; j < kCascades; ++j) {
        const std::pair<float, float> range = light->getCascadeRange(j);
        const bool depth = camera && camera->isSphereWithinDepth(x, y, z, radius, range.first, range.second);
        const bool inside = light->isInCascade(j, x, y, z, -radius);
        const bool touches = light->isInCascade(j, x, y, z, radius);
        const bool chosen = j == 0 ? depth || inside : (depth && !touchedBefore) || (inside && !anyTouchBefore);
        if (chosen) return j + 1;
        touchedBefore = touches;
        anyTouchBefore = anyTouchBefore || touches;
    }
    return 0;
}

}  // namespace keld
