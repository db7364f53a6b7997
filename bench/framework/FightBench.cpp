// The headless fixed-step fighter battle (trace lines off) per step, at 50,
// 200 and 500 fighters, against a flat loop doing the same distance, target
// and push arithmetic over packed arrays; the crowd push of a packed crowd of
// allies against the same push over a uniform grid visiting in collection
// order; and the battle between two processes (this one and a fork), which
// fails on unequal checksum lists. Counters: ms_per_step and turn_share (of
// a 33.3 ms turn).
//
// BM_FighterMatch runs 2 x 250 fighters for 1,000 turns by default;
// KELD_FIGHTER_MATCH_TURNS=10000 gives the full length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/FighterBattle.h"
#include "tests/support/FighterHarness.h"
#include "tests/support/SocketPairGameNetwork.h"
#include "tests/support/TwoProcessMatch.h"

namespace {

using namespace keld;
using test::FighterBattle;
using test::FighterHarness;

constexpr double kTurnMs = 1000.0 / 30.0;
constexpr int kWarmUpSteps = 30;

void setStepCounters(benchmark::State& state, double seconds) {
    const double ms = seconds * 1000.0 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_step"] = ms;
    state.counters["turn_share"] = ms / kTurnMs;
}

// Nobody dies in a measured fight: every step does the same kind of work.
void makeEndless() {
    for (Game3DModel* f : FighterHarness::liveFighters()) {
        f->maxHp = 1.0e6f;
        f->hp = f->maxHp;
    }
}

void BM_Fight_Keld(benchmark::State& state) {
    const int fighters = int(state.range(0));
    FighterHarness h(FighterBattle::kSeed);
    h.turns().logging = false;
    FighterBattle battle(h, {fighters / 2, 1 << 30, 0, -1});
    makeEndless();
    h.step(kWarmUpSteps);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        h.step(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setStepCounters(state, seconds);
}
BENCHMARK(BM_Fight_Keld)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

// The same with the trace lines kept: their bytes per step.
void BM_Fight_KeldLogged(benchmark::State& state) {
    FighterHarness h(FighterBattle::kSeed);
    FighterBattle battle(h, {int(state.range(0)) / 2, 1 << 30, 0, -1});
    makeEndless();
    h.step(kWarmUpSteps);
    const size_t firstLine = h.lines().size();
    int64_t steps = 0;
    for (auto _ : state) {
        h.step(1);
        ++steps;
    }
    size_t bytes = 0;
    for (size_t i = firstLine; i < h.lines().size(); ++i) bytes += h.lines()[i].size() + 1;
    state.counters["trace_bytes_per_step"] = double(bytes) / double(std::max<int64_t>(steps, 1));
}
BENCHMARK(BM_Fight_KeldLogged)->Arg(50)->Unit(benchmark::kMillisecond);

// The battle's arithmetic over packed arrays: each fighter keeps the nearest
// living enemy as its target (looked for again when it died), walks to it
// until within reach and strikes, and steps away from the overlapping allies
// before it in the list.
struct FlatFight {
    std::vector<float> x, z, hp, radius, reach, speed;
    std::vector<int32_t> team, target;

    explicit FlatFight(int n) {
        for (int i = 0; i < n; ++i) {
            const int32_t t = i < n / 2 ? 1 : 2;
            const int k = t == 1 ? i : i - n / 2;
            x.push_back((t == 1 ? -1.0f : 1.0f) * (60.0f + float(k % 4) * 25.0f));
            z.push_back(-150.0f + 300.0f * (float(k / 4) + 0.5f) / std::ceil(float(n / 2) / 4.0f));
            hp.push_back(1.0e6f);
            radius.push_back(8.0f);
            reach.push_back(k % 2 ? 160.0f : 30.0f);
            speed.push_back(40.0f + float(k % 3) * 10.0f);
            team.push_back(t);
            target.push_back(-1);
        }
    }

    void step(float dt) {
        const int n = int(x.size());
        for (int i = 0; i < n; ++i) {
            int32_t& t = target[size_t(i)];
            if (t < 0 || hp[size_t(t)] <= 0.0f) {
                float best = 0.0f;
                t = -1;
                for (int j = 0; j < n; ++j) {
                    if (team[size_t(j)] == team[size_t(i)] || hp[size_t(j)] <= 0.0f) continue;
                    const float dx = x[size_t(j)] - x[size_t(i)], dz = z[size_t(j)] - z[size_t(i)];
                    const float d = dx * dx + dz * dz;
                    if (t < 0 || d < best) {
                        best = d;
                        t = j;
                    }
                }
            }
            if (t >= 0) {
                const float dx = x[size_t(t)] - x[size_t(i)], dz = z[size_t(t)] - z[size_t(i)];
                const float d = std::sqrt(dx * dx + dz * dz);
                const float gap = d - radius[size_t(i)] - radius[size_t(t)];
                if (gap > reach[size_t(i)] && d > 0.0f) {
                    x[size_t(i)] += dx / d * speed[size_t(i)] * dt;
                    z[size_t(i)] += dz / d * speed[size_t(i)] * dt;
                } else {
                    hp[size_t(t)] -= 0.001f;
                }
            }
            for (int j = 0; j < i; ++j) {
                if (team[size_t(j)] != team[size_t(i)]) continue;
                const float dx = x[size_t(i)] - x[size_t(j)], dz = z[size_t(i)] - z[size_t(j)];
                const float r = radius[size_t(i)] + radius[size_t(j)];
                const float d2 = dx * dx + dz * dz;
                if (d2 > r * r || d2 <= 0.0f) continue;
                const float d = std::sqrt(d2);
                x[size_t(i)] += dx / d * radius[size_t(j)] * dt;
                z[size_t(i)] += dz / d * radius[size_t(j)] * dt;
            }
        }
    }
};

void BM_Fight_FlatLoop(benchmark::State& state) {
    FlatFight fight(int(state.range(0)));
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < kWarmUpSteps; ++i) fight.step(dt);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fight.step(dt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(fight.x.data());
    }
    setStepCounters(state, seconds);
}
BENCHMARK(BM_Fight_FlatLoop)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

constexpr int kCrowd = 200;
constexpr float kCrowdRadius = 8.0f;

// 200 allies without enemies packed at half spacing, every one pushing and
// pushable: the update's crowd push walk is most of the step.
void BM_CrowdPush_Keld(benchmark::State& state) {
    FighterHarness h(FighterBattle::kSeed);
    h.turns().logging = false;
    for (int i = 0; i < kCrowd; ++i) {
        Game3DModel* f = h.spawn(1, float(i % 20) * kCrowdRadius - 80.0f, float(i / 20) * kCrowdRadius - 40.0f);
        f->endStun();
        f->radius = kCrowdRadius;
        f->pushesCrowd = 1;
        f->pushableByAllies = 1;
    }
    h.step(kWarmUpSteps);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        h.step(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setStepCounters(state, seconds);
}
BENCHMARK(BM_CrowdPush_Keld)->Unit(benchmark::kMillisecond);

// The same push over a uniform grid of cells one diameter wide: each
// fighter visits the allies before it in collection order found in the nine
// cells around it.
void BM_CrowdPush_Grid(benchmark::State& state) {
    std::vector<float> x, z;
    for (int i = 0; i < kCrowd; ++i) {
        x.push_back(float(i % 20) * kCrowdRadius - 80.0f);
        z.push_back(float(i / 20) * kCrowdRadius - 40.0f);
    }
    const float cell = 2.0f * kCrowdRadius;
    const int side = 64;
    std::vector<std::vector<int32_t>> cells(size_t(side * side));
    const auto cellOf = [&](float v) { return std::clamp(int(std::floor(v / cell)) + side / 2, 0, side - 1); };
    const float dt = 1.0f / 30.0f;
    const auto step = [&] {
        for (auto& c : cells) c.clear();
        for (int i = 0; i < kCrowd; ++i) cells[size_t(cellOf(z[size_t(i)]) * side + cellOf(x[size_t(i)]))].push_back(i);
        for (int i = 0; i < kCrowd; ++i) {
            const int cx = cellOf(x[size_t(i)]), cz = cellOf(z[size_t(i)]);
            for (int gz = std::max(cz - 1, 0); gz <= std::min(cz + 1, side - 1); ++gz) {
                for (int gx = std::max(cx - 1, 0); gx <= std::min(cx + 1, side - 1); ++gx) {
                    for (int32_t j : cells[size_t(gz * side + gx)]) {
                        if (j >= i) break;  // cells list in collection order
                        const float dx = x[size_t(i)] - x[size_t(j)], dz = z[size_t(i)] - z[size_t(j)];
                        const float d2 = dx * dx + dz * dz;
                        const float r = 2.0f * kCrowdRadius;
                        if (d2 > r * r || d2 <= 0.0f) continue;
                        const float d = std::sqrt(d2);
                        x[size_t(i)] += dx / d * kCrowdRadius * dt;
                        z[size_t(i)] += dz / d * kCrowdRadius * dt;
                    }
                }
            }
        }
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(x.data());
    }
    setStepCounters(state, seconds);
}
BENCHMARK(BM_CrowdPush_Grid)->Unit(benchmark::kMillisecond);

// One side of the match at 250 fighters a team ("<turns>").
test::MatchResult fighterMatchSide(int localPlayer, int socket, const std::string& setting) {
    test::MatchResult result;
    const int turns = std::atoi(setting.c_str());
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    FighterHarness h(FighterBattle::kSeed, 30.0f, net, &turnsOfMatch);
    h.turns().logging = false;
    if (!test::TwoProcessMatch::startMatch(h.app(), *net, localPlayer)) return result;
    FighterHarness::resetFighterWorld(FighterBattle::kSeed);
    turnsOfMatch.checksums.clear();
    FighterBattle battle(h, {250, turns, localPlayer, -1});
    test::TwoProcessMatch::runFrames(h.app(), socket, turns,
                                     [&] { return int(turnsOfMatch.checksums.size()) >= turns; });
    turnsOfMatch.report(result, turns, turns);
    return result;
}

void BM_FighterMatch(benchmark::State& state) {
    const char* setting = std::getenv("KELD_FIGHTER_MATCH_TURNS");
    const int turns = setting && std::atoi(setting) > 0 ? std::atoi(setting) : 1000;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto m = test::TwoProcessMatch::runForked(std::to_string(turns), fighterMatchSide);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!m.ok || !m.ours.finished || !m.theirs.finished || m.ours.checksums != m.theirs.checksums ||
            m.ours.syncError || m.theirs.syncError) {
            state.SkipWithError("the two processes' checksum lists differ");
            break;
        }
        state.counters["turns"] = turns;
        state.counters["ms_per_turn"] = seconds * 1000.0 / turns;
    }
}
BENCHMARK(BM_FighterMatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
