// GameCurrency::spend of a three-currency price from the current wallet,
// against the same three subtractions on a std::map of int64 values; and
// the amount's saved form written and read back, against packStringMap and
// unpackStringMap of the same six entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "framework/currency/GameCurrency.h"

namespace {

using namespace keld;

constexpr const char* kCurrencyBenchNames[] = {"crystals", "gold", "skillPoints"};

void BM_CurrencySpendThreeCurrencies(benchmark::State& state) {
    GameCurrency::resetModule();
    for (const char* name : kCurrencyBenchNames) GameCurrency::create(name, name, "currency", "", 0, 0);
    GameCurrencyAmount start;
    GameCurrencyAmount price;
    for (const char* name : kCurrencyBenchNames) {
        start.setAmount(name, 4000000000000LL);
        price.setAmount(name, 3);
    }
    GameCurrency::setWallet(1, &start);
    GameCurrency::setCurrentWallet(1);
    for (auto _ : state) benchmark::DoNotOptimize(GameCurrency::spend(&price, -1));
    GameCurrency::resetModule();
    deleteDeferredObjects();
}
BENCHMARK(BM_CurrencySpendThreeCurrencies);

void BM_CurrencySpendFlatMap(benchmark::State& state) {
    std::map<std::string, int64_t, std::less<>> wallet;
    for (const char* name : kCurrencyBenchNames) wallet[name] = 4000000000000LL;
    for (auto _ : state) {
        for (const char* name : kCurrencyBenchNames) {
            auto it = wallet.find(std::string_view(name));
            it->second = std::max<int64_t>(0, it->second - 3);
        }
        benchmark::DoNotOptimize(wallet);
    }
}
BENCHMARK(BM_CurrencySpendFlatMap);

void BM_CurrencySavedFormRoundTrip(benchmark::State& state) {
    GameCurrencyAmount amount;
    amount.setAmount("crystals", 1250);
    amount.setAmount("gold", 4294967295LL);
    amount.setAmount("skillPoints", 17);
    for (auto _ : state) {
        GameCurrencyAmount loaded;
        loaded.deserializeProperties(amount.serializeProperties());
        benchmark::DoNotOptimize(loaded.getAmount("gold"));
    }
}
BENCHMARK(BM_CurrencySavedFormRoundTrip);

void BM_CurrencyPackedMapRoundTrip(benchmark::State& state) {
    const std::map<std::string, std::string> entries = {{"crystals", "1250"}, {"loop.crystals", "0"},
                                                        {"gold", "1"},        {"loop.gold", "2"},
                                                        {"skillPoints", "17"}, {"loop.skillPoints", "0"}};
    for (auto _ : state) {
        const std::map<std::string, std::string> loaded = unpackStringMap(packStringMap(entries));
        benchmark::DoNotOptimize(loaded.size());
    }
}
BENCHMARK(BM_CurrencyPackedMapRoundTrip);

}  // namespace
