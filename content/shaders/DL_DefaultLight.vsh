// A deferred light drawn with the default equations (_DL_DefaultLight) over the
// G-buffer (_DL_LightBody).
#include "UniformBlocks"
#include "MatrixInverse"
#include "Lighting"
#include "_DL_DefaultLight"
#include "_DL_LightBody"
