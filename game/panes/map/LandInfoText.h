#pragma once
// What the world map's information panel says about a land and where its
// Travel leads: the panel's text with the status and rewards parts it
// colours, whether Travel is open, the level a Travel plays and the
// castle-defence refusal. Reads the game-wide state; the panel (the map
// pane) shows the result. Game thread only.
#include <cstdint>
#include <string>

namespace keld {

class Level;
class MapLandData;

// One panel text. The buffers are kept between fills, so refilling the same
// record allocates only when a text outgrows its buffer.
struct LandInfoText {
    std::string text;
    // The status part of text (empty when there is none); coloured while
    // statusUnderAttack.
    std::string status;
    bool statusUnderAttack = false;
    // The ownership rewards part (empty when the land has none).
    std::string rewards;
};

// Destroyed obelisks the land needs before it may be entered (the enemy
// keep's shield; 0 for the others).
int32_t requiredObelisks(const MapLandData& land);
// The main mission's level, or null when the mission index names none.
const Level* currentMissionLevel();
// Travel is open: not the current land and the obelisks are down; always
// in test-name mode.
bool isTravelOpen(const MapLandData& land);
// Fills `out` with the land's panel text.
void buildLandInfoText(MapLandData& land, LandInfoText& out);
// The castle's attack is due and the land is not a held land at peace, so
// Travel there is refused.
bool isTravelRefused(const MapLandData& land);
// The level a Travel to the land plays: the castle its current mission
// level, an outpost 200, the enemy keep 100; -1 when none (also the castle
// without a mission level).
int32_t travelLevelOf(const MapLandData& land);

}  // namespace keld
