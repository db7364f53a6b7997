#pragma once
// The GL framebuffer is in framebuffers/; code that reaches the GL objects
// through this folder finds it here too.

#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
