#include "game/data/SVCharacterStats.h"

#include "game/data/SVCharacterStatsDefinitions.h"

namespace keld {

template class SVCharacterStats<Stats<Object>>;

}  // namespace keld
