// The bundled fountain on Mesa: the emitter made from its node in
// effects.keld, played in a 3D layer over black and read back a few frames
// apart. Every lit pixel lies inside the projection of the fountain's reach
// (the largest position values its keyframes give, plus one particle), and
// the picture moves from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ParticleLayerMesaSupport.h"
#include "engine/core/math/Random.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleEmitter.h"

namespace keld::testing {
namespace {

constexpr int kFountainMesaSide = 256;
constexpr int32_t kFountainMesaX = 1, kFountainMesaY = 2, kFountainMesaZ = 3, kShapeTrack = 19;

struct FountainReach {
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
};

class FountainMesaTest : public ParticleLayerMesaTest {
protected:
    FountainMesaTest() : ParticleLayerMesaTest(kFountainMesaSide, "fountain") {}

    void releaseResources() override {
        ParticleLayerMesaTest::releaseResources();
        fountain = nullptr;
    }

    void makeScene() {
        makeLayer(0.0f);
        if (HasFatalFailure()) return;

        ScopedDataFile file("effects");
        const Data* effect = findDataFileScene("fountain");
        const Data* node = effect ? findDataFileObject(effect, "fountain") : nullptr;
        ASSERT_NE(node, nullptr) << "the fountain in effects.keld";
        seedLocalRandom(5);
        // The builder's track-to-field table, which a program fills at start.
        fillTrackParticleFields();
        fountain = new ParticleEmitter();
        fountain->applyAttributes(*node);
        // Its base a little below the middle of the screen, where the camera
        // shows z = 0 one unit per pixel.
        fountain->setPosition(kFountainMesaSide / 2.0f, kFountainMesaSide / 2.0f - 50.0f, 0.0f);
        layer->addChild(fountain);
        fountain->play();
    }

    // Where the keyframes can put a particle, in the emitter's space: the
    // values of every x, y and z keyframe; a value the shape track spreads
    // over a sphere or a ring counts with either sign on the axes it moves.
    FountainReach reach() const {
        FountainReach box;
        const int32_t tracks[3] = {kFountainMesaX, kFountainMesaY, kFountainMesaZ};
        const auto spreads = [](float code, int axis) {
            const int c = int(code);
            return c == kShapeSphere || c == kShapeSquare || c == kShapeCube || (c == kShapeCircle2D && axis != 1);
        };
        for (int32_t type = 0; type < kEmitterTypeCount; ++type) {
            const TypeRecord* record = fountain->typeRecord(type);
            if (!record || record->vacant) continue;
            const auto& shapes = record->tracks[size_t(kShapeTrack)];
            for (int axis = 0; axis < 3; ++axis) {
                const auto& keyframes = record->tracks[size_t(tracks[axis])];
                for (size_t i = 0; i < keyframes.size(); ++i) {
                    const Keyframe& k = keyframes[i];
                    if (k.placeholder) continue;
                    const Keyframe* shape = i < shapes.size() && !shapes[i].placeholder ? &shapes[i] : nullptr;
                    const struct {
                        float a, b;
                        bool spread;
                    } ranges[] = {{k.startMin, k.startMax, shape && spreads(shape->prev, axis)},
                                  {k.endMin, k.endMax, shape && spreads(shape->cur, axis)}};
                    for (const auto& r : ranges) {
                        for (float v : {r.a, r.b}) {
                            box.lo[axis] = std::min(box.lo[axis], r.spread ? -std::fabs(v) : v);
                            box.hi[axis] = std::max(box.hi[axis], r.spread ? std::fabs(v) : v);
                        }
                    }
                }
            }
        }
        return box;
    }
    float largestParticle() const { return ParticleLayerMesaTest::largestParticle<AdvancedParticle>(*fountain); }
    void project(const float in[3], float& sx, float& sy) const {
        ParticleLayerMesaTest::project(*fountain, in, sx, sy);
    }
    Bytes frameAfter(int updates) {
        for (int i = 0; i < updates; ++i) {
            fountain->updateSystem();
            countFrame();
        }
        return drawFrame();
    }
    // Owned by the layer.
    ParticleEmitter* fountain = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, FountainMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(FountainMesaTest, StaysWithinItsReachAndMoves) {
    makeScene();
    if (HasFatalFailure()) return;
    const FountainReach box = reach();
    // The data's own extent: a jet about 100 high landing within 45.
    EXPECT_GE(box.hi[1], 85.0f);
    EXPECT_GE(box.hi[0], 25.0f);

    std::vector<Bytes> frames;
    frames.push_back(frameAfter(24));  // the first bursts are up
    for (int i = 0; i < 2; ++i) frames.push_back(frameAfter(4));
    ASSERT_GT(fountain->getParticleCount(), 20);
    for (size_t i = 0; i < frames.size(); ++i) writePicture(frames[i], "frame" + std::to_string(i));

    // The reach on screen: the eight corners of the box widened by the
    // largest particle.
    const float margin = largestParticle();
    ASSERT_GT(margin, 0.0f);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        float point[3];
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = (corner >> axis) & 1 ? box.hi[axis] + margin : box.lo[axis] - margin;
        float sx = 0, sy = 0;
        project(point, sx, sy);
        left = std::min(left, sx), right = std::max(right, sx);
        bottom = std::min(bottom, sy), top = std::max(top, sy);
    }
    ASSERT_GT(left, 0.0f) << "the reach fits the screen";
    ASSERT_LT(right, float(kFountainMesaSide));
    ASSERT_GT(bottom, 0.0f);
    ASSERT_LT(top, float(kFountainMesaSide));

    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "frame " << f);
        int lit = 0, outside = 0;
        for (int y = 0; y < kFountainMesaSide; ++y) {
            for (int x = 0; x < kFountainMesaSide; ++x) {
                if (brightness(frames[f], x, y) == 0) continue;
                ++lit;
                const bool within = x + 1 >= left && x <= right && y + 1 >= bottom && y <= top;
                if (!within) ++outside;
            }
        }
        EXPECT_GT(lit, 400);
        EXPECT_EQ(outside, 0) << "reach x " << left << " .. " << right << ", y " << bottom << " .. " << top;
    }
    // The droplets fly: each frame differs from the one before.
    for (size_t f = 1; f < frames.size(); ++f) {
        int changed = 0;
        for (int y = 0; y < kFountainMesaSide; ++y)
            for (int x = 0; x < kFountainMesaSide; ++x)
                changed += std::abs(brightness(frames[f], x, y) - brightness(frames[f - 1], x, y)) > 24 ? 1 : 0;
        EXPECT_GT(changed, 100) << "frames " << f - 1 << " and " << f;
    }
}

}  // namespace
}  // namespace keld::testing
