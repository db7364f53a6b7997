// Model animation: the stand-ins it plays, frame and skeletal playback, the
// queue, durations, the bone palette and following an ancestor's skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/model/Rkm2TestSupport.h"
#include "support/LogCapture.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/StandInRigs.h"
#include "StandInRigFixture.h"

namespace keld::testing {
namespace {

class StandInRigTest : public StandInRigFixture {
protected:
    static std::unique_ptr<Rkm2Collection> load(const std::string& name) {
        auto c = std::make_unique<Rkm2Collection>();
        EXPECT_TRUE(c->load(name)) << name;
        return c;
    }
};

TEST_F(StandInRigTest, ThePropAnimatesByFrames) {
    auto prop = load("figure.rkm2");
    EXPECT_TRUE(prop->bones.empty());
    EXPECT_EQ(prop->frameCount(), 31);
    ASSERT_EQ(prop->meshes.size(), 3u);
    EXPECT_EQ(prop->meshes[0]->name, "armour_left");
    EXPECT_EQ(prop->meshes[1]->name, "left_arm");
    EXPECT_EQ(prop->animationRange("walk"), (20u << 16) | 10u);
    EXPECT_EQ(prop->animationRange("back"), (10u << 16) | 20u);
    EXPECT_EQ(prop->animationRange("full"), (30u << 16) | 0u);
    EXPECT_EQ(prop->dummyPosition("hand", 30.0f), (std::array<float, 3>{1, 2, 0}));
    EXPECT_EQ(prop->dummyPosition("head", 15.0f), (std::array<float, 3>{0, 3, 0}));
}

TEST_F(StandInRigTest, TheRigHasARigidMeshOnOneBone) {
    auto rig = load("rig.rkm2");
    ASSERT_EQ(rig->bones.size(), 2u);
    ASSERT_EQ(rig->meshes.size(), 2u);
    EXPECT_EQ(rig->meshes[0]->boneBinding, -1);
    EXPECT_EQ(rig->meshes[1]->name, "blade");
    EXPECT_EQ(rig->meshes[1]->boneBinding, 1);
    EXPECT_EQ(rig->pointBones, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(rig->pointPosition("grip"), (std::array<float, 3>{0.5f, 0, 0}));
    EXPECT_EQ(rig->animationRange("attack"), (60u << 16) | 41u);
    ModelData* data = ModelData::acquire("rig.rkm2");
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->mediumCollection, nullptr);
    EXPECT_NE(data->hitCollection, nullptr);
    data->releaseUse();
}

TEST_F(StandInRigTest, TheChainHasMoreBonesThanThePalette) {
    auto chain = load("chain70.rkm2");
    ASSERT_EQ(chain->bones.size(), 70u);
    EXPECT_EQ(chain->bones[69].parent, 68);
    ASSERT_EQ(chain->meshes.size(), 3u);
    EXPECT_EQ(chain->meshes[0]->boneBinding, -1);
    EXPECT_EQ(chain->meshes[1]->boneBinding, 3);
    EXPECT_EQ(chain->meshes[2]->boneBinding, 69);
}


// --- Frame playback -------------------------------------------------------------------

constexpr float kOneFrame = 1.0f / 30.0f;

using ModelFrames = StandInRigTest;

TEST_F(ModelFrames, AForwardLabelStartsAtItsFractionAndWrapsExactly) {
    Model model("figure.rkm2");
    ASSERT_FALSE(model.hasSkeletalAnimation());
    model.playAnimation("walk", 0.5f);
    EXPECT_FLOAT_EQ(model.frameTime, 15.0f);
    EXPECT_EQ(model.animationLabel, "walk");
    for (int step = 16; step <= 20; ++step) EXPECT_FLOAT_EQ(model.advanceFrames(false, kOneFrame), float(step));
    // The step past 20 drops its overshoot.
    EXPECT_EQ(model.advanceFrames(false, kOneFrame * 1.5f), 10.0f);
}

TEST_F(ModelFrames, AReversedLabelPlaysBackwards) {
    Model model("figure.rkm2");
    model.playAnimation("back", 0.0f);
    EXPECT_FLOAT_EQ(model.frameTime, 20.0f);
    EXPECT_FLOAT_EQ(model.advanceFrames(false, kOneFrame * 4), 16.0f);
    for (int i = 0; i < 5; ++i) model.advanceFrames(false, kOneFrame);
    EXPECT_FLOAT_EQ(model.frameTime, 11.0f);
    EXPECT_EQ(model.advanceFrames(false, kOneFrame), 20.0f) << "10 is past the end";
}

TEST_F(ModelFrames, PlayingOnceStopsOnTheLastFrameOrPlaysTheQueue) {
    Model model("figure.rkm2");
    model.playAnimationLooping("walk", false, 0.0f);
    model.play();
    for (int i = 0; i < 12; ++i) model.advanceFrames(false, kOneFrame);
    EXPECT_EQ(model.frameTime, 20.0f);
    EXPECT_EQ(model.playing, 0);

    model.playAnimationLooping("walk", false, 0.0f);
    model.play();
    model.queueAnimation("back", true, 0.0f, 0.0f);
    EXPECT_EQ(model.getQueuedAnimationCount(), 1);
    for (int i = 0; i < 11; ++i) model.advanceFrames(false, kOneFrame);
    EXPECT_EQ(model.animationLabel, "back");
    EXPECT_FLOAT_EQ(model.frameTime, 20.0f);
    EXPECT_EQ(model.getQueuedAnimationCount(), 0);
    EXPECT_EQ(model.stopAtEnd, 0) << "the entry's loop";
    EXPECT_EQ(model.playing, 1);
}

TEST_F(ModelFrames, TheQueuesSpeedZeroKeepsThePlaybackSpeed) {
    Model model("figure.rkm2");
    model.playbackSpeed = 1.5f;
    model.queueAnimation("walk", true, 0.0f, 0.0f);
    model.queueAnimation("back", true, 0.0f, 2.0f);
    EXPECT_EQ(model.getNextQueuedAnimation(), "walk");
    EXPECT_EQ(model.getLastQueuedAnimation(), "back");
    model.playNextQueuedAnimation();
    EXPECT_EQ(model.playbackSpeed, 1.5f);
    model.playNextQueuedAnimation();
    EXPECT_EQ(model.playbackSpeed, 2.0f);
    EXPECT_EQ(model.getNextQueuedAnimation(), "");
}

TEST_F(ModelFrames, DurationsRangesAndNamesAtFrames) {
    Model model("figure.rkm2");
    EXPECT_FLOAT_EQ(model.getAnimationDuration("full"), 1.0f);
    EXPECT_FLOAT_EQ(model.getAnimationDuration("back"), 10.0f / 30.0f);
    EXPECT_EQ(model.getAnimationDuration("missing"), 0.0f);
    EXPECT_EQ(model.getAnimationFrameRange("back"), (10u << 16) | 20u);
    EXPECT_EQ(model.getAnimationFrameRange("missing"), 0u);
    model.playAnimation("walk", 0.5f);
    EXPECT_FLOAT_EQ(model.getAnimationDuration(""), 10.0f / 30.0f) << "the current label";
    EXPECT_FLOAT_EQ(model.getAnimationTimeRemaining(), 5.0f / 30.0f);
    // Labels in name order: "back" {20, 10} comes before "full" and "walk".
    EXPECT_EQ(model.getAnimationNameAtFrame(15.0f), "back");
    EXPECT_EQ(model.getAnimationNameAtFrame(25.0f), "full");
    EXPECT_TRUE(model.hasAnimationNamed("walk"));
    EXPECT_FALSE(model.hasAnimationNamed("run"));
    model.playAnimation("run", 0.0f);
    EXPECT_EQ(model.animationLabel, "");
    EXPECT_EQ(model.lastFrame, 30) << "a missing label plays every frame";
}

TEST_F(ModelFrames, AStaticModelHoldsFrameZero) {
    Model model("figure.rkm2");
    // What a collection without frames leaves.
    model.followFrameLimit = -1;
    model.setFrame(5.0f);
    EXPECT_EQ(model.frameTime, 0.0f);
}

// --- Skeletal playback and the palette ------------------------------------------------

using ModelSkeleton = StandInRigTest;

bool isIdentity(const float* m) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(m[i] - ((i % 5 == 0) ? 1.0f : 0.0f)) > 1e-3f) return false;
    }
    return true;
}

TEST_F(ModelSkeleton, TheBindPoseGivesTheIdentityAndARigidMeshRidesItsBone) {
    Model model("rig.rkm2");
    ASSERT_TRUE(model.hasSkeletalAnimation());
    ASSERT_TRUE(model.isSkinned());
    setRenderFrameNumber(100);
    model.updateSkinning();
    ASSERT_NE(model.boneMatrices(), nullptr);
    EXPECT_EQ(model.paletteBones, Model::kMaxBones);
    EXPECT_TRUE(isIdentity(model.boneMatrices()));
    EXPECT_TRUE(isIdentity(model.boneMatrices() + 16));
    // The blade's record is bound to the tip, and draws with its matrix.
    ASSERT_EQ(model.renderRecords.size(), 2u);
    EXPECT_EQ(model.renderRecords[0]->instanceIndex, -1);
    EXPECT_EQ(model.renderRecords[1]->instanceIndex, 1);
    EXPECT_EQ(model.instanceMatrix(1), model.boneMatrices() + 16);
    EXPECT_EQ(model.instanceMatrix(-1), nullptr);
    EXPECT_EQ(model.instanceMatrix(Model::kMaxBones), nullptr);

    model.playAnimation("attack", 0.5f);
    setRenderFrameNumber(101);
    model.updateSkinning();
    EXPECT_FALSE(isIdentity(model.boneMatrices() + 16)) << "the tip bends";
}

TEST_F(ModelSkeleton, ThePaletteIsComputedOncePerRenderedFrame) {
    Model model("rig.rkm2");
    setRenderFrameNumber(200);
    model.updateSkinning();
    const int32_t computed = model.paletteComputations;
    model.updateSkinning();
    model.updateBonePalette();
    EXPECT_EQ(model.paletteComputations, computed);
    setRenderFrameNumber(201);
    model.updateSkinning();
    EXPECT_EQ(model.paletteComputations, computed + 1);
}

TEST_F(ModelSkeleton, ASkeletonLargerThanThePaletteDrawsOnlyItsRigidMeshes) {
    // Another test may have shown this skeleton first.
    Model::forgetSkeletonReports();
    test::LogCapture log;
    Model model("chain70.rkm2");
    setRenderFrameNumber(300);
    model.updateSkinning();
    EXPECT_EQ(model.paletteBones, 70);
    std::vector<std::string> drawn;
    for (const DrawEntry& entry : model.drawEntries) drawn.push_back(entry.mesh->name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"badge", "tail"}));
    EXPECT_NE(model.instanceMatrix(3), nullptr);
    int reports = 0;
    for (const std::string& line : log.lines()) reports += line.find("chain70.rkm2: 70 bones") != std::string::npos;
    EXPECT_EQ(reports, 1);
    Model second("chain70.rkm2");
    setRenderFrameNumber(301);
    second.updateSkinning();
    reports = 0;
    for (const std::string& line : log.lines()) reports += line.find("chain70.rkm2: 70 bones") != std::string::npos;
    EXPECT_EQ(reports, 1) << "once";
}

TEST_F(ModelSkeleton, AChildFollowsTheSkeletonOfItsAncestor) {
    auto* grand = new Model("rig.rkm2");
    auto* middle = new Model("rig.rkm2");
    auto* prop = new Model("figure.rkm2");
    auto* child = new Model("rig.rkm2");
    std::unique_ptr<Model> root(grand);
    grand->addChild(middle);
    middle->addChild(prop);
    prop->addChild(child);
    struct Row {
        int32_t level;
        Model* followed;
    };
    int frame = 400;
    // The frame prop in between has no skeleton and does not count.
    for (const Row& row : {Row{1, middle}, Row{2, grand}, Row{5, grand}}) {
        SCOPED_TRACE(row.level);
        child->followAncestorLevel = row.level;
        setRenderFrameNumber(frame++);
        child->updateSkinning();
        EXPECT_EQ(child->followedBoneController, row.followed->boneControllers.get());
    }
    child->followAncestorLevel = 1;
    middle->playAnimation("attack", 0.5f);
    setRenderFrameNumber(frame++);
    middle->updateSkinning();
    child->updateSkinning();
    for (int i = 0; i < 32; ++i) EXPECT_NEAR(child->boneMatrices()[i], middle->boneMatrices()[i], 1e-4f) << i;
    // Taken out of the tree, it follows nothing.
    std::unique_ptr<DisplayObject> removed(prop->removeChild(child));
    setRenderFrameNumber(frame++);
    child->updateSkinning();
    EXPECT_EQ(child->followedBoneController, nullptr);
    EXPECT_EQ(child->boneControllers->parent, nullptr);
}

TEST_F(ModelSkeleton, TheSkinningBlockReadsTheCurrentPalette) {
    Model model("rig.rkm2");
    setRenderFrameNumber(600);
    model.updateSkinning();
    // The block as the renderer makes it, uploaded this frame.
    KdUniformBuffer*& block = model.bonesBuffer();
    block = graphicsFactory()->createUniformBuffer(1);
    block->setDataReference(model.boneMatrices(), Model::kMaxBones * 64);
    setRenderFrameNumber(601);
    block->stampFrame();
    model.updateSkinning();
    EXPECT_FALSE(block->isCurrentFrame()) << "new content is uploaded again";
    // A larger skeleton moves the palette; the block moves with it.
    model.loadModel("chain70.rkm2");
    setRenderFrameNumber(602);
    model.updateSkinning();
    ASSERT_EQ(model.paletteBones, 70);
    EXPECT_EQ(block->data(), model.boneMatrices());
}

TEST_F(ModelSkeleton, TheRendererDrawsARigidMeshWithItsBonesMatrix) {
    Model model("rig.rkm2");
    model.playAnimation("attack", 0.5f);
    setRenderFrameNumber(500);
    model.updateSkinning();
    RenderRecord& blade = *model.renderRecords[1];
    const float* tip = model.boneMatrices() + 16;
    struct Row {
        const char* name;
        float x;
    };
    // At the origin the model's own matrix is the identity: the bone still counts.
    for (const Row& row : {Row{"at the origin", 0.0f}, Row{"moved", 4.0f}}) {
        SCOPED_TRACE(row.name);
        model.worldMatrix()[12] = row.x;
        MaterialState& m = blade.material;
        m.applyDrawUniforms(&model, m.resolvedProgram.get(), m.passProgram.get(), &blade);
        KdUniformBuffer* block = graphicsInstance()->currentTransformBlock;
        ASSERT_NE(block, nullptr);
        const auto* world = static_cast<const float*>(block->data());
        ASSERT_NE(world, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(world[12 + k], tip[12 + k] + (k == 0 ? row.x : 0.0f), 1e-3f) << k;
        EXPECT_NEAR(world[0], tip[0], 1e-4f);
    }
}

}  // namespace
}  // namespace keld::testing
