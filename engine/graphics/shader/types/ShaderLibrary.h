#pragma once
// Kept for includes elsewhere: the header lives in objects now.
#include "engine/graphics/objects/ShaderLibrary.h"
