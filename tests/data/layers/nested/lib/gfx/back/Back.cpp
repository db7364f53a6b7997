#include "lib/gfx/high/High.h"
#include "lib/base/Base.h"
