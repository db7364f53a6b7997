#pragma once
// The process-wide noise texture's life. Processes that never make a texture
// (renderer tests, tools) make no built-ins; otherwise the noise texture is
// made on the graphics-ready event, or by the first texture made after it,
// and deleted with the registry's textures on UNLOAD_TEXTURES, so that each
// graphics run gets its own.

#include <cstdint>
#include <vector>

namespace keld {

// Every TextureData calls it when made: the first call marks textures in use
// and, when graphics is up already, makes the built-ins.
void noteTexturesInUse();
// Makes the noise texture when it is missing and a renderer exists.
void createBuiltInTextures();
void deleteBuiltInTextures();

// The noise texture's pixels: 1024 x 1024 x 4 bytes of random unit
// directions in the plane (x, y as signed bytes, z 0, then the length),
// drawn from the local random stream.
std::vector<uint8_t> noiseNormalPixels();

}  // namespace keld
