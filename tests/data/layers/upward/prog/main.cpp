#include "lib/mid/Mid.h"
#include "lib/low/Low.h"
#include "Local.h"
