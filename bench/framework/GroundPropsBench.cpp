// Ground decoration per frame: two kinds of about 600 pooled props each
// around a standing character, under a camera that circles it (every frame
// a pass: view test, distance fade, props leaving and entering the view
// swap pooled objects), against a flat loop of the same view tests and
// fades over packed arrays writing one sink depth per prop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/scene/Camera.h"
#include "framework/battle/Game3DEnvironment.h"
#include "tests/support/FighterHarness.h"

namespace {

using namespace keld;

constexpr float kPropRange = 100.0f;
constexpr float kPropInner = 30.0f;
// About 600 props a kind with rings 5 wide from 30 to 100.
constexpr float kPropDensity = 12.0f;
constexpr float kCentreX = 500.0f, kCentreZ = 500.0f;
constexpr float kCircleRadius = 30.0f;
constexpr float kTurnPerFrame = 2.0f;

class PropBenchWorld : public Game3DEnvironment {
public:
    DisplayObject* createGroundPropObject(int32_t) override {
        auto* o = new DisplayObject();
        o->height = 8.0f;
        return o;
    }
};

// The camera on a circle round the character, looking at it (yaw turns
// towards +x).
void placeCamera(Camera* cam, float angle, float out[3]) {
    const float radians = angle * 3.14159265f / 180.0f;
    out[0] = kCentreX + kCircleRadius * std::sin(radians);
    out[1] = 12.0f;
    out[2] = kCentreZ + kCircleRadius * std::cos(radians);
    cam->setPosition(out[0], out[1], out[2]);
    cam->setRotation(10.0f, -angle, 0.0f);
    cam->updateMatrices();
}

struct PropBenchScene {
    test::FighterHarness harness{5};
    PropBenchWorld* world = new PropBenchWorld();
    float angle = 0.0f;

    PropBenchScene() {
        world->addGroundPropKind(1, kPropDensity, kPropRange, kPropInner);
        world->addGroundPropKind(2, kPropDensity, kPropRange, kPropInner);
        world->lastCharacterPosition[0] = kCentreX;
        world->lastCharacterPosition[2] = kCentreZ;
        for (int i = 0; i < 200; ++i) frame();
    }
    ~PropBenchScene() { world->destroy(); }
    void frame() {
        angle = std::fmod(angle + kTurnPerFrame, 360.0f);
        placeCamera(world->Layer3D::camera, angle, world->lastCameraPosition);
        world->updateGroundProps();
    }
    size_t props() const {
        return world->groundPropKinds[0].props.size() + world->groundPropKinds[1].props.size();
    }
};

void BM_GroundProps_Keld(benchmark::State& state) {
    PropBenchScene scene;
    for (auto _ : state) scene.frame();
    state.counters["props"] = double(scene.props());
}
BENCHMARK(BM_GroundProps_Keld);

void BM_GroundProps_FlatLoop(benchmark::State& state) {
    PropBenchScene scene;
    // The same props, packed: x, y, z per prop.
    std::vector<float> positions;
    for (const GroundPropData& k : scene.world->groundPropKinds) {
        for (const GroundPropObject& p : k.props) positions.insert(positions.end(), p.position, p.position + 3);
    }
    const size_t count = positions.size() / 3;
    std::vector<float> sink(count, 0.0f);
    std::vector<uint8_t> shown(count, 0);
    Camera* cam = scene.world->Layer3D::camera;
    float eye[3];
    float angle = 0.0f;
    const float cx = kCentreX, cy = 0.0f, cz = kCentreZ;
    for (auto _ : state) {
        angle = std::fmod(angle + kTurnPerFrame, 360.0f);
        placeCamera(cam, angle, eye);
        const float* b = cam->rotationBasis();
        const float near = cam->nearDistance(), tx = cam->tangentX(), ty = cam->tangentY();
        const float sx = cam->secantX(), sy = cam->secantY(), r = 100.0f;
        for (size_t i = 0; i < count; ++i) {
            const float* p = &positions[i * 3];
            const float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
            const float depth = -(dx * b[2] + dy * b[5] + dz * b[8]);
            const float across = std::fabs(dx * b[0] + dy * b[3] + dz * b[6]);
            const float upward = std::fabs(dx * b[1] + dy * b[4] + dz * b[7]);
            if (depth < near - r || upward > depth * ty + r * sy || across > depth * tx + r * sx) {
                shown[i] = 0;
                continue;
            }
            const float ex = p[0] - cx, ey = p[1] - cy, ez = p[2] - cz;
            const float e = std::sqrt(ex * ex + ey * ey + ez * ez);
            float f = e / kPropRange, t = 0.6f;
            if (e < kPropInner) {
                t = 0.3f;
                f = (kPropInner - e) / (kPropRange - kPropInner);
            }
            if (f > 1.0f) {
                shown[i] = 0;
                continue;
            }
            const float v = f <= t ? 1.0f : (1.0f - f) / (1.0f - t);
            shown[i] = 1;
            sink[i] = (1.0f - v) * 8.0f;
        }
        benchmark::DoNotOptimize(sink.data());
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["props"] = double(count);
}
BENCHMARK(BM_GroundProps_FlatLoop);

}  // namespace
