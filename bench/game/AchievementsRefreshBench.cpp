// The achievements pane re-binding its 21 rows to another hero (titles,
// progress, reward labels, the count and the header), beside formatting the
// same 21 titles, progress texts and rewards into fixed buffers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/focus/FocusManager.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/campaign/achievements/Achievement.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIAchievements.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"

namespace {

using namespace keld;

// Two heroes and the reward labels the game writes.
class AchievementsBenchState : public IGameState {
public:
    std::vector<HeroData*> heroes;
    std::vector<HeroData*> heroList() override { return heroes; }
    void showCurrencyAmount(DisplayObject* label, const std::string& style, const GameCurrencyAmount* amount) override {
        std::string font = style;
        if (amount) amount->writeToLabel(label, font, 6, 0xFFFFFF, true, true, "", 0.0f, 0.0f, 0.0f, -1);
    }
};

// Heroes whose achievements differ: one half way, one with rewards to collect.
struct AchievementsBenchRun {
    AchievementsBenchRun() {
        installCampaignServices();
        GameCurrency::create("crystals", "Crystals", "crystal", "crystal_icon", 0, 0)->group = 9;
        setGameState(&state);
        for (int i = 0; i < 2; ++i) {
            heroes.push_back(new HeroData(0, false));
            heroes.back()->name = i == 0 ? "Bo" : "Cy";
            state.heroes.push_back(heroes.back());
        }
        for (auto& [id, achievement] : heroes[1]->achievements) {
            if (auto* own = dynamic_cast<Achievement*>(achievement)) own->counter = float(own->goal);
            if (id % 3 == 0) achievement->unlocked = 1;
        }
    }
    ~AchievementsBenchRun() {
        for (HeroData* hero : heroes) hero->destroy();
        deleteDeferredObjects();
        setGameState(nullptr);
        setCampaign(nullptr);
        GameCurrency::resetModule();
    }
    AchievementsBenchRun(const AchievementsBenchRun&) = delete;
    AchievementsBenchRun& operator=(const AchievementsBenchRun&) = delete;

    AchievementsBenchState state;
    std::vector<HeroData*> heroes;
};

void BM_AchievementsRefresh(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    AchievementsBenchRun heroes;
    auto* pane = new UIAchievements();
    run.layer->addChild(pane);
    int shown = 0;
    for (auto _ : state) {
        pane->showHero(heroes.heroes[size_t(shown)]);
        shown = 1 - shown;
        globalAnimator().advanceBy(1.0f);
        deleteDeferredObjects();
        benchmark::DoNotOptimize(pane->currentHero);
        // What the loop released waits in the release rings for the frames
        // a real run would draw.
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    pane->destroy();
    deleteDeferredObjects();
}
// Without frames the replaced texts' textures are not given back; a fixed
// count keeps a run within the texture ids.
BENCHMARK(BM_AchievementsRefresh)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_AchievementsRefresh_FixedBuffers(benchmark::State& state) {
    AchievementsBenchRun heroes;
    char titles[21][96];
    char progress[21][32];
    char rewards[21][16];
    int shown = 0;
    for (auto _ : state) {
        HeroData* hero = heroes.heroes[size_t(shown)];
        shown = 1 - shown;
        int row = 0;
        for (const auto& [id, achievement] : hero->achievements) {
            if (row >= 21) break;
            std::snprintf(titles[row], sizeof titles[row], "%s", achievement->description.c_str());
            const auto* own = dynamic_cast<const Achievement*>(achievement);
            const std::string text = own ? own->getProgressText() : std::string();
            std::snprintf(progress[row], sizeof progress[row], "%s", text.c_str());
            std::snprintf(rewards[row], sizeof rewards[row], "%d", achievement->crystalReward());
            ++row;
        }
        benchmark::DoNotOptimize(titles);
        benchmark::DoNotOptimize(progress);
        benchmark::DoNotOptimize(rewards);
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
}
BENCHMARK(BM_AchievementsRefresh_FixedBuffers)->Unit(benchmark::kMicrosecond);

}  // namespace
