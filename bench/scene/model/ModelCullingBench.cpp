// Culling 2,000 single-mesh models, half of them off screen, through a 3D
// layer's render walk (world matrices, one sphere and one box test per
// model, the visible records' submission, the queues emptied). Peer in the
// same run: a flat loop of the same sphere-against-camera test over packed
// world-space spheres.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer3D.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/StandInModels.h"

namespace {

using namespace keld;

constexpr int kModels = 2000;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.string().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

struct CullingScene {
    // One folder a process: the guard runs benchmarks of this file in two
    // processes side by side, and each removes its folder at the end.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("keld_model_culling_bench_" + std::to_string(::getpid()));
    std::unique_ptr<Layer3D> layer;
    std::vector<Model*> models;

    CullingScene() {
        DisplayObject::worldPassesChecked = false;
        // Kept visits take their own steps, as outside the verifying build:
        // visiting them all the same and checking them measures the check.
        LayerFrameStore::setChecksKeptVisits(false);
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : standin::standInFiles()) writeFile(dir / name, bytes);
        File::setResourceRoot("");
        File::setResourceRoot(dir.string() + "/");
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        layer = std::make_unique<Layer3D>();
        layer->camera->setPortraitFieldOfView(false);
        layer->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        for (int k = 0; k < kModels; ++k) {
            auto* model = new Model("box.rkm2");
            layer->addChild(model);
            model->setScale(4.0f, 4.0f, 4.0f);
            // Odd ones on a grid over the view, even ones to its left.
            const float x = float((k / 2) % 40) * 16.0f + 8.0f, y = float((k / 2) / 40) * 9.0f + 8.0f;
            model->setPosition(k % 2 ? x : x - 2000.0f, y, 0.0f);
            models.push_back(model);
        }
        DisplayObject::flushInvalidations();
    }
    ~CullingScene() {
        models.clear();
        layer.reset();
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        stopRecordingGraphics();
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        LayerFrameStore::setChecksKeptVisits(true);
        DisplayObject::worldPassesChecked = true;
    }
};

void BM_ModelCullingRenderWalk(benchmark::State& state) {
    CullingScene scene;
    if (scene.models.front()->drawEntries.size() != 1) {
        state.SkipWithError("the box did not load");
        return;
    }
    int frame = 0;
    // The first frames load textures and prepare programs.
    for (int warm = 0; warm < 3; ++warm) {
        setRenderFrameNumber(++frame);
        scene.layer->render();
        scene.layer->clearRenderQueues();
    }
    for (auto _ : state) {
        setRenderFrameNumber(++frame);
        scene.layer->render();
        scene.layer->clearRenderQueues();
        benchmark::ClobberMemory();
    }
    int culled = 0;
    for (const Model* model : scene.models) culled += model->culledThisFrame;
    state.counters["culled"] = double(culled);
    state.counters["answers"] = double(scene.layer->frameStore().cullAnswersGiven()) / double(frame);
    state.counters["skipped"] = double(scene.layer->frameStore().culledVisitsSkipped()) / double(frame);
    state.counters["requeued"] = double(scene.layer->frameStore().drawnVisitsRequeued()) / double(frame);
    state.counters["packed"] = double(scene.layer->frameStore().packedRequeueCount()) / double(frame);
}
BENCHMARK(BM_ModelCullingRenderWalk)->Unit(benchmark::kMicrosecond);

// The layer's own sphere test before the walk: every slot the models
// claimed, tested in one loop (the flat loop's work on the store's data).
void BM_ModelCullingLayerSphereTest(benchmark::State& state) {
    CullingScene scene;
    for (int frame = 1; frame <= 2; ++frame) {
        setRenderFrameNumber(frame);
        scene.layer->render();
        scene.layer->clearRenderQueues();
    }
    const LayerFrameStore& store = scene.layer->frameStore();
    std::vector<uint8_t> sides(size_t(store.cullSlotCount()));
    const Camera& camera = *scene.layer->camera;
    int culled = 0;
    for (auto _ : state) {
        camera.worldSphereSides(store.cullSphere(0), store.cullSlotCount(), sides.data());
        benchmark::DoNotOptimize(sides.data());
    }
    for (uint8_t side : sides) culled += side == uint8_t(Camera::SphereSide::Outside);
    state.counters["culled"] = double(culled);
}
BENCHMARK(BM_ModelCullingLayerSphereTest)->Unit(benchmark::kMicrosecond);

// The same walk following the objects' links instead of the layer's packed thread.
void BM_ModelCullingRenderWalkLinked(benchmark::State& state) {
    LayerFrameStore::setPackedWalks(false);
    BM_ModelCullingRenderWalk(state);
    LayerFrameStore::setPackedWalks(true);
}
BENCHMARK(BM_ModelCullingRenderWalkLinked)->Unit(benchmark::kMicrosecond);

// The same walk visiting every model culled whole again.
void BM_ModelCullingRenderWalkEveryVisit(benchmark::State& state) {
    LayerFrameStore::setSkipsCulledVisits(false);
    BM_ModelCullingRenderWalk(state);
    LayerFrameStore::setSkipsCulledVisits(true);
}
BENCHMARK(BM_ModelCullingRenderWalkEveryVisit)->Unit(benchmark::kMicrosecond);

// The same walk visiting every model drawn whole again.
void BM_ModelCullingRenderWalkEveryDrawnVisit(benchmark::State& state) {
    LayerFrameStore::setRequeuesDrawnVisits(false);
    BM_ModelCullingRenderWalk(state);
    LayerFrameStore::setRequeuesDrawnVisits(true);
}
BENCHMARK(BM_ModelCullingRenderWalkEveryDrawnVisit)->Unit(benchmark::kMicrosecond);

// The peer: the same sphere test over the same spheres, packed in world space.
void BM_ModelCullingFlatSpheres(benchmark::State& state) {
    CullingScene scene;
    if (scene.models.front()->drawEntries.size() != 1) {
        state.SkipWithError("the box did not load");
        return;
    }
    setRenderFrameNumber(1);
    scene.layer->render();
    scene.layer->clearRenderQueues();
    struct Sphere {
        float x, y, z, r;
    };
    std::vector<Sphere> spheres;
    for (const Model* model : scene.models) {
        const DrawEntry& e = model->drawEntries.front();
        const float* m = model->worldMatrix();
        const float* c = e.sphereCenter;
        spheres.push_back({m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12],
                           m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
                           m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14], e.sphereRadius * model->cumulativeScale});
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Camera& camera = *scene.layer->camera;
    const float far = scene.models.front()->farDistance;
    int culled = 0;
    for (auto _ : state) {
        culled = 0;
        for (const Sphere& s : spheres) culled += camera.isSphereOutside(identity, s.x, s.y, s.z, s.r, far);
        benchmark::DoNotOptimize(culled);
    }
    state.counters["culled"] = double(culled);
}
BENCHMARK(BM_ModelCullingFlatSpheres)->Unit(benchmark::kMicrosecond);

}  // namespace
