#pragma once
#include "lib/gfx/mid/Mid.h"
#include "lib/gfx/low/Low.h"
