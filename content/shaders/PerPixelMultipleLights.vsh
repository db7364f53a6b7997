// The forward shader with every light of the key evaluated per pixel instead
// of per vertex (the light equations, maps and the rest are FL_PBR's). Keys
// without lighting draw it unlit. Included files do not include further
// files: FL_PBR's own includes come first.
#define PER_PIXEL_LIGHTS 1
#include "UniformBlocks"
#include "Lighting"
#include "FL_PBR"
