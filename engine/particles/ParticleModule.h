#pragma once
// The particle module's settings and start-up: the module makes the particle
// pools and registers the one AFTER_UPDATE_SCENE listener that updates every
// particle system.

#include <cstdint>

namespace keld {

// --- Module settings --------------------------------------------------------
// The largest quad index of the shared 16-bit index buffer bounds a system.
inline constexpr int32_t kMaxParticlesPerSystemLimit = 16384;
inline constexpr int32_t kDefaultMaxParticlesPerSystem = 7500;

// maxParticles of every system made from now on (7,500 at start).
int32_t maxParticlesPerSystem();
// Held to 1 .. kMaxParticlesPerSystemLimit (logged when held).
void setMaxParticlesPerSystem(int32_t count);
// Quads the shared quad index buffer covers; raised by a system made with a
// larger maxParticles.
int32_t sharedQuadCapacity();
// Raises sharedQuadCapacity to `quads` when it is below.
void raiseSharedQuadCapacity(int32_t quads);
// Blend mode of systems made from now on: 0 normal, 1 additive, 2 subtractive.
uint8_t defaultBlendMode();
void setDefaultBlendMode(uint8_t mode);
// Back to the start-up values (tests).
void resetParticleSettings();

}  // namespace keld
