#pragma once
// The light fields and per-frame work the renderer needs. The scene's light
// derives from it. Lights are named by 16-bit ids of the process-wide light
// table (0 = none), found through a look-up the scene installs.

#include <cstdint>

namespace keld {

struct RenderCamera;
class KdTexture;

// A light's shader values in one space (world, a camera's view or an
// object's local space).
struct LightUniformValues {
    // Position (w 1) or direction (w 0).
    float vector[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    // factor = scale * distance + offset: 1 at the fade start, 0 at its end.
    float attenuationScale = 1.0f;
    float attenuationOffset = 0.0f;
    float cutOff = 100.0f;
    // Cone direction * k and cos(outer half angle) * k; (0, 0, 0, -100)
    // for lights without a cone.
    float spot[4] = {0.0f, 0.0f, 0.0f, -100.0f};
    float fadeAxis[3] = {0.0f, 0.0f, 0.0f};
};

// What the deferred lighting pass hands a light to draw it.
struct DeferredLightInputs {
    // The pass's render targets for sampler slots 0, 2, 3 and 5 (each may be null).
    KdTexture* targets[4] = {};
    uint64_t key[2] = {0, 0};
    // Set for the first directional light the pass draws.
    bool firstLight = false;
    uint32_t flags = 0;
    // The uniform buffer the light block lives in (the pass's current one).
    const void* uniformData = nullptr;
};

// Bytes a frame's lights write into the light block: a first and a second
// region, one after the other.
struct LightRecordCount {
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
};

class RenderLight {
public:
    static constexpr int kCascades = 4;

    virtual ~RenderLight() = default;

    // Per frame: adds the bytes of its records to the count.
    virtual void countRecords(LightRecordCount& count) const = 0;
    // Writes its records at the two cursors and advances them by exactly the
    // bytes it counted.
    virtual void writeRecords(uint8_t*& first, uint8_t*& second) = 0;
    // With deferred lighting: refreshes the light's geometry (takes the
    // graphics lock itself).
    virtual void updateLightGeometry() {}
    // The light's values in world space, or in the local space of an object
    // (`toObject` column-major from world to that space, `scale` the
    // object's uniform scale).
    virtual void computeUniforms(LightUniformValues& out) const { out = LightUniformValues(); }
    virtual void computeObjectUniforms(const float toObject[16], float scale, LightUniformValues& out) const {
        out = LightUniformValues();
    }
    // Draws the light in the deferred lighting pass.
    virtual void drawDeferred(const DeferredLightInputs& inputs) {}

    uint16_t lightId = 0;
    // 0 directional; other values positional (2 spot, 3 directional field).
    int32_t kind = 0;
    bool reverseDiffuse = false;
    bool castsShadows = false;
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Kept current by the light once per frame while it is active: its colour
    // (0-1), its ambient, diffuse and specular terms (strengths times
    // brightness) and the distances over which it fades out (start, end;
    // world units; the flicker range while dimmed).
    float workingColor[3] = {0.0f, 0.0f, 0.0f};
    float ambientTerm = 0.0f, diffuseTerm = 0.0f, specularTerm = 0.0f;
    float fadeRange[2] = {100.0f, 200.0f};
    // Shadow data, kept current by the light's cascade fitting: per cascade a
    // view-projection matrix (column-major) and two groups of three floats,
    // and the camera of the light's layer.
    float cascadeViewProjection[kCascades][16] = {};
    float cascadeValues[kCascades][2][3] = {};
    // The view distance at which each cascade ends.
    float cascadeEnds[kCascades] = {};
    RenderCamera* layerCamera = nullptr;
};

// The light of an id, or null (no look-up installed, id 0, unknown id).
using LightLookup = RenderLight* (*)(uint16_t id);
void setLightLookup(LightLookup lookup);
LightLookup lightLookupHook();
RenderLight* lightById(uint16_t id);

// The light preferred for shadows (the directional light that casts map
// shadows), or null.
using MainLightFinder = RenderLight* (*)();
void setMainLightFinder(MainLightFinder finder);
MainLightFinder mainLightFinderHook();
RenderLight* findMainLight();

}  // namespace keld
