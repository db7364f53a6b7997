// The cross-promotion window drawn on Mesa (recorded as version 30) on the
// stage the screen commit chose: 1280 x 720 pixels (568.9 x 320 units) and
// 480 x 320 (one unit a pixel). A red 64 x 32 picture with the Steam badge
// (green) over the black strip: the badge shows 5 units inside the top
// right corner, the strip is dark, the rest of the picture red.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/data/DataManager.h"
#include "engine/files/File.h"
#include "engine/files/PngCodec.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/gl/UiTextMesaTest.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/online/CrossPromoWindow.h"
#include "framework/online/RKServerCrossPromo.h"
#include "support/ServiceDoubles.h"
#include "support/TestArtifacts.h"
#include "support/TestFolder.h"

namespace keld::testing {
namespace {

class CrossPromoWindowMesaTest : public UiTextMesaTest {
protected:
    CrossPromoWindowMesaTest(int width, int height) : UiTextMesaTest(width, height), w_(width), h_(height) {}

    void beforeGraphics() override {
        UiTextMesaTest::beforeGraphics();
        previousDocuments_ = File::documentsDirectory();
        File::setDocumentsDirectory(freshTestFolder("promo_window_docs").string() + "/");
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&writes_));
        DataManager::setBackgroundSave(false);
        savedDeviceClass_ = Device::deviceClass();
        // The desktop: no rotate prompt over the picture.
        Device::setDeviceClass(2);
    }
    void releaseUiObjects() override {
        promo_.reset();
        for (const char* name : {RKServerCrossPromo::kTextureName, CrossPromoWindow::kGradientTexture,
                                 CrossPromoWindow::kSteamBadge})
            TextureData::dropPersistence(name);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    }
    void afterGraphics() override {
        Device::setDeviceClass(savedDeviceClass_);
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        File::setDocumentsDirectory(previousDocuments_);
        UiTextMesaTest::afterGraphics();
    }

    // A registered texture of one colour (RGBA).
    void addTexture(const std::string& name, int width, int height, uint32_t rgba) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)});
        pictures_.push_back(std::make_unique<std::vector<uint8_t>>(encodePng(pixels.data(), width, height, true)));
        std::vector<uint8_t>& png = *pictures_.back();
        TextureData::loadWithOptions(name, png.data(), int64_t(png.size()), 0, 0, 0);
    }

    // The pixel at a stage point (y up), RGBA.
    const uint8_t* pixelAt(const Bytes& pixels, float stageX, float stageY) const {
        const float scale = float(h_) / 320.0f;
        const int px = int(stageX * scale), py = int(stageY * scale);
        return pixels.data() + (size_t(py) * size_t(w_) + size_t(px)) * 4;
    }

    void drawWindow() {
        UILayer2D* ui = makeUiScene();
        ASSERT_NE(pass, nullptr);

        addTexture(RKServerCrossPromo::kTextureName, 64, 32, 0xFF0000FF);
        addTexture(CrossPromoWindow::kGradientTexture, 64, 24, 0xFFFFFFFF);
        addTexture(CrossPromoWindow::kSteamBadge, 40, 16, 0x00FF00FF);
        promo_ = std::make_unique<RKServerCrossPromo>(nullptr);
        CrossPromoData campaign;
        campaign.textureName = RKServerCrossPromo::kTextureName;
        campaign.platform = CROSS_PROMO_PLATFORM_STEAM;
        campaign.showStoreBadges = true;
        auto* window = new CrossPromoWindow(campaign, promo_.get());
        ui->addWindow(window);
        ui->openWindow(window, -1, true);
        for (int i = 0; i < 4; ++i) {
            globalAnimator().endAll(true);
            app->runFrame();
        }
        const Bytes pixels = readScreen(w_, h_);
        test::writeReadBackPng(pixels, w_, h_,
                               freshTestArtifact("cross_promo_window_" + std::to_string(w_) + "x" +
                                                 std::to_string(h_) + "_es" + std::to_string(GetParam()) + ".png"));
        ASSERT_EQ(pixels.size(), size_t(w_) * size_t(h_) * 4);

        // Laid out in stage units: the same window on both screens' stages.
        const float stageW = stageWidth(), stageH = stageHeight();
        const float scale = CrossPromoWindow::imageScale(64.0f, 32.0f, stageW, stageH);
        EXPECT_NEAR(window->width, 64.0f * scale, 0.01f);
        EXPECT_NEAR(window->height, 32.0f * scale, 0.01f);
        const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
        EXPECT_NEAR(corner.x, (stageW - window->width) * 0.5f, 0.5f);
        EXPECT_NEAR(corner.y, (stageH - window->height) * 0.5f, 0.5f);

        auto at = [&](float localX, float localY) {
            const Vector3 point = window->localToGlobal(nullptr, true, localX, localY, 0.0f);
            return pixelAt(pixels, point.x, point.y);
        };
        auto expectColour = [](const uint8_t* pixel, int r, int g, int b, int tolerance, const std::string& what) {
            EXPECT_NEAR(pixel[0], r, tolerance) << what;
            EXPECT_NEAR(pixel[1], g, tolerance) << what;
            EXPECT_NEAR(pixel[2], b, tolerance) << what;
        };
        const float ww = window->width, wh = window->height;
        expectColour(at(ww - 5.0f - 2.0f, wh - 5.0f - 2.0f), 0, 255, 0, 2, "the badge in the top right corner");
        expectColour(at(ww - 5.0f - 38.0f, wh - 5.0f - 14.0f), 0, 255, 0, 2, "the badge's far corner");
        expectColour(at(ww - 5.0f - 50.0f, wh - 2.0f), 0, 0, 0, 2, "the strip left of the badge");
        expectColour(at(ww * 0.5f, wh - 12.0f), 0, 0, 0, 2, "the strip over the picture");
        const float points[][2] = {{0.5f, 0.5f}, {0.05f, 0.05f}, {0.95f, 0.05f}, {0.05f, 0.7f}, {0.5f, 0.2f}};
        for (const auto& point : points) {
            expectColour(at(ww * point[0], wh * point[1]), 255, 0, 0, 2,
                         "the picture at " + std::to_string(point[0]) + ", " + std::to_string(point[1]));
        }
        window->close(false);
    }

private:
    int w_, h_;
    int writes_ = 0;
    int savedDeviceClass_ = 0;
    std::string previousDocuments_;
    std::unique_ptr<RKServerCrossPromo> promo_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> pictures_;
};

class CrossPromoWindowWideMesaTest : public CrossPromoWindowMesaTest {
protected:
    CrossPromoWindowWideMesaTest() : CrossPromoWindowMesaTest(1280, 720) {}
};

class CrossPromoWindowSmallMesaTest : public CrossPromoWindowMesaTest {
protected:
    CrossPromoWindowSmallMesaTest() : CrossPromoWindowMesaTest(480, 320) {}
};

INSTANTIATE_TEST_SUITE_P(Versions, CrossPromoWindowWideMesaTest, ::testing::Values(30), versionName);
INSTANTIATE_TEST_SUITE_P(Versions, CrossPromoWindowSmallMesaTest, ::testing::Values(30), versionName);

TEST_P(CrossPromoWindowWideMesaTest, TheBadgeCornerAndThePicture) {
    drawWindow();
    EXPECT_NEAR(stageWidth(), 568.9f, 0.1f);
    EXPECT_FLOAT_EQ(stageHeight(), 320.0f);
}

TEST_P(CrossPromoWindowSmallMesaTest, TheBadgeCornerAndThePicture) {
    drawWindow();
    EXPECT_FLOAT_EQ(stageWidth(), 480.0f);
    EXPECT_FLOAT_EQ(stageHeight(), 320.0f);
}

}  // namespace
}  // namespace keld::testing
