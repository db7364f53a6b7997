#pragma once
// The campaign's day-end rules and the questions the world map and the
// battle controls ask about lands and missions: free functions over the
// game-wide state. The day itself, the Obelisk restore and the unlock walk
// are the default CampaignRules (CampaignRules.h). A missing land, level or
// record makes a rule do nothing. Game thread only; every draw is the local
// stream's.

#include <cstdint>

namespace keld {

class MapLandData;
class SVData;

// Seconds a castle attack waits after the main mission moved on.
inline constexpr int64_t kMissionAdvanceWaitSeconds = 20;
// The main mission's last index; the Obelisk phase begins there.
inline constexpr int32_t kFinalMission = 50;

// The next main mission: its level unlocked, the Obelisks revealed from 50 on.
void advanceMainMission();
// The three Obelisk lands taken from the player, with the story that tells it.
void revealObelisks();
// The castle attack has to wait (timer, tutorial, no mission, delay).
bool isMainMissionOnHold();
// Schedules the next main-mission attack on the castle; false, changing
// nothing, when none may start now.
bool tryStartCastleAttack();
// Held outposts the current mission's attack needs; -1 without one.
int32_t getMissionRequiredOutposts();
bool isCastleAttackDue();
// Null: the current map land.
bool hasLandBattle(MapLandData* land = nullptr);
bool isEnemyKeepCaptured();
// Back from a side battle (or a network one) to the castle and the mission.
void endSideBattle();
void leaveNetworkBattle();

// Where a record unlocks during a battle: the level and the wave (-1 none).
struct WaveUnlock {
    float level = -1.0f;
    float wave = -1.0f;
};
// A record's battle unlock as the content gives it.
WaveUnlock waveUnlockOf(const SVData& record);
// A locked record of the level whose wave lies in (waveFrom, waveTo] is
// unlocked and set up again; whether it was.
bool unlockAtWave(SVData& record, WaveUnlock at, int32_t level, int32_t waveFrom, int32_t waveTo);

}  // namespace keld
