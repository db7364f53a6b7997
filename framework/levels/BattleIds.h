#pragma once
// Ids that every peer of a lockstep battle must hand out alike: the id that
// replaces a spawn point's taken id and the event ids of spawn waves. They
// come from a counter of their own, never from nextUniqueId(), which menus
// and other local objects also draw from. The counter restarts where every
// peer sets up a battle (GameSpawnPoint::destroyAll).

#include <cstdint>

namespace keld {

// 1 first after a restart, then 2, 3...
int32_t nextBattleId();
// The next id is 1 again.
void restartBattleIds();

}  // namespace keld
