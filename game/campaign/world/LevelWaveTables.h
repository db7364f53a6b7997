#pragma once
// The constant data of the procedural wave generator: the spawn groups each
// mission type lays out, the strength factor of each group name, the extra
// units an arena entry gets by kind, the kinds never chosen and how many
// entries may take a kind the player has not unlocked for good.

#include <cstdint>
#include <span>
#include <string_view>

namespace keld {

// How a group's strength cap follows the battle's strength N.
enum class WaveStrengthCap : uint8_t {
    kFixed,
    // min(5, 1 + N / 3), whole numbers.
    kThirdOfStrength,
    // min(5, 1 + N / 5), whole numbers.
    kFifthOfStrength,
};

// One group made before the waves, with no first delay, no stop and no repeat.
struct WaveGroupRow {
    const char* name = "";
    int32_t minStrength = 1;
    // The cap when `cap` is kFixed.
    int32_t maxStrength = 1;
    WaveStrengthCap cap = WaveStrengthCap::kFixed;
    // Seconds.
    float minInterval = 0.0f;
    float maxInterval = 0.0f;
};

// The groups of a mission type before its "wave" groups, in the order made;
// for the arena (5) its one group, made as often as the round asks.
std::span<const WaveGroupRow> waveGroupRows(int32_t missionType);
// The cap of a row's strength for the battle's strength.
int32_t waveGroupMaxStrength(const WaveGroupRow& row, int32_t battleStrength);

// The "wave" groups: the first may take any strength, the others 3 to 5.
constexpr int32_t kFirstWaveMinStrength = 1;
constexpr int32_t kLaterWaveMinStrength = 3;
constexpr int32_t kWaveMaxStrength = 5;
constexpr float kWaveMinInterval = 4.0f;
constexpr float kWaveMaxInterval = 7.0f;
constexpr float kWaveStopAfter = 10.0f;

// The multiplier of a kind's squad for a group of that name given
// `strength` in a battle of strength N, in hundredths (exact, so a burst of
// squad x factor never loses a unit to rounding); 100 for a name without a rule.
int32_t waveStrengthFactorPercent(std::string_view groupName, int32_t battleStrength, int32_t strength);
// Units added to each burst of an arena entry of the kind.
int32_t arenaBurstExtra(int32_t kind);
// The generator never picks the kind (in the arena, or in any other battle).
bool isWaveKindExcluded(int32_t kind, bool arena);
// How many entries may take a kind not yet unlocked for good.
int32_t newKindAllowance(int32_t missionType);

}  // namespace keld
