// One frame of 100 skinned models of 60 bones: advancing each model's
// animation and its bone palette (pose and matrices), then asking for the
// palette again as the renderer does (the frame stamp only). Compare with
// BM_PoseEvaluate in the same run for the share of the matrices.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/AnimFileWriter.h"
#include "tools/stand_in_models/StandInRigs.h"

namespace {

using namespace keld;

constexpr int kModelSkinningBenchModels = 100;
constexpr int kModelSkinningBenchBones = 60;
constexpr int kModelSkinningBenchFrames = 90;

void writeModelSkinningBenchFile(const std::filesystem::path& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.string().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

struct SkinnedScene {
    // One folder a process: the benchmark guard runs two side by side, and
    // each removes its folder at the end.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("keld_model_skinning_bench_" + std::to_string(::getpid()));
    std::vector<std::unique_ptr<Model>> models;

    SkinnedScene() {
        std::filesystem::create_directories(dir);
        writeModelSkinningBenchFile(dir / "chain60.rkm2", standin::boneChain(kModelSkinningBenchBones)->writeToBytes());
        writeModelSkinningBenchFile(dir / "chain60.xml",
                  "<model><animations><move><start>0</start><end>" + std::to_string(kModelSkinningBenchFrames - 1) +
                      "</end></move></animations></model>\n");
        standin::AnimFile file;
        for (int b = 0; b < kModelSkinningBenchBones; ++b) file.bones.push_back({"b" + std::to_string(b), "b" + std::to_string(b)});
        for (int f = 0; f < kModelSkinningBenchFrames; ++f) {
            file.angles.emplace_back();
            for (int b = 0; b < kModelSkinningBenchBones; ++b) file.angles.back().push_back({float(f), float(b * 3 - f), float(b)});
            file.rootOffsets.push_back({float(f) * 0.01f, 0, 0});
        }
        writeModelSkinningBenchFile(dir / "chain60.anim", standin::writeAnimFile(file));
        File::setResourceRoot("");
        File::setResourceRoot(dir.string() + "/");
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        animation::resetAnimationSets();
        animation::loadAnimationSets();
        for (int k = 0; k < kModelSkinningBenchModels; ++k) {
            models.push_back(std::make_unique<Model>("chain60.rkm2"));
            models.back()->playAnimation("move", float(k % 10) * 0.1f);
        }
    }
    ~SkinnedScene() {
        models.clear();
        // Their bone controllers go in the deferred pass, before the sets.
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        stopRecordingGraphics();
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void BM_ModelSkinningFrame(benchmark::State& state) {
    SkinnedScene scene;
    if (!scene.models.front()->hasAnimationNamed("move")) {
        state.SkipWithError("the animation did not load");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        setRenderFrameNumber(++frame);
        for (const auto& model : scene.models) {
            model->advanceFrames(false, 1.0f / 60.0f);
            model->updateSkinning();
            benchmark::DoNotOptimize(model->boneMatrices());
        }
        benchmark::ClobberMemory();
    }
    state.counters["computed"] = double(scene.models.front()->paletteComputations);
}
BENCHMARK(BM_ModelSkinningFrame)->Unit(benchmark::kMicrosecond);

// The renderer's second request in a frame: the stamp check alone.
void BM_ModelSkinningStampOnly(benchmark::State& state) {
    SkinnedScene scene;
    setRenderFrameNumber(1);
    for (const auto& model : scene.models) model->updateSkinning();
    for (auto _ : state) {
        for (const auto& model : scene.models) model->updateSkinning();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ModelSkinningStampOnly)->Unit(benchmark::kMicrosecond);

// The renderer's side: the Bones block (68 matrices) uploaded for every
// vertex-skinned draw, here three skinned meshes per model.
void BM_ModelBonesUploads(benchmark::State& state) {
    SkinnedScene scene;
    setRenderFrameNumber(1);
    for (const auto& model : scene.models) model->updateSkinning();
    for (auto _ : state) {
        for (const auto& model : scene.models) {
            for (int mesh = 0; mesh < 3; ++mesh) bindOwnerBones(*model);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ModelBonesUploads)->Unit(benchmark::kMicrosecond);

}  // namespace
