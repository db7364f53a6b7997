// A selection change in a group of 200 label toggles (the old member off,
// the new one on, the change event, the prompts refreshed on every change)
// beside a flat loop asking the same 200 toggles to update their prompts,
// which any change does at least; and the label placement of 1,000 label
// buttons beside setting the same label positions directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"

namespace {

constexpr int kToggleGroupBenchCount = 200;
constexpr int kLabelButtonBenchCount = 1000;

std::vector<keld::LabelToggle*> toggleGroupBenchMembers() {
    std::vector<keld::LabelToggle*> members;
    for (int i = 0; i < kToggleGroupBenchCount; ++i) {
        auto* toggle = new keld::LabelToggle();
        toggle->setChildColor(keld::UIComponent::kBackgroundId, 0xFFFFFF, 40.0f, 20.0f);
        members.push_back(toggle);
    }
    return members;
}

void toggleGroupBenchRelease(std::vector<keld::LabelToggle*>& members) {
    for (keld::LabelToggle* toggle : members) delete toggle;
    members.clear();
    keld::deleteDeferredObjects();
    keld::DisplayObject::flushInvalidations();
}

void BM_ToggleGroup_SelectionChange(benchmark::State& state) {
    std::vector<keld::LabelToggle*> members = toggleGroupBenchMembers();
    auto group = std::make_unique<keld::ToggleManager>(1, true);
    group->refreshPromptsOnChange = true;
    for (keld::LabelToggle* toggle : members) group->addToggle(toggle);
    int next = 0;
    for (auto _ : state) {
        next = (next + 7) % kToggleGroupBenchCount;
        group->toggle(members[size_t(next)], true);
        keld::DisplayObject::flushInvalidations();
    }
    group.reset();
    toggleGroupBenchRelease(members);
}
BENCHMARK(BM_ToggleGroup_SelectionChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ToggleGroup_UpdatePromptLoop(benchmark::State& state) {
    std::vector<keld::LabelToggle*> members = toggleGroupBenchMembers();
    for (auto _ : state) {
        for (keld::LabelToggle* toggle : members) toggle->updatePrompt();
        keld::DisplayObject::flushInvalidations();
    }
    toggleGroupBenchRelease(members);
}
BENCHMARK(BM_ToggleGroup_UpdatePromptLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::vector<std::unique_ptr<keld::LabelButton>> labelButtonBenchButtons() {
    std::vector<std::unique_ptr<keld::LabelButton>> buttons;
    for (int i = 0; i < kLabelButtonBenchCount; ++i) {
        buttons.push_back(std::make_unique<keld::LabelButton>());
        buttons.back()->setChildColor(keld::UIComponent::kBackgroundId, 0xFFFFFF, 100.0f + float(i % 7), 40.0f);
        buttons.back()->layout();
    }
    return buttons;
}

void BM_LabelButtons_LayoutLabel(benchmark::State& state) {
    auto buttons = labelButtonBenchButtons();
    float offset = 0.0f;
    for (auto _ : state) {
        offset = offset > 4.0f ? 0.0f : offset + 1.0f;
        for (auto& button : buttons) {
            button->labelOffsetX = offset;
            button->layoutLabel();
        }
        keld::DisplayObject::flushInvalidations();
    }
    state.SetItemsProcessed(state.iterations() * kLabelButtonBenchCount);
    buttons.clear();
    keld::deleteDeferredObjects();
    keld::DisplayObject::flushInvalidations();
}
BENCHMARK(BM_LabelButtons_LayoutLabel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LabelButtons_DirectPositions(benchmark::State& state) {
    auto buttons = labelButtonBenchButtons();
    float offset = 0.0f;
    for (auto _ : state) {
        offset = offset > 4.0f ? 0.0f : offset + 1.0f;
        for (auto& button : buttons) {
            keld::TextField* text = button->label();
            text->setPosition(offset, (button->height - text->height) * 0.5f, text->z);
        }
        keld::DisplayObject::flushInvalidations();
    }
    state.SetItemsProcessed(state.iterations() * kLabelButtonBenchCount);
    buttons.clear();
    keld::deleteDeferredObjects();
    keld::DisplayObject::flushInvalidations();
}
BENCHMARK(BM_LabelButtons_DirectPositions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
