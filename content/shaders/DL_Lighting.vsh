// A deferred light drawn with the equations of the renderer's deferred light
// shader (its lighting file stands in for [[INCLUDE_LIGHTING]]) over the
// G-buffer (_DL_LightBody).
#include "UniformBlocks"
#include "MatrixInverse"
#include "Lighting"
#include "[[INCLUDE_LIGHTING]]"
#include "_DL_LightBody"
