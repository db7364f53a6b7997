#pragma once
#include "lib/low/Low.h"
#include "lib/right/Right.h"
