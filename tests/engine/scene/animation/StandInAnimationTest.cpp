// The stand-in tube's animation as the bundle holds it: read by the set
// loader with the tube's side file naming its ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/files/BundleIndex.h"
#include "engine/scene/animation/PoseEvaluation.h"
#include "tools/stand_in_models/StandInAnimations.h"

namespace keld::animation {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class StandInAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAnimationSets();
        File::setResourceRoot("");
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    }
    void TearDown() override {
        resetAnimationSets();
        File::setResourceRoot("");
    }
};

TEST_F(StandInAnimationTest, TheBundleHoldsTheTubesWalkIdleAndAttack) {
    for (const auto& [name, bytes] : standin::standInAnimationFiles()) {
        EXPECT_EQ(fileBytes(std::string(KELD_TEST_BUNDLE_DIR) + name), bytes) << name;
    }
    loadAnimationSets();
    const AnimationSet* tube = findAnimationSet("tube");
    ASSERT_NE(tube, nullptr);
    ASSERT_TRUE(tube->playable());
    EXPECT_EQ(tube->frameCount(), 61);
    struct Row {
        const char* name;
        int start, end;
    };
    for (const Row& row : {Row{"walk", 0, 20}, Row{"idle", 21, 40}, Row{"attack", 41, 60}, Row{"attack_reverse", 60, 41}}) {
        const ResolvedAnimation found = resolveAnimation(row.name, "tube.rkm2");
        ASSERT_TRUE(found.found()) << row.name;
        EXPECT_EQ(found.set, tube);
        EXPECT_EQ(tube->animations[size_t(found.index)].startFrame, row.start) << row.name;
        EXPECT_EQ(tube->animations[size_t(found.index)].endFrame, row.end) << row.name;
    }
    // Halfway through the attack the tip is bent a quarter turn about z.
    const int32_t tip = registerBoneName("tip");
    const Rotation bent = sampleBoneRotation(*tube, tube->indexOf("attack"), tip, 0.5f);
    const float turn = 2.0f * std::atan2(std::fabs(bent.z), bent.w) * 180.0f / float(M_PI);
    EXPECT_NEAR(turn, 90.0f, 5.0f);
    EXPECT_NEAR(sampleRootOffset(*tube, tube->indexOf("walk"), 1.0f).z, 1.0f, 1e-4f) << "the walk steps along z";
}

}  // namespace
}  // namespace keld::animation
