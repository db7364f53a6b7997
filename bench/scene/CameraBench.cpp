// The camera: an update with nothing changed (a few comparisons), and 10,000
// world points to the screen against glm::project with the same matrices.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/scene/Camera.h"

namespace {

using keld::Camera;

constexpr int kPoints = 10000;

std::vector<glm::vec3> scatteredPoints() {
    std::mt19937 random(31);
    std::uniform_real_distribution<float> across(-300.0f, 300.0f), depth(-2000.0f, -10.0f);
    std::vector<glm::vec3> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) points.emplace_back(across(random), across(random), depth(random));
    return points;
}

void placeCamera(Camera& camera) {
    camera.setRotation(15.0f, -20.0f, 0.0f);
    camera.setPosition(10.0f, 50.0f, 30.0f);
    camera.updateMatrices();
}

void BM_CameraUpdateUnchanged(benchmark::State& state) {
    Camera camera(nullptr);
    placeCamera(camera);
    for (auto _ : state) {
        camera.updateMatrices();
        benchmark::DoNotOptimize(camera.viewProjection);
    }
}
BENCHMARK(BM_CameraUpdateUnchanged);

void BM_CameraWorldToScreen10k(benchmark::State& state) {
    Camera camera(nullptr);
    placeCamera(camera);
    const std::vector<glm::vec3> points = scatteredPoints();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const glm::vec3& p : points) {
            const keld::Vector2 s = camera.worldToScreen(false, p.x, p.y, p.z);
            sum += s.x + s.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CameraWorldToScreen10k);

// The peer: glm::project with the camera's view and projection and a
// viewport of the stage size.
void BM_GlmProject10k(benchmark::State& state) {
    Camera camera(nullptr);
    placeCamera(camera);
    const std::vector<glm::vec3> points = scatteredPoints();
    const glm::mat4 view = glm::make_mat4(camera.viewMatrix());
    const glm::mat4 projection = glm::make_mat4(camera.projection);
    const glm::vec4 viewport(0.0f, 0.0f, keld::orientedStageWidth(), keld::orientedStageHeight());
    for (auto _ : state) {
        float sum = 0.0f;
        for (const glm::vec3& p : points) {
            const glm::vec3 s = glm::project(p, view, projection, viewport);
            sum += s.x + s.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GlmProject10k);

}  // namespace
