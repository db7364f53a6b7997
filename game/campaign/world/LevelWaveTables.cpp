// The procedural wave generator's constant data.

#include "game/campaign/world/LevelWaveTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace wavetables {

using Cap = WaveStrengthCap;

constexpr WaveGroupRow kWallInitial{"wallInitial", 1, 5, Cap::kThirdOfStrength, 1.0f, 1.0f};
constexpr WaveGroupRow kExtraInitial{"extraInitial", 1, 5, Cap::kThirdOfStrength, 1.0f, 1.0f};
constexpr WaveGroupRow kInitial{"initial", 1, 5, Cap::kFifthOfStrength, 1.0f, 1.0f};
constexpr WaveGroupRow kRegular{"regular", 1, 3, Cap::kFixed, 15.0f, 20.0f};
constexpr WaveGroupRow kSiegeMedium{"medium", 1, 4, Cap::kFixed, 45.0f, 60.0f};
constexpr WaveGroupRow kMedium{"medium", 1, 4, Cap::kFixed, 35.0f, 45.0f};
constexpr WaveGroupRow kSiegeSlow{"slow", 1, 5, Cap::kFixed, 60.0f, 80.0f};
constexpr WaveGroupRow kSlow{"slow", 1, 5, Cap::kFixed, 50.0f, 60.0f};
constexpr WaveGroupRow kObeliskExtra{"obeliskExtra", 5, 5, Cap::kFixed, 100.0f, 120.0f};
constexpr WaveGroupRow kArenaGroup{"arena", 1, 5, Cap::kFixed, 1.0f, 2.0f};

constexpr std::array kDefendGroups{kInitial, kRegular, kMedium, kSlow};
constexpr std::array kSiegeGroups{kWallInitial, kInitial, kRegular, kSiegeMedium, kSiegeSlow};
constexpr std::array kSkirmishGroups{kExtraInitial, kInitial, kRegular, kMedium, kSlow};
constexpr std::array kObeliskGroups{kInitial, kRegular, kMedium, kSlow, kObeliskExtra};
constexpr std::array kArenaGroups{kArenaGroup};

// factor = max(1, base + min(nCap, perN x N) + perStrength x strength), all in hundredths.
struct FactorRow {
    std::string_view name;
    int32_t base;
    int32_t perN;
    int32_t nCap;
    int32_t perStrength;
};
constexpr int32_t kNoCap = 1 << 20;
constexpr std::array kFactorRows{
    FactorRow{"regular", 100, 5, 100, 0},
    FactorRow{"medium", 100, 5, 100, 0},
    FactorRow{"initial", 100, 10, kNoCap, -40},
    FactorRow{"wallInitial", 300, 50, kNoCap, -100},
    FactorRow{"extraInitial", 200, 20, kNoCap, -60},
};
constexpr int32_t kPlainFactor = 100;

struct KindExtra {
    int32_t kind;
    int32_t extra;
};
// Ascending by kind.
constexpr std::array kArenaExtras{
    KindExtra{1000, 2}, KindExtra{1002, 2}, KindExtra{1003, 1}, KindExtra{1007, 3}, KindExtra{1009, 2},
    KindExtra{1013, 2}, KindExtra{1014, 1}, KindExtra{1017, 1}, KindExtra{1020, 2}, KindExtra{1021, 1},
    KindExtra{1024, 2}, KindExtra{1025, 1}, KindExtra{1026, 1}, KindExtra{1028, 1}, KindExtra{1029, 1},
    KindExtra{1030, 1}, KindExtra{1036, 1}, KindExtra{1046, 1}, KindExtra{1048, 1}, KindExtra{1117, 1},
};

constexpr int32_t kNeverChosen = 1045;
// Ascending.
constexpr std::array kArenaExcluded{1031, 1033, 1038, 1040, 1042, 1043, 1052,
                                    1053, 1101, 1107, 1108, 1111, 1119, 1120};

}  // namespace wavetables
}  // namespace

std::span<const WaveGroupRow> waveGroupRows(int32_t missionType) {
    using namespace wavetables;
    switch (missionType) {
        case 1:
        case 2:
            return kSiegeGroups;
        case 3:
            return kSkirmishGroups;
        case 4:
            return kObeliskGroups;
        case 5:
            return kArenaGroups;
        default:
            return kDefendGroups;
    }
}

int32_t waveGroupMaxStrength(const WaveGroupRow& row, int32_t battleStrength) {
    switch (row.cap) {
        case WaveStrengthCap::kThirdOfStrength:
            return std::min(5, 1 + battleStrength / 3);
        case WaveStrengthCap::kFifthOfStrength:
            return std::min(5, 1 + battleStrength / 5);
        case WaveStrengthCap::kFixed:
            break;
    }
    return row.maxStrength;
}

int32_t waveStrengthFactorPercent(std::string_view groupName, int32_t battleStrength, int32_t strength) {
    using namespace wavetables;
    for (const FactorRow& r : kFactorRows) {
        if (r.name != groupName) continue;
        return std::max(kPlainFactor, r.base + std::min(r.nCap, r.perN * battleStrength) + r.perStrength * strength);
    }
    return kPlainFactor;
}

int32_t arenaBurstExtra(int32_t kind) {
    using namespace wavetables;
    const auto* it = std::lower_bound(kArenaExtras.begin(), kArenaExtras.end(), kind,
                                      [](const KindExtra& e, int32_t k) { return e.kind < k; });
    return it != kArenaExtras.end() && it->kind == kind ? it->extra : 0;
}

bool isWaveKindExcluded(int32_t kind, bool arena) {
    using namespace wavetables;
    if (kind == kNeverChosen) return true;
    return arena && std::binary_search(kArenaExcluded.begin(), kArenaExcluded.end(), kind);
}

int32_t newKindAllowance(int32_t missionType) {
    switch (missionType) {
        case 1:
        case 3:
        case 4:
            return 1;
        case 5:
            return 999;
        default:
            return 0;
    }
}

}  // namespace keld
