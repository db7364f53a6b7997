// Attach points of a model and the objects attached to them: placement on
// animated points and on bones, waiting for the load, moving between points,
// refusals, and what removing children does to the attachments.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/resources/model/Rkm2TestSupport.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/StandInRigs.h"
#include "StandInRigFixture.h"

namespace keld::testing {
namespace {

using ModelAttachTest = StandInRigFixture;

void expectPosition(const Object3D& o, float x, float y, float z) {
    EXPECT_NEAR(o.x, x, 1e-4f);
    EXPECT_NEAR(o.y, y, 1e-4f);
    EXPECT_NEAR(o.z, z, 1e-4f);
}

TEST_F(ModelAttachTest, AnObjectAttachedBeforeTheLoadIsPlacedWhenItEnds) {
    Model model;
    auto* sword = new DisplayObject();
    model.attach("hand", sword);
    EXPECT_EQ(sword->parent, &model);
    EXPECT_EQ(model.attachmentsPending, 1);
    expectPosition(*sword, 0, 0, 0);
    model.loadModel("figure.rkm2");
    EXPECT_EQ(model.attachmentsPending, 0);
    expectPosition(*sword, 1, 0, 0);
    // It follows the point as the frame changes: halfway up and a quarter turned.
    model.setFrame(15.0f);
    expectPosition(*sword, 1, 1, 0);
    EXPECT_NEAR(sword->rotationY, 45.0f, 1e-3f);
}

TEST_F(ModelAttachTest, AttachingAgainMovesTheObjectAndAnotherParentRefuses) {
    Model model("figure.rkm2");
    auto* shield = new DisplayObject();
    model.attach("hand", shield);
    model.attach("head", shield);
    EXPECT_EQ(model.getAttachPointOf(shield), "head");
    EXPECT_FALSE(model.isAttached("hand", shield));
    EXPECT_TRUE(model.isAttached("head", shield));
    EXPECT_TRUE(model.isAttachedAnywhere(shield));
    EXPECT_EQ(model.attachmentsByPoint.count("hand"), 0u) << "an emptied point goes";
    expectPosition(*shield, 0, 3, 0);

    DisplayObject other;
    auto* owned = new DisplayObject();
    other.addChild(owned);
    model.attach("hand", owned);
    EXPECT_EQ(owned->parent, &other);
    EXPECT_FALSE(model.isAttachedAnywhere(owned));
}

TEST_F(ModelAttachTest, MissingPointsAndNames) {
    Model figure("figure.rkm2");
    EXPECT_EQ(figure.getAttachPointPosition("tail", false), (std::array<float, 3>{0, 0, 0}));
    EXPECT_TRUE(figure.hasAttachPoint("hand"));
    EXPECT_EQ(figure.getAttachPointNames(), (std::vector<std::string>{"hand", "head"}));
    Model rig("rig.rkm2");
    EXPECT_EQ(rig.getAttachPointPosition("tail", false), (std::array<float, 3>{0, 0, 0}));
    float m[16];
    rig.getAttachPointMatrix("neither", m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    // A bone's name gives the bone: the tip stands 1 up in the bind pose.
    rig.getAttachPointMatrix("tip", m);
    EXPECT_NEAR(m[13], 1.0f, 1e-4f);
    // A bound point adds its offset: the grip is 0.5 along the base's x.
    EXPECT_NEAR(rig.getAttachPointPosition("grip", false)[0], 0.5f, 1e-4f);
}

TEST_F(ModelAttachTest, AMirroredModelTurnsItsPointsHalfAroundY) {
    Model rig("rig.rkm2");
    rig.playAnimation("attack", 0.5f);
    float straight[16], mirrored[16];
    rig.getAttachPointMatrix("muzzle", straight);
    rig.axisFactorX = -1.0f;
    rig.getAttachPointMatrix("muzzle", mirrored);
    for (int col = 0; col < 4; ++col) {
        EXPECT_FLOAT_EQ(mirrored[col * 4], -straight[col * 4]);
        EXPECT_FLOAT_EQ(mirrored[col * 4 + 1], straight[col * 4 + 1]);
        EXPECT_FLOAT_EQ(mirrored[col * 4 + 2], -straight[col * 4 + 2]);
    }
}

TEST_F(ModelAttachTest, OnABoneTheObjectTakesTheBonesMatrix) {
    Model rig("rig.rkm2");
    auto* gem = new DisplayObject();
    gem->scaleX = 2.0f;
    rig.attach("muzzle", gem);
    ASSERT_NE(gem->customMatrix, nullptr);
    EXPECT_NE(gem->flags & kFlagCustomMatrix, 0u);
    float m[16];
    rig.getAttachPointMatrix("muzzle", m);
    // The tip (1 up) and the muzzle's offset (1 more).
    EXPECT_NEAR(m[13], 2.0f, 1e-4f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(gem->customMatrix[size_t(i)], m[i]) << i;
    EXPECT_FLOAT_EQ(gem->worldMatrix()[0], 2.0f * m[0]) << "the object's own scale";
    EXPECT_FLOAT_EQ(gem->y, m[13]);
}

TEST_F(ModelAttachTest, RemovingChildrenDetachesThem) {
    Model model("figure.rkm2");
    auto* a = new DisplayObject();
    auto* b = new DisplayObject();
    model.attach("hand", a);
    model.attach("hand", b);
    std::unique_ptr<DisplayObject> removed(model.removeChild(a));
    EXPECT_FALSE(model.isAttachedAnywhere(a));
    EXPECT_TRUE(model.isAttached("hand", b));
    model.removeAllChildren();
    std::unique_ptr<DisplayObject> alsoRemoved(b);
    EXPECT_TRUE(model.attachmentsByPoint.empty());
    EXPECT_TRUE(model.attachPointByObject.empty());
    auto* c = new DisplayObject();
    model.attach("head", c);
    model.destroyAttachments("head");
    EXPECT_FALSE(model.isAttachedAnywhere(c));
    EXPECT_EQ(c->parent, nullptr);
}

}  // namespace
}  // namespace keld::testing
