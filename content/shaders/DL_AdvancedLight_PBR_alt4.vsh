// A deferred light drawn with the game's equations (_DL_AdvancedLight_PBR_alt4) over the
// G-buffer (_DL_LightBody).
#include "UniformBlocks"
#include "MatrixInverse"
#include "Lighting"
#include "_DL_AdvancedLight_PBR_alt4"
#include "_DL_LightBody"
