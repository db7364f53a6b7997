// The procedural waves of land battles and arena rounds: a fixed set of
// groups per mission type shares the battle's strength out, each group takes
// a unit kind of its share and becomes one spawn entry. Every draw is from
// the synchronised stream, seeded from the land, so every device of a match
// and every replay of a land gets the same waves.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/levels/GameSpawnData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelWaveTables.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace levelwaves {

constexpr int32_t kMaxBattleStrength = 20;
// Skirmish: five groups and up to three waves.
constexpr size_t kMaxGroups = 8;
constexpr int32_t kMaxArenaGroups = 7;
constexpr int32_t kFallbackKind = 1000;
constexpr int32_t kWallFallbackKind = 1007;
// Only magic attacks hurt this race; 1087 has one.
constexpr int32_t kEtherealRace = 208;
constexpr int32_t kMagicAttackKind = 1087;
constexpr int32_t kWallCategory = 1;
constexpr int32_t kUnitRecord = SVData::RecordKind::kUnitOrHero;
constexpr int32_t kUnlockedForGood = SVData::UnlockState::kUnlockedForGood;

// Its entry is a single burst that costs no budget.
bool isOneShot(const SpawnGroup& g) { return g.minInterval <= 1.0f && g.maxInterval <= 1.0f; }

bool isWallGroup(const SpawnGroup& g) { return g.name.find("wall") != std::string::npos; }

// What holds for every group of one run.
struct CandidateRules {
    int32_t localTeam = 0;
    bool arena = false;
    bool etherealAllowed = true;
};

// The filters that do not depend on the group.
bool isEligible(const SVData& r, const CandidateRules& rules) {
    if (r.recordKind != kUnitRecord) return false;
    if (r.ownerTeam != -1 && r.ownerTeam == rules.localTeam) return false;
    if (r.name.empty() || isWaveKindExcluded(r.type, rules.arena)) return false;
    return r.race != kEtherealRace || rules.etherealAllowed;
}

// An eligible record with what the groups filter on.
struct Candidate {
    const SVData* record = nullptr;
    float strength = 0.0f;
    bool forGood = false;
    bool wall = false;

    bool fits(int32_t c, bool strict, bool wallGroup) const {
        return strength == static_cast<float>(c) && (forGood || !strict) && (wall || !wallGroup);
    }
};

Candidate candidateOf(const SVData& r) {
    Candidate c;
    c.record = &r;
    c.strength = r.strengthValue;
    c.forGood = r.unlocked >= kUnlockedForGood;
    c.wall = r.category == kWallCategory;
    return c;
}

// The eligible records in ascending id order, gathered once per run on the
// stack; a registry with more than fit is walked again for every look.
class Candidates {
public:
    Candidates(const std::map<int32_t, SVData*>& registry, const CandidateRules& rules)
        : registry_(registry), rules_(rules) {
        for (const auto& [id, r] : registry) {
            if (!r || !isEligible(*r, rules)) continue;
            if (size_ == buffer_.size()) {
                overflow_ = true;
                return;
            }
            buffer_[size_++] = candidateOf(*r);
        }
    }
    // f(candidate) -> false stops the walk.
    template <class F>
    void forEach(F&& f) const {
        if (!overflow_) {
            for (size_t i = 0; i < size_; ++i) {
                if (!f(buffer_[i])) return;
            }
            return;
        }
        for (const auto& [id, r] : registry_) {
            if (r && isEligible(*r, rules_) && !f(candidateOf(*r))) return;
        }
    }

private:
    const std::map<int32_t, SVData*>& registry_;
    const CandidateRules& rules_;
    std::array<Candidate, 256> buffer_{};
    size_t size_ = 0;
    bool overflow_ = false;
};

// A chosen kind: its record (null for a fallback kind the registry lacks).
struct Choice {
    int32_t kind = kFallbackKind;
    int32_t squad = 0;
    const SVData* record = nullptr;
};

Choice choiceOf(const SVData* record, int32_t kind) {
    Choice c;
    c.kind = kind;
    c.record = record;
    // The whole part; the stat's limits keep it within 0 to 100.
    if (record) c.squad = static_cast<int32_t>(record->squadMembers);
    return c;
}

// A kind of the strength, the candidates in ascending id order, one draw
// when there is more than one.
Choice chooseKind(const std::map<int32_t, SVData*>& registry, const Candidates& candidates, int32_t strength,
                  bool strict, bool wall) {
    int32_t count = 0;
    candidates.forEach([&](const Candidate& c) {
        if (c.fits(strength, strict, wall)) ++count;
        return true;
    });
    if (count == 0) {
        const int32_t kind = wall ? kWallFallbackKind : kFallbackKind;
        auto it = registry.find(kind);
        return choiceOf(it == registry.end() ? nullptr : it->second, kind);
    }
    int32_t index = randomInt(0, count - 1);
    Choice choice;
    candidates.forEach([&](const Candidate& c) {
        if (!c.fits(strength, strict, wall) || index-- > 0) return true;
        choice = choiceOf(c.record, c.record->type);
        return false;
    });
    return choice;
}

// The budget shared out over the groups; what is left over.
int32_t shareStrength(const std::vector<SpawnGroup>& groups, bool arena, int32_t budget,
                      std::array<int32_t, kMaxGroups>& strength) {
    int32_t x = budget;
    const size_t n = groups.size();
    for (size_t i = 0; i < n; ++i) {
        const SpawnGroup& g = groups[i];
        if (isOneShot(g)) {
            strength[i] = randomInt(g.minStrength, g.maxStrength);
        } else if (x < g.minStrength) {
            strength[i] = 0;
        } else {
            strength[i] = randomInt(g.minStrength, std::min(x, g.maxStrength));
            x -= strength[i];
        }
    }
    if (arena) return x;
    for (bool backwards = true; x > 0; backwards = !backwards) {
        bool gained = false;
        for (size_t step = 0; step < n && x >= 1; ++step) {
            const size_t i = backwards ? n - 1 - step : step;
            const SpawnGroup& g = groups[i];
            if (isOneShot(g) || strength[i] >= g.maxStrength) continue;
            const int32_t t = randomInt(1, std::min(x, g.maxStrength - strength[i]));
            strength[i] += t;
            x -= t;
            gained = true;
        }
        if (!gained) break;
    }
    return x;
}

}  // namespace levelwaves
}  // namespace

void Level::generateWaves() {
    using namespace levelwaves;
    if (missionType == kNoMission) return;
    IGameState& state = gameState();
    const bool arena = missionType == kArenaMission;

    // A uint32 sum that wraps, read back by the same bits: alike on every device.
    const MapLandData* land = state.currentMapLand();
    uint32_t seed = land ? static_cast<uint32_t>(land->levelRandSeed) : 0u;
    if (type == kArena) seed += static_cast<uint32_t>(state.arenaRound());
    const int32_t seedBefore = getRandomSeed();
    seedRandom(static_cast<int32_t>(seed));

    clearSpawnData();
    // Below 1 the budget rules run as for 1.
    const int32_t n = std::clamp(battleStrength, 1, kMaxBattleStrength);
    duration = static_cast<float>(std::min(180, 10 * n + 50));

    spawnGroups.reserve(kMaxGroups);
    const auto addRow = [&](const WaveGroupRow& row) {
        addSpawnGroup(row.name, row.minStrength, waveGroupMaxStrength(row, n), false, false, row.minInterval,
                      row.maxInterval, 0.0f, 0.0f);
    };
    if (arena) {
        duration = 5.0f;
        const int32_t groups = std::min(kMaxArenaGroups, randomInt(1, std::max(1, n / 3)));
        for (int32_t i = 0; i < groups; ++i) addRow(waveGroupRows(missionType).front());
    } else {
        for (const WaveGroupRow& row : waveGroupRows(missionType)) addRow(row);
        if (missionType == kSiege || missionType == kDefendAndSiege || missionType == kDestroyObelisk) duration = 0.0f;
    }

    int32_t waves = 0;
    if (!arena) {
        waves = 1 + (randomChance(static_cast<float>(n - 1) * 0.1f) ? 1 : 0) +
                (randomChance(static_cast<float>(n - 5) * 0.1f) ? 1 : 0);
    }
    if (!arena && duration == 0.0f) {
        const float firstDelay = static_cast<float>(std::max(120, 150 - n));
        addSpawnGroup("wave", kFirstWaveMinStrength, kWaveMaxStrength, false, true, kWaveMinInterval,
                      kWaveMaxInterval, firstDelay, kWaveStopAfter);
    } else if (waves > 0) {
        // The waves come together, not spread over the countdown.
        const float firstDelay = duration / static_cast<float>(waves + 1);
        for (int32_t i = 0; i < waves; ++i) {
            addSpawnGroup("wave", i == 0 ? kFirstWaveMinStrength : kLaterWaveMinStrength, kWaveMaxStrength, false,
                          false, kWaveMinInterval, kWaveMaxInterval, firstDelay, kWaveStopAfter);
        }
    }

    std::array<int32_t, kMaxGroups> strength{};
    const int32_t left = shareStrength(spawnGroups, arena, n, strength);
    if (arena && left >= 1) {
        enemyStatMultipliers["hpStat"] = 1.0f;
        enemyStatMultipliers["damageStat"] = 1.0f + 0.25f * static_cast<float>(left);
    }

    std::array<int32_t, kMaxGroups> factorPercent{};
    for (size_t i = 0; i < spawnGroups.size(); ++i) {
        factorPercent[i] = waveStrengthFactorPercent(spawnGroups[i].name, n, strength[i]);
        spawnGroups[i].strengthFactor = static_cast<float>(factorPercent[i]) / 100.0f;
    }

    const std::map<int32_t, SVData*>& registry = state.contentRegistry();
    CandidateRules rules;
    rules.localTeam = state.localTeam();
    rules.arena = arena;
    rules.etherealAllowed = rules.localTeam != 1 || arena || registry.count(kMagicAttackKind) > 0;
    const Candidates candidates(registry, rules);
    int32_t allowance = newKindAllowance(missionType);
    // One entry per group; the list grows once.
    spawnWaves.reserve(spawnGroups.size());
    bool remembered = false;
    Choice zeroChoice;
    for (size_t i = 0; i < spawnGroups.size(); ++i) {
        const SpawnGroup& g = spawnGroups[i];
        const int32_t c = strength[i];
        const bool oneShot = isOneShot(g);
        Choice choice;
        if (c == 0 && remembered) {
            choice = zeroChoice;
        } else {
            choice = chooseKind(registry, candidates, c, oneShot || allowance < 1, isWallGroup(g));
            if (c == 0) {
                zeroChoice = choice;
                remembered = true;
            }
        }

        float minInterval = g.minInterval;
        float maxInterval = g.maxInterval;
        if (!arena && !oneShot) {
            minInterval += 2.0f * static_cast<float>(c);
            maxInterval += 3.0f * static_cast<float>(c);
        }
        int32_t count = std::max(1, choice.squad * factorPercent[i] / 100);
        if (arena) count += arenaBurstExtra(choice.kind);
        bool grouped = g.grouped;
        if (!grouped && count >= 4) grouped = randomChance(0.5f);
        const int32_t total = oneShot || type == kArena ? count : -1;
        GameSpawnData* entry =
            addSpawnData(count, choice.kind, total, grouped, minInterval, maxInterval, g.firstDelay, g.stopAfter);
        entry->repeat = g.repeats ? 1 : 0;
        if (choice.record && choice.record->unlocked < kUnlockedForGood) --allowance;
    }

    int32_t enemiesLeft = 0;
    if (arena) {
        for (const GameSpawnData* entry : spawnWaves) enemiesLeft += entry->count;
    }
    state.setArenaEnemiesLeft(enemiesLeft);
    seedRandom(seedBefore);
}

SpawnGroup& Level::addSpawnGroup(const std::string& name, int32_t minStrength, int32_t maxStrength, bool grouped,
                                 bool repeats, float minInterval, float maxInterval, float firstDelay,
                                 float stopAfter) {
    SpawnGroup& group = spawnGroups.emplace_back();
    group.name = name;
    group.minStrength = minStrength;
    group.maxStrength = maxStrength;
    group.grouped = grouped;
    group.repeats = repeats;
    group.minInterval = minInterval;
    group.maxInterval = maxInterval;
    group.firstDelay = firstDelay;
    group.stopAfter = stopAfter;
    return group;
}

}  // namespace keld
