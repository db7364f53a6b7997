// The world map's ambience in a frame: nine clouds (the border among them)
// and thirty birds over a scrolling map, each tested against the map's
// edges and given its parallax pivot, beside a flat loop over 39 packed
// positions doing the same edge tests and pivot writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/math/Random.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/focus/FocusManager.h"
#include "game/panes/map/MapAmbience.h"
#include "tests/support/SteadyMapAmbience.h"

namespace {

using namespace keld;

constexpr float kAmbienceMapSide = 2000.0f;

// The scroll of a frame: moves every frame, stays on the map.
float ambienceScroll(int64_t frame, int axis) { return -float((frame * (3 + axis)) % 400); }

void BM_MapAmbience(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    auto* content = new DisplayObject();
    run.layer->addChild(content);
    content->width = content->height = kAmbienceMapSide;
    auto* image = new Sprite();
    image->setDimensions(kAmbienceMapSide, kAmbienceMapSide);
    content->addChild(image);
    seedLocalRandom(5);
    {
        MapAmbience ambience(*content, *image);
        test::fillSteadyMapAmbience(ambience);
        int64_t frame = 0;
        for (auto _ : state) {
            content->x = ambienceScroll(frame, 0);
            content->y = ambienceScroll(frame, 1);
            ambience.updateAmbience();
            ++frame;
        }
        state.SetItemsProcessed(state.iterations() * int64_t(ambience.clouds().size() + ambience.birds().size()));
    }
    content->destroy();
}
BENCHMARK(BM_MapAmbience)->Unit(benchmark::kMicrosecond);

struct FlatAmbient {
    float x, y, width, height, scaleX, scaleY, key;
    float pivotX, pivotY, pivotZ;
    bool cloud;
    bool gone;
};

void BM_MapAmbience_FlatLoop(benchmark::State& state) {
    std::vector<FlatAmbient> items(39);
    for (size_t i = 0; i < items.size(); ++i) {
        FlatAmbient& a = items[i];
        a = FlatAmbient{1000.0f, 1000.0f, 256.0f, 128.0f, 0.5f, 0.25f, 0.1f + 0.001f * float(i), 0, 0, 0, i < 9, false};
    }
    int64_t frame = 0;
    for (auto _ : state) {
        const float scrollX = -ambienceScroll(frame, 0), scrollY = -ambienceScroll(frame, 1);
        for (FlatAmbient& a : items) {
            if (a.cloud) {
                a.gone = a.x - a.width * std::fabs(a.scaleX) * 0.5f > kAmbienceMapSide;
            } else {
                a.gone = a.x + a.width * std::fabs(a.scaleX) * 0.5f < 0.0f ||
                         a.y - a.height * std::fabs(a.scaleY) * 0.5f > kAmbienceMapSide;
            }
            if (a.gone) continue;
            a.pivotX = scrollX * a.key;
            a.pivotY = scrollY * a.key;
            a.pivotZ = 0.0f;
        }
        // The ambience draws its flock chance once a frame.
        benchmark::DoNotOptimize(localRandomChance(0.004f));
        benchmark::DoNotOptimize(items.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(items.size()));
}
BENCHMARK(BM_MapAmbience_FlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
