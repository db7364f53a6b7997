#pragma once
// The Khronos OpenGL ES headers, for types and enums only: prototypes are
// switched off so that nothing here can call GL directly. Every call goes
// through the function table (GlFunctions.h).

#ifdef GL_GLES_PROTOTYPES
#if GL_GLES_PROTOTYPES
#error "GlHeaders.h must be the first to include the OpenGL ES headers"
#endif
#else
#define GL_GLES_PROTOTYPES 0
#endif

#include <GLES3/gl32.h>
// The ES 2 extensions (vertex array objects, buffer maps, discard, resolve,
// debug output) and the compressed formats' enums.
#include <GLES2/gl2ext.h>
