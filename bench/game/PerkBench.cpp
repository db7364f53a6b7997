// Rolling item perks: 10,000 perks, each a type drawn for its location and
// rarity (never the one before) and the perk built with its description,
// beside a flat loop that fills the same fields from a packed table with the
// same draws and snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/campaign/perks/Perk.h"
#include "game/campaign/perks/PerkTable.h"
#include "game/services/IGameState.h"

namespace {

using namespace keld;

constexpr int32_t kBenchPerks = 10000;

void perkBenchText(char* out, size_t size, const char* stat, float amount) {
    std::snprintf(out, size, "%+.0f %s", static_cast<double>(amount), stat);
}

// Stat texts as the game writes them, and the weapon ids of the families.
class PerkBenchState : public IGameState {
public:
    PerkBenchState() { setGameState(this); }
    ~PerkBenchState() override { setGameState(nullptr); }
    std::string getStatModificationText(std::string_view stat, int32_t kind, bool display, float value) override {
        char text[96];
        perkBenchText(text, sizeof text, std::string(stat).c_str(), value);
        return text;
    }
    int32_t getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) override {
        return 2 * family + (twoHanded ? 1 : 0);
    }
};

void BM_PerkRoll_Keld(benchmark::State& state) {
    PerkBenchState game;
    size_t chars = 0;
    for (auto _ : state) {
        seedLocalRandom(17);
        int32_t previous = -1;
        for (int32_t i = 0; i < kBenchPerks; ++i) {
            const int32_t location = i & 3;
            const int32_t rarity = 1 + i % 6;
            previous = rollPerkType(location, rarity, (i % 3) ? previous : -1);
            Perk perk(previous, rarity, 0.0f);
            chars += perk.description.size();
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * kBenchPerks);
}
BENCHMARK(BM_PerkRoll_Keld);

struct FlatPerk {
    int32_t type = 0;
    int32_t level = 0;
    float value = 0.0f;
    float amount = 0.0f;
    std::string name;
    std::string description;
};

void BM_PerkRoll_FlatLoop(benchmark::State& state) {
    constexpr uint32_t kHandsLeaveOut = (1u << 11) | (1u << 12) | (0x7Fu << 18);
    constexpr uint32_t kLowRuneLeaveOut = (1u << 19) | (1u << 23);
    size_t chars = 0;
    for (auto _ : state) {
        seedLocalRandom(17);
        int32_t previous = -1;
        for (int32_t i = 0; i < kBenchPerks; ++i) {
            const int32_t location = i & 3;
            const int32_t rarity = 1 + i % 6;
            const int32_t avoid = (i % 3) ? previous : -1;
            const uint32_t out = location < 3 ? kHandsLeaveOut : (rarity < 5 ? kLowRuneLeaveOut : 0u);
            int32_t pool[26];
            int32_t size = 0;
            for (int32_t t = 0; t <= 25; ++t) {
                if (t != avoid && !(out & (1u << t))) pool[size++] = t;
            }
            previous = pool[localRandomInt(0, size - 1)];
            const PerkTypeEntry& entry = kPerkTypes[previous];
            FlatPerk perk;
            perk.type = previous;
            perk.level = rarity;
            perk.name = entry.name;
            char text[96];
            const float amount = entry.levels[rarity - 1];
            if (previous == 22) {
                perk.value = static_cast<float>(localRandomInt(0, 1000));
                perk.amount = amount;
                perk.name = " Discount";
                std::snprintf(text, sizeof text, "%+.0f%% %s", static_cast<double>(amount * 100.0f), perk.name.c_str());
            } else if (previous == 25) {
                const int32_t family = localRandomInt(0, 15);
                perk.value = static_cast<float>(2 * family + (localRandomChance(0.5f) ? 1 : 0));
                perk.amount = amount;
                perk.name = "Weapon Proficiency";
                std::snprintf(text, sizeof text, "%+.0f Weapon Damage", static_cast<double>(amount));
            } else if (previous == 8) {
                perk.value = amount;
                std::snprintf(text, sizeof text, "%.0f%% Chance to poison enemies", static_cast<double>(amount * 100.0f));
            } else if (previous == 24) {
                std::snprintf(text, sizeof text, "Heals a nearby wall %.1f HP/s", static_cast<double>(1.0f / amount));
            } else {
                perkBenchText(text, sizeof text, entry.statName, amount);
            }
            perk.description = text;
            chars += perk.description.size();
            benchmark::DoNotOptimize(perk);
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * kBenchPerks);
}
BENCHMARK(BM_PerkRoll_FlatLoop);

}  // namespace
