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

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Camera.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kSide = 256;
constexpr int32_t kX = 1, kY = 2, kZ = 3, kShapeTrack = 19;

struct Box {
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
};

class FountainMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kSide, kSide);
        Effect::resetGlobals();
        releaseDefinitionCache();
        setFrameRate(30.0f);
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        delete app;
        app = nullptr;
        fountain = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
        deleteDeferredObjects();
    }
    void afterGraphics() override {
        releaseDefinitionCache();
        Effect::resetGlobals();
        resetFrameClock();
        File::setResourceRoot("");
    }

    void makeScene() {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        app->set3DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);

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
        fountain->setPosition(kSide / 2.0f, kSide / 2.0f - 50.0f, 0.0f);
        layer->addChild(fountain);
        fountain->play();
    }

    // Where the keyframes can put a particle, in the emitter's space: the
    // values of every x, y and z keyframe; a value the shape track spreads
    // over a sphere or a ring counts with either sign on the axes it moves.
    Box reach() const {
        Box box;
        const int32_t tracks[3] = {kX, kY, kZ};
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
    float largestParticle() const {
        float largest = 0.0f;
        for (ParticleLink* l = fountain->firstParticle; l; l = l->next) {
            const auto* p = static_cast<const AdvancedParticle*>(l);
            largest = std::max({largest, p->width * p->scaleX, p->height * p->scaleY});
        }
        return largest;
    }
    // Screen pixel (bottom-left origin) of a point of the emitter.
    void project(const float in[3], float& sx, float& sy) const {
        const float* vp = layer->camera->viewProjection;
        const float* w = fountain->worldMatrix();
        float world[4];
        for (int r = 0; r < 4; ++r) world[r] = w[r] * in[0] + w[4 + r] * in[1] + w[8 + r] * in[2] + w[12 + r];
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = vp[r] * world[0] + vp[4 + r] * world[1] + vp[8 + r] * world[2] + vp[12 + r] * world[3];
        sx = (clip[0] / clip[3] * 0.5f + 0.5f) * float(kSide);
        sy = (clip[1] / clip[3] * 0.5f + 0.5f) * float(kSide);
    }
    Bytes frameAfter(int updates) {
        for (int i = 0; i < updates; ++i) {
            fountain->updateSystem();
            countFrame();
        }
        app->runFrame();
        return readScreen(kSide, kSide);
    }
    static int brightness(const Bytes& pixels, int x, int y) {
        const uint8_t* px = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
        return px[0] + px[1] + px[2];
    }
    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(
            pixels, kSide, kSide, freshTestArtifact("fountain_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the application and the layer.
    Layer3D* layer = nullptr;
    ParticleEmitter* fountain = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, FountainMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(FountainMesaTest, StaysWithinItsReachAndMoves) {
    makeScene();
    if (HasFatalFailure()) return;
    const Box box = reach();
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
    ASSERT_LT(right, float(kSide));
    ASSERT_GT(bottom, 0.0f);
    ASSERT_LT(top, float(kSide));

    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "frame " << f);
        int lit = 0, outside = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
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
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                changed += std::abs(brightness(frames[f], x, y) - brightness(frames[f - 1], x, y)) > 24 ? 1 : 0;
        EXPECT_GT(changed, 100) << "frames " << f - 1 << " and " << f;
    }
}

}  // namespace
}  // namespace keld::testing
