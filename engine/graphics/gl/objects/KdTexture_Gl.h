#pragma once
// The GL texture is in textures/ with its format tables; code that reaches
// the GL objects through this folder finds it here too.

#include "engine/graphics/gl/textures/KdTexture_Gl.h"
