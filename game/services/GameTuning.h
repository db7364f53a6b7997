#pragma once
// Tuning values the boot-up object and the application set before the
// player's profile exists; the profile and the battle read them.

#include <cstdint>

namespace keld {

// The default of the profile's "groundPropLevel": 0 none, 1 half, 2 full.
inline int32_t defaultGroundPropLevel = 2;
// The default of the profile's "effectsSetting".
inline int32_t defaultEffectsSetting = 1;
// The specular intensity the battle world puts back after changing it.
inline float defaultSpecularIntensity = 1.0f;

}  // namespace keld
