// Following a display object: losing it, attach points, trail children,
// alpha, lights.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "EffectChildrenTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/AttachPointSource.h"
#include "engine/scene/model/Model.h"

namespace keld::testing {
namespace {

struct AttachDouble : DisplayObject, AttachPointSource {
    bool getAttachPointPosition(std::string_view name, bool inWorld, Vector3& out) override {
        if (name != "hand" || inWorld) return false;
        out = {1.0f, 2.0f, 0.0f};
        return true;
    }
};

// A model whose "hand" stands at (1, 2, 0), turned 30 degrees about y.
struct HandModel : Model {
    using Model::getAttachPointPosition;
    std::array<float, 3> getAttachPointPosition(const std::string& name, bool inWorld) override {
        float p[3], r[3];
        getAttachPointTransform(name, p, r, inWorld);
        return {p[0], p[1], p[2]};
    }
    void getAttachPointTransform(const std::string& name, float position[3], float rotation[3], bool inWorld) override {
        const bool hand = name == "hand" && !inWorld;
        const float p[3] = {1.0f, 2.0f, 0.0f}, r[3] = {0.0f, 30.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            position[k] = hand ? p[k] : 0.0f;
            rotation[k] = hand ? r[k] : 0.0f;
        }
    }
};

class EffectFollowTest : public EffectChildrenTest {
protected:
    void TearDown() override {
        for (auto& t : targets_) delete t.get();
        targets_.clear();
        EffectChildrenTest::TearDown();
    }
    template <class T = DisplayObject>
    T* target() {
        auto* t = new T();
        targets_.emplace_back(t);
        return t;
    }
    static void expectAt(const Vector3& v, float x, float y, float z, const char* what) {
        EXPECT_FLOAT_EQ(v.x, x) << what;
        EXPECT_FLOAT_EQ(v.y, y) << what;
        EXPECT_FLOAT_EQ(v.z, z) << what;
    }

private:
    std::vector<TypedReference<DisplayObject>> targets_;
};

TEST_F(EffectFollowTest, LosingTheTargetStopsAndReleasesAfterTheParticles) {
    DisplayObject* world = target();
    Effect* e = effect();
    world->addChild(e);
    e->autoFinish = true;
    e->releaseOnFinish = false;
    e->trail = false;
    ChildEmitter* smoke = child(e, "smoke", false, 3.0f, 0.2f);
    smoke->releaseOnFinish = false;
    DisplayObject* followed = new DisplayObject();
    world->addChild(followed);
    followed->setPosition(4.0f, 0.0f, 0.0f);
    e->follow(followed, "", false, false, 0.0f, 1.0f, 0.0f);
    expectAt(e->getPosition(), 4.0f, 1.0f, 0.0f, "placed at once");
    e->play(0.0f);
    worldFrames(2);
    ASSERT_GT(smoke->getParticleCount(), 0);

    TypedReference<Effect> alive(e), child(smoke);
    delete followed;
    EXPECT_EQ(e->followTarget.get(), nullptr);
    EXPECT_TRUE(e->isStopping(false));
    EXPECT_TRUE(e->releaseOnFinish);
    EXPECT_TRUE(smoke->releaseOnFinish);
    EXPECT_TRUE(smoke->isStopping(false));
    worldFrames(1);
    EXPECT_TRUE(alive) << "its particles still live";
    worldFrames(30);
    EXPECT_FALSE(child);
    EXPECT_FALSE(alive);
}

TEST_F(EffectFollowTest, OnlyTheCurrentTargetCanStopTheEffect) {
    // After follow(null), unfollow or a new target, deleting the old one
    // changes nothing.
    for (int row = 0; row < 3; ++row) {
        Effect* e = effect();
        auto* old = new DisplayObject();
        DisplayObject* next = target();
        e->follow(old, "", false, false, 0.0f, 0.0f, 0.0f);
        if (row == 0) e->follow(nullptr, "", true, true, 1.0f, 1.0f, 1.0f);
        if (row == 1) {
            e->stopWhenTargetLost = false;
            e->unfollow();
            e->stopWhenTargetLost = true;
        }
        if (row != 0) e->follow(next, "", false, false, 0.0f, 0.0f, 0.0f);
        delete old;
        EXPECT_EQ(e->followTarget.get(), row == 0 ? nullptr : next) << row;
        EXPECT_FALSE(e->isStopping(true)) << row;
    }
}

TEST_F(EffectFollowTest, PlacesAtTheFollowedPoint) {
    struct Row {
        const char* attachment;
        bool asParentChild;
        Vector3 expected;  // in the effect's parent's space
    };
    // The target stands at (10, 0, 0) scaled 2; the offset is (0, 0, 1).
    const Row rows[] = {
        {"", false, {10.0f, 0.0f, 2.0f}},
        {"hand", false, {12.0f, 4.0f, 2.0f}},
        {"foot", false, {10.0f, 0.0f, 2.0f}},
        {"hand", true, {1.0f, 2.0f, 1.0f}},
    };
    for (const Row& row : rows) {
        DisplayObject* world = target();
        auto* followed = target<AttachDouble>();
        world->addChild(followed);
        followed->setPosition(10.0f, 0.0f, 0.0f);
        followed->setScale(2.0f, 2.0f, 2.0f);
        Effect* e = effect();
        if (row.asParentChild) followed->addChild(e);
        else world->addChild(e);
        e->follow(followed, row.attachment, false, true, 0.0f, 0.0f, 1.0f);
        expectAt(e->getPosition(), row.expected.x, row.expected.y, row.expected.z, row.attachment);
        EXPECT_EQ(e->rotationY, 0.0f) << "no rotation without a model";
        e->removeFromParent();
    }
}

TEST_F(EffectFollowTest, TrailChildrenTakeTheFollowedPointAsSpawnPoint) {
    DisplayObject* world = target();
    DisplayObject* followed = target();
    world->addChild(followed);
    Effect* e = effect();
    world->addChild(e);
    e->setPosition(1.0f, 0.0f, 0.0f);
    FadeProbeLight* l = light(e, 0.0f, 0.5f, 0.0f);
    ChildEmitter* trail = child(e, "trail", true);
    trail->setPosition(0.0f, 1.0f, 0.0f);
    ChildEmitter* smoke = child(e, "smoke");
    e->play(0.0f);
    worldFrames(2);
    ASSERT_GT(trail->getParticleCount(), 0);
    const auto* first = static_cast<AdvancedParticle*>(trail->firstParticle);
    const Vector3 before{first->x, first->y, first->z};

    followed->setPosition(5.0f, 3.0f, 0.0f);
    e->follow(followed, "", false, false, 0.0f, 0.0f, 0.0f);
    expectAt(trail->spawnPoint, 4.0f, 2.0f, 0.0f, "the point in the trail's space");
    expectAt(trail->getPosition(), 0.0f, 1.0f, 0.0f, "the trail stays");
    expectAt(smoke->getPosition(), 4.0f, 3.0f, 0.0f, "the point in the effect's space");
    expectAt(e->getPosition(), 1.0f, 0.0f, 0.0f, "the effect stays");
    expectAt(Vector3{l->position[0], l->position[1], l->position[2]}, 5.0f, 3.5f, 0.0f, "the light");

    followed->setPosition(7.0f, 3.0f, 0.0f);
    e->updateFollow();
    expectAt(trail->spawnPoint, 6.0f, 2.0f, 0.0f, "moved with the target");
    EXPECT_EQ(first->x, before.x) << "particles out stay put";
    EXPECT_EQ(first->y, before.y);

    e->follow(nullptr, "", false, false, 0.0f, 0.0f, 0.0f);
    e->updateFollow();
    expectAt(Vector3{l->position[0], l->position[1], l->position[2]}, 1.0f, 0.5f, 0.0f,
             "without a target the light sits at its offset");
}

TEST_F(EffectFollowTest, FollowedAlphaMultipliesARunningAlphaAnimation) {
    DisplayObject* followed = target();
    followed->alpha = 0.5f;
    followed->setVisible(0);
    Effect* e = effect();
    e->alpha = 0.8f;
    e->follow(followed, "", true, false, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e->alpha, 0.5f) << "no animation: the target's alpha";
    EXPECT_EQ(e->visibilityCounter, 0);

    animateAlpha(e, 0, 0, 10.0f, 0.0f, 0.0f);
    globalAnimator().advanceBy(1.0f);
    const float animated = e->alpha;
    ASSERT_GT(animated, 0.0f);
    e->applyFollow();
    EXPECT_FLOAT_EQ(e->alpha, animated * 0.5f);
    stopAnimationsOf(e);

    e->follow(followed, "", false, false, 0.0f, 0.0f, 0.0f);
    e->alpha = 0.8f;
    e->applyFollow();
    EXPECT_EQ(e->alpha, 0.8f) << "without followAlpha";
}

TEST_F(EffectFollowTest, SpawnPointMovesTheLightsFromTheirBase) {
    DisplayObject* world = target();
    Effect* e = effect();
    world->addChild(e);
    e->setPosition(1.0f, 0.0f, 0.0f);
    FadeProbeLight* l = light(e, 0.0f, 2.0f, 0.0f);
    ChildEmitter* trail = child(e, "trail", true);
    e->setChildrenSpawnPoint(3.0f, 1.0f, 0.0f);
    expectAt(trail->spawnPoint, 2.0f, 1.0f, 0.0f, "in the child's space");
    expectAt(e->lights[0].offset, 2.0f, 3.0f, 0.0f, "base + the point in the effect's space");
    e->setChildrenSpawnPoint(1.0f, 1.0f, 0.0f);
    expectAt(e->lights[0].offset, 0.0f, 3.0f, 0.0f, "from the base each time");
    (void)l;

    for (bool withTrail : {false, true}) {
        Effect* plain = effect();
        plain->trail = withTrail;
        ChildEmitter* c = withTrail ? nullptr : child(plain, "c");
        plain->setChildrenSpawnPoint(3.0f, 1.0f, 0.0f);
        if (c) expectAt(c->spawnPoint, 0.0f, 0.0f, 0.0f, "not a trail effect");
    }
}

TEST_F(EffectFollowTest, AModelsAttachPointGivesItsRotationToo) {
    struct Row {
        bool rotationToo;
        bool asParentChild;
        Vector3 position;
    };
    // The model stands at (10, 0, 0) turned 90 degrees about y; offset (0, 0, 1).
    const Row rows[] = {
        {true, false, {9.0f, 2.0f, 1.0f}},
        {false, false, {9.0f, 2.0f, 1.0f}},
        {true, true, {1.0f, 2.0f, 1.0f}},
    };
    for (const Row& row : rows) {
        DisplayObject* world = target();
        auto* model = target<HandModel>();
        world->addChild(model);
        model->setPosition(10.0f, 0.0f, 0.0f);
        model->setRotation(0.0f, 90.0f, 0.0f);
        Effect* e = effect();
        if (row.asParentChild) model->addChild(e);
        else world->addChild(e);
        e->follow(model, "hand", false, row.rotationToo, 0.0f, 0.0f, 1.0f);
        const Vector3 expected = row.position;
        EXPECT_NEAR(e->x, expected.x, 1e-4f) << row.rotationToo << row.asParentChild;
        EXPECT_NEAR(e->y, expected.y, 1e-4f) << row.rotationToo << row.asParentChild;
        EXPECT_NEAR(e->z, expected.z, 1e-4f) << row.rotationToo << row.asParentChild;
        const Vector3 turned = model->localToGlobalPoint(0.0f, 30.0f, 0.0f);
        EXPECT_FLOAT_EQ(e->rotationY, row.rotationToo && !row.asParentChild ? turned.y : 0.0f);
        e->removeFromParent();
    }
}

TEST_F(EffectFollowTest, ATargetBeingDestroyedIsAbsentUntilItGoes) {
    DisplayObject* world = target();
    auto* followed = new DisplayObject();
    world->addChild(followed);
    Effect* e = effect();
    world->addChild(e);
    e->trail = false;
    followed->setPosition(2.0f, 0.0f, 0.0f);
    e->follow(followed, "", true, false, 0.0f, 0.0f, 0.0f);
    followed->destroy(true);
    followed->setPosition(6.0f, 0.0f, 0.0f);
    followed->alpha = 0.25f;
    e->applyFollow();
    expectAt(e->getPosition(), 2.0f, 0.0f, 0.0f, "not followed while going");
    EXPECT_EQ(e->alpha, 1.0f);
    EXPECT_FALSE(e->isStopping(true));
    deleteDeferredObjects();
    EXPECT_EQ(e->followTarget.get(), nullptr);
    EXPECT_TRUE(e->isStopping(false)) << "unfollow ran from its \"deleted\" event";
}

// The check scene's walker: the stand-in tube walking, an effect and a light
// on its tip ("muzzle", a point on the tip bone). Both follow in the frame's
// update; the walker's pose moves on at the end of the frame's draw.
class WalkerFollowTest : public EffectFollowTest {
protected:
    void SetUp() override {
        EffectFollowTest::SetUp();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    }
    void TearDown() override {
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        File::setResourceRoot("");
        EffectFollowTest::TearDown();
    }
};

TEST_F(WalkerFollowTest, AnEffectAndALightRideTheAnimatedTipFrameByFrame) {
    KeldApplication app;
    DisplayObject world;
    auto* walker = new Model("tube.rkm2");
    world.addChild(walker);
    walker->setPosition(104.0f, 0.0f, -60.0f);
    walker->setScale(70.0f, 70.0f, 70.0f);
    walker->playAnimationLooping("walk", true, 0.0f);
    walker->play();
    ASSERT_TRUE(walker->hasSkeletalAnimation());
    ASSERT_TRUE(walker->hasAttachPoint("muzzle"));
    Effect* spark = effect();
    world.addChild(spark);
    spark->follow(walker, "muzzle", false, false, 0.0f, 0.0f, 0.0f);
    auto* torch = new Light(Light::Point);
    torch->followAttachPoint(walker, "muzzle", true, false, 0.0f, 0.0f, 0.0f);

    std::array<float, 3> drawn = walker->getAttachPointPosition("muzzle", true);
    float travelled = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        app.runFrame();
        // Where the tip stood when the frame was drawn.
        expectAt(Vector3{torch->position[0], torch->position[1], torch->position[2]}, drawn[0], drawn[1], drawn[2],
                 "the light");
        expectAt(spark->getPosition(), drawn[0], drawn[1], drawn[2], "the effect");
        const std::array<float, 3> next = walker->getAttachPointPosition("muzzle", true);
        travelled += std::hypot(next[0] - drawn[0], next[1] - drawn[1], next[2] - drawn[2]);
        drawn = next;
    }
    EXPECT_GT(travelled, 1.0f) << "the tip moves";
    delete torch;
    world.destroyAllChildren();
}

}  // namespace
}  // namespace keld::testing
