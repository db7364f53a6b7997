#pragma once
#include "lib/base/Base.h"
#include "lib/gfx/high/High.h"
#include "lib/gfx/low/Other.h"
