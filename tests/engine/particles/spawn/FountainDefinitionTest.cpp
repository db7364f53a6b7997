// The bundled fountain: its node in effects.keld configures an emitter with
// the tracks it was written with, and its droplets spawn as described.
#include <cmath>
#include <string>

#include "SpawnTestSupport.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/particles/EmitterDefinition.h"

namespace keld::testing {
namespace {

constexpr int32_t kFountainDefX = 1, kFountainDefY = 2, kFountainDefZ = 3, kScaleX = 12, kScaleY = 13, kFountainDefFrame = 15, kFountainDefShape = 19, kAlignTrack = 21,
                  kTrail = 22;

class TexturedEmitter : public ParticleEmitter {
public:
    void setTexture(const std::string& name, float w, float h) override {
        texture = name;
        ParticleEmitter::setTexture(name, w, h);
    }
    std::string texture;
};

class FountainDefinitionTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        savedRoot_ = File::resourceRoot();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        releaseDefinitionCache();
    }
    void TearDown() override {
        releaseDefinitionCache();
        File::setResourceRoot(savedRoot_);
        SpawnTest::TearDown();
    }
    // The emitter node of the fountain, read from the bundle's file.
    static const Data* fountainNode() {
        const Data* scene = findDataFileScene("fountain");
        return scene ? findDataFileObject(scene, "fountain") : nullptr;
    }

private:
    std::string savedRoot_;
};

TEST_F(FountainDefinitionTest, TheBundledNodeConfiguresALoopingTexturedEmitter) {
    ScopedDataFile file("effects");
    ASSERT_NE(currentDataFile(), nullptr) << "effects.keld in the bundle";
    const Data* node = fountainNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->child("type").text(), "particleemitter");

    TexturedEmitter e;
    e.applyAttributes(*node);
    EXPECT_EQ(e.getName(), "fountain");
    EXPECT_FALSE(e.playOnce) << "it loops";
    EXPECT_FLOAT_EQ(e.lifeTime, 1.0f);
    EXPECT_EQ(e.blendMode, 1) << "additive";
    EXPECT_EQ(e.texture, "singleParticles.pvr");
    EXPECT_EQ(e.frameCount, 16);
    EXPECT_EQ(e.version, 3);
    ASSERT_EQ(e.activeTypes.size(), 2u);
    EXPECT_EQ(e.activeTypes[0].type, 0);
    EXPECT_EQ(e.activeTypes[1].type, 1);

    // The droplets' emission: a count, random bursts, detail factors.
    const Keyframe* emission = e.getKeyframe(0, kEmissionTrack, 0);
    ASSERT_NE(emission, nullptr);
    EXPECT_FLOAT_EQ(emission->endMin, 90.0f);
    EXPECT_FLOAT_EQ(emission->endMax, 90.0f);
    ASSERT_FALSE(emission->timeTerms.empty());
    EXPECT_EQ(emission->timeTerms.front().text, "R");
    EXPECT_FLOAT_EQ(emission->timeMin, 1.0f);
    EXPECT_EQ(emission->lod, (std::vector<float>{0.5f, 0.25f}));
    // The mist only comes from trails.
    const Keyframe* mist = e.getKeyframe(1, kEmissionTrack, 0);
    ASSERT_NE(mist, nullptr);
    EXPECT_FLOAT_EQ(mist->endMax, 0.0f);

    const Keyframe* shape = e.getKeyframe(0, kFountainDefShape, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->prev, float(kShapeSphere));
    EXPECT_EQ(shape->cur, float(kShapeCircle2D));
    ASSERT_EQ(shape->endTerms.size(), 1u);
    EXPECT_EQ(shape->endTerms.front().text, "R") << "a random angle on the ring";

    // Every track written, with its ranges; sy comes from sx.
    const struct {
        int32_t type, track, position;
        float startMin, startMax, endMin, endMax, timeMin, timeMax;
        bool hasEnd;
    } rows[] = {
        {0, kFountainDefX, 0, 4, 4, 25, 45, 1.55f, 1.75f, true},
        {0, kFountainDefZ, 0, 4, 4, 25, 45, 1.55f, 1.75f, true},
        {0, kFountainDefY, 0, 4, 4, 85, 100, 0.75f, 0.85f, true},
        {0, kFountainDefY, 1, 0, 0, 0, 0, 0.8f, 0.9f, true},
        {0, kAlphaTrack, 0, 1, 1, 0, 0, 1.6f, 1.7f, true},
        {0, kRedTrack, 0, 170, 170, 60, 60, 1.6f, 1.6f, true},
        {0, kGreenTrack, 0, 225, 225, 130, 130, 1.6f, 1.6f, true},
        {0, kBlueTrack, 0, 255, 255, 255, 255, 1.6f, 1.6f, true},
        {0, kScaleX, 0, 0.45f, 0.6f, 0.45f, 0.6f, 0, 0, false},
        {0, kScaleY, 0, 0.45f, 0.6f, 0.45f, 0.6f, 0, 0, false},
        {0, kFountainDefFrame, 0, 7, 7, 7, 7, 0, 0, false},
        {0, kAlignTrack, 0, 1, 1, 1, 1, 0, 0, false},
        {0, kTrail, 0, 0, 0, 14, 14, 1.6f, 1.6f, true},
        {1, kAlphaTrack, 0, 0.45f, 0.45f, 0, 0, 0.45f, 0.45f, true},
        {1, kScaleX, 0, 0.4f, 0.4f, 0.4f, 0.4f, 0, 0, false},
        {1, kFountainDefFrame, 0, 3, 3, 3, 3, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " track " << row.track << " f" << row.position);
        const Keyframe* k = e.getKeyframe(row.type, row.track, row.position);
        ASSERT_NE(k, nullptr);
        EXPECT_FLOAT_EQ(k->startMin, row.startMin);
        EXPECT_FLOAT_EQ(k->startMax, row.startMax);
        EXPECT_FLOAT_EQ(k->endMin, row.endMin);
        EXPECT_FLOAT_EQ(k->endMax, row.endMax);
        EXPECT_FLOAT_EQ(k->timeMin, row.timeMin);
        EXPECT_FLOAT_EQ(k->timeMax, row.timeMax);
        EXPECT_EQ(k->hasEnd, row.hasEnd);
    }
    EXPECT_EQ(e.getKeyframe(0, kTrail, 0)->cur, 1.0f) << "trails of type 1";
    EXPECT_EQ(e.getKeyframe(0, kFountainDefY, 1)->ease, 1) << "Regular.easeIn";
    EXPECT_EQ(e.getKeyframe(0, kFountainDefY, 0)->ease, 2) << "Regular.easeOut";
}

TEST_F(FountainDefinitionTest, ADropletStartsOnTheNozzleSphereAndLeavesATrail) {
    ScopedDataFile file("effects");
    const Data* node = fountainNode();
    ASSERT_NE(node, nullptr);
    ParticleEmitter e;
    e.applyAttributes(*node);
    e.parseShape();
    e.emitTotal = 90;
    for (int32_t i = 0; i < 3; ++i) {
        e.emitIndex = i;
        AdvancedParticle* p = e.addAdvancedParticle(0);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z), 4.0f, 1e-3f) << i;
        EXPECT_EQ(p->trailType, 2) << i;
        EXPECT_FLOAT_EQ(p->alignToMotion, 1.0f) << i;
        EXPECT_FLOAT_EQ(p->frame, 7.0f) << i;
        EXPECT_FLOAT_EQ(p->alpha, 1.0f) << i;
        EXPECT_GE(p->scaleX, 0.45f) << i;
        EXPECT_LE(p->scaleX, 0.6f) << i;
        EXPECT_FLOAT_EQ(p->scaleY, p->scaleX) << i;
        // x and z end on the ring: the landing radius is the ring's.
        const auto xs = records(p, ParticleField::X);
        const auto zs = records(p, ParticleField::Z);
        ASSERT_EQ(xs.size(), 1u);
        ASSERT_EQ(zs.size(), 1u);
        const float landing = std::hypot(endOf(xs[0]), endOf(zs[0]));
        EXPECT_GE(landing, 25.0f - 1e-3f) << i;
        EXPECT_LE(landing, 45.0f + 1e-3f) << i;
        // Up, then down to the ground.
        const auto ys = records(p, ParticleField::Y);
        ASSERT_EQ(ys.size(), 2u);
        EXPECT_GE(endOf(ys[0]), 85.0f);
        EXPECT_FLOAT_EQ(endOf(ys[1]), 0.0f);
    }
    EXPECT_EQ(e.getParticleCount(), 3);
}

}  // namespace
}  // namespace keld::testing
