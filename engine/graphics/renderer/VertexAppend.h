#pragma once
// Kept for includes elsewhere: the header lives in queues now.
#include "engine/graphics/queues/VertexAppend.h"
