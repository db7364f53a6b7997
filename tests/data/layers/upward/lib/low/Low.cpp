#include "lib/low/Low.h"
// an upward include:
#include "lib/mid/Mid.h"
#include <vector>
