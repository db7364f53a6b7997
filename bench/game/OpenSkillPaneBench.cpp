// Opening the skill pane on a hero of 60 skills in three disciplines: the
// tabs, the count labels and the tier rows of the selected discipline built
// and refreshed, beside the same three tabs and twenty buttons as plain
// label toggles in the same two lists.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIUpgradeHeroSkill.h"
#include "game/skills/SkillData.h"

namespace {

using namespace keld;

void BM_OpenSkillPane(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    HeroData hero(0, false);
    auto* pane = new UIUpgradeHeroSkill();
    run.layer->addChild(pane);
    for (auto _ : state) {
        pane->setHero(nullptr);
        pane->setHero(&hero);
        // A frame passes between two openings: the state animations end.
        globalAnimator().advanceBy(1.0f);
        deleteDeferredObjects();
        benchmark::DoNotOptimize(pane->skillToggles.getToggleCount());
        // What the loop released waits in the release rings for the frames
        // a real run would draw.
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    pane->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_OpenSkillPane)->Unit(benchmark::kMicrosecond);

void BM_OpenSkillPane_PlainRows(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    HeroData hero(0, false);
    auto* classList = new List(List::kVertical, 100.0f, 200.0f);
    auto* skillList = new List(List::kVertical, 260.0f, 190.0f);
    run.layer->addChild(classList);
    run.layer->addChild(skillList);
    ToggleManager tabs(1, true);
    ToggleManager buttons(1, true);
    for (auto _ : state) {
        tabs.removeAllToggles();
        buttons.removeAllToggles();
        classList->removeAllItems(true);
        skillList->removeAllItems(true);
        std::map<int32_t, std::vector<SkillData*>> byDiscipline;
        for (SkillData* s : hero.skills) byDiscipline[s->discipline].push_back(s);
        for (const auto& [discipline, skills] : byDiscipline) {
            auto* tab = new LabelToggle();
            tab->buttonId = discipline;
            tab->setSize(140.0f, 40.0f);
            classList->addItem(tab, true);
            tabs.addToggle(tab);
        }
        std::map<int32_t, Layout*> rows;
        const std::vector<SkillData*>& shown = byDiscipline.begin()->second;
        for (size_t i = 0; i < shown.size(); ++i) {
            Layout*& row = rows[shown[i]->tier];
            if (!row) row = new Layout(1, 0.0f, 2.0f);
            auto* button = new LabelToggle();
            button->buttonId = int32_t(i);
            button->setSize(40.0f, 40.0f);
            row->addChild(button);
            buttons.addToggle(button);
        }
        for (const auto& [tier, row] : rows) skillList->addItem(row, true);
        globalAnimator().advanceBy(1.0f);
        deleteDeferredObjects();
        benchmark::DoNotOptimize(buttons.getToggleCount());
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    tabs.removeAllToggles();
    buttons.removeAllToggles();
    classList->destroy();
    skillList->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_OpenSkillPane_PlainRows)->Unit(benchmark::kMicrosecond);

}  // namespace
