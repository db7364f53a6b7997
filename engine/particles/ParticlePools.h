#pragma once
// The seven process-wide particle pools: simple particles, advanced particles
// and the animation arrays of capacity 8, 16, 32, 64 and 128. Each is made on
// first use and never destroyed; the module's start-up makes all seven (in
// that order) before it registers its listeners.

#include <cstdint>

#include "engine/core/os/MemoryPool.h"
#include "engine/particles/ParticleRecords.h"

namespace keld {

MemoryPool& particlePool();          // "ParticleMemoryPool"
MemoryPool& advancedParticlePool();  // "AdvancedParticleMemoryPool"
// "AdvancedParticleAnimation<N>MemoryPool" for the capacity class of
// `capacity` (8 for 1-8, 16 for 9-16, ... 128 for 65-128); a capacity of 0
// or above 128 stops the program.
MemoryPool& particleAnimationPool(int capacity);
// Makes all seven pools.
void makeParticlePools();

// The capacity to grow to when an array holding `count` records is full:
// 8, 16, 32, 64 or 128. A count of 128 or more stops the program.
int capacityFor(int count);
// Moves the particle's records (in order) into a new array of `capacity`
// from that capacity's pool, returns the old array to its pool and returns
// the new one. The counts stay.
ParticleAnimation* growParticleAnimations(AdvancedParticle* p, int capacity);
// Returns the particle's array to its pool; nothing without one. The count
// bytes stay as they are.
void releaseParticleAnimations(AdvancedParticle* p);

}  // namespace keld
