// The store window drawn on Mesa at 1280 x 720 pixels (recorded as version
// 30), on the stage the screen commit chose (568.9 x 320 units): its size and
// place there, its rows, and its colours read back from the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StoreWindowSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/gl/UiTextMesaTest.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/store/GameIAPWindow.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kStoreShotWidth = 1280, kStoreShotHeight = 720;

class StoreWindowMesaTest : public UiTextMesaTest {
protected:
    StoreWindowMesaTest() : UiTextMesaTest(kStoreShotWidth, kStoreShotHeight) {}
    void afterGraphics() override {
        UiTextMesaTest::afterGraphics();
        IStore::resetInstance();
        linux_platform::LocalStore::resetProcessValues();
        std::filesystem::remove_all(folder);
    }
    // The pixel at a stage point (y up), RGBA.
    static const uint8_t* pixelAt(const Bytes& pixels, float stageX, float stageY) {
        const float scale = float(kStoreShotHeight) / 320.0f;
        const int px = int(stageX * scale), py = int(stageY * scale);
        return pixels.data() + (size_t(py) * kStoreShotWidth + size_t(px)) * 4;
    }
    static void expectColour(const uint8_t* pixel, int rgb, const std::string& what) {
        const int expected[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], expected[c], 8) << what << " channel " << c;
    }
    std::filesystem::path folder;
};

INSTANTIATE_TEST_SUITE_P(Versions, StoreWindowMesaTest, ::testing::Values(30), versionName);

TEST_P(StoreWindowMesaTest, TheStoreOnTheWideStage) {
    UILayer2D* ui = makeUiScene();
    ASSERT_NE(pass, nullptr);
    ASSERT_NEAR(stageWidth(), 568.9f, 0.1f);
    ASSERT_FLOAT_EQ(stageHeight(), 320.0f);

    folder = freshTestFolder("keld_store_window_mesa");
    auto* store = installStoreWindowStore(folder, false);
    loadStoreWindowProducts(*store);
    store->addPurchaseCount(storeWindowId(".c"), 1);

    auto* window = new GameIAPWindow();
    window->showRestoreRow = true;
    ui->addWindow(window);
    window->open(false, -1);
    for (int i = 0; i < 4; ++i) {
        globalAnimator().endAll(true);
        app->runFrame();
    }
    EXPECT_NEAR(window->width, 512.0f, 0.1f);
    EXPECT_FLOAT_EQ(window->height, 288.0f);
    const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x, (stageWidth() - window->width) * 0.5f, 0.5f);
    EXPECT_NEAR(corner.y, (320.0f - window->height) * 0.5f, 0.5f);
    List* list = window->productList.get();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 4u);
    for (DisplayObject* row : list->items) EXPECT_NEAR(row->width, list->width - 10.0f, 0.01f) << row->getName();

    Bytes pixels = readScreen(kStoreShotWidth, kStoreShotHeight);
    test::writeReadBackPng(pixels, kStoreShotWidth, kStoreShotHeight,
                           freshTestArtifact("store_window_es" + std::to_string(GetParam()) + ".png"));
    // The frame between the list and the window's left edge.
    expectColour(pixelAt(pixels, corner.x + 4.0f, corner.y + 150.0f), 0x444444, "frame");
    // The top row's right end, clear of its text: full blue.
    DisplayObject* top = list->items.front();
    const Vector3 topEnd = top->localToGlobal(nullptr, true, top->width - 4.0f, 4.0f, 0.0f);
    EXPECT_EQ(top->getName(), storeWindowId(".c"));
    // Dimmed (bought, kept): half the blue over the list's dark background.
    const uint8_t* dimmed = pixelAt(pixels, topEnd.x, topEnd.y);
    EXPECT_LT(dimmed[2], 0x70);
    EXPECT_GT(dimmed[2], 0x30);
    DisplayObject* second = list->items[1];
    const Vector3 secondEnd = second->localToGlobal(nullptr, true, second->width - 4.0f, 4.0f, 0.0f);
    expectColour(pixelAt(pixels, secondEnd.x, secondEnd.y), 0x000088, "row");
    // The close button in the top right corner.
    ASSERT_NE(window->getCloseButton(), nullptr);
    const Vector3 close = window->getCloseButton()->localToGlobal(nullptr, true, 15.0f, 15.0f, 0.0f);
    expectColour(pixelAt(pixels, close.x, close.y), 0x990000, "close button");
    window->close(false);
    ui->destroyWindow(window);
}

}  // namespace
}  // namespace keld::testing
