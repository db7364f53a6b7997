// The scripted battle of the game's combatants per step, at 200 units (the
// castle's buildings and the heroes besides; their AI, targeting, attacks
// and the walls; trace lines off, nobody dies, about 100 shots kept in
// flight as BM_BattleStep_Keld keeps them); its peer is BM_Fight_Keld/200,
// the plain fighters' battle of the same size in the same run, and
// BM_BattleStep_Keld/200 reports beside it. Counters: ms_per_step and
// turn_share (of a 33.3 ms turn). And the whole battle between two
// processes (this one and a fork), 2 x 100 units, which fails on unequal
// checksum lists or records.
//
// BM_CombatMatch runs 10,000 turns; KELD_COMBAT_MATCH_TURNS sets fewer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/Random.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/projectiles/GameProjectile.h"
#include "tests/support/CombatBattle.h"
#include "tests/support/SocketPairGameNetwork.h"
#include "tests/support/TwoProcessMatch.h"

namespace {

using namespace keld;
using test::CombatBattle;

constexpr double kCombatTurnMs = 1000.0 / 30.0;
constexpr int kCombatWarmUpSteps = 30;
constexpr int kCombatShots = 100;

// Shots cross the field from team 2's edge: those that left it or finished
// go, new ones come until kCombatShots fly (the battle's own among them).
class CombatShotKeeper {
public:
    CombatShotKeeper() {
        for (Game3DModel* f : test::FighterHarness::liveFighters()) {
            auto* standIn = dynamic_cast<test::StandInCombatant*>(f);
            if (standIn && standIn->kind == test::StandIn::Bow) {
                bow_ = standIn->weapon;
                break;
            }
        }
    }
    int topUp() {
        int alive = 0;
        if (GameProjectile::projectiles) {
            for (Object* o : *GameProjectile::projectiles) {
                auto* p = static_cast<GameProjectile*>(o);
                if (p->isReleased()) continue;
                if (std::fabs(p->x) > CombatBattle::kField || std::fabs(p->z) > CombatBattle::kField) {
                    p->destroy(true);
                    continue;
                }
                ++alive;
            }
        }
        for (; alive < kCombatShots && bow_; ++alive) {
            auto* p = new Game3DProjectile(bow_);
            const float a = localRandomFloat(-0.3f, 0.3f);
            p->setPosition(localRandomFloat(-CombatBattle::kField, CombatBattle::kField), 10.0f,
                           -CombatBattle::kField * 0.99f);
            p->fireInDirection(std::sin(a), 0.0f, 1.0f, 4.0f);
            p->fighterView().addToWorld();
        }
        return alive;
    }

private:
    GameWeapon* bow_ = nullptr;
};

void BM_CombatStep_Keld(benchmark::State& state) {
    const int units = bench::crowd(int(state.range(0)));
    CombatBattle b;
    b.turns().logging = false;
    CombatBattle::Setup setup;
    setup.perTeam = units / 2;
    setup.turns = 100000;
    setup.scripted = false;
    setup.waves = false;
    setup.recordEffects = false;
    b.begin(setup);
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        f->setStat("hpStat", 1.0e6f);
        f->maxHp = 1.0e6f;
        f->hp = f->maxHp;
    }
    CombatShotKeeper shots;
    for (int i = 0; i < kCombatWarmUpSteps; ++i) {
        shots.topUp();
        b.step(1);
    }
    double seconds = 0.0;
    int64_t flying = 0;
    for (auto _ : state) {
        flying += shots.topUp();
        // The battle double's lines: cleared, their room kept.
        b.battle.calls.clear();
        const auto start = std::chrono::steady_clock::now();
        b.step(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double ms = seconds * 1000.0 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_step"] = ms;
    state.counters["turn_share"] = ms / kCombatTurnMs;
    state.counters["shots"] = double(flying) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["combatants"] = double(test::FighterHarness::liveFighters().size());
}
BENCHMARK(BM_CombatStep_Keld)->Arg(200)->Unit(benchmark::kMillisecond);

// One side of the match at 100 units a side ("<turns>").
test::MatchResult combatMatchSide(int localPlayer, int socket, const std::string& setting) {
    test::MatchResult result;
    const int turns = std::atoi(setting.c_str());
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    CombatBattle b(CombatBattle::kSeed, 30.0f, net, &turnsOfMatch);
    if (!test::TwoProcessMatch::startMatch(b.app(), *net, localPlayer)) return result;
    turnsOfMatch.checksums.clear();
    CombatBattle::Setup setup;
    setup.perTeam = 100;
    setup.turns = turns;
    setup.localPlayer = localPlayer;
    setup.recordEffects = false;
    b.begin(setup);
    test::TwoProcessMatch::runFrames(b.app(), socket, turns,
                                     [&] { return b.turn >= turns && int(turnsOfMatch.checksums.size()) >= turns; });
    turnsOfMatch.report(result, b.turn, turns);
    result.snapshots = b.snapshots;
    result.numbers = {b.winner(), test::FighterHarness::standing(1), test::FighterHarness::standing(2)};
    return result;
}

void BM_CombatMatch(benchmark::State& state) {
    const char* setting = std::getenv("KELD_COMBAT_MATCH_TURNS");
    const int turns = setting && std::atoi(setting) > 0 ? std::atoi(setting) : 10000;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto m = test::TwoProcessMatch::runForked(std::to_string(turns), combatMatchSide);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!m.ok || !m.ours.finished || !m.theirs.finished || m.ours.checksums != m.theirs.checksums ||
            m.ours.snapshots != m.theirs.snapshots || m.ours.syncError || m.theirs.syncError ||
            m.ours.numbers != m.theirs.numbers) {
            state.SkipWithError("the two processes' lists differ");
            break;
        }
        state.counters["turns"] = turns;
        state.counters["ms_per_turn"] = seconds * 1000.0 / turns;
        if (m.ours.numbers.size() == 3) {
            state.counters["winner"] = double(m.ours.numbers[0]);
            state.counters["standing1"] = double(m.ours.numbers[1]);
            state.counters["standing2"] = double(m.ours.numbers[2]);
        }
    }
}
BENCHMARK(BM_CombatMatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
