// A level fitted to the land fought over, a versus match or an arena round.

#include "game/campaign/world/Level.h"

namespace keld {

void Level::setUpLandBattle(MapLandData* land) {}

void Level::rollConditions(MapLandData* land) {}

}  // namespace keld
