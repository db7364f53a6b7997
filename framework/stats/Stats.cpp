#include "framework/stats/Stats.h"

#include "framework/stats/StatsDefinitions.h"

namespace keld {

template class Stats<Object>;
template class Stats<GameBehavior<EventDispatcher>>;

}  // namespace keld
