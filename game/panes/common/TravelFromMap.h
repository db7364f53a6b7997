#pragma once
// Set when the world map's Travel starts a battle, so the battle start and
// the top layer's screen transition know the map is being left behind (the
// map has already zoomed out and faded). Whoever consumes it clears it.
// Game thread only; not saved.

namespace keld {

bool travelFromMap();
void setTravelFromMap(bool on);

}  // namespace keld
