// Skinning matrices of the stand-in tube posed by the scene's bone
// controllers and animation sets, read from the bundle as a model would be.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Rkm2TestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "tools/stand_in_models/AnimFileWriter.h"
#include "tools/stand_in_models/StandInAnimations.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::testing {
namespace {

using animation::BoneControllerCollection;

// Two frames over the tube's bones: unturned, then `turned` a quarter turn about z.
std::string quarterTurnOf(const std::string& turned) {
    standin::AnimFile file;
    file.bones = {{"base", "base"}, {"tip", "tip"}};
    const standin::Angles still{0, 0, 0}, quarter{0, 0, 90};
    file.angles = {{still, still}, {turned == "base" ? quarter : still, turned == "tip" ? quarter : still}};
    file.rootOffsets = {still, still};
    return standin::writeAnimFile(file);
}

class ModelSkinningControllers : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        animation::resetAnimationSets();
        std::map<std::string, Bytes> files;
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const auto& [name, bytes] : standin::standInAnimationFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const char* bone : {"base", "tip"}) {
            const std::string bytes = quarterTurnOf(bone);
            files[std::string("turn_") + bone + ".anim"] = Bytes(bytes.begin(), bytes.end());
        }
        useBundle(files);
        ASSERT_TRUE(tube->load("tube.rkm2"));
    }
    void TearDown() override {
        tube.reset();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        Rkm2Test::TearDown();
    }
    // Skin matrices of both bones after playing `name` to its end.
    void pose(BoneControllerCollection& controllers, const char* name) {
        animation::BoneController& c = *controllers.controller();
        c.play(name, 0.0f, 0.0f);
        c.advance(c.getAnimationLength(name));
        std::fill(&matrices[0][0], &matrices[0][0] + 32, 5.0f);
        tube->computeSkinMatrices(controllers, matrices[0]);
    }
    // A point of the tube through a bone's skin matrix, which works on the
    // stored (scaled) positions.
    std::array<float, 3> moved(int bone, std::array<float, 3> p) const {
        const float* m = matrices[bone];
        const float s = tube->positionScale;
        for (float& v : p) v *= s;
        return {(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / s,
                (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / s,
                (m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]) / s};
    }
    std::unique_ptr<Rkm2Collection> tube = std::make_unique<Rkm2Collection>();
    float matrices[2][16];
};

TEST_F(ModelSkinningControllers, TheBindPoseGivesIdentities) {
    BoneControllerCollection controllers(tube.get());
    ASSERT_TRUE(controllers.controller()->hasAnimation("walk"));
    pose(controllers, "turn_base");
    controllers.controller()->play("walk", 0.0f, 0.0f);  // its first frame is the bind pose
    tube->computeSkinMatrices(controllers, matrices[0]);
    for (int b = 0; b < 2; ++b) {
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(matrices[b][e], e % 5 == 0 ? 1.0f : 0.0f, 1e-4f) << b << "," << e;
    }
}

TEST_F(ModelSkinningControllers, ABoneTurnedAQuarterTurnsItsChild) {
    BoneControllerCollection controllers(tube.get());
    pose(controllers, "turn_base");
    const std::array<float, 3> top = moved(1, {0, 2, 0});
    EXPECT_NEAR(std::fabs(top[0]), 2.0f, 1e-3f) << "the tip's end swings round the base";
    EXPECT_NEAR(top[1], 0.0f, 1e-3f);
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(matrices[1][e], matrices[0][e], 1e-4f) << "the child turns with it";

    pose(controllers, "turn_tip");
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(matrices[0][e], e % 5 == 0 ? 1.0f : 0.0f, 1e-4f) << "the base stays";
    const std::array<float, 3> end = moved(1, {0, 2, 0});
    EXPECT_NEAR(std::fabs(end[0]), 1.0f, 1e-3f) << "turned about the tip's joint at y 1";
    EXPECT_NEAR(end[1], 1.0f, 1e-3f);
    const std::array<float, 3> joint = moved(1, {0, 1, 0});
    EXPECT_NEAR(joint[0], 0.0f, 1e-3f);
    EXPECT_NEAR(joint[1], 1.0f, 1e-3f);
}

TEST_F(ModelSkinningControllers, AFollowerTakesTheFollowedPoseByName) {
    auto worn = std::make_unique<Rkm2Collection>();
    ASSERT_TRUE(worn->load("tube@lq.rkm2"));
    BoneControllerCollection wearer(tube.get()), follower(worn.get());
    ASSERT_TRUE(follower.follow(&wearer));
    follower.controller()->play("walk", 0.0f, 0.0f);  // the wearer's controller: it is the root
    pose(wearer, "turn_base");
    float own[2][16];
    std::memcpy(own, matrices, sizeof(own));
    std::fill(&matrices[0][0], &matrices[0][0] + 32, 5.0f);
    follower.advance(1.0f);  // does nothing while following
    worn->computeSkinMatrices(follower, matrices[0]);
    for (int b = 0; b < 2; ++b) {
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(matrices[b][e], own[b][e], 1e-4f) << b << "," << e;
    }
}

}  // namespace
}  // namespace keld::testing
