#pragma once
// The land battles' constant data: the lighting, sky and fog of each terrain,
// the weights and settings of the battle conditions, and the versus maps.

#include <cstdint>
#include <map>

namespace keld {

// The sky and fog every terrain starts from.
inline constexpr int32_t kLandFogColor = 0x86AED6;
inline constexpr float kLandFogStart = 1000.0f;
inline constexpr float kLandFogEnd = 10000.0f;

struct TerrainPreset {
    bool hasLight;
    uint8_t lightColor[3];
    float ambientStrength;
    // On a 0-255 scale.
    float secondColor[3];
    float direction[3];
    const char* skyTexture;
    float skyPositionY;
    // Null: the level keeps the one it has.
    const char* reflectionTexture;
    // 0xRRGGBB.
    int32_t fogColor;
    float fogStart;
    float fogEnd;
};

// -1 none, 0 plains ... 5 mountains; any other value gets the preset without a light.
const TerrainPreset& terrainPreset(int32_t terrain);

// Conditions 0 Clear ... 5 Storms.
inline constexpr int32_t kConditionsCount = 6;
inline constexpr int32_t kFogConditions = 3;
inline constexpr int32_t kStormConditions = 5;
// The fog of conditions 3 on a land with treasure, so it can be found.
inline constexpr float kTreasureFogStart = 200.0f;
inline constexpr float kTreasureFogEnd = 1200.0f;

struct ConditionsSettings {
    uint8_t lightColor[3];
    float ambientStrength;
    // On a 0-255 scale.
    float secondColor[3];
    float direction[3];
    const char* skyTexture;
    float skyPositionY;
    float skyRotationY;
    bool isNight;
    bool skyIgnoresFog;
    int32_t fogColor;
    // Conditions 3 draws its fog range instead.
    float fogStart;
    float fogEnd;
};

// Null for 0 (Clear changes nothing) and for values outside 1 to 5.
const ConditionsSettings* conditionsSettings(int32_t conditions);

// The weight of each conditions value, in ascending order (a desert drops
// Rain and Storms), for a versus match or a land battle at the main mission
// index on the terrain.
std::map<int32_t, float> conditionsWeights(bool versus, int32_t mainMissionIndex, int32_t terrain);

// Versus maps by index 0 to 5; the index is also the terrain. Null outside.
inline constexpr int32_t kVersusMapCount = 6;
const char* versusMap(int32_t index);

}  // namespace keld
