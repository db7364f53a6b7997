// The battle scene drawn headless through OpenGL ES on Mesa, read back and
// checked where its objects say things are: both teams on the ground, a
// hurt fighter's bar between green and yellow over its head, arrows in
// flight, the radar's own dot green at its centre and the enemies' dots red;
// the HUD's parts at their corners at two sizes, none over another; the
// fight unchanged by the game's effects; the sounds its weapons and
// fighters name, all in the bundle.
// The last frame is kept in the build tree (test-artifacts/battle_scene.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/BattleScene.h"
#include "app/scenes/HeadlessSceneTest.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/scene/Camera.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/controls/TPSControls.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/hud/Game3DWeaponButton.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/weapons/GameWeapon.h"
#include "game/effects/GameEffects.h"
#include "game/effects/weather/EnvironmentEffects.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"
#include "support/GlTestSupport.h"
#include "support/TestArtifacts.h"

namespace keld::app {
namespace {

using BattleL = BattleSceneLayout;

struct BattleBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kBattleSceneName);
    }
};

// Pixels read back from the bottom left.
struct BattleScreen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

bool battleNear(const uint8_t* p, uint32_t rgb, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - int((rgb >> (16 - 8 * c)) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// A point of the HUD layer in read-back pixels (from the bottom left): the
// layer's units times the drawable's pixels per screen unit.
Camera::Pixel hudPixel(DisplayObject& object, float localX, float localY, const BattleScreen& screen) {
    const Vector3 p = object.localToGlobal(nullptr, false, localX, localY, 0.0f);
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float scale = float(screen.height) / bounds.getScreenHeight();
    return {int32_t(std::floor((p.x + bounds.getX()) * scale)), int32_t(std::floor((p.y + bounds.getY()) * scale))};
}

class BattleSceneTest : public HeadlessSceneTest<BattleBootUp> {
protected:
    BattleScreen readScreen(int width, int height) {
        BattleScreen screen;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(linux_platform::GlView::readScreen(screen.rgba, w, h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        screen.width = width;
        screen.height = height;
        screen.rgba.resize(size_t(width) * size_t(height) * 4);
        return screen;
    }

};

TEST_F(BattleSceneTest, BothTeamsBarsArrowsAndTheRadarReadBackWhereTheObjectsAre) {
    constexpr int kWidth = 1280, kHeight = 720;
    linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(kWidth, kHeight);
    plugin.setScreenshotPath(keld::testing::freshTestArtifact("battle_scene.png"));
    ASSERT_TRUE(plugin.startStepMode());
    test::failOnGlErrors();
    test::failOnShaderBuildFailures();
    auto* scene = dynamic_cast<BattleScene*>(KeldApplication::current());
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->world(), nullptr);
    for (int i = 0; i < BattleL::kFighters; ++i) {
        ASSERT_NE(scene->fighter(i), nullptr) << i;
        EXPECT_TRUE(scene->fighter(i)->isSkinned()) << "the stand-in fighter loaded: " << i;
    }
    EXPECT_EQ(scene->world()->controlledCharacter(), scene->controlled());

    // Once the follow camera has settled, before the fight has moved
    // anyone far: every fighter's chest shows the fighter's blue and grey,
    // not the orange ground.
    plugin.step(20);
    {
        const BattleScreen screen = readScreen(kWidth, kHeight);
        Camera& camera = *scene->world()->camera();
        for (int i = 0; i < BattleL::kFighters; ++i) {
            Game3DModel& f = *scene->fighter(i);
            const Camera::Pixel p = camera.worldToScreenPixels(f.x, f.y + 7.0f * BattleL::kFighterScale, f.z);
            ASSERT_TRUE(screen.inside(p.x, p.y)) << "fighter " << i << " in view";
            const uint8_t* rgb = screen.at(p.x, p.y);
            EXPECT_GE(int(rgb[2]) + 20, int(rgb[0])) << "fighter " << i << " at " << p.x << ", " << p.y << ": "
                                                      << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);
        }
    }

    // The fight: arrows leave the bows.
    int mostArrows = 0;
    for (int frame = 0; frame < 60; ++frame) {
        plugin.step(1);
        if (GameProjectile::projectiles) mostArrows = std::max(mostArrows, GameProjectile::projectiles->size());
    }
    EXPECT_GT(mostArrows, 0) << "arrows in flight";

    const BattleScreen screen = readScreen(kWidth, kHeight);
    Camera& camera = *scene->world()->camera();

    // The hurt enemy's bar over its head, between green and yellow.
    Game3DModel& hurt = *scene->fighter(BattleL::kHurtEnemy);
    ASSERT_LT(hurt.hp, hurt.maxHp);
    ASSERT_NE(hurt.healthBar, nullptr);
    const Camera::Pixel bar =
        camera.worldToScreenPixels(hurt.x, hurt.y + 2.0f * hurt.centerOffset[1], hurt.z);
    int barPixels = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -6; dx <= 6; ++dx) {
            if (!screen.inside(bar.x + dx, bar.y + dy)) continue;
            const uint8_t* p = screen.at(bar.x + dx, bar.y + dy);
            // Green to yellow: green full, some red, no blue.
            if (p[1] > 200 && p[0] > 40 && p[0] < p[1] && p[2] < 60) ++barPixels;
        }
    }
    EXPECT_GT(barPixels, 4) << "the bar at " << bar.x << ", " << bar.y;
    // Over the head (the stand-in is 9 units tall), not on the body.
    const Camera::Pixel head = camera.worldToScreenPixels(hurt.x, hurt.y + 9.0f * hurt.scaleY, hurt.z);
    EXPECT_GT(bar.y, head.y);

    // The radar: every dot's colour at its centre, unless a later dot
    // covers it; the own dot first, at the box's centre.
    Game3DRadar* radar = scene->radar();
    ASSERT_NE(radar, nullptr);
    std::vector<Sprite*> shown;
    for (Sprite* dot : radar->blips) {
        if (dot->alpha > 0.0f) shown.push_back(dot);
    }
    ASSERT_GE(shown.size(), 2u);
    const Camera::Pixel centre = hudPixel(*radar, radar->width * 0.5f, radar->height * 0.5f, screen);
    const Camera::Pixel own = hudPixel(*shown[0], 0.0f, 0.0f, screen);
    EXPECT_LE(std::abs(own.x - centre.x), 1);
    EXPECT_LE(std::abs(own.y - centre.y), 1);
    int enemyDots = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const Camera::Pixel p = hudPixel(*shown[i], 0.0f, 0.0f, screen);
        bool covered = false;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Camera::Pixel q = hudPixel(*shown[j], 0.0f, 0.0f, screen);
            covered = covered || (std::abs(q.x - p.x) < 8 && std::abs(q.y - p.y) < 8);
        }
        if (covered) continue;
        const uint32_t want = uint32_t(shown[i]->getColor());
        EXPECT_TRUE(want == 0x00AA00u || want == 0xAA0000u) << std::hex << want;
        EXPECT_TRUE(battleNear(screen.at(p.x, p.y), want, 2)) << "dot " << i << " at " << p.x << ", " << p.y;
        if (want == 0xAA0000u) ++enemyDots;
    }
    EXPECT_TRUE(battleNear(screen.at(own.x, own.y), 0x00AA00, 2)) << "the own dot at the radar's centre";
    EXPECT_GT(enemyDots, 0) << "an enemy's dot in the clear";
}

// A HUD part's box in the layer's units (y up), from its place, pivot,
// scale and size.
struct HudBox {
    const char* name;
    float left, bottom, right, top;
};

HudBox hudBoxOf(const char* name, const DisplayObject& part) {
    const float left = part.x - part.pivotX * part.scaleX;
    const float bottom = part.y - part.pivotY * part.scaleY;
    return {name, left, bottom, left + part.width * part.scaleX, bottom + part.height * part.scaleY};
}

// The HUD's parts at two window sizes: each stays as far from its corner at
// both, inside the layer, none overlapping another.
TEST_F(BattleSceneTest, TheHudKeepsItsCornersAtEverySizeWithNothingOverlapping) {
    struct Size {
        int width, height;
    };
    std::vector<std::vector<HudBox>> boxesAt;
    std::vector<float> layerWidths;
    for (const Size size : {Size{1280, 720}, Size{480, 320}}) {
        SCOPED_TRACE(size.width);
        {
            linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
            plugin.setRendererEnabled(true);
            plugin.setDrawableSize(size.width, size.height);
            ASSERT_TRUE(plugin.startStepMode());
            auto* scene = dynamic_cast<BattleScene*>(KeldApplication::current());
            ASSERT_NE(scene, nullptr);
            plugin.step(5);
            auto* hud = dynamic_cast<TPSControls*>(scene->hud());
            ASSERT_NE(hud, nullptr);
            ASSERT_TRUE(hud->pauseButton && hud->moveStick && hud->attackStick && hud->hpBar && hud->hpText);
            ASSERT_EQ(hud->weaponButtons.size(), 2u) << "the sword's and the bow's";
            ASSERT_NE(scene->radar(), nullptr);
            EXPECT_EQ(scene->radar()->parent, hud);
            std::vector<HudBox> boxes = {
                hudBoxOf("pause", *hud->pauseButton.get()), hudBoxOf("radar", *scene->radar()),
                hudBoxOf("move", *hud->moveStick.get()),    hudBoxOf("attack", *hud->attackStick.get()),
                hudBoxOf("hpBar", *hud->hpBar.get()),        hudBoxOf("sword", *hud->weaponButtons[0].get()),
                hudBoxOf("bow", *hud->weaponButtons[1].get())};
            for (const HudBox& b : boxes) {
                EXPECT_GE(b.left, 0.0f) << b.name;
                EXPECT_GE(b.bottom, 0.0f) << b.name;
                EXPECT_LE(b.right, hud->width) << b.name;
                EXPECT_LE(b.top, hud->height) << b.name;
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const HudBox& a = boxes[i];
                    const HudBox& b = boxes[j];
                    const bool apart = a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
                    EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
                }
            }
            // The radar's top edge level with the pause button's, a margin
            // to its right.
            EXPECT_FLOAT_EQ(boxes[1].top, boxes[0].top);
            EXPECT_FLOAT_EQ(boxes[1].left, boxes[0].right + hud->margin);
            boxesAt.push_back(boxes);
            layerWidths.push_back(hud->width);
        }
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
        KeldApplication::setBootUpInterface(&bootUp);
    }
    ASSERT_EQ(boxesAt.size(), 2u);
    // The same distances from the corners: left and top for the pause
    // button, the radar and nothing else on the left; bottom for the sticks
    // and the bar; right for the attack stick and the weapon buttons.
    const float heights[2] = {320.0f, 320.0f};
    for (size_t k = 0; k < boxesAt[0].size(); ++k) {
        const HudBox& big = boxesAt[0][k];
        const HudBox& small = boxesAt[1][k];
        SCOPED_TRACE(big.name);
        const bool leftSide = big.right < layerWidths[0] * 0.3f;
        const bool rightSide = big.left > layerWidths[0] * 0.7f;
        // The bar's width is a share of the stage's; everything else keeps its size.
        if (leftSide || rightSide) EXPECT_NEAR(big.right - big.left, small.right - small.left, 1e-3f);
        EXPECT_NEAR(big.top - big.bottom, small.top - small.bottom, 1e-3f);
        const bool lowSide = big.top < heights[0] * 0.5f;
        if (leftSide) EXPECT_NEAR(big.left, small.left, 1e-3f);
        if (rightSide) EXPECT_NEAR(layerWidths[0] - big.right, layerWidths[1] - small.right, 1e-3f);
        if (lowSide) EXPECT_NEAR(big.bottom, small.bottom, 1e-3f);
        if (!lowSide) EXPECT_NEAR(heights[0] - big.top, heights[1] - small.top, 1e-3f);
        if (!leftSide && !rightSide) {
            EXPECT_NEAR(big.left + big.right, layerWidths[0], 1e-2f) << "centred";
            EXPECT_NEAR(small.left + small.right, layerWidths[1], 1e-2f) << "centred";
        }
    }
}

// The battle with the game's effects (blood, sparks, impacts, its snow
// falling) fights as it does with them switched off once its world is
// built, and as it does on another local seed: the effects draw only from
// the local stream and write nothing the fight reads.
TEST_F(BattleSceneTest, TheGamesEffectsLeaveTheFightAsItIs) {
    enum Run { kWithEffects, kEffectsOff, kOtherLocalSeed };
    struct Fight {
        std::vector<float> fighters;  // x, z, yaw and hit points of each
        int32_t syncDraws = 0;
        int32_t localDraws = 0;
        int32_t snowflakes = 0;
    };
    const auto fight = [this](Run run) {
        Fight f;
        {
            linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
            plugin.setDrawableSize(64, 64);
            EXPECT_TRUE(plugin.startStepMode());
            auto* scene = dynamic_cast<BattleScene*>(KeldApplication::current());
            if (!scene) return f;
            if (run == kEffectsOff) uninstallGameEffects();
            if (run == kOtherLocalSeed) seedLocalRandom(kBattleSeed + 7);
            const int32_t localBefore = localRandomDrawCount();
            // Past the first blows and arrows.
            plugin.step(90);
            for (int i = 0; i < BattleL::kFighters; ++i) {
                const Game3DModel* m = scene->fighter(i);
                if (!m) continue;
                f.fighters.insert(f.fighters.end(), {m->x, m->z, m->rotationY, m->hp});
            }
            if (auto* weather = dynamic_cast<EnvironmentEffects*>(scene->world()->environmentEffects())) {
                if (weather->withSnow) f.snowflakes = weather->getParticleCount();
            }
            f.syncDraws = syncRandomDrawCount();
            f.localDraws = localRandomDrawCount() - localBefore;
        }
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
        KeldApplication::setBootUpInterface(&bootUp);
        return f;
    };
    const Fight with = fight(kWithEffects);
    const Fight off = fight(kEffectsOff);
    const Fight reseeded = fight(kOtherLocalSeed);
    ASSERT_EQ(with.fighters.size(), size_t(4 * BattleL::kFighters));
    EXPECT_LT(with.fighters[4 * 1 + 3], float(BattleL::kOtherHp)) << "the ally was hit: effects were made";
    EXPECT_GT(with.localDraws, off.localDraws) << "the effects drew";
    EXPECT_GT(with.snowflakes, 0) << "it snows";
    EXPECT_EQ(with.fighters, off.fighters);
    EXPECT_EQ(with.syncDraws, off.syncDraws);
    EXPECT_EQ(with.fighters, reseeded.fighters);
    EXPECT_EQ(with.syncDraws, reseeded.syncDraws);
}

// The battle is heard: every weapon sounds as it is used, a blade also as
// it lands, every fighter as it is hit, and each sound they name is in the
// bundle (the sound manager skips a missing one without a word).
TEST_F(BattleSceneTest, EverySoundItsWeaponsAndFightersNameIsInTheBundle) {
    linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setDrawableSize(64, 64);
    ASSERT_TRUE(plugin.startStepMode());
    auto* scene = dynamic_cast<BattleScene*>(KeldApplication::current());
    ASSERT_NE(scene, nullptr);
    std::set<std::string> missing;
    const auto inBundle = [&missing](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (!File::isBundleResource(name)) missing.insert(name);
    };
    for (int i = 0; i < BattleL::kFighters; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(scene->fighter(i), nullptr);
        Game3DModel& f = *scene->fighter(i);
        EXPECT_FALSE(f.hitSounds.empty()) << "a hit on the fighter";
        inBundle(f.hitSounds);
        ASSERT_FALSE(f.weapons.empty());
        for (const GameWeapon* w : f.weapons) {
            SCOPED_TRACE(w->typeId);
            EXPECT_FALSE(w->startSounds.empty()) << "a swing or a release";
            if (w->typeId == kBattleSword) {
                EXPECT_FALSE(w->hitSounds.empty()) << "a blade landing";
            }
            inBundle(w->startSounds);
            inBundle(w->hitSounds);
        }
    }
    EXPECT_TRUE(missing.empty()) << "not in the bundle: " << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace keld::app
