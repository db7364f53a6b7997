// The prompts of the game's 25 actions, as a screen of buttons asks for them
// each frame, against their peer: the same strings formatted with snprintf
// into reused buffers. Also the glyph rebuild after a change of input device,
// and finding an action by name against a plain scan of the names.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/InputGlyphs.h"

namespace {

using namespace keld;

void setUpActions() {
    static const bool done = [] {
        registerDefaultInputActions();
        return true;
    }();
    (void)done;
    Device::setDeviceClass(2);
    Device::switchToPointerInput();
    setKeyboardPresent(true);
}

void BM_ActionPrompts(benchmark::State& state) {
    setUpActions();
    const std::vector<InputAction*>& actions = allInputActions();
    std::vector<std::string> prompts(actions.size());
    for (auto _ : state) {
        for (size_t i = 0; i < actions.size(); ++i) getPromptText(*actions[i], 0, prompts[i]);
        benchmark::DoNotOptimize(prompts.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(actions.size()));
}
BENCHMARK(BM_ActionPrompts);

// The peer formats what each prompt holds: a key glyph with its label, and
// the mouse glyph before it where there is one.
void BM_ActionPromptsSnprintf(benchmark::State& state) {
    setUpActions();
    struct Parts {
        std::string icon, label, mouseIcon;
        bool hasKey, hasMouse;
    };
    std::vector<Parts> parts;
    for (const InputAction* a : allInputActions()) {
        parts.push_back({a->keyGlyph.icon, a->keyGlyph.text, a->mouseGlyph.icon, a->hasKeyBinding(),
                         a->hasMouseBinding()});
    }
    std::vector<std::array<char, 512>> buffers(parts.size());
    const float scale = 1.25f;
    for (auto _ : state) {
        for (size_t i = 0; i < parts.size(); ++i) {
            const Parts& p = parts[i];
            char* out = buffers[i].data();
            const size_t room = buffers[i].size();
            int n = 0;
            if (p.hasMouse)
                n = std::snprintf(out, room, "[{%s:size:auto*%.2f:y:%s}] / ", p.mouseIcon.c_str(), double(scale),
                                  "auto*-0.125");
            if (p.hasKey)
                std::snprintf(out + n, room - size_t(n), "[{%s:size:auto*%.2f:label:HK.%s:y:%s}]", p.icon.c_str(),
                              double(scale), p.label.c_str(), "auto*-0.125");
            else
                std::snprintf(out + n, room - size_t(n), "   ");
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(parts.size()));
}
BENCHMARK(BM_ActionPromptsSnprintf);

// Each switch of input device rebuilds every action's three glyph records.
void BM_RefreshGlyphsOnDeviceChange(benchmark::State& state) {
    setUpActions();
    bool pad = false;
    for (auto _ : state) {
        pad = !pad;
        if (pad) Device::switchToGamePadInput();
        else Device::switchToPointerInput();
    }
    Device::switchToPointerInput();
}
BENCHMARK(BM_RefreshGlyphsOnDeviceChange);

const char* const kLookedUp[] = {"GenericConfirm", "Move", "Quick Build3", "Chat"};

void BM_FindInputAction(benchmark::State& state) {
    setUpActions();
    for (auto _ : state) {
        for (const char* name : kLookedUp) benchmark::DoNotOptimize(findInputAction(name));
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_FindInputAction);

void BM_FindInputActionLinearScan(benchmark::State& state) {
    setUpActions();
    const std::vector<std::string>& names = allInputActionNames();
    for (auto _ : state) {
        for (const char* name : kLookedUp) {
            const std::string_view wanted = name;
            const std::string* found = nullptr;
            for (const std::string& n : names) {
                if (n == wanted) {
                    found = &n;
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_FindInputActionLinearScan);

}  // namespace
