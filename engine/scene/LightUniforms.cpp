// Light: the shader values in world, view and object space, the per-light
// uniform record of the light block, culling and the volume matrix.
#include <cmath>
#include <cstring>

#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/ShadowMapUniforms.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kLightUniformsByteToUnit = 0.003921569f;
constexpr float kNoCone = -100.0f;
constexpr float kNoCutOff = 100.0f;
// Fade ranges narrower than this fall off as a step instead of dividing by
// (almost) zero.
constexpr float kMinFadeWidth = 1e-4f;

float pointRangeScale = 1.0f;

// How a space maps the light's points and directions.
struct Space {
    enum Kind { World, View, Object } kind = World;
    const float* matrix = nullptr;  // column-major, points (View, Object)
    const float* rows = nullptr;    // rotation rows right, up, backward (View)
    float scale = 1.0f;             // divides the fade range (Object)
};

void mapPoint(const Space& space, const float p[3], float out[3]) {
    if (space.kind == Space::World) {
        std::memcpy(out, p, 3 * sizeof(float));
        return;
    }
    const float* m = space.matrix;
    for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

void mapDirection(const Space& space, const float d[3], float out[3], bool normalise) {
    switch (space.kind) {
        case Space::World:
            std::memcpy(out, d, 3 * sizeof(float));
            return;
        case Space::View:
            for (int r = 0; r < 3; ++r) out[r] = space.rows[3 * r] * d[0] + space.rows[3 * r + 1] * d[1] + space.rows[3 * r + 2] * d[2];
            return;
        case Space::Object: {
            const float* m = space.matrix;
            for (int r = 0; r < 3; ++r) out[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
            if (!normalise) return;
            const float l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
            if (l > 0.0f)
                for (int i = 0; i < 3; ++i) out[i] /= l;
            return;
        }
    }
}

void put(uint8_t* record, uint32_t offset, const float* values, int count) {
    std::memcpy(record + offset, values, size_t(count) * sizeof(float));
}

}  // namespace

void Light::setPointLightRangeScale(float scale) { pointRangeScale = scale; }
float Light::pointLightRangeScale() { return pointRangeScale; }

void Light::spotHalfAngles(float inner, float outer, float& innerHalf, float& outerHalf) {
    innerHalf = std::fmax(0.1f, inner * 0.5f);
    outerHalf = std::fmax(outer * 0.5f, innerHalf + 0.1f);
}

void Light::fadePair(float& start, float& end) const {
    if (flickerMode_ == 1 && dimmed_) {
        start = currentFlickerRange_[0];
        end = currentFlickerRange_[1];
    } else {
        start = fadeStart_;
        end = fadeEnd_;
    }
    if (type_ == Point && !fixedRangeScale) {
        start *= pointRangeScale;
        end *= pointRangeScale;
    }
}

// --- Uniform values --------------------------------------------------------------

namespace {

struct Source {
    int32_t type;
    const float* position;
    const float* direction;
    const float* boxAxis;
    float start, end;
    float inner, outer;
};

void computeIn(const Source& light, const Space& space, LightUniformValues& out) {
    out = LightUniformValues();
    float s = light.start, e = light.end;
    if (space.kind == Space::Object && space.scale != 0.0f) {
        s /= space.scale;
        e /= space.scale;
    }
    float span = e - s;
    if (!(std::fabs(span) >= kMinFadeWidth)) span = kMinFadeWidth;
    float v[3];
    switch (light.type) {
        case Light::Point:
        case Light::Spot:
            mapPoint(space, light.position, v);
            out.vector[3] = 1.0f;
            out.attenuationScale = -1.0f / span;
            out.attenuationOffset = s / span + 1.0f;
            out.cutOff = kNoCutOff;
            if (light.type == Light::Spot) {
                float hi, ho;
                Light::spotHalfAngles(light.inner, light.outer, hi, ho);
                const float c = std::cos(ho * kDegrees);
                const float k = 1.0f / (std::cos(hi * kDegrees) - c);
                float d[3];
                mapDirection(space, light.direction, d, true);
                for (int i = 0; i < 3; ++i) out.spot[i] = -d[i] * k;
                out.spot[3] = c * k;
            }
            break;
        case Light::DirectionalBox: {
            mapDirection(space, light.direction, v, true);
            out.vector[3] = 0.0f;
            out.cutOff = s / span + 1.0f;
            float p[3];
            mapPoint(space, light.position, p);
            std::memcpy(out.spot, p, sizeof p);
            out.spot[3] = kNoCone;
            float axis[3];
            // World space takes the box axis as it is.
            mapDirection(space, light.boxAxis, axis, space.kind != Space::World);
            for (int i = 0; i < 3; ++i) out.fadeAxis[i] = axis[i] * (-1.0f / span);
            break;
        }
        default:
            mapDirection(space, light.direction, v, true);
            out.vector[3] = 0.0f;
            out.cutOff = space.kind == Space::World ? 0.0f : kNoCutOff;
            break;
    }
    std::memcpy(out.vector, v, sizeof v);
}

}  // namespace

void Light::computeUniforms(LightUniformValues& out) const {
    Source source{type_, position, direction, boxRotation + 6, 0.0f, 0.0f, spotInnerAngle, spotOuterAngle};
    fadePair(source.start, source.end);
    computeIn(source, Space(), out);
}

void Light::computeViewUniforms() {
    auto* camera = dynamic_cast<Camera*>(layerCamera);
    if (!camera) {
        computeUniforms();
        return;
    }
    Space space;
    space.kind = Space::View;
    space.matrix = camera->viewMatrix();
    const float* b = camera->rotationBasis();
    // Rows right, up, backward of the basis (stored as its columns).
    const float rows[9] = {b[0], b[3], b[6], b[1], b[4], b[7], b[2], b[5], b[8]};
    space.rows = rows;
    Source source{type_, position, direction, boxRotation + 6, 0.0f, 0.0f, spotInnerAngle, spotOuterAngle};
    fadePair(source.start, source.end);
    computeIn(source, space, uniforms);
}

void Light::computeObjectUniforms(const float toObject[16], float scale, LightUniformValues& out) const {
    Space space;
    space.kind = Space::Object;
    space.matrix = toObject;
    space.scale = scale;
    Source source{type_, position, direction, boxRotation + 6, 0.0f, 0.0f, spotInnerAngle, spotOuterAngle};
    fadePair(source.start, source.end);
    computeIn(source, space, out);
}

// --- Record ------------------------------------------------------------------------

namespace {

// A block's size rounded up to the driver's uniform-buffer offset
// alignment: records that far apart can each be bound where they start.
uint32_t alignedBlockBytes(int block, uint32_t bytes) {
    const KdGraphicsDriver* driver = graphicsDriver();
    const int32_t aligned = driver ? driver->alignedUniformBlockSize(block) : 0;
    return aligned > int32_t(bytes) ? uint32_t(aligned) : bytes;
}

}  // namespace

uint32_t Light::recordStride() { return alignedBlockBytes(kBlockLight, kRecordBytes); }

uint32_t Light::volumeStride() { return alignedBlockBytes(kBlockTransform, kVolumeMatrixBytes); }

void Light::fillUniformRecord(uint8_t* record) const {
    IGraphics* graphics = graphicsInstance();
    const float d = diffuseStrength * brightness * (graphics ? graphics->lightIntensityScale : 1.0f);
    const float vector[4] = {uniforms.vector[0], uniforms.vector[1], uniforms.vector[2],
                             type_ == Directional ? 0.0f : 1.0f};
    const float colour[4] = {color[0] * kLightUniformsByteToUnit, color[1] * kLightUniformsByteToUnit, color[2] * kLightUniformsByteToUnit, 0.0f};
    const float terms[4] = {ambientStrength * d, (1.0f - ambientStrength) * d, specularStrength * brightness, 0.0f};
    float spot[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (type_ == Spot) std::memcpy(spot, uniforms.spot, sizeof spot);
    const float attenuation[2] = {uniforms.attenuationScale, uniforms.attenuationOffset};
    put(record, 192, vector, 4);
    put(record, 208, colour, 4);
    put(record, 224, terms, 4);
    put(record, 240, spot, 4);
    put(record, 256, attenuation, 2);
}

bool Light::isCascadedMapCaster() const {
    IGraphics* graphics = graphicsInstance();
    return castsShadows && cascades_ && type_ == Directional && graphics && graphics->shadowsMode == 2 &&
           graphics->cascadedShadows;
}

uint64_t Light::writeUniforms(uint8_t* record, uint8_t* volumeOut, uint32_t handleA, uint32_t handleB) {
    if (isCulled()) {
        handleA_ = handleB_ = 0;
        return 0;
    }
    handleA_ = handleA;
    handleB_ = handleB;
    computeUniforms();
    const uint32_t stride = recordStride();
    std::memset(record, 0, stride);
    fillUniformRecord(record);
    const bool cascaded = isCascadedMapCaster();
    float epsilon = kDefaultDepthEpsilon;
    if (cascaded && layer_) epsilon = layer_->getDepthEpsilon(0.0f, 0.0f, 0.0f);
    put(record, 264, &epsilon, 1);
    int count = 1;
    if (cascaded) {
        count = kCascades;
        // Every record carries the four cascades' atlas places; each its own
        // view-projection.
        for (int k = 0; k < kCascades; ++k) {
            const float scale[4] = {cascadeValues[k][0][0], cascadeValues[k][0][1], cascadeValues[k][0][2], 0.0f};
            const float offset[4] = {cascadeValues[k][1][0], cascadeValues[k][1][1], cascadeValues[k][1][2], 0.0f};
            put(record, 64 + 16 * uint32_t(k), scale, 4);
            put(record, 128 + 16 * uint32_t(k), offset, 4);
        }
        // The deferred light shader reads atlas coordinates straight from
        // the matrix: each cascade's view-projection with its atlas place.
        float atlas[16];
        shadowAtlasMatrix(cascadeViewProjection[0], cascadeValues[0][0], cascadeValues[0][1], atlas);
        put(record, 0, atlas, 16);
        for (int k = 1; k < kCascades; ++k) {
            uint8_t* copy = record + size_t(k) * stride;
            std::memcpy(copy, record, stride);
            shadowAtlasMatrix(cascadeViewProjection[k], cascadeValues[k][0], cascadeValues[k][1], atlas);
            put(copy, 0, atlas, 16);
        }
    } else if (castsShadows && cascades_ && type_ == Directional) {
        // One map over the whole view: the single fit's place in it.
        float atlas[16];
        shadowAtlasMatrix(cascadeViewProjection[0], cascadeValues[0][0], cascadeValues[0][1], atlas);
        put(record, 0, atlas, 16);
    }
    updateVolumeMatrix();
    const uint32_t volumeBytes = volumeStride();
    std::memset(volumeOut, 0, volumeBytes);
    std::memcpy(volumeOut, volumeMatrix, kVolumeMatrixBytes);
    return uint64_t(uint32_t(count) * stride) | uint64_t(volumeBytes) << 32;
}

void Light::countRecords(LightRecordCount& count) const {
    const int instances = getInstanceCount();
    if (instances == 0) return;
    count.firstBytes += uint32_t(instances) * recordStride();
    count.secondBytes += volumeStride();
}

void Light::writeRecords(uint8_t*& first, uint8_t*& second) {
    IGraphics* graphics = graphicsInstance();
    const uint8_t* base = graphics ? graphics->lightRecordBase : nullptr;
    const uint32_t handleA = base ? uint32_t(first - base) : 0;
    const uint32_t handleB = base ? uint32_t(second - base) : 0;
    const uint64_t written = writeUniforms(first, second, handleA, handleB);
    first += uint32_t(written);
    second += uint32_t(written >> 32);
}

// --- Culling -------------------------------------------------------------------------

bool Light::isCulled() const {
    if (!active_ || brightness < 0.01f) return true;
    IGraphics* graphics = graphicsInstance();
    const int approximate = graphics ? graphics->renderSettings()->approximateShadowsLevel : 0;
    if (color[0] == 0 && color[1] == 0 && color[2] == 0 && approximate != 2) return true;
    if (type_ != Point && type_ != Spot) return false;
    auto* camera = dynamic_cast<const Camera*>(layerCamera);
    if (!camera) return false;
    const float reach = fadeEnd_;
    const Vector3 eye = camera->getPosition();
    const float p[3] = {position[0] - eye.x, position[1] - eye.y, position[2] - eye.z};
    const float* b = camera->rotationBasis();
    const float right = p[0] * b[0] + p[1] * b[3] + p[2] * b[6];
    const float up = p[0] * b[1] + p[1] * b[4] + p[2] * b[7];
    const float depth = -(p[0] * b[2] + p[1] * b[5] + p[2] * b[8]);
    if (depth > camera->farDistance() + reach || depth < camera->nearDistance() - reach) return true;
    if (std::fabs(up) > depth * camera->tangentY() + reach * camera->secantY()) return true;
    return std::fabs(right) > depth * camera->tangentX() + reach * camera->secantX();
}

int Light::getInstanceCount() const {
    if (isCulled()) return 0;
    return isCascadedMapCaster() ? kCascades : 1;
}

// --- Volume matrix ---------------------------------------------------------------------

void Light::updateVolumeMatrix() {
    float* m = volumeMatrix;
    if (type_ == Point) {
        const float r = fadeEnd_ * (fixedRangeScale ? 1.0f : pointRangeScale);
        std::memset(m, 0, 16 * sizeof(float));
        m[0] = m[5] = m[10] = r;
        m[12] = position[0];
        m[13] = position[1];
        m[14] = position[2];
        m[15] = 1.0f;
        return;
    }
    if (type_ != Spot) return;
    const float z[3] = {-direction[0], -direction[1], -direction[2]};
    float x[3];
    if (std::fabs(direction[0]) < 0.99f) {
        // z x (1, 0, 0)
        x[0] = 0.0f;
        x[1] = z[2];
        x[2] = -z[1];
    } else {
        // z x (0, 0, 1)
        x[0] = z[1];
        x[1] = -z[0];
        x[2] = 0.0f;
    }
    float l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (l == 0.0f) l = 1.0f;
    for (float& v : x) v /= l;
    const float y[3] = {x[1] * z[2] - x[2] * z[1], x[2] * z[0] - x[0] * z[2], x[0] * z[1] - x[1] * z[0]};
    const float r = fadeEnd_ * std::tan(spotOuterAngle * 0.5f * kDegrees);
    for (int i = 0; i < 3; ++i) {
        m[i] = y[i] * r;
        m[4 + i] = x[i] * r;
        m[8 + i] = z[i] * fadeEnd_;
        m[12 + i] = position[i];
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

}  // namespace keld
