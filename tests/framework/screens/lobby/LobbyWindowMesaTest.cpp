// The lobby window drawn on Mesa at 1280 x 720 pixels, automatching, on the
// stage the screen commit chose (568.9 x 320 units): its place there, its
// rows and buttons whole, and their colours read back from the picture.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/gl/UiTextMesaTest.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/lobby/GameMultiplayerWindow.h"
#include "support/ScriptedGameNetwork.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kLobbyShotWidth = 1280, kLobbyShotHeight = 720;

class LobbyWindowMesaTest : public UiTextMesaTest {
protected:
    LobbyWindowMesaTest() : UiTextMesaTest(kLobbyShotWidth, kLobbyShotHeight) {}
    void afterGraphics() override {
        UiTextMesaTest::afterGraphics();
        IGameNetwork::resetInstance();
    }
    static const uint8_t* lobbyPixel(const Bytes& pixels, const Vector3& stage) {
        const float scale = float(kLobbyShotHeight) / 320.0f;
        const int px = int(stage.x * scale), py = int(stage.y * scale);
        return pixels.data() + (size_t(py) * kLobbyShotWidth + size_t(px)) * 4;
    }
    static void expectLobbyColour(const uint8_t* pixel, int rgb, const std::string& what) {
        const int expected[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], expected[c], 8) << what << " channel " << c;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, LobbyWindowMesaTest, ::testing::Values(30), versionName);

TEST_P(LobbyWindowMesaTest, AutomatchingOnTheWideStage) {
    UILayer2D* ui = makeUiScene();
    ASSERT_NE(pass, nullptr);
    ASSERT_NEAR(stageWidth(), 568.9f, 0.1f);
    auto* network = new ScriptedGameNetwork();
    network->addKnownPlayer("p1", "Ann");
    IGameNetwork::setInstance(network);

    auto* window = new GameMultiplayerWindow();
    ui->addWindow(window);
    window->open(false, -1);
    window->onStart();
    network->enterRoom({"p1"});
    window->refreshRoster();
    window->statusText->finishTypewriter();
    for (int i = 0; i < 4; ++i) {
        globalAnimator().endAll(true);
        app->runFrame();
    }
    ASSERT_EQ(window->getState(), GameMultiplayerWindow::kStateAutomatching);
    EXPECT_NEAR(window->width, stageWidth(), 0.1f);
    const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x, 0.0f, 0.5f);
    EXPECT_NEAR(corner.y, 0.0f, 0.5f);
    List* list = window->rowList.get();
    ASSERT_EQ(list->items.size(), 4u);
    // Every row and the Cancel button whole on the stage.
    for (DisplayObject* object : {static_cast<DisplayObject*>(window->cancelButton.get()),
                                  static_cast<DisplayObject*>(list)}) {
        const Vector3 high = object->localToGlobal(nullptr, true, object->width, object->height, 0.0f);
        EXPECT_LE(high.x, stageWidth());
        EXPECT_LE(high.y, 320.0f);
    }

    Bytes pixels = readScreen(kLobbyShotWidth, kLobbyShotHeight);
    test::writeReadBackPng(pixels, kLobbyShotWidth, kLobbyShotHeight,
                           freshTestArtifact("lobby_window_es" + std::to_string(GetParam()) + ".png"));
    // The black background beside the list; a row's blue clear of its text;
    // the Cancel button's green at its left end.
    expectLobbyColour(lobbyPixel(pixels, list->localToGlobal(nullptr, true, list->width + 20.0f, 10.0f, 0.0f)),
                      0x000000, "background");
    DisplayObject* row = list->items[1];
    expectLobbyColour(lobbyPixel(pixels, row->localToGlobal(nullptr, true, 4.0f, 4.0f, 0.0f)), 0x0000FF, "row");
    LabelButton* cancel = window->cancelButton.get();
    expectLobbyColour(lobbyPixel(pixels, cancel->localToGlobal(nullptr, true, 4.0f, 4.0f, 0.0f)), 0x008800,
                      "cancel");
    window->close(false);
    ui->destroyWindow(window);
}

}  // namespace
}  // namespace keld::testing
