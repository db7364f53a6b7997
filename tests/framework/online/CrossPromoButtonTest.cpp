// Promotion buttons, their click and the campaign's window and picture, on
// the recording back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Base64.h"
#include "engine/data/Data2.h"
#include "engine/data/DataManager.h"
#include "engine/files/PngCodec.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "support/UiTestSupport.h"
#include "PromoUiTest.h"

namespace keld::test {
namespace {

std::string pngText(int width, int height) {
    const std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 90);
    const std::vector<uint8_t> png = encodePng(pixels.data(), width, height, false);
    return base64Encode(png.data(), png.size());
}

class CrossPromoButtons : public PromoUiTest {
protected:
    void TearDown() override {
        server.reset();
        TextureData::dropPersistence(RKServerCrossPromo::kTextureName);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        PromoUiTest::TearDown();
    }
    // The campaign of a reply with these members, taken.
    CrossPromoData take(const std::string& members) {
        Data2 reply;
        EXPECT_TRUE(reply.parse(R"({"promo_game":"tw","promo_creation_time":"1000","promo_current_time":"1700000000",)"
                                R"("promo_campaign_name":"winter","promo_reward":"5",)"
                                R"("promo_reward_message":"Thanks!",)" + members + "}"));
        promo->readBootUpReply(reply);
        return promo->takeCampaign();
    }
    Window* openPromoWindow() {
        auto* window = new Window();
        window->setName(RKServerCrossPromo::kWindowName);
        EXPECT_EQ(promo->openWindow(window), window);
        return window;
    }
    void click(Button* button) { button->dispatchEvent(Button::CLICKED); }
};

TEST_F(CrossPromoButtons, AClickMarksRecordsOpensLogsAndCloses) {
    const CrossPromoData campaign =
        take(R"("promo_image":")" + pngText(8, 8) + R"(","promo_url":"https://store.test/tw","promo_click_tracking":"1")");
    TextureData* texture = TextureData::find(RKServerCrossPromo::kTextureName);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isReady());
    EXPECT_TRUE(texture->persistent);  // until the next campaign replaces it

    Button* button = promo->createPromoButton(campaign);
    EXPECT_FALSE(button->passTap);
    EXPECT_FALSE(button->passPress);
    EXPECT_FALSE(button->passFocusConfirm);
    EXPECT_NE(button->getChildById(1000), nullptr);
    const std::vector<std::pair<const char*, const char*>> properties = {
        {"url", "https://store.test/tw"}, {"promoCampaignName", "winter"}, {"promoGame", "tw"},
        {"promoRewardMessage", "Thanks!"}, {"creationTimeStr", "1000"},   {"promoReward", "5"},
        {"clickTracking", "1"},           {"promoGameTitle", ""},
    };
    for (const auto& [key, value] : properties) EXPECT_EQ(button->getStringProperty(key), value) << key;

    Window* window = openPromoWindow();
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(top->getTopWindow(), window);

    const int64_t clickedAt = getTimeOfDay().seconds;
    click(button);
    EXPECT_EQ(promo->campaignViews.at("tw|>|1000").views, RKServerCrossPromo::kClickedViews);
    EXPECT_EQ(promo->pendingRewards, (std::vector<CrossPromoPendingReward>{{"tw", "Thanks!", clickedAt, "5"}}));
    EXPECT_TRUE(RKServerCrossPromo::isCampaignRedeemed("tw", "1000"));
    EXPECT_EQ(DataManager::getValue("pRewContent", "Keld.CrossPromo"), "5|>|");
    EXPECT_EQ(world->net->opened, (std::vector<std::string>{"https://store.test/tw"}));
    EXPECT_TRUE(window->isClosing() || !window->isOpen());
    EXPECT_EQ(clicks.of(0), 1);
    ASSERT_TRUE(world->settle());
    const auto logged = world->seen(PromoWorld::kClickPath);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].signatureValid);
    EXPECT_EQ(logged[0].form, (std::map<std::string, std::string>{{"game_id", "sv2"},
                                                                  {"platform", "ios"},
                                                                  {"promo_game_id", "winter"},
                                                                  {"ruskellKey", logged[0].form.at("ruskellKey")}}));
    EXPECT_FALSE(promo->clickRequest);

    // A second click records no second reward.
    click(button);
    EXPECT_EQ(promo->pendingRewards.size(), 1u);
    EXPECT_EQ(clicks.of(0), 2);
    button->destroy();

    // The next campaign lets the old picture go, though its own is unreadable.
    take(R"("promo_image":"%%%%")");
    EXPECT_FALSE(texture->persistent);
}

TEST_F(CrossPromoButtons, OnlyWebLinksOpenAndTheClickStillCounts) {
    struct Row {
        const char* url;
        const char* tracking;
        bool opened;
        size_t logs;
    };
    const Row rows[] = {
        {"javascript:x", "1", false, 1}, {"file:///etc/passwd", "", false, 0}, {"", "", false, 0},
        {"HTTP://store.test", "", true, 0}, {"http://store.test", "true", true, 0},
    };
    size_t logs = 0;
    for (const Row& row : rows) {
        world->net->opened.clear();
        const CrossPromoData campaign = take(std::string(R"("promo_image":"","promo_url":")") + row.url +
                                             R"(","promo_click_tracking":")" + row.tracking + "\"");
        auto* button = new Button();
        promo->attachCampaignToButton(button, campaign);
        promo->attachCampaignToButton(button, campaign);  // one listener all the same
        Window* window = openPromoWindow();
        const int before = clicks.of(0);
        click(button);
        EXPECT_EQ(clicks.of(0), before + 1) << row.url;
        EXPECT_EQ(world->net->opened.size(), row.opened ? 1u : 0u) << row.url;
        EXPECT_TRUE(window->isClosing() || !window->isOpen()) << row.url;
        EXPECT_EQ(promo->campaignViews.at("tw|>|1000").views, RKServerCrossPromo::kClickedViews) << row.url;
        ASSERT_TRUE(world->settle());
        logs += row.logs;
        EXPECT_EQ(world->seen(PromoWorld::kClickPath).size(), logs) << row.url;
        button->destroy();
        frames().run(0.5);
        top->destroyWindow(window);
        deleteDeferredObjects();
    }
    promo->attachCampaignToButton(nullptr, CrossPromoData{});
}

// No screen is needed for the limits: without a graphics driver the texture
// is registered but never filled.
TEST(CrossPromoPictures, PicturesAreLoadedOnlyWithinTheLimits) {
    struct Row {
        const char* name;
        std::string text;
        bool loaded;
    };
    const std::string hugeText(RKServerCrossPromo::kMaxImageTextBytes + 4, 'A');
    const Row rows[] = {
        {"not base64", "abc", false},
        {"empty", "", false},
        {"not a picture", base64Encode("plain text, not a picture"), false},
        {"too wide", pngText(4097, 1), false},
        {"too tall", pngText(1, 4097), false},
        {"text over the limit", hugeText, false},
        {"at the limit", pngText(4096, 1), true},
        {"small", pngText(8, 8), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RKServerCrossPromo::loadCampaignTexture(row.text), row.loaded) << row.name;
        TextureData::dropPersistence(RKServerCrossPromo::kTextureName);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    }
}

}  // namespace
}  // namespace keld::test
