#pragma once
#include "lib/gfx/low/Low.h"
