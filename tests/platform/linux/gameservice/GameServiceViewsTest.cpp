// The game service's views as our windows on the top layer, headless on
// Mesa in step mode: the leaderboard's window drawn (kept as
// test-artifacts/game_service_leaderboard.png), the player's close reported
// as the view finished, a dismiss reported as nothing, one view at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/PngCodec.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/TopLayer.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/TopLayerTestApplication.h"
#include "platform/linux/gameservice/GameServiceViews.h"
#include "platform/linux/gameservice/LocalGameService.h"
#include "support/TestArtifacts.h"

namespace keld::linux_platform {
namespace {

constexpr int kViewScreenWidth = 480;
constexpr int kViewScreenHeight = 320;

struct ViewRecorder : IGameServiceListener {
    std::vector<int> finished;
    void onAuthenticateResult(bool, const GameServiceError&) override {}
    void onAuthenticationChanged() override {}
    void onFriendIdsLoaded(const std::vector<std::string>&, const GameServiceError&) override {}
    void onPlayersLoaded(uint32_t, const std::vector<GameServicePlayer>&, const GameServiceError&) override {}
    void onActivityLoaded(int32_t, int32_t, const GameServiceError&) override {}
    void onInvitation(bool, int32_t, uint32_t, const std::vector<std::string>&) override {}
    void onInviteeResponse(const std::string&, GameServiceInviteeResponse) override {}
    void onAddPlayersFinished(const GameServiceError&) override {}
    void onMatchmakingFinished(bool, GameServiceHandle, const GameServiceError&) override {}
    void onMatchmakerViewCancelled() override {}
    void onMatchmakerViewFailed(const GameServiceError&) override {}
    void onMatchmakerViewFoundMatch(GameServiceHandle) override {}
    void onMatchData(GameServiceHandle, const std::string&, const uint8_t*, int32_t) override {}
    void onMatchPlayerState(GameServiceHandle, const std::string&, GameServicePlayerState) override {}
    void onMatchConnectionFailed(GameServiceHandle, const std::string&) override {}
    void onMatchFailed(GameServiceHandle) override {}
    void onLinkData(GameServiceHandle, const std::string&, const uint8_t*, int32_t) override {}
    void onLinkPeerState(GameServiceHandle, const std::string&, GameServicePeerState) override {}
    void onLinkConnectionRequest(GameServiceHandle, const std::string&) override {}
    void onLinkConnectionFailed(GameServiceHandle, const std::string&) override {}
    void onLinkFailed(GameServiceHandle) override {}
    void onAchievementReported(const std::string&, float, const GameServiceError&) override {}
    void onAchievementDescriptionsLoaded(const std::vector<GameServiceAchievementDescription>&,
                                         const GameServiceError&) override {}
    void onAchievementProgressLoaded(const std::vector<GameServiceAchievementProgress>&,
                                     const GameServiceError&) override {}
    void onViewFinished(GameServiceView view) override { finished.push_back(int(view)); }
};

class GameServiceViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (!HeadlessEglContext::get()) GTEST_SKIP() << HeadlessEglContext::failure();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
        std::filesystem::create_directories(folder.path / "account");
    }
    void TearDown() override {
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
    }

    TopLayerBootUp bootUp;
    keld::testing::TemporaryFolder folder;
};

TEST_F(GameServiceViewsTest, TheLeaderboardOpensOnTheTopLayerAndClosingItFinishesTheView) {
    HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.useServices({});
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(kViewScreenWidth, kViewScreenHeight);
    ASSERT_TRUE(plugin.startStepMode());
    {
        LocalGameService::Settings settings;
        settings.accountFolder = folder.text() + "account/";
        settings.playerName = [] { return std::string("Ingrid"); };
        settings.now = [] { return int64_t{1'750'000'000}; };
        LocalGameService service(settings);
        ViewRecorder seen;
        service.setListener(&seen);
        EXPECT_FALSE(service.presentView(GameServiceView::Leaderboard, "waves", 0)) << "not signed in";
        service.authenticate();
        service.reportScore("waves", 1234);
        service.serve();

        ASSERT_TRUE(service.presentView(GameServiceView::Leaderboard, "waves", 5));
        EXPECT_TRUE(service.isPresenting());
        // Past the window's entrance.
        plugin.step(30);
        auto* layer = dynamic_cast<UILayer2D*>(KeldApplication::current()->topLayer());
        ASSERT_NE(layer, nullptr);
        auto* window = dynamic_cast<AlertWindow*>(layer->getChildByName(GameServiceViews::kWindowName));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isOpen());
        const std::string text = window->getMessage();
        EXPECT_NE(text.find("waves - All time"), std::string::npos) << text;
        EXPECT_NE(text.find("Ingrid: 1234 (2025-06-15 15:06)"), std::string::npos) << text;

        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GlView::readScreen(rgba, width, height));
        std::vector<uint8_t> flipped(rgba.size());
        const size_t row = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(&rgba[size_t(y) * row], row, &flipped[size_t(height - 1 - y) * row]);
        writePngFile(keld::testing::freshTestArtifact("game_service_leaderboard.png"), flipped.data(), width, height);

        // The player closes it: finished, reported at the next serve.
        window->close(false);
        plugin.step(2);
        EXPECT_FALSE(service.isPresenting());
        service.serve();
        EXPECT_EQ(seen.finished, std::vector<int>{int(GameServiceView::Leaderboard)});

        // One view at a time; a dismiss reports nothing.
        ASSERT_TRUE(service.presentView(GameServiceView::Dashboard, "", 0));
        ASSERT_TRUE(service.presentView(GameServiceView::Achievements, "", 0));
        plugin.step(1);
        service.dismissView();
        plugin.step(2);
        service.serve();
        EXPECT_FALSE(service.isPresenting());
        EXPECT_EQ(seen.finished.size(), 1u);
        EXPECT_FALSE(service.presentView(GameServiceView::SignIn, "", 0));
        EXPECT_FALSE(service.presentView(GameServiceView::Matchmaker, "", 0));
    }
    plugin.stopStepMode();
}

}  // namespace
}  // namespace keld::linux_platform
