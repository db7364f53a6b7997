#pragma once
// The levels' constant data: the scene presets A to M and, per level id, the
// preset, the conditions set directly, the side of attack and the enemy
// castle's levels. A level reads them once while it is made.

#include <cstdint>

namespace keld {

enum class ScenePresetId : uint8_t { A, B, C, D, E, F, G, H, I, J, K, L, M };

struct ScenePreset {
    const char* skyTexture;
    const char* reflectionTexture;
    // Sky box placement: y only (x and z are 0); rotation in degrees.
    float skyPositionY;
    float skyRotationY;
    // 0xRRGGBB.
    int32_t fogColor;
    float fogStart;
    float fogEnd;
    bool hasLight;
    uint8_t lightColor[3];
    float ambientStrength;
    // On a 0-255 scale.
    float secondColor[3];
    float direction[3];
    bool isNight;
};

// Null when the id is not a preset.
const ScenePreset* scenePreset(ScenePresetId id);
// The preset a level is made with; L for an id outside the table.
ScenePresetId scenePresetIdOfLevel(int32_t levelId);
// The conditions a level sets itself (Rain, Storms); 0 when it leaves them
// to its scene.
int32_t directConditionsOfLevel(int32_t levelId);
// 0 the front gate, 1 east, 2 west.
int32_t attackSideOfLevel(int32_t levelId);
// The level of the enemy castle's crystal and wall on the waves that attack
// it, on 37 and on the keep (100); 0 when the level has none.
int32_t enemyCastleLevelOfLevel(int32_t levelId);
// Whether the wave both defends and lays siege.
bool isDefendAndSiegeLevel(int32_t levelId);

}  // namespace keld
