// The battle in its battle world, per step, at 50, 200 and 500 fighters
// (trace lines off, nobody dies, 100 projectiles kept in flight) against a
// flat loop over packed structs doing the same kinds of work: the crowd
// push, the nearest-enemy choice, the moves, projectile flight with sphere
// tests and the damage. Counters: ms_per_step and turn_share (of a 33.3 ms
// turn). And the whole battle between two processes (this one and a fork),
// 2 x 250 fighters, which fails on unequal checksum lists or records.
//
// BM_BattleMatch runs 10,000 turns; KELD_BATTLE_MATCH_TURNS sets fewer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/projectiles/GameProjectile.h"
#include "tests/support/HeadlessBattle.h"
#include "tests/support/SocketPairGameNetwork.h"
#include "tests/support/TwoProcessMatch.h"

namespace {

using namespace keld;
using test::HeadlessBattle;

constexpr double kBattleTurnMs = 1000.0 / 30.0;
constexpr int kBattleWarmUpSteps = 30;
constexpr int kBattleShots = 100;
constexpr float kBattleField = 250.0f;

void setBattleStepCounters(benchmark::State& state, double seconds) {
    const double ms = seconds * 1000.0 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_step"] = ms;
    state.counters["turn_share"] = ms / kBattleTurnMs;
}

// Shots cross the field from its edge: those that left it or finished go,
// new ones come until kBattleShots fly (the battle's own among them).
class ShotKeeper {
public:
    explicit ShotKeeper(Game3DModel* archer) : bow_(archer->findWeaponById(HeadlessBattle::kBow, false)) {}
    // The shots flying after the top-up.
    int topUp() {
        int alive = 0;
        if (GameProjectile::projectiles) {
            for (Object* o : *GameProjectile::projectiles) {
                auto* p = static_cast<GameProjectile*>(o);
                if (p->isReleased()) continue;
                if (std::fabs(p->x) > kBattleField || std::fabs(p->z) > kBattleField) {
                    p->destroy(true);
                    continue;
                }
                ++alive;
            }
        }
        for (; alive < kBattleShots && bow_; ++alive) {
            auto* p = new Game3DProjectile(bow_);
            const float a = localRandomFloat(0.0f, 6.2831853f);
            const float side = localRandomFloat(-kBattleField, kBattleField);
            p->setPosition(side, 10.0f, -kBattleField * 0.99f);
            p->fireInDirection(std::sin(a) * 0.3f, 0.0f, 1.0f, 4.0f);
            p->fighterView().addToWorld();
        }
        return alive;
    }

private:
    GameWeapon* bow_ = nullptr;
};

void makeBattleEndless() {
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        f->maxHp = 1.0e6f;
        f->hp = f->maxHp;
    }
}

void BM_BattleStep_Keld(benchmark::State& state) {
    const int fighters = int(state.range(0));
    HeadlessBattle b;
    b.turns().logging = false;
    // Scripted for longer than any run measures.
    b.begin({fighters / 2, 100000});
    makeBattleEndless();
    ShotKeeper shots(Game3DModel::findByUnitNumber(b.playerUnit(1)));
    for (int i = 0; i < kBattleWarmUpSteps; ++i) {
        shots.topUp();
        b.step(1);
    }
    double seconds = 0.0;
    int64_t flying = 0;
    for (auto _ : state) {
        flying += shots.topUp();
        const auto start = std::chrono::steady_clock::now();
        b.step(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setBattleStepCounters(state, seconds);
    state.counters["shots"] = double(flying) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_BattleStep_Keld)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

// The battle as packed structs: each fighter pushes off the overlapping
// allies before it, keeps the nearest living enemy as its target (chosen
// again when it died), walks to it until within reach and strikes; each
// shot flies on, is sphere-tested against the enemies of its team and
// damages the first it meets, and comes back from the edge when it left
// the field or hit.
struct FlatFighter {
    float x, z, hp, radius, reach, speed;
    int32_t team, target;
};
struct FlatShot {
    float x, z, dx, dz, radius;
    int32_t team;
};

struct FlatBattle {
    std::vector<FlatFighter> fighters;
    std::vector<FlatShot> shots;
    uint32_t draw = 12345u;

    explicit FlatBattle(int n) {
        const int perTeam = n / 2;
        for (int i = 0; i < n; ++i) {
            const int32_t t = i < perTeam ? 1 : 2;
            const int k = t == 1 ? i : i - perTeam;
            FlatFighter f{};
            f.x = (t == 1 ? -1.0f : 1.0f) * (60.0f + float(k % 4) * 25.0f);
            f.z = -150.0f + 300.0f * (float(k / 4) + 0.5f) / std::ceil(float(perTeam) / 4.0f);
            f.hp = 1.0e6f;
            f.radius = 8.0f;
            f.reach = k % 4 == 0 ? 30.0f : 160.0f;
            f.speed = 40.0f + float(k % 3) * 10.0f;
            f.team = t;
            f.target = -1;
            fighters.push_back(f);
        }
        for (int i = 0; i < kBattleShots; ++i) shots.push_back(newShot());
    }

    float unit() {
        draw = draw * 1664525u + 1013904223u;
        return float(draw >> 8) / float(1u << 24);
    }
    FlatShot newShot() {
        const float a = unit() * 6.2831853f;
        return {(unit() * 2.0f - 1.0f) * kBattleField, -kBattleField * 0.99f, std::sin(a) * 0.3f * 4.0f, 4.0f, 4.0f,
                1};
    }

    void step(float dt) {
        const int n = int(fighters.size());
        for (int i = 0; i < n; ++i) {
            FlatFighter& me = fighters[size_t(i)];
            for (int j = 0; j < i; ++j) {
                const FlatFighter& o = fighters[size_t(j)];
                if (o.team != me.team) continue;
                const float dx = me.x - o.x, dz = me.z - o.z;
                const float r = me.radius + o.radius;
                const float d2 = dx * dx + dz * dz;
                if (d2 > r * r || d2 <= 0.0f) continue;
                const float d = std::sqrt(d2);
                me.x += dx / d * o.radius * dt;
                me.z += dz / d * o.radius * dt;
            }
            if (me.target < 0 || fighters[size_t(me.target)].hp <= 0.0f) {
                float best = 0.0f;
                me.target = -1;
                for (int j = 0; j < n; ++j) {
                    const FlatFighter& o = fighters[size_t(j)];
                    if (o.team == me.team || o.hp <= 0.0f) continue;
                    const float dx = o.x - me.x, dz = o.z - me.z;
                    const float d = dx * dx + dz * dz;
                    if (me.target < 0 || d < best) {
                        best = d;
                        me.target = j;
                    }
                }
            }
            if (me.target < 0) continue;
            FlatFighter& t = fighters[size_t(me.target)];
            const float dx = t.x - me.x, dz = t.z - me.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d - me.radius - t.radius > me.reach && d > 0.0f) {
                me.x += dx / d * me.speed * dt;
                me.z += dz / d * me.speed * dt;
            } else {
                t.hp -= 0.001f;
            }
        }
        for (FlatShot& s : shots) {
            s.x += s.dx;
            s.z += s.dz;
            bool hit = false;
            for (FlatFighter& f : fighters) {
                if (f.team == s.team || f.hp <= 0.0f) continue;
                const float dx = f.x - s.x, dz = f.z - s.z, r = f.radius + s.radius;
                if (dx * dx + dz * dz > r * r) continue;
                f.hp -= 5.0f;
                hit = true;
                break;
            }
            if (hit || std::fabs(s.x) > kBattleField || std::fabs(s.z) > kBattleField) s = newShot();
        }
    }
};

void BM_BattleStep_FlatLoop(benchmark::State& state) {
    FlatBattle battle(int(state.range(0)));
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < kBattleWarmUpSteps; ++i) battle.step(dt);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        battle.step(dt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(battle.fighters.data());
    }
    setBattleStepCounters(state, seconds);
}
BENCHMARK(BM_BattleStep_FlatLoop)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

// One side of the match at 250 fighters a team ("<turns>").
test::MatchResult battleMatchSide(int localPlayer, int socket, const std::string& setting) {
    test::MatchResult result;
    const int turns = std::atoi(setting.c_str());
    auto* net = new test::SocketPairGameNetwork(socket, localPlayer == 1 ? "a" : "b", localPlayer == 1 ? "b" : "a");
    test::KeptChecksumsLockstep turnsOfMatch;
    HeadlessBattle b(HeadlessBattle::kSeed, 30.0f, net, &turnsOfMatch);
    if (!test::TwoProcessMatch::startMatch(b.app(), *net, localPlayer)) return result;
    turnsOfMatch.checksums.clear();
    b.begin({250, turns, localPlayer, -1, HeadlessBattle::kSeed});
    test::TwoProcessMatch::runFrames(b.app(), socket, turns,
                                     [&] { return b.turn >= turns && int(turnsOfMatch.checksums.size()) >= turns; });
    turnsOfMatch.report(result, b.turn, turns);
    result.snapshots = b.snapshots;
    return result;
}

void BM_BattleMatch(benchmark::State& state) {
    const char* setting = std::getenv("KELD_BATTLE_MATCH_TURNS");
    const int turns = setting && std::atoi(setting) > 0 ? std::atoi(setting) : 10000;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto m = test::TwoProcessMatch::runForked(std::to_string(turns), battleMatchSide);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!m.ok || !m.ours.finished || !m.theirs.finished || m.ours.checksums != m.theirs.checksums ||
            m.ours.snapshots != m.theirs.snapshots || m.ours.syncError || m.theirs.syncError) {
            state.SkipWithError("the two processes' lists differ");
            break;
        }
        state.counters["turns"] = turns;
        state.counters["ms_per_turn"] = seconds * 1000.0 / turns;
    }
}
BENCHMARK(BM_BattleMatch)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
