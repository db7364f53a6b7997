// The fighters' animation step in steady state: updateAnimation on 500
// stand-in fighters (half walking at assorted angles to their facing, a
// quarter turning on the spot, a quarter idle), against a flat loop making
// the same state decisions (walking rule included) over packed structs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/scene/animation/AnimationSet.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "tools/stand_in_models/StandInFighter.h"

namespace {

using namespace keld;

constexpr int kFighterAnimationBenchCount = bench::crowd(500);

// Walking fighters move at these angles (degrees) to their facing.
constexpr float kFighterAnimationBenchAngles[] = {0.0f, 30.0f, 90.0f, -90.0f, 150.0f};

struct FighterAnimationScene {
    // One folder a process: the benchmark guard runs two side by side, and
    // each removes its folder at the end.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("keld_fighter_animation_bench_" + std::to_string(::getpid()));
    std::vector<std::unique_ptr<Game3DModel>> fighters;

    FighterAnimationScene() {
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : standin::fighterFiles()) {
            if (std::FILE* f = std::fopen((dir / name).string().c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        File::setResourceRoot("");
        File::setResourceRoot(dir.string() + "/");
        animation::resetAnimationSets();
        animation::loadAnimationSets();
        for (int i = 0; i < kFighterAnimationBenchCount; ++i) {
            auto f = std::make_unique<Game3DModel>("fighter.rkm2", 0);
            f->rotationY = float(i % 360);
            const int kind = i % 4;
            if (kind < 2) {
                // Walking: moved since the last turn at one of the angles.
                f->moving = 1;
                const Vector3 forward = f->getForwardVector();
                const float a = kFighterAnimationBenchAngles[i % 5] * 3.14159265f / 180.0f;
                const float dx = std::cos(a) * forward.x - std::sin(a) * forward.z;
                const float dz = std::cos(a) * forward.z + std::sin(a) * forward.x;
                f->previousPosition[0] = f->x - dx;
                f->previousPosition[2] = f->z - dz;
            } else if (kind == 2) {
                f->movement->lastTurnDelta = (i % 8 < 4 ? 1.0f : -1.0f) * f->movement->getTurnSpeed();
            }
            f->updateAnimationState(true);
            fighters.push_back(std::move(f));
        }
    }
    ~FighterAnimationScene() {
        fighters.clear();
        deleteDeferredObjects();
        Game3DModel::resetUnitNumbers();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        File::setResourceRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void BM_AnimationStates_Keld(benchmark::State& state) {
    FighterAnimationScene scene;
    for (auto _ : state) {
        for (const auto& f : scene.fighters) f->updateAnimation();
    }
    benchmark::DoNotOptimize(scene.fighters.front()->animationState);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFighterAnimationBenchCount);
}
BENCHMARK(BM_AnimationStates_Keld);

// One fighter as the flat loop keeps it: clips by index (0 idle, 1 walk,
// 2 strafe, 3 turn), what the body has, and the motion.
struct FlatAnimationFighter {
    int32_t state = 0;
    int32_t clip = -1;
    float speed = 0.0f;
    float animationSpeed = 1.0f;
    float slowFactor = 1.0f;
    float turnDelta = 0.0f;
    float turnSpeed = 12.0f;
    float forward[3] = {0.0f, 0.0f, -1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float previous[3] = {0.0f, 0.0f, 0.0f};
    uint8_t moving = 0;
    uint8_t hasStrafe = 1;
    uint8_t hasTurn = 1;
};

void flatAnimationStep(FlatAnimationFighter& f) {
    const bool turning = f.turnDelta != 0.0f && std::fabs(f.turnDelta) >= f.turnSpeed;
    int32_t next = 103, clip = 0;
    float v = f.animationSpeed;
    if (f.moving) {
        next = 101;
        clip = 1;
        const float mx = f.position[0] - f.previous[0], my = f.position[1] - f.previous[1],
                    mz = f.position[2] - f.previous[2];
        const float length = std::sqrt(mx * mx + my * my + mz * mz);
        if (length > 0.0f) {
            const float ux = mx / length, uy = my / length, uz = mz / length;
            const double angle =
                portableAcos(double(f.forward[0] * ux + f.forward[1] * uy + f.forward[2] * uz)) * 57.29577951308232;
            const float side = -f.forward[2] * ux + f.forward[0] * uz;
            if (angle > 120.0) {
                v = -std::fabs(v);
            } else if (angle > 60.0 && f.hasStrafe && side != 0.0f) {
                clip = 2;
                if (side > 0.0f) v = -std::fabs(v);
            }
        }
    } else if (turning) {
        next = 105;
        clip = f.hasTurn ? 3 : 0;
        if (f.turnDelta < 0.0f) v = -v;
    }
    f.state = next;
    f.clip = clip;
    f.speed = v * f.slowFactor;
}

void BM_AnimationStates_FlatLoop(benchmark::State& state) {
    std::vector<FlatAnimationFighter> fighters(kFighterAnimationBenchCount);
    for (int i = 0; i < kFighterAnimationBenchCount; ++i) {
        FlatAnimationFighter& f = fighters[size_t(i)];
        const float yaw = float(i % 360) * 3.14159265f / 180.0f;
        f.forward[0] = -std::sin(yaw);
        f.forward[2] = -std::cos(yaw);
        const int kind = i % 4;
        if (kind < 2) {
            f.moving = 1;
            const float a = kFighterAnimationBenchAngles[i % 5] * 3.14159265f / 180.0f;
            f.previous[0] = -(std::cos(a) * f.forward[0] - std::sin(a) * f.forward[2]);
            f.previous[2] = -(std::cos(a) * f.forward[2] + std::sin(a) * f.forward[0]);
        } else if (kind == 2) {
            f.turnDelta = i % 8 < 4 ? f.turnSpeed : -f.turnSpeed;
        }
    }
    for (auto _ : state) {
        for (FlatAnimationFighter& f : fighters) flatAnimationStep(f);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(fighters.front().state);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFighterAnimationBenchCount);
}
BENCHMARK(BM_AnimationStates_FlatLoop);

}  // namespace
