// The emitter's spawn and life: refusals, scheduled spawns, restarts, shape
// objects, sort groups, the crossed companion, following the camera, stop
// and prewarming.
#include <memory>
#include <string>
#include <vector>

#include "SpawnTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/Camera.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/Cylinder.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/primitive/Tube.h"

namespace keld::testing {
namespace {

class EmitterSpawnTest : public SpawnTest {
protected:
    // x = the spawn's emitIndex, so the order of a burst shows.
    static void indexOnX(ParticleEmitter* e, int32_t type) { words(key(e, type, 1, 1.0f, 1.0f, 10.0f).startTerms, {"i"}); }
    static void addEmissionAnimation(ParticleEmitter* e, float* value, float to, float seconds) {
        auto* a = AnimationTemplated<FloatValue>::allocate(e, value);
        a->setKind(kEmissionAnimationKind);
        e->animator->addAnimation(a, 0, 0, seconds, to, 0.0f);
    }
};

TEST_F(EmitterSpawnTest, RefusedSpawnsChangeNothing) {
    for (int row = 0; row < 2; ++row) {
        ParticleEmitter* e = emitter();
        key(e, 3, 1, 0.0f, 1.0f);
        if (row == 0) e->emitting = false;
        else e->hiddenTypes = 1u << 3;
        EXPECT_EQ(e->addAdvancedParticle(3), nullptr) << row;
        EXPECT_EQ(e->getParticleCount(), 0) << row;
        EXPECT_TRUE(e->lastParticleByType.empty()) << row;
        EXPECT_EQ(e->currentTrack, -1) << row;
    }
    ParticleEmitter* e = emitter();
    e->hiddenTypes = 1u << 3;
    key(e, 2, 1, 0.0f, 1.0f);
    EXPECT_NE(e->addAdvancedParticle(2), nullptr) << "only the hidden type is refused";
}

TEST_F(EmitterSpawnTest, ScheduledProgressBecomesParticles) {
    ParticleEmitter* e = emitter();
    e->addKeyframe(0, 0, 0, 0.0f, 0.0f, 3.0f, 3.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    indexOnX(e, 0);
    e->activeTypes.push_back({0, nullptr});
    EmissionProgress& progress = e->emissionProgress[0][0];
    progress.total = 3.0f;

    progress.scheduled = 2.7f;
    e->spawnScheduled();
    ASSERT_EQ(e->getParticleCount(), 2);
    EXPECT_FLOAT_EQ(particleAt(e, 0)->x, 0.0f);
    EXPECT_FLOAT_EQ(particleAt(e, 1)->x, 1.0f);
    EXPECT_FLOAT_EQ(progress.emitted, 2.0f);
    EXPECT_EQ(e->emitTotal, 3);
    EXPECT_EQ(e->lastParticleOf(0), particleAt(e, 1));

    progress.scheduled = 3.0f;
    e->spawnScheduled();
    ASSERT_EQ(e->getParticleCount(), 3);
    EXPECT_FLOAT_EQ(particleAt(e, 2)->x, 2.0f);
    ASSERT_EQ(e->lastParticleByType.size(), 1u);
    EXPECT_EQ(e->lastParticleByType[0].particle, nullptr) << "the keyframe's total is reached";
    e->spawnScheduled();
    EXPECT_EQ(e->getParticleCount(), 3);

    // Refused spawns still count as emitted.
    e->emitting = false;
    progress = {5.0f, 3.0f, 6.0f};
    e->spawnScheduled();
    EXPECT_EQ(e->getParticleCount(), 3);
    EXPECT_FLOAT_EQ(progress.emitted, 5.0f);
}

TEST_F(EmitterSpawnTest, LoopingEmitterRestartsWhenItsLifeRunsOut) {
    for (bool clearOnLoop : {false, true}) {
        ParticleEmitter* e = emitter();
        e->playOnce = false;
        e->lifeTime = 2.0f;
        e->clearParticlesOnLoop = clearOnLoop;
        e->emissionEnabled = false;  // no fallback particle at each trigger
        key(e, 0, 1, 0.0f, 1.0f, 100.0f);
        e->play(0.0f);
        e->addAdvancedParticle(0);
        for (int i = 0; i < 117; ++i) e->updateSystem();
        EXPECT_EQ(e->loopCount, 0);
        EXPECT_EQ(e->getParticleCount(), 1);
        for (int i = 0; i < 4; ++i) e->updateSystem();
        EXPECT_EQ(e->loopCount, 1);
        EXPECT_EQ(e->getParticleCount(), clearOnLoop ? 0 : 1);
        for (int i = 0; i < 120; ++i) e->updateSystem();
        EXPECT_EQ(e->loopCount, 2);
        EXPECT_FALSE(e->isComplete());
        EXPECT_FALSE(e->isFinished());
    }

    // Without a life time a looping emitter restarts every frame.
    ParticleEmitter* e = emitter();
    e->playOnce = false;
    key(e, 0, 1, 0.0f, 1.0f, 100.0f);
    e->play(0.0f);
    e->addAdvancedParticle(0);
    for (int i = 0; i < 3; ++i) e->updateSystem();
    EXPECT_EQ(e->loopCount, 3);
}

TEST_F(EmitterSpawnTest, UpdateAdvancesEmissionOnlyWhenSeenAndTimed) {
    ParticleEmitter* parent = emitter();
    ParticleEmitter* e = emitter(parent);
    e->addKeyframe(0, 0, 0, 0.0f, 0.0f, 9.0f, 9.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    key(e, 0, 1, 0.0f, 1.0f, 100.0f);
    e->activeTypes.push_back({0, nullptr});
    e->emissionProgress[0][0].total = 9.0f;
    e->play(0.0f);
    addEmissionAnimation(e, &e->emissionProgress[0][0].scheduled, 9.0f, 9.0f / 60.0f);
    const struct {
        const char* name;
        bool parentCulled, ownCulled, stopped;
        float timeScale;
        bool emitting;
    } rows[] = {
        {"parent culled", true, false, false, 1.0f, false},
        {"own culling", false, true, false, 1.0f, false},
        {"time stopped", false, false, false, 0.0f, false},
        {"emission switched off", false, false, true, 1.0f, false},
        {"running", false, false, false, 1.0f, true},
    };
    for (const auto& row : rows) {
        parent->cullingEnabled = row.parentCulled;
        parent->inView = !row.parentCulled;
        e->cullingEnabled = row.ownCulled;
        e->inView = !row.ownCulled;
        e->speed = row.timeScale;
        e->emissionEnabled = !row.stopped;
        const int before = e->getParticleCount();
        for (int i = 0; i < 2; ++i) e->updateSystem();
        EXPECT_EQ(e->getParticleCount() > before, row.emitting) << row.name;
    }
}

TEST_F(EmitterSpawnTest, OneShotLifeTimeFinishesAndCancelsEmission) {
    ParticleEmitter* e = emitter();
    e->lifeTime = 0.5f;
    e->play(0.0f);
    addEmissionAnimation(e, &e->emissionProgress[0][0].scheduled, 3.0f, 10.0f);
    for (int i = 0; i < 40 && !e->isFinished(); ++i) e->updateSystem();
    EXPECT_TRUE(e->isFinished());
    EXPECT_FALSE(e->hasEmissionAnimations());
}

struct ShapeRow {
    const char* text;
    int32_t kind;
    int32_t count;
};

TEST_F(EmitterSpawnTest, ShapeTextsSelectTheObjectAndItsArguments) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);  // the box looks its texture up
    const ShapeRow flat[] = {{"", 15, 0}, {"sphere 2", 15, 0}, {"cone,2", 15, 0}, {",,", 15, 0}};
    for (const ShapeRow& row : flat) {
        ParticleEmitter* e = emitter();
        e->shapeText = row.text;
        e->parseShape();
        EXPECT_EQ(e->shapeKind, row.kind) << row.text;
        EXPECT_EQ(e->shapeParamCount, row.count) << row.text;
        EXPECT_EQ(e->makeShapeObject(), nullptr) << row.text;
    }

    const struct {
        const char* text;
        int32_t segments, rings;
        float radius;
    } spheres[] = {{"sphere,2", 6, 6, 2.0f}, {"sphere,2,8,4", 8, 4, 2.0f}, {"Sphere,2", 6, 6, 2.0f},
                   {"SPHERE,", 6, 6, 1.0f}, {"sphere,2,8", 8, 6, 2.0f}};
    for (const auto& row : spheres) {
        ParticleEmitter* e = emitter();
        e->shapeText = row.text;
        e->parseShape();
        EXPECT_EQ(e->shapeKind, 16) << row.text;
        std::unique_ptr<DisplayObject> object(e->makeShapeObject());
        auto* sphere = dynamic_cast<Sphere*>(object.get());
        ASSERT_NE(sphere, nullptr) << row.text;
        EXPECT_EQ(sphere->segments, row.segments) << row.text;
        EXPECT_EQ(sphere->rings, row.rings) << row.text;
        EXPECT_FLOAT_EQ(sphere->radius, row.radius) << row.text;
    }

    ParticleEmitter* e = emitter();
    e->shapeText = "box,1,2,3,Crate,4,1";
    e->parseShape();
    EXPECT_EQ(e->shapeKind, 17);
    EXPECT_EQ(e->shapeParamCount, 6);
    EXPECT_EQ(e->shapeMaterial, "crate");
    std::unique_ptr<DisplayObject> object(e->makeShapeObject());
    auto* box = dynamic_cast<Box*>(object.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->uvMode, 4);
    EXPECT_EQ(box->inverted, 1);
    EXPECT_FLOAT_EQ(box->width, 1.0f);
    EXPECT_FLOAT_EQ(box->height, 2.0f);
    EXPECT_FLOAT_EQ(box->depthSize, 3.0f);
    EXPECT_FLOAT_EQ(box->uvScaleX, 1.0f);
    EXPECT_FLOAT_EQ(box->uvScaleZ, 1.0f);

    // Twelve numbers: all counted, the first nine kept, nothing past them written.
    ParticleEmitter* t = emitter();
    t->shapeText = "tube,1,2,3,4,5,6,7,8,9,10,11,12";
    t->parseShape();
    EXPECT_EQ(t->shapeKind, 18);
    EXPECT_EQ(t->shapeParamCount, 12);
    EXPECT_FLOAT_EQ(t->shapeParams[8], 9.0f);
    EXPECT_EQ(t->shapeMaterial, "");
    std::unique_ptr<DisplayObject> tubeObject(t->makeShapeObject());
    auto* tube = dynamic_cast<Tube*>(tubeObject.get());
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->segments, 4);
    EXPECT_FLOAT_EQ(tube->topRadius, 1.0f);
    EXPECT_FLOAT_EQ(tube->bottomRadius, 2.0f);
    EXPECT_FLOAT_EQ(tube->uRepeat, 5.0f);
    EXPECT_FLOAT_EQ(tube->vScale, 6.0f);
    EXPECT_FLOAT_EQ(tube->vTopInset, 7.0f);
    EXPECT_FLOAT_EQ(tube->vBottomInset, 8.0f);

    ParticleEmitter* c = emitter();
    c->shapeText = "cylinder,2,3,4,10";
    c->parseShape();
    std::unique_ptr<DisplayObject> cylinderObject(c->makeShapeObject());
    auto* cylinder = dynamic_cast<Cylinder*>(cylinderObject.get());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->segments, 10);
    EXPECT_FLOAT_EQ(cylinder->topRadius, 2.0f);
    EXPECT_FLOAT_EQ(cylinder->bottomRadius, 3.0f);
    EXPECT_EQ(cylinder->capTop, 1);
    EXPECT_EQ(cylinder->capBottom, 1);

    ParticleEmitter* m = emitter();
    m->shapeText = "ship.rkm2";
    m->parseShape();
    EXPECT_EQ(m->shapeKind, 13);
    File::setResourceRoot("");
}

TEST_F(EmitterSpawnTest, ModelShapesShowOnlyTheListedPartsTheyHave) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    for (bool parts : {false, true}) {
        ParticleEmitter* e = emitter();
        e->shapeText = "mq_box.rkm2";
        if (parts) e->shapeModelParts = {"box1", "lid"};
        e->parseShape();
        std::unique_ptr<DisplayObject> object(e->makeShapeObject());
        auto* model = dynamic_cast<Model*>(object.get());
        ASSERT_NE(model, nullptr);
        std::vector<std::string> shown;
        for (const DrawEntry& entry : model->getDrawEntries()) shown.push_back(entry.mesh->name);
        const std::vector<std::string> expected =
            parts ? std::vector<std::string>{"box1"} : std::vector<std::string>{"box0", "box1"};
        EXPECT_EQ(shown, expected);
    }
    File::setResourceRoot("");
}

TEST_F(EmitterSpawnTest, ShapeObjectsFollowTheirParticles) {
    ParticleEmitter* e = emitter();
    e->shapeText = "sphere,2";
    e->parseShape();
    key(e, 0, 1, 4.0f, 4.0f);
    key(e, 1, 1, 5.0f, 5.0f);
    AdvancedParticle* p = e->addAdvancedParticle(0);
    AdvancedParticle* q = e->addAdvancedParticle(1);
    ASSERT_EQ(e->shapeObjects.size(), 2u);
    DisplayObject* object = e->shapeObjects.at(p);
    EXPECT_EQ(object->parent, e);
    EXPECT_FLOAT_EQ(object->x, 4.0f);
    EXPECT_EQ(object->ignoreLighting, 1);
    EXPECT_FALSE(e->drawsOnlyQuads());

    // Released outside the update: the object goes with the particle.
    e->removeParticlesOfType(0);
    EXPECT_EQ(e->shapeObjects.count(p), 0u);
    EXPECT_EQ(e->shapeObjects.size(), 1u);
    EXPECT_EQ(e->lastParticleOf(0), nullptr);
    EXPECT_EQ(e->lastParticleOf(1), q);
    e->clearParticles();
    EXPECT_TRUE(e->shapeObjects.empty());
    EXPECT_EQ(e->lastParticleOf(1), nullptr);
    EXPECT_TRUE(e->drawsOnlyQuads());
}

TEST_F(EmitterSpawnTest, ParticleStateGoesToTheShapeObject) {
    ParticleEmitter* e = emitter();
    Sphere sphere(6, 6, 1.0f);
    AdvancedParticle p{};
    p.x = 1.0f, p.y = 2.0f, p.z = 3.0f;
    p.rotationX = 10.0f, p.rotationY = 20.0f, p.rotationZ = 30.0f;
    p.pivotX = 0.5f, p.pivotY = 0.25f, p.pivotZ = 0.125f;
    p.scaleX = 2.0f, p.scaleY = 3.0f, p.scaleZ = 9.0f;
    p.frame = 4.0f;
    p.alpha = 0.25f;
    p.red = 100.9f, p.green = 50.2f, p.blue = 0.7f;
    e->applyParticleToShapeObject(&sphere, &p);
    EXPECT_EQ(sphere.getPosition().x, 1.0f);
    EXPECT_EQ(sphere.getPosition().z, 3.0f);
    EXPECT_EQ(sphere.rotationX, 10.0f);
    EXPECT_EQ(sphere.rotationZ, 30.0f);
    EXPECT_EQ(sphere.pivotY, 0.25f);
    EXPECT_EQ(sphere.scaleX, 2.0f);
    EXPECT_EQ(sphere.scaleY, 3.0f);
    EXPECT_EQ(sphere.scaleZ, 2.0f) << "depth takes the width's scale";
    EXPECT_EQ(sphere.frameTime, 4.0f);
    EXPECT_EQ(sphere.alpha, 0.25f);
    EXPECT_EQ(sphere.color[2], 100) << "red";
    EXPECT_EQ(sphere.color[1], 50);
    EXPECT_EQ(sphere.color[0], 0) << "blue";
}

TEST_F(EmitterSpawnTest, SortGroupsKeepTheirParticlesTogether) {
    ParticleEmitter* e = emitter();
    key(e, 0, 24, 0.0f, 0.0f).cur = 0.0f;  // group 1
    key(e, 1, 24, 0.0f, 0.0f).cur = 1.0f;  // group 2
    key(e, 2, 1, 0.0f, 0.0f);              // no group
    AdvancedParticle* a = e->addAdvancedParticle(0);
    AdvancedParticle* b = e->addAdvancedParticle(1);
    AdvancedParticle* c = e->addAdvancedParticle(0);
    AdvancedParticle* d = e->addAdvancedParticle(1);
    AdvancedParticle* n = e->addAdvancedParticle(2);
    const std::vector<AdvancedParticle*> order = {a, c, b, d, n};
    ASSERT_EQ(e->getParticleCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(particleAt(e, i), order[size_t(i)]) << i;
    EXPECT_EQ(static_cast<AdvancedParticle*>(e->lastParticle), n);
    EXPECT_EQ(n->prev, d);
    ASSERT_EQ(e->sortGroupHeads.size(), 2u);
    EXPECT_EQ(e->sortGroupHeads[0].first, a);

    // Before the first particle: the new head of the list.
    e->moveParticleBefore(n, a);
    EXPECT_EQ(particleAt(e, 0), n);
    EXPECT_EQ(e->getParticleCount(), 5);
    e->moveParticleBefore(n, n);
    EXPECT_EQ(particleAt(e, 0), n);
    EXPECT_EQ(e->getParticleCount(), 5);
}

TEST_F(EmitterSpawnTest, BillboardWithAnEndAddsACrossedCompanion) {
    ParticleEmitter* e = emitter();
    e->spawnRotation = {10.0f, 0.0f, 0.0f};
    Keyframe& billboard = key(e, 0, 20, 0.0f, 7.0f);
    billboard.cur = 1.0f;
    AdvancedParticle* p = e->addAdvancedParticle(0);
    ASSERT_EQ(e->getParticleCount(), 2);
    auto* q = static_cast<AdvancedParticle*>(e->lastParticle);
    ASSERT_NE(q, p);
    EXPECT_EQ((p->flags & kParticleBillboardMask) >> kParticleBillboardShift, 1);
    EXPECT_EQ((q->flags & kParticleBillboardMask) >> kParticleBillboardShift, 0);
    EXPECT_FLOAT_EQ(q->rotationX, 100.0f);
    EXPECT_FLOAT_EQ(q->y, 7.0f);
    EXPECT_FLOAT_EQ(p->y, 0.0f);
    EXPECT_FALSE(e->spawningCompanion);

    billboard.hasEnd = false;
    e->addAdvancedParticle(0);
    EXPECT_EQ(e->getParticleCount(), 3);
}

TEST_F(EmitterSpawnTest, SortOffsetMovesTowardTheCameraWithoutAccumulating) {
    auto* app = new KeldApplication();
    auto* world = new Layer3D();
    app->setScene(nullptr, world);
    Camera* camera = world->camera;
    camera->setPosition(0.0f, 0.0f, 0.0f);
    camera->setRotation(0.0f, 0.0f, 0.0f);
    camera->updateMatrices();
    ParticleEmitter* e = emitter();
    world->addChild(e);
    e->sortOffset = 5.0f;

    // Ahead: along the camera's backward axis.
    e->setPosition(0.3f, 0.7f, -50.1f);
    for (int i = 0; i < 3; ++i) {
        e->updateFollow();
        EXPECT_FLOAT_EQ(e->x, 0.3f) << i;
        EXPECT_FLOAT_EQ(e->y, 0.7f) << i;
        EXPECT_NEAR(e->z, -45.1f, 1e-4f) << "frame " << i;
    }
    EXPECT_NEAR(e->cameraOffset.z, 5.0f, 1e-5f);
    EXPECT_NEAR(e->triggerPosition.z, -50.1f, 1e-4f);

    // Moved in between: the new position takes the offset.
    e->setPosition(0.3f, 0.7f, -40.0f);
    e->updateFollow();
    EXPECT_NEAR(e->z, -35.0f, 1e-4f);

    // Behind the camera: toward its position.
    e->setPosition(0.0f, 0.0f, 50.0f);
    e->updateFollow();
    e->updateFollow();
    EXPECT_NEAR(e->z, 45.0f, 1e-4f);

    world->removeChild(e);
    delete app;
}

TEST_F(EmitterSpawnTest, StopCancelsEmissionButParticlesLiveOn) {
    ParticleEmitter* e = emitter();
    e->emissionEnabled = false;  // no fallback particle at the trigger
    key(e, 0, 1, 0.0f, 1.0f, 10.0f);
    e->play(0.0f);
    e->addAdvancedParticle(0);
    addEmissionAnimation(e, &e->emissionProgress[0][0].scheduled, 3.0f, 1.0f);
    EXPECT_TRUE(e->hasEmissionAnimations());
    e->stop();
    EXPECT_FALSE(e->hasEmissionAnimations());
    EXPECT_EQ(e->getParticleCount(), 1);
    e->animator->advanceBy(2.0f);
    EXPECT_FLOAT_EQ(e->emissionProgress[0][0].scheduled, 0.0f);
}

TEST_F(EmitterSpawnTest, PauseHoldsTheEmittersAnimationsAndPlayResumesThem) {
    ParticleEmitter* e = emitter();
    e->play(0.0f);
    float* scheduled = &e->emissionProgress[0][0].scheduled;
    addEmissionAnimation(e, scheduled, 1.0f, 1.0f);
    e->pause();
    e->animator->advanceBy(0.5f);
    EXPECT_FLOAT_EQ(*scheduled, 0.0f);
    e->play(0.0f);
    e->animator->advanceBy(2.0f);
    EXPECT_FLOAT_EQ(*scheduled, 1.0f);
}

TEST_F(EmitterSpawnTest, ChildrenDirectionTurnsTheEmitter) {
    ParticleEmitter* e = emitter();
    e->setChildrenDirection(1.0f, 0.0f, 0.0f);
    Sphere probe(6, 6, 1.0f);
    probe.setDirection(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(e->rotationX, 0.0f);
    EXPECT_FLOAT_EQ(e->rotationY, probe.rotationY - 90.0f);
    EXPECT_FLOAT_EQ(e->rotationZ, probe.rotationX);
}

TEST_F(EmitterSpawnTest, PrewarmingChildrenSpawnsTheirScheduledParticles) {
    ParticleEmitter* child = emitter();
    ParticleEmitter* parent = emitter();
    parent->addChildEffect(child);
    child->addKeyframe(0, 0, 0, 0.0f, 0.0f, 3.0f, 3.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    key(child, 0, 1, 0.0f, 1.0f, 10.0f);
    child->activeTypes.push_back({0, nullptr});
    child->emissionProgress[0][0].total = 3.0f;
    parent->play(0.0f);
    addEmissionAnimation(child, &child->emissionProgress[0][0].scheduled, 3.0f, 3.0f / 60.0f);
    parent->prewarmChildren(5);
    EXPECT_EQ(child->getParticleCount(), 3);
    EXPECT_FLOAT_EQ(particleAt(child, 0)->age, 0.0f) << "particles are not updated";
    parent->stop();
    parent->prewarmChildren(5);
    EXPECT_EQ(child->getParticleCount(), 3);
}

}  // namespace
}  // namespace keld::testing
