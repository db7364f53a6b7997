// The fighter's body and looks: the lower-body split, reloading the body,
// parts and their removal, the ring effect under it, ambient sounds and an
// item's looks on equip and unequip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "framework/equipment/Equippable.h"
#include "support/FighterEffectsDouble.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

bool meshShown(Model* model, const char* mesh) {
    MeshSettings* settings = model->findMeshSettings(mesh);
    return !settings || settings->visible != 0;
}

// The fighter's children that are models of that file, in child order.
std::vector<Model*> childModels(Game3DModel* f, const std::string& file) {
    std::vector<Model*> out;
    for (int32_t i = 0; i < f->getNumChildren(); ++i) {
        auto* m = dynamic_cast<Model*>(f->getChildAt(i));
        if (m && m->modelName == file && m != f->lowerBody) out.push_back(m);
    }
    return out;
}

TEST(FighterBodyTest, ALegsMeshSplitsOffALowerBodyOnce) {
    FighterHarness h(3);
    struct Case {
        const char* body;
        bool split;
    };
    for (const Case& c : std::vector<Case>{{"fighter.rkm2", true}, {"fighter_frames.rkm2", true}, {"part.rkm2", false}, {"", false}}) {
        SCOPED_TRACE(c.body);
        Game3DModel* f = h.spawn(1, 0.0f, 0.0f, c.body);
        ASSERT_EQ(f->lowerBody != nullptr, c.split);
        if (!c.split) continue;
        Model* legs = f->lowerBody;
        EXPECT_EQ(legs->parent, f);
        EXPECT_EQ(legs->modelName, c.body);
        EXPECT_TRUE(meshShown(legs, "legs"));
        EXPECT_FALSE(meshShown(legs, "body"));
        EXPECT_FALSE(meshShown(f, "legs"));
        EXPECT_TRUE(meshShown(f, "body"));
        EXPECT_TRUE(f->parts.empty()) << "the lower body is no listed part";
        // A later body keeps the one lower body.
        f->loadBody("fighter_frames.rkm2", 0);
        EXPECT_EQ(f->lowerBody, legs);
    }
}

TEST(FighterBodyTest, AReloadedBodyKeepsThePlayingAnimationWhenItHasIt) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    ASSERT_TRUE(f->playOneShot("attack", false, 0.0f));
    f->loadBody("fighter_frames.rkm2", 0);
    EXPECT_EQ(f->currentAnimationName(), "attack");
    EXPECT_EQ(f->stateAnimationActive, 0);
    // The part has no clips: the state machine takes over.
    f->loadBody("part.rkm2", 0);
    EXPECT_EQ(f->stateAnimationActive, 1);
    EXPECT_EQ(f->animationState, 103);
}

TEST(FighterBodyTest, PartsByNameGoTogetherUnlistedOnesStay) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    Model* a = f->addPart("part.rkm2", true);
    Model* b = f->attachToBone("part.rkm2", "shoot", true);
    Model* kept = f->addPart("part.rkm2", false);
    Model* other = f->addPartObject(new Model("fighter_frames.rkm2"), true);
    ASSERT_TRUE(a && b && kept && other);
    EXPECT_EQ(f->getAttachPointOf(b), "shoot");
    EXPECT_EQ(f->parts, (std::vector<Model*>{a, b, other}));
    EXPECT_EQ(childModels(f, "part.rkm2"), (std::vector<Model*>{a, b, kept}));

    f->removePartsByName("part.rkm2");
    EXPECT_EQ(f->parts, std::vector<Model*>{other});
    EXPECT_EQ(childModels(f, "part.rkm2"), std::vector<Model*>{kept});
    EXPECT_FALSE(f->isAttachedAnywhere(b));
    f->removePartsByName("missing.rkm2");
    EXPECT_EQ(f->parts.size(), 1u);

    f->removeAllParts();
    EXPECT_TRUE(f->parts.empty());
    EXPECT_TRUE(childModels(f, "fighter_frames.rkm2").empty());
    EXPECT_EQ(kept->parent, f);
}

TEST(FighterBodyTest, PartsFollowTheBodysFrame) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "fighter_frames.rkm2");
    Model* part = f->addPartObject(new Model("fighter_frames.rkm2"), true);
    Model* named = new Model("fighter_frames.rkm2");
    f->addChild(named);
    f->namedAttachments["hat"] = named;
    ASSERT_TRUE(f->playOneShot("death", false, 0.0f));
    h.step(5);
    f->syncPartsAnimation();
    EXPECT_GT(f->frameTime, 0.0f);
    EXPECT_EQ(part->frameTime, f->frameTime);
    EXPECT_EQ(named->frameTime, f->frameTime);
    EXPECT_EQ(f->getNamedAttachment("hat"), named);
    EXPECT_EQ(f->getNamedAttachment("ha"), nullptr);
}

TEST(FighterBodyTest, RingEffectSizedFromTheFighterUnderIt) {
    FighterHarness h(3);
    test::RecordingFighterEffects effects;
    effects.layers = {"poison"};
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    EXPECT_FALSE(f->hasAuraEffectLayer("poison")) << "no ring yet";
    Game3DModel* other = h.spawn(1, 20.0f, 0.0f);
    f->radius = 20.0f;
    f->shadowSize = -1.0f;
    f->centerOffset[1] = 8.0f;
    Effect* ring = f->getAuraEffect();
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(f->shadowSize, 35.0f);
    EXPECT_FLOAT_EQ(ring->width, 26.25f);
    EXPECT_FLOAT_EQ(ring->depthSize, 26.25f);
    EXPECT_FLOAT_EQ(ring->height, 12.0f);
    EXPECT_EQ(ring->parent, &h.world());
    EXPECT_EQ(h.world().getChildIndex(ring), 0);
    EXPECT_EQ(f->getAuraEffect(), ring);
    EXPECT_EQ(effects.auraSizes, std::vector<float>{1.0f});
    EXPECT_TRUE(f->hasAuraEffectLayer("poison"));
    EXPECT_FALSE(f->hasAuraEffectLayer("fire"));

    // A set shadow size stays; without a parent the ring goes to the 3D layer.
    other->shadowSize = 10.0f;
    other->removeFromParent();
    Effect* second = other->getAuraEffect();
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->width, 7.5f);
    EXPECT_EQ(second->parent, &h.world());
    h.world().addChild(other);
}

TEST(FighterBodyTest, AmbientSoundsComeAtTheIntervalUntilDeath) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    f->ambientSounds = {"growl.wav"};
    const SpecificFunctor ambient(f, &Game3DModel::playAmbientSound);
    f->startAmbientSounds(2.0f);
    EXPECT_FLOAT_EQ(f->ambientSoundInterval, 2.0f);
    std::vector<float> delays{globalDelayObject().delayTimeLeft(ambient)};
    float last = delays.back();
    for (int i = 0; i < 30 * 7; ++i) {
        h.step(1);
        const float left = globalDelayObject().delayTimeLeft(ambient);
        if (left > last) delays.push_back(left);
        last = left;
    }
    ASSERT_GE(delays.size(), 4u);
    const float frame = 1.0f / 30.0f;
    for (float d : delays) {
        EXPECT_GE(d, 1.8f - frame);
        EXPECT_LE(d, 2.2f);
    }
    // Dead: the call due plays nothing and schedules nothing more.
    f->die();
    h.step(70);
    EXPECT_EQ(globalDelayObject().delayTimeLeft(ambient), 0.0f);

    // Stopped: nothing pending.
    Game3DModel* g = h.spawn(1, 20.0f, 0.0f);
    g->startAmbientSounds(1.0f);
    EXPECT_GT(globalDelayObject().delayTimeLeft(SpecificFunctor(g, &Game3DModel::playAmbientSound)), 0.0f);
    g->stopAmbientSounds();
    EXPECT_EQ(globalDelayObject().delayTimeLeft(SpecificFunctor(g, &Game3DModel::playAmbientSound)), 0.0f);
}

TEST(FighterBodyTest, SoundsDrawOnlyOnTheLocalStream) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    const int32_t sync = syncRandomDrawCount();
    const int32_t local = localRandomDrawCount();
    f->randomSounds = {"a.wav", "b.wav"};
    f->ambientSounds = {"c.wav", "d.wav"};
    f->hitSounds = {"e.wav", "f.wav"};
    f->hitSoundChance = 1.0f;
    f->playRandomSound(true);
    f->playRandomSound(false);
    f->startAmbientSounds(1.0f);
    f->playAmbientSound();
    f->playHitSound();
    EXPECT_EQ(syncRandomDrawCount(), sync);
    EXPECT_EQ(localRandomDrawCount(), local + 7);
    // Empty lists draw nothing.
    Game3DModel* quiet = h.spawn(1, 20.0f, 0.0f);
    const int32_t before = localRandomDrawCount();
    quiet->playRandomSound(true);
    EXPECT_EQ(quiet->playHitSound(), nullptr);
    EXPECT_EQ(localRandomDrawCount(), before);
}

using FighterTestItem = Equippable<EventDispatcher>;

FighterTestItem* lookItem(const std::string& bone, int32_t variant, float scale) {
    auto* item = new FighterTestItem();
    item->slotName = "weapon";
    item->modelName = "part.rkm2";
    item->extraText2 = bone;
    item->extraInt = variant;
    item->extraScale = scale;
    item->extraTables[0] = {{"legs", ""}};
    item->extraTables[1] = {{"body", ""}};
    return item;
}

TEST(FighterBodyTest, EquipShowsTheItemsLookAndUnequipRestoresTheMeshes) {
    FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    FighterTestItem* item = lookItem("hand", 1, 2.0f);
    ASSERT_TRUE(f->equip(item));
    const std::vector<Model*> looks = childModels(f, "part.rkm2");
    ASSERT_EQ(looks.size(), 1u);
    Model* part = looks[0];
    EXPECT_EQ(f->getAttachPointOf(part), "hand");
    EXPECT_EQ(part->getMaterialFrame(), 1);
    EXPECT_EQ(part->scaleX, 2.0f);
    EXPECT_EQ(part->scaleY, 2.0f);
    EXPECT_EQ(part->scaleZ, 2.0f);
    EXPECT_TRUE(meshShown(f, "legs"));
    EXPECT_FALSE(meshShown(f, "body"));
    EXPECT_TRUE(f->parts.empty());

    // No named attachment in the slot: only the meshes come back. (The
    // wearer's outer call answers false: the item's nested call did it.)
    f->unequip(item);
    EXPECT_EQ(f->getEquipped("weapon"), nullptr);
    EXPECT_FALSE(meshShown(f, "legs"));
    EXPECT_TRUE(meshShown(f, "body"));
    EXPECT_EQ(part->parent, f);

    // A named attachment in the slot goes with the item.
    FighterTestItem* named = lookItem("", 0, 1.0f);
    ASSERT_TRUE(f->equip(named));
    Model* plain = childModels(f, "part.rkm2").back();
    EXPECT_NE(plain, part);
    EXPECT_EQ(f->getAttachPointOf(plain), "");
    f->namedAttachments["weapon"] = plain;
    f->unequip(named);
    EXPECT_EQ(f->getNamedAttachment("weapon"), nullptr);
    EXPECT_EQ(childModels(f, "part.rkm2"), std::vector<Model*>{part});
    // Not equipped: nothing to undo.
    FighterTestItem* loose = lookItem("", 0, 1.0f);
    EXPECT_FALSE(f->unequip(loose));
    EXPECT_FALSE(meshShown(f, "legs"));
    delete loose;
}

TEST(FighterBodyTest, SavedLookDataOutOfRangeFallsBack) {
    FighterHarness h(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t variant;
        float scale;
        int32_t frame;
        float expectedScale;
    };
    for (const Case& c : std::vector<Case>{{7, nan, 1, 1.0f}, {1, inf, 1, 1.0f}, {0, 0.0f, 0, 1.0f},
                                           {0, -2.0f, 0, 1.0f}, {-3, 0.5f, 0, 0.5f}}) {
        SCOPED_TRACE(c.variant);
        SCOPED_TRACE(c.scale);
        Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
        FighterTestItem* item = lookItem("", c.variant, c.scale);
        item->extraTables[0] = {{"no such mesh", ""}};
        ASSERT_TRUE(f->equip(item));
        Model* part = childModels(f, "part.rkm2").at(0);
        EXPECT_EQ(part->getMaterialFrame(), c.frame);
        EXPECT_EQ(part->scaleX, c.expectedScale);
        EXPECT_EQ(part->scaleZ, c.expectedScale);
        EXPECT_FALSE(f->hasMesh("no such mesh"));
    }
}

}  // namespace
}  // namespace keld
