#pragma once
// New Game+ and difficulty: which levels the cycle's buff reaches, its
// factors and label, when a new cycle may begin, and the features Easy
// refuses. In a network battle the match's settings hold on every device
// (Normal, count 0), so two profiles never make the devices differ. Game
// thread only; nothing here draws.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class IStats;
class Level;

inline constexpr int32_t kMaxNewGamePlusCycles = 10;
inline constexpr int32_t kEasyDifficulty = 0;
inline constexpr int32_t kNormalDifficulty = 1;
// The battle state the application switches to for a new cycle.
inline constexpr int32_t kNewGamePlusBattleState = 5980;

// The profile's difficulty, Normal in a network battle.
int32_t difficultyInForce();
// The profile's count, 0 in a network battle.
int32_t newGamePlusCountInForce();
// The team the cycle's buff goes to: the local one; none (-1000) in a
// network battle.
int32_t newGamePlusBuffTeam();

// The current level is neither endless nor a match or arena level.
bool isNewGamePlusEligibleLevel();
// Null: the current level.
bool isNewGamePlusBuffActive(const Level* level = nullptr);
// The cycle's factor of the stat ("hpStat", "damageStat"; 1 for others).
float getNewGamePlusMultiplier(int32_t unused, std::string_view statKey);
// The same for a given cycle count (1 below the first cycle).
float newGamePlusFactorAt(int32_t count, std::string_view statKey);
// Two permanent "newGamePlusBuff" factors (hp, then damage); a factor of 1
// adds nothing.
void applyNewGamePlusBuff(IStats* combatant);
// "New Game+", or "New Game+" and the cycle number from 2 on.
std::string getNewGamePlusLabel(int32_t offset);
bool canStartNewGamePlus();
// True unless on Easy; there every window closes and an alert names the
// feature.
bool requireNormalDifficulty(const std::string& featureName);
// The next cycle begun, then the battle state asked for.
void startNewGamePlusBattle();

}  // namespace keld
