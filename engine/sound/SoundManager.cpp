#include "engine/sound/SoundManager.h"
