#pragma once
// The light fields and per-frame work the renderer needs. The scene's light
// derives from it. Lights are named by 16-bit ids of the process-wide light
// table (0 = none), found through a look-up the scene installs.

#include <cstdint>

namespace keld {

struct RenderCamera;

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
    RenderCamera* layerCamera = nullptr;
};

// The light of an id, or null (no look-up installed, id 0, unknown id).
using LightLookup = RenderLight* (*)(uint16_t id);
void setLightLookup(LightLookup lookup);
RenderLight* lightById(uint16_t id);

// The light preferred for shadows (the directional light that casts map
// shadows), or null.
using MainLightFinder = RenderLight* (*)();
void setMainLightFinder(MainLightFinder finder);
RenderLight* findMainLight();

}  // namespace keld
