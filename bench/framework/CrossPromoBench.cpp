// The cross-promotion boot-up parameters over 1,000 campaign entries, and the
// reading of a 1,000-entry "rk_cross_promo.dat", each against a flat loop
// producing the same keys and values (the same map) from pre-split input.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/online/RKServerCrossPromo.h"

namespace {

using namespace keld;

constexpr int kPromoEntries = 1000;

// 500 games with two campaigns each.
std::map<std::string, CrossPromoViewEntry> promoViews() {
    std::map<std::string, CrossPromoViewEntry> views;
    for (int i = 0; i < kPromoEntries; ++i) {
        const std::string game = "game" + std::to_string(i / 2);
        views[game + "|>|" + std::to_string(1700000000 + i)] = CrossPromoViewEntry{i % 7, 1700000000 + i * 3};
    }
    return views;
}

RKServerCrossPromo& benchPromo() {
    static RKServerCrossPromo* const promo = [] {
        auto* made = new RKServerCrossPromo(nullptr);
        made->campaignViews = promoViews();
        return made;
    }();
    return *promo;
}

void BM_CrossPromoParams_Keld(benchmark::State& state) {
    RKServerCrossPromo& promo = benchPromo();
    std::map<std::string, std::string> params;
    for (auto _ : state) {
        params.clear();
        promo.addRequestParameters(params);
        benchmark::DoNotOptimize(params.size());
    }
    state.SetItemsProcessed(state.iterations() * kPromoEntries);
}
BENCHMARK(BM_CrossPromoParams_Keld);

// The entries split ahead, in the order the service reports them.
struct FlatPromoEntry {
    std::string stem;
    int32_t views;
    int64_t lastViewed;
};

void BM_CrossPromoParams_Flat(benchmark::State& state) {
    std::vector<FlatPromoEntry> entries;
    std::map<std::string, uint64_t> newest;
    for (const auto& [key, entry] : promoViews()) {
        const size_t split = key.find("|>|");
        const std::string game = key.substr(0, split);
        const std::string created = key.substr(split + 3);
        auto found = newest.find(game);
        if (found != newest.end() && found->second >= std::stoull(created)) continue;
        newest[game] = std::stoull(created);
        entries.push_back({game + created, entry.views, entry.lastViewedTime});
    }
    std::map<std::string, std::string> params;
    for (auto _ : state) {
        params.clear();
        params["cp_version"] = "3";
        params["promo_enabled"] = "0";
        params["last_viewed_time"] = "0";
        params["num_sessions_since_last_view"] = "9999";
        params["last_viewed_campaign_ctime"] = "0";
        params["premium_user"] = "0";
        for (const FlatPromoEntry& entry : entries) {
            params[entry.stem + "_num_views"] = std::to_string(entry.views);
            params[entry.stem + "_last_viewed_time"] = std::to_string(entry.lastViewed);
        }
        benchmark::DoNotOptimize(params.size());
    }
    state.SetItemsProcessed(state.iterations() * kPromoEntries);
}
BENCHMARK(BM_CrossPromoParams_Flat);

void BM_CrossPromoLoad_Keld(benchmark::State& state) {
    RKServerCrossPromo& promo = benchPromo();
    const std::string bytes = promo.fileBytes();
    for (auto _ : state) {
        promo.readFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(promo.campaignViews.size());
    }
    promo.campaignViews = promoViews();
    state.SetItemsProcessed(state.iterations() * kPromoEntries);
}
BENCHMARK(BM_CrossPromoLoad_Keld);

template <class T>
T takeFlat(const char*& at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

// The same layout read with no checks: the file is known to be whole.
void BM_CrossPromoLoad_Flat(benchmark::State& state) {
    const std::string bytes = benchPromo().fileBytes();
    std::map<std::string, CrossPromoViewEntry> views;
    for (auto _ : state) {
        views.clear();
        const char* at = bytes.data() + 41;
        const int32_t count = takeFlat<int32_t>(at);
        for (int32_t i = 0; i < count; ++i) {
            const size_t length = std::strlen(at);
            std::string key(at, length);
            at += length + 1;
            CrossPromoViewEntry entry;
            entry.views = takeFlat<int32_t>(at);
            entry.lastViewedTime = takeFlat<int64_t>(at);
            views.insert_or_assign(std::move(key), entry);
        }
        benchmark::DoNotOptimize(views.size());
    }
    state.SetItemsProcessed(state.iterations() * kPromoEntries);
}
BENCHMARK(BM_CrossPromoLoad_Flat);

}  // namespace
