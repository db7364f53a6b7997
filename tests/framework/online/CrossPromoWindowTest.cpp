// The cross-promotion window on the recording back end: its size from the
// picture and the UI bounds, the badge strip by platform, the parts built
// once, and the action button's click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/online/CrossPromoWindow.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "support/UiTestSupport.h"
#include "PromoUiTest.h"

namespace keld::test {
namespace {

class CrossPromoWindowTest : public PromoUiTest {
protected:
    void SetUp() override {
        PromoUiTest::SetUp();
        bounds.w = 1000.0f;
        bounds.h = 600.0f;
        bounds.screenW = 1000.0f;
        bounds.screenH = 600.0f;
        previousBounds_ = uiBounds();
        setUIBounds(&bounds);
    }
    void TearDown() override {
        setUIBounds(previousBounds_);
        PromoUiTest::TearDown();
    }
    static CrossPromoData campaignFor(int32_t platform, bool badges) {
        CrossPromoData data;
        data.textureName = RKServerCrossPromo::kTextureName;
        data.game = "tw";
        data.name = "winter";
        data.creationTime = 1000;
        data.platform = platform;
        data.showStoreBadges = badges;
        data.actionText = "Play";
        data.reward = "5";
        return data;
    }
    CrossPromoWindow* openWindow(CrossPromoWindow* window) {
        EXPECT_EQ(promo->openWindow(window), window);
        return window;
    }
    // The textures of the badges' sprites in the strip, in order.
    static std::vector<std::string> badgeTextures(const CrossPromoWindow& window) {
        std::vector<std::string> names;
        if (Layout* strip = window.getBadgeStrip()) {
            for (DisplayObject* child : strip->children()) {
                if (child->isSprite()) names.push_back(static_cast<Sprite*>(child)->getTextureName());
            }
        }
        return names;
    }

    keld::testing::FixedUIBounds bounds;

private:
    IUIBounds* previousBounds_ = nullptr;
};

TEST(CrossPromoWindowScale, ThePictureFitsInEightyPercentOfTheBounds) {
    struct Row {
        float w, h, boundsW, boundsH, scale;
    };
    const Row rows[] = {
        {1024, 512, 1000, 600, 0.78125f},    {512, 1024, 1000, 600, 0.46875f}, {1024, 512, 568.889f, 320, 0.44444f},
        {1024, 512, 480, 320, 0.375f},       {1000, 500, 1000, 500, 0.8f},     {0, 512, 1000, 600, 1.0f},
        {1024, 0, 1000, 600, 1.0f},          {1024, 512, 0, 0, 1.0f},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(CrossPromoWindow::imageScale(row.w, row.h, row.boundsW, row.boundsH), row.scale, 1e-4f)
            << row.w << "x" << row.h << " in " << row.boundsW << "x" << row.boundsH;
    }
}

TEST_F(CrossPromoWindowTest, TheWindowIsThePicturesScaledSizeWithTheButtonCentred) {
    struct Row {
        int w, h;
        float scale, windowW, windowH;
    };
    for (const Row row : {Row{1024, 512, 0.78125f, 800, 400}, Row{512, 1024, 0.46875f, 240, 480}}) {
        addTexture(RKServerCrossPromo::kTextureName, row.w, row.h);
        auto* window = make<CrossPromoWindow>(campaignFor(CROSS_PROMO_PLATFORM_OTHER, false), promo);
        EXPECT_EQ(window->getClassName(), "CrossPromoWindow");
        EXPECT_EQ(window->getName(), "rk_cross_promo");
        EXPECT_EQ(window->openMode, 3);
        Button* button = window->getPromoButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parent, window);
        EXPECT_FLOAT_EQ(button->scaleX, row.scale) << row.w;
        EXPECT_FLOAT_EQ(button->scaleY, row.scale) << row.w;
        EXPECT_FLOAT_EQ(button->scaleZ, row.scale) << row.w;
        EXPECT_NEAR(window->width, row.windowW, 1e-3f) << row.w;
        EXPECT_NEAR(window->height, row.windowH, 1e-3f) << row.w;
        EXPECT_NEAR(button->x, 0.0f, 1e-3f);
        EXPECT_NEAR(button->y, 0.0f, 1e-3f);
        EXPECT_EQ(button->getStringProperty("promoGame"), "tw");
        EXPECT_EQ(window->getActionButton(), nullptr);
        TextureData::dropPersistence(RKServerCrossPromo::kTextureName);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        window->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(CrossPromoWindowTest, APictureThatDidNotDecodeGivesAWindowOfTheButtonsSize) {
    auto* window = make<CrossPromoWindow>(campaignFor(CROSS_PROMO_PLATFORM_OTHER, false), promo);
    Button* button = window->getPromoButton();
    EXPECT_FLOAT_EQ(button->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(window->width, button->width);
    EXPECT_FLOAT_EQ(window->height, button->height);
}

TEST_F(CrossPromoWindowTest, TheBadgesByPlatform) {
    addTexture(RKServerCrossPromo::kTextureName, 128, 64);  // 800 x 400 all the same
    addTexture(CrossPromoWindow::kGradientTexture, 4, 24);
    addTexture(CrossPromoWindow::kAppStoreBadge, 40, 16);
    addTexture(CrossPromoWindow::kMacAppStoreBadge, 40, 16);
    addTexture(CrossPromoWindow::kSteamBadge, 40, 16);
    struct Row {
        int32_t platform;
        bool badges;
        std::vector<std::string> textures;
    };
    const Row rows[] = {
        {CROSS_PROMO_PLATFORM_STEAM, true, {CrossPromoWindow::kSteamBadge}},
        {CROSS_PROMO_PLATFORM_MACAPPSTORE, true, {CrossPromoWindow::kMacAppStoreBadge}},
        {CROSS_PROMO_PLATFORM_DESKTOP, true, {CrossPromoWindow::kMacAppStoreBadge, CrossPromoWindow::kSteamBadge}},
        {CROSS_PROMO_PLATFORM_MOBILE, true, {CrossPromoWindow::kAppStoreBadge}},
        {CROSS_PROMO_PLATFORM_OTHER, true, {}},
        {CROSS_PROMO_PLATFORM_DESKTOP, false, {}},
    };
    for (const Row& row : rows) {
        auto* window = openWindow(new CrossPromoWindow(campaignFor(row.platform, row.badges), promo));
        EXPECT_EQ(badgeTextures(*window), row.textures) << row.platform << " " << row.badges;
        Sprite* gradient = window->getBadgeGradient();
        EXPECT_EQ(gradient != nullptr, row.badges) << row.platform;
        if (gradient) {
            EXPECT_EQ(gradient->getTextureName(), CrossPromoWindow::kGradientTexture);
            EXPECT_FLOAT_EQ(gradient->width, window->width);
            EXPECT_FLOAT_EQ(gradient->height, 24.0f);
            EXPECT_FLOAT_EQ(gradient->x, 0.0f);
            EXPECT_FLOAT_EQ(gradient->y + gradient->height, window->height);
            Layout* strip = window->getBadgeStrip();
            ASSERT_NE(strip, nullptr);
            EXPECT_FALSE(strip->inputEnabled);
            EXPECT_EQ(strip->direction, 1);
            EXPECT_FLOAT_EQ(strip->spacing, 5.0f);
            // Its top right corner 5 units inside the window's.
            EXPECT_NEAR(strip->x + strip->width, window->width - 5.0f, 1e-3f);
            EXPECT_NEAR(strip->y + strip->height, window->height - 5.0f, 1e-3f);
            if (row.textures.size() == 2) {
                const std::vector<DisplayObject*>& badges = strip->children();
                EXPECT_NEAR(badges[1]->x - (badges[0]->x + badges[0]->width), 5.0f, 1e-3f);
            }
        }
        top->destroyWindow(window);
        deleteDeferredObjects();
    }
}

TEST_F(CrossPromoWindowTest, BadgesAreScaledDownToTheStripButNeverUp) {
    // The strip is 0.12 x 400 = 48 units high.
    struct Row {
        int w, h;
        float scale;
    };
    for (const Row row : {Row{40, 16, 1.0f}, Row{300, 40, 0.5f}, Row{100, 96, 0.5f}, Row{150, 48, 1.0f}}) {
        addTexture(RKServerCrossPromo::kTextureName, 128, 64);  // 800 x 400 all the same
        addTexture(CrossPromoWindow::kGradientTexture, 4, 24);
        addTexture(CrossPromoWindow::kSteamBadge, row.w, row.h);
        auto* window = openWindow(new CrossPromoWindow(campaignFor(CROSS_PROMO_PLATFORM_STEAM, true), promo));
        Layout* strip = window->getBadgeStrip();
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(strip->children().size(), 1u);
        const DisplayObject* badge = strip->children()[0];
        EXPECT_FLOAT_EQ(badge->width, float(row.w)) << row.w << "x" << row.h;
        EXPECT_FLOAT_EQ(badge->scaleX, row.scale) << row.w << "x" << row.h;
        EXPECT_FLOAT_EQ(badge->scaleY, row.scale) << row.w << "x" << row.h;
        top->destroyWindow(window);
        deleteDeferredObjects();
        for (const char* name : {RKServerCrossPromo::kTextureName, CrossPromoWindow::kGradientTexture,
                                 CrossPromoWindow::kSteamBadge})
            TextureData::dropPersistence(name);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    }
}

TEST_F(CrossPromoWindowTest, OpenedAgainItBuildsNothingTwice) {
    addTexture(RKServerCrossPromo::kTextureName, 128, 64);  // 800 x 400 all the same
    addTexture(CrossPromoWindow::kGradientTexture, 4, 24);
    addTexture(CrossPromoWindow::kSteamBadge, 40, 16);
    auto* window = openWindow(new CrossPromoWindow(campaignFor(CROSS_PROMO_PLATFORM_STEAM, true), promo));
    UIComponent* action = window->getActionButton();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isLabelButton());
    EXPECT_EQ(action->parent, window);
    Layout* strip = window->getBadgeStrip();
    const size_t children = window->children().size();
    window->close(false);
    frames().run(0.5);
    top->openWindow(window, -1, true);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->getActionButton(), action);
    EXPECT_EQ(window->getBadgeStrip(), strip);
    EXPECT_EQ(window->children().size(), children);
    top->destroyWindow(window);
}

// The subclass's hooks: its own action button and the campaign's message.
class MessageCrossPromoWindow : public CrossPromoWindow {
public:
    using CrossPromoWindow::CrossPromoWindow;
    UIComponent* createActionButton(const std::string& actionText, const std::string& rewardText) override {
        texts.push_back(actionText + "|" + rewardText);
        return CrossPromoWindow::createActionButton(actionText, rewardText);
    }
    void showMessage(const std::string& message) override { texts.push_back("message " + message); }
    std::vector<std::string> texts;
};

TEST_F(CrossPromoWindowTest, TheActionButtonRunsTheCampaignsClick) {
    addTexture(RKServerCrossPromo::kTextureName, 128, 64);  // 800 x 400 all the same
    CrossPromoData data = campaignFor(CROSS_PROMO_PLATFORM_OTHER, false);
    data.message = "New levels!";
    auto* window = new MessageCrossPromoWindow(data, promo);
    openWindow(window);
    EXPECT_EQ(window->texts, (std::vector<std::string>{"Play|5", "message New levels!"}));
    UIComponent* action = window->getActionButton();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getStringProperty("promoGame"), "tw");
    EXPECT_EQ(action->getStringProperty("creationTimeStr"), "1000");
    ASSERT_TRUE(window->isOpen());
    action->dispatchEvent(Button::CLICKED);
    EXPECT_TRUE(window->isClosing() || !window->isOpen());
    EXPECT_EQ(clicks.of(0), 1);
    EXPECT_EQ(promo->pendingRewards.size(), 1u);
    frames().run(0.5);
    top->destroyWindow(window);
}

}  // namespace
}  // namespace keld::test
