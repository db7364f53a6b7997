#pragma once
// Kept for includes elsewhere: the header lives in frame now.
#include "engine/graphics/frame/UniformSources.h"
