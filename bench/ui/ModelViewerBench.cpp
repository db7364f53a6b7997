// The frames of 50 model viewers turning their box models by themselves
// (the tilt at rest) beside 50 plain Object3D::rotateBy calls on the same
// number of boxes: the viewer's frame should cost little more than the turn
// it makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/display/DisplayObject.h"
#include "engine/scene/primitive/Box.h"
#include "engine/ui/viewer/ModelViewer.h"

namespace {

using namespace keld;

constexpr int kViewerBenchCount = 50;

Box* viewerBenchBox() {
    auto* box = new Box("", Box::kUvTiled, false, 1.0f, 1.0f, 1.0f);
    box->setScale(40.0f, 40.0f, 40.0f);
    return box;
}

void BM_ViewerFrames_Keld(benchmark::State& state) {
    UiBenchLayer run;
    std::vector<ModelViewer*> viewers;
    for (int i = 0; i < kViewerBenchCount; ++i) {
        auto* viewer = new ModelViewer();
        viewer->setChildColorAlpha(ModelViewer::kHitAreaId, 0xFF0000, 0.0f, 100.0f, 100.0f);
        viewer->flashOnSetModel = false;
        viewer->setModel(viewerBenchBox(), true);
        viewer->setAutoRotate(true, 0.0f);
        run.layer->addChild(viewer);
        viewers.push_back(viewer);
    }
    // Armed and turning from here on.
    for (ModelViewer* viewer : viewers) viewer->onFrame();
    for (auto _ : state) {
        for (ModelViewer* viewer : viewers) viewer->onFrame();
        benchmark::DoNotOptimize(viewers.back()->getModel()->rotationY);
    }
    DisplayObject::flushInvalidations();
}
BENCHMARK(BM_ViewerFrames_Keld)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ViewerFrames_RotateBy(benchmark::State& state) {
    UiBenchLayer run;
    std::vector<Box*> boxes;
    for (int i = 0; i < kViewerBenchCount; ++i) {
        Box* box = viewerBenchBox();
        run.layer->addChild(box);
        boxes.push_back(box);
    }
    for (auto _ : state) {
        for (Box* box : boxes) box->rotateBy(0.0f, 1.0f, 0.0f);
        benchmark::DoNotOptimize(boxes.back()->rotationY);
    }
    DisplayObject::flushInvalidations();
}
BENCHMARK(BM_ViewerFrames_RotateBy)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
