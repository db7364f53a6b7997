// Frame playback of 2,000 animated objects (a quarter with frame sounds, a
// third playing backwards) through the draw-begin and draw-end events, and
// colouring a 10,000-object subtree.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplaySound.h"

namespace {

using keld::DisplayObject;

keld::Sound* ignoreSound(const std::string&, float, float, float) { return nullptr; }

void BM_FramePlayback2000(benchmark::State& state) {
    keld::resetFrameClock();
    keld::setFrameRate(60.0f);
    const keld::SoundHooks previous = keld::setSoundHooks(keld::SoundHooks{&ignoreSound});
    auto* root = new DisplayObject();
    for (int i = 0; i < 2000; ++i) {
        auto* o = new DisplayObject();
        o->lastFrame = int16_t(12 + i % 17);
        o->playbackSpeed = (i % 3 == 0) ? -1.0f : 1.0f + float(i % 4) * 0.25f;
        if (i % 4 == 0) {
            for (int f = 1; f < 12; f += 3) o->addFrameSound("sound" + std::to_string(f), float(f));
        }
        root->addChild(o);
        o->play();
    }
    for (auto _ : state) {
        keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::DRAW_BEGIN);
        keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::DRAW_END);
    }
    delete root;
    keld::deleteDeferredObjects();
    keld::setSoundHooks(previous);
    keld::resetFrameClock();
}
BENCHMARK(BM_FramePlayback2000)->Unit(benchmark::kMicrosecond);

void BM_SetColorRecursive10000(benchmark::State& state) {
    auto* root = new DisplayObject();
    std::vector<DisplayObject*> nodes{root};
    for (int i = 1; i < 10000; ++i) {
        auto* o = new DisplayObject();
        nodes[size_t(i - 1) / 4]->addChild(o);
        nodes.push_back(o);
    }
    int32_t color = 0;
    for (auto _ : state) {
        root->setColorRecursive(++color & 0xFFFFFF);
        benchmark::DoNotOptimize(nodes.back()->color[0]);
    }
    delete root;
    keld::deleteDeferredObjects();
}
BENCHMARK(BM_SetColorRecursive10000)->Unit(benchmark::kMicrosecond);

}  // namespace
