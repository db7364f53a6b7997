#pragma once
#include "lib/low/Low.h"
#include "lib/twin/Twin.h"
