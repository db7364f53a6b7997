// GameTeam::update of 4 sides with 4 players each, incomes in two currencies
// (one credit every 30 passes each) and 8 queued research entries per side,
// against a flat loop doing the same modulo tests, credits and countdowns on
// plain arrays.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/currency/GameCurrency.h"
#include "framework/teams/GameTeam.h"

namespace {

using namespace keld;

// Techs with a long research time and no price; every other answer is the default game's.
struct TeamBenchTech : ITeamRecord {
    explicit TeamBenchTech(int32_t techId) : id(techId) {}
    int32_t id;
    int32_t researcherNumber = -1;
    int32_t techOrder = -1;
    int32_t recordId() const override { return id; }
    int32_t level() const override { return 0; }
    int32_t maxLevel() const override { return 1; }
    void setLevel(int32_t) override {}
    void levelUp() override {}
    bool isUnlocked() const override { return false; }
    void setUnlocked(bool) override {}
    int32_t recordKind() const override { return kContentKind; }
    int32_t buildingIndex() const override { return -1; }
    void setBuildingIndex(int32_t) override {}
    int32_t owner() const override { return -1; }
    void setOwner(int32_t) override {}
    int32_t sideNumber() const override { return -1; }
    void setUp() override {}
    const GameCurrencyAmount* price(GameTeam&, int32_t) override { return nullptr; }
    float buildTime(GameTeam&, int32_t) override { return 1.0e9f; }
    void applyToSide(GameTeam&) override {}
    void applyToTarget(Object*) override {}
    float getStat(std::string_view name) override { return name == "buildTime" ? 1.0e9f : 0.0f; }
    int32_t buildState() override { return 0; }
    int32_t group() const override { return id % 5; }
    int32_t order() const override { return techOrder; }
    void setOrder(int32_t o) override { techOrder = o; }
    int32_t researcher() const override { return researcherNumber; }
    void setResearcher(int32_t p) override { researcherNumber = p; }
    std::string displayName() const override { return "tech"; }
};

struct TeamBenchGame : ITeamGame {
    int32_t counter = 0;
    ITeamRecord* makeTechRecord(int32_t id) override { return new TeamBenchTech(id); }
    bool battleStarted() override { return true; }
    int32_t battleUpdateCounter() override { return counter; }
    int32_t localTeamNumber() override { return -1; }
};

void BM_TeamUpdate4x4(benchmark::State& state) {
    GameCurrency::resetModule();
    GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
    TeamBenchGame game;
    setTeamGame(&game);
    std::vector<GameTeam*> teams;
    for (int32_t t = 0; t < 4; ++t) {
        auto* team = new GameTeam(t, false);
        team->income["crystals"] = 1.0f;
        team->researchLimit = 8;
        for (int32_t p = 1; p <= 4; ++p) team->addPlayer(p);
        for (int32_t i = 0; i < 8; ++i) team->startResearch(3000 + i, 1 + i % 4);
        teams.push_back(team);
    }
    for (auto _ : state) {
        ++game.counter;
        for (GameTeam* team : teams) team->update();
    }
    for (GameTeam* team : teams) team->destroy();
    setTeamGame(nullptr);
    GameCurrency::resetModule();
    deleteDeferredObjects();
}
BENCHMARK(BM_TeamUpdate4x4);

// The same work on arrays: per side 5 wallets x 2 incomes, 8 countdowns.
void BM_TeamUpdateFlat4x4(benchmark::State& state) {
    struct Side {
        std::array<std::array<int64_t, 2>, 5> money{};
        std::array<std::array<float, 2>, 5> income{};
        std::array<float, 8> secondsLeft{};
        std::array<int32_t, 8> player{};
    };
    std::vector<Side> sides(4);
    for (Side& s : sides) {
        for (auto& row : s.income) row = {1.0f, 1.0f};
        for (int i = 0; i < 8; ++i) {
            s.secondsLeft[static_cast<size_t>(i)] = 1.0e9f;
            s.player[static_cast<size_t>(i)] = 1 + i % 4;
        }
    }
    int32_t counter = 0;
    const float step = 1.0f / 30.0f;
    for (auto _ : state) {
        ++counter;
        for (Side& s : sides) {
            for (size_t w = 0; w < 5; ++w) {
                for (size_t c = 0; c < 2; ++c) {
                    const double period = std::trunc(30.0 / s.income[w][c]);
                    if (period >= 1.0 && counter % static_cast<int32_t>(period) == 0) ++s.money[w][c];
                }
            }
            bool met[5] = {};
            for (size_t i = 0; i < 8; ++i) {
                if (met[s.player[i]]) continue;
                met[s.player[i]] = true;
                s.secondsLeft[i] -= step;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sides.data());
}
BENCHMARK(BM_TeamUpdateFlat4x4);

}  // namespace
