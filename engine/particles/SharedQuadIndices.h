#pragma once
// The one index buffer every particle system and text field draws its quads
// with: quad q is 4q, 4q+1, 4q+2, 4q+3, 4q, 4q+2 (16-bit), for
// sharedQuadCapacity() quads. Made, while a particle system exists, when the
// renderer is ready or restores its resources; released with them and when a
// system raises the capacity; the start of every final render makes it again
// when missing and points every particle system and text field at it.

#include <cstdint>

namespace keld {

class KdIndexBuffer;

// Null while there is none (or the renderer freed it).
KdIndexBuffer* sharedQuadIndexBuffer();
// Quads the current buffer holds (0 without one).
int32_t sharedQuadIndexCount();
// Makes the buffer when there is none and a particle system exists;
// nothing is re-pointed.
void createSharedQuadIndexBuffer();
// Hands the buffer to the renderer's deferred release.
void releaseSharedQuadIndexBuffer();
// Makes the buffer when missing and then points every particle system and
// text field at it.
void ensureSharedQuadIndexBuffer();
// Writes the indices of `quads` quads.
void fillSharedQuadIndices(uint16_t* out, int32_t quads);

}  // namespace keld
