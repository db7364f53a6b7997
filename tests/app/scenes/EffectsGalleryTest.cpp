// The effects gallery's frame on the recording back end: when stations
// spawn, the pages' registration rules, a page's 60 frames with their spawn
// lines, the screen point the picture test reads against the camera's (a
// page's own camera too), and the gallery as the battle world while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/EffectsGallery.h"
#include "app/scenes/EffectsGalleryWorld.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/display/text/TextField.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "platform/linux/LaunchScenes.h"
#include "support/EffectTestKit.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

using app::EffectsStation;

EffectsStation galleryStation(float period, float age) {
    EffectsStation s;
    s.label = "probe";
    s.period = period;
    s.ageAtFrame60 = age;
    return s;
}

TEST(EffectsGallerySpawns, LatestSpawnHasTheStationsAgeAtFrameSixty) {
    struct Row {
        float period, age;
        std::vector<int> frames;
    };
    const Row rows[] = {
        {2.5f, 0.1f, {58, 133}},
        {2.5f, 0.5f, {46, 121}},
        {2.5f, 1.5f, {16, 91}},
        {1.0f, 0.1f, {28, 58, 88, 118}},
        {0.5f, 1.5f, {1, 16, 31, 46, 61, 76, 91, 106, 121, 136}},
        {5.0f, 3.0f, {121}},  // older than the run: nothing at frame 60
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.period) + " " + std::to_string(r.age));
        EXPECT_EQ(app::effectsSpawnFrames(galleryStation(r.period, r.age), 140), r.frames);
    }
}

TEST(EffectsGalleryPages, RegistrationRefusesEmptyTakenAndStationlessPages) {
    app::registerAppScenes();
    ASSERT_NE(app::findEffectsPage("explosions"), nullptr);
    EXPECT_TRUE(linux_platform::isLaunchScene("effects-explosions"));
    EXPECT_EQ(app::findEffectsPage("explosions")->stations.size(), 15u);
    const size_t before = app::effectsPages().size();
    EXPECT_FALSE(app::registerEffectsPage("", "none", {galleryStation(1.0f, 0.1f)}));
    EXPECT_FALSE(app::registerEffectsPage("explosions", "again", {galleryStation(1.0f, 0.1f)}));
    EXPECT_FALSE(app::registerEffectsPage("empty", "no stations", {}));
    EXPECT_EQ(app::effectsPages().size(), before);
    app::registerEffectsPages();
    EXPECT_EQ(app::effectsPages().size(), before) << "idempotent";
}

class EffectsGalleryRun : public EffectKitTest {};

TEST_F(EffectsGalleryRun, APageSpawnsOnItsFramesAndLogsEachSpawn) {
    app::registerAppScenes();
    const app::EffectsPage* page = app::findEffectsPage("explosions");
    ASSERT_NE(page, nullptr);
    test::LogCapture log;
    const int32_t syncDraws = syncRandomDrawCount();
    {
        app::EffectsGallery gallery(*page);
        ASSERT_NE(gallery.world(), nullptr);
        ASSERT_NE(gallery.label(0), nullptr);
        for (int i = 0; i < 60; ++i) {
            gallery.tick();
            gallery.update();
            gallery.runDeferredDeletes();
            gallery.postUpdate();
        }
        EXPECT_EQ(gallery.frame(), 60);
        const std::vector<std::string> spawns = log.matching("effects: explosions ");
        ASSERT_EQ(spawns.size(), 15u);
        EXPECT_EQ(spawns.front(), "effects: explosions fire 1.5 s at frame 16");
        EXPECT_EQ(spawns.back(), "effects: explosions sparks blue 0.1 s at frame 58");
        // The picture test's screen points are the camera's.
        Camera* camera = gallery.world()->camera;
        camera->updateMatrices();
        for (const EffectsStation& s : page->stations) {
            const Camera::Pixel at = camera->worldToScreenPixels(s.point.x, s.point.y, s.point.z);
            const Vector2 mine = app::effectsScreenPixel(s.point, 128, 128);
            EXPECT_NEAR(mine.x, float(at.x), 1.5f) << s.label;
            EXPECT_NEAR(mine.y, float(at.y), 1.5f) << s.label;
        }
    }
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);
}

TEST_F(EffectsGalleryRun, TheGalleryIsTheBattleWorldWithItsCameraAndAHeroAtItsFocus) {
    app::registerAppScenes();
    const app::EffectsPage* sky = app::findEffectsPage("sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_NE(sky->camera.pitch, app::EffectsGalleryLayout::kCameraPitch) << "a camera of its own";
    ASSERT_EQ(currentBattleWorld(), nullptr);
    {
        app::EffectsGallery gallery(*sky);
        IBattleWorld* world = currentBattleWorld();
        ASSERT_EQ(world, gallery.battleWorld());
        Camera* camera = world->camera();
        ASSERT_EQ(camera, gallery.world()->camera);
        Game3DModel* hero = world->controlledCharacter();
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->parent, gallery.world());
        EXPECT_EQ(hero->y, 0.0f) << "on the ground";
        // The focus is what the camera looks at: the screen centre.
        camera->updateMatrices();
        const Camera::Pixel at = camera->worldToScreenPixels(hero->x, hero->y, hero->z);
        EXPECT_NEAR(float(at.x), 64.0f, 1.5f);
        EXPECT_NEAR(float(at.y), 64.0f, 1.5f);
        for (const EffectsStation& s : sky->stations) {
            const Camera::Pixel p = camera->worldToScreenPixels(s.point.x, s.point.y, s.point.z);
            const Vector2 mine = app::effectsScreenPixel(sky->camera, s.point, 128, 128);
            EXPECT_NEAR(mine.x, float(p.x), 1.5f) << s.label;
            EXPECT_NEAR(mine.y, float(p.y), 1.5f) << s.label;
        }
        for (int i = 0; i < 3; ++i) {
            gallery.tick();
            gallery.update();
            gallery.runDeferredDeletes();
            gallery.postUpdate();
        }
    }
    EXPECT_EQ(currentBattleWorld(), nullptr) << "none once the gallery is gone";
}

}  // namespace
}  // namespace keld::testing
