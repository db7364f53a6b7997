// The G-buffer writer of deferred lighting: the forward shader's surface
// code, writing the G-buffer instead of a lit colour (FL_PBR describes the
// attachments). Its keys carry DOING_DEFERRED_GBUFFER; the base key does
// not, so it is set here too.
#ifndef DOING_DEFERRED_GBUFFER
#define DOING_DEFERRED_GBUFFER 1
#endif
#include "UniformBlocks"
#include "Lighting"
#include "FL_PBR"
