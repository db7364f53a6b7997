// The game's buttons: SVButton's frame looks and their nine-slice rule, the
// price and time cost in place of the label, the underlay look, the pulse
// and the glow; the square icon toggle and the wide text toggle.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVSquareButton.h"
#include "game/windows/kit/SVToggleButton.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class SVButtonTest : public GameWindowRig {
protected:
    static Sprite* frameOf(Button* button) { return dynamic_cast<Sprite*>(button->background()); }
};

TEST_F(SVButtonTest, SettingTheSameColourTwiceChangesNothing) {
    auto* button = addToLayer<SVButton>(true, "Go");
    EXPECT_EQ(button->getClassName(), "SVButton");
    EXPECT_EQ(button->colorStyle, SVButton::kBlue);
    EXPECT_TRUE(button->setGreen());
    EXPECT_TRUE(button->isGreen());
    Sprite* frame = frameOf(button);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTextureName(), "button_green");
    frame->setColorHex(0x123456);
    EXPECT_FALSE(button->setGreen());
    EXPECT_EQ(frame->getColor(), 0x123456) << "the second call leaves the frame";
}

TEST_F(SVButtonTest, SizedButtonKeepsItsSizeNineSlicedAndANewOneTakesTheImage) {
    auto* unsized = addToLayer<SVButton>(true, "Go");
    EXPECT_FLOAT_EQ(frameOf(unsized)->width, 80.0f);
    EXPECT_FLOAT_EQ(frameOf(unsized)->height, 24.0f);
    EXPECT_FALSE(frameOf(unsized)->isNineSlice());

    auto* sized = addToLayer<SVButton>(true, "Go");
    frameOf(sized)->setDimensions(200.0f, 60.0f);
    sized->setGreen();
    Sprite* frame = frameOf(sized);
    EXPECT_FLOAT_EQ(frame->width, 200.0f);
    EXPECT_FLOAT_EQ(frame->height, 60.0f);
    EXPECT_TRUE(frame->isNineSlice());
    // A quarter of the green image's 84 x 28.
    EXPECT_FLOAT_EQ(frame->insetTop, 7.0f);
    EXPECT_FLOAT_EQ(frame->insetBottom, 7.0f);
    EXPECT_FLOAT_EQ(frame->insetLeft, 21.0f);
    EXPECT_FLOAT_EQ(frame->insetRight, 21.0f);
}

TEST_F(SVButtonTest, PriceTakesThePlaceOfTheLabelUntilATextComesBack) {
    auto* button = addToLayer<SVButton>(true, "Select");
    frameOf(button)->setDimensions(120.0f, 40.0f);
    button->layout();
    EXPECT_FLOAT_EQ(button->underline->alpha, 1.0f);
    EXPECT_FLOAT_EQ(button->priceLayout->alpha, 0.0f);
    EXPECT_FLOAT_EQ(button->underline->width, 120.0f * 0.7f);
    EXPECT_FLOAT_EQ(button->underline->height, 3.0f);

    GameCurrencyAmount price;
    price.setAmount("gold", 250);
    button->setPrice("inGameCurrency", &price);
    Layout* row = button->priceLayout.get();
    EXPECT_EQ(button->getText(), "");
    EXPECT_FLOAT_EQ(row->alpha, 1.0f);
    EXPECT_FLOAT_EQ(button->underline->alpha, 0.0f);
    ASSERT_NE(row->getChildByName("gold"), nullptr);
    EXPECT_GT(row->width, 0.0f);
    EXPECT_NEAR(row->x, (button->width - row->width) * 0.5f, 0.01f);
    EXPECT_NEAR(row->y, (button->height - row->height) * 0.5f, 0.01f);

    button->setText("Buy");
    EXPECT_EQ(button->getText(), "Buy");
    EXPECT_FLOAT_EQ(button->underline->alpha, 1.0f);
    EXPECT_FLOAT_EQ(row->alpha, 0.0f);
}

TEST_F(SVButtonTest, FormattedLabelComesBackOverAPriceAndIsCutAtAWholeCharacter) {
    auto* button = addToLayer<SVButton>(true, "Go");
    GameCurrencyAmount price;
    price.setAmount("gold", 5);
    button->setPrice("inGameCurrency", &price);
    button->setTextf("Level %d", 3);
    EXPECT_EQ(button->getText(), "Level 3");
    EXPECT_FLOAT_EQ(button->underline->alpha, 1.0f);
    EXPECT_FLOAT_EQ(button->priceLayout->alpha, 0.0f);
    std::string wide;
    for (int i = 0; i < 1100; ++i) wide += "\xc3\xa9";
    button->setTextf("%s", wide.c_str());
    const std::string cut = button->getText();
    EXPECT_LE(cut.size(), SVButton::kFormatBufferBytes - 1);
    EXPECT_EQ(cut.size() % 2, 0u) << "no half of a two-byte character";
}

TEST_F(SVButtonTest, PriceRowPivotFollowsTheStyle) {
    struct Case {
        const char* style;
        float px, py;
    };
    const Case cases[] = {{"inGameCurrencyBuy", 1.0f, -2.0f}, {"crystalCurrencyBig", 2.0f, -2.0f},
                          {"inGameCurrency", 0.0f, 0.0f}};
    GameCurrencyAmount price;
    price.setAmount("crystals", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto* button = addToLayer<SVButton>(false, "Go");
        button->setPrice(c.style, &price);
        EXPECT_FLOAT_EQ(button->priceLayout->pivotX, c.px);
        EXPECT_FLOAT_EQ(button->priceLayout->pivotY, c.py);
        auto* toggle = addToLayer<SVToggleButton>(true, "Go");
        toggle->showPrice(c.style, &price);
        EXPECT_FLOAT_EQ(toggle->amountRow->pivotX, c.px);
        EXPECT_FLOAT_EQ(toggle->amountRow->pivotY, c.py);
    }
}

TEST_F(SVButtonTest, TimeCostShowsATimeIconAndTheRoundedValue) {
    auto* button = addToLayer<SVButton>(true, "Go");
    button->setTimeCost("description", 29.6f);
    Layout* row = button->priceLayout.get();
    ASSERT_EQ(row->getNumChildren(), 2);
    EXPECT_EQ(row->getChildAt(0)->getTextureName(), "time");
    auto* value = dynamic_cast<TextField*>(row->getChildAt(1));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getText(), "30");
    EXPECT_FLOAT_EQ(row->alpha, 1.0f);
}

TEST_F(SVButtonTest, UnderlayLookTurnsARedButtonGreenAtTheGivenSize) {
    auto* button = addToLayer<SVButton>(true, "Go");
    button->setRed();
    button->setUnderlayLook(200.0f, 40.0f);
    Sprite* frame = frameOf(button);
    EXPECT_TRUE(button->underlayLook);
    EXPECT_EQ(button->colorStyle, SVButton::kGreen);
    EXPECT_EQ(frame->getTextureName(), "double_sided_underlay");
    EXPECT_EQ(frame->getColor(), 0xa8c4b2);
    EXPECT_FLOAT_EQ(frame->width, 200.0f);
    EXPECT_FLOAT_EQ(frame->height, 40.0f);
    // Blue survives the change of look.
    auto* blue = addToLayer<SVButton>(true, "Go");
    blue->setUnderlayLook(100.0f, 30.0f);
    EXPECT_EQ(frameOf(blue)->getColor(), 0xa8b2c4);
}

TEST_F(SVButtonTest, PulsingLabelSwingsAndSettles) {
    auto* button = addToLayer<SVButton>(true, "Go");
    TextField* label = button->label();
    EXPECT_TRUE(button->setPulsing(true));
    EXPECT_FALSE(button->setPulsing(true));
    frames().run(1.0);
    EXPECT_NEAR(label->scaleX, 1.1f, 1e-3f);
    frames().run(1.0);
    EXPECT_NEAR(label->scaleX, 1.0f, 1e-3f);
    frames().run(1.0);
    EXPECT_NEAR(label->scaleY, 1.1f, 1e-3f) << "it repeats";
    EXPECT_TRUE(button->setPulsing(false));
    frames().run(0.3);
    EXPECT_NEAR(label->scaleX, 1.0f, 1e-3f);
    frames().run(1.0);
    EXPECT_NEAR(label->scaleX, 1.0f, 1e-3f);
}

TEST_F(SVButtonTest, GlowTurnsBehindTheButtonAndFadesAway) {
    auto* button = addToLayer<SVButton>(true, "Go");
    const int32_t syncBefore = syncRandomDrawCount();
    EXPECT_TRUE(button->setGlow(true));
    EXPECT_FALSE(button->setGlow(true));
    Sprite* glow = button->glow.get();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(button->getChildAt(0), glow);
    const float start = glow->rotationZ;
    frames().run(1.0);
    // 30 steps of 1 to 2 degrees.
    EXPECT_GE(glow->rotationZ - start, 29.0f);
    EXPECT_LE(glow->rotationZ - start, 61.0f);
    EXPECT_EQ(syncRandomDrawCount(), syncBefore);
    EXPECT_TRUE(button->setGlow(false));
    EXPECT_EQ(button->glow.get(), nullptr);
    EXPECT_FALSE(button->setGlow(false)) << "a fading glow starts nothing new";
    frames().run(0.5);
    EXPECT_NE(button->getChildAt(0)->getTextureName(), "hero_glow2");
}

TEST_F(SVButtonTest, EmptyCaptionWithoutOneMakesNothing) {
    auto* button = addToLayer<SVButton>(true, "Go");
    const int32_t children = button->getNumChildren();
    button->setCaption("", "description");
    EXPECT_EQ(button->caption.get(), nullptr);
    EXPECT_EQ(button->getNumChildren(), children);
    button->setCaption("Level 3", "description");
    ASSERT_NE(button->caption.get(), nullptr);
    EXPECT_EQ(button->caption->getText(), "Level 3");
    EXPECT_FLOAT_EQ(button->caption->y, -button->caption->getTextHeight(false)) << "right under the button";
}

TEST_F(SVButtonTest, SquareButtonScalesItsIconAndStandsOffAtOnce) {
    struct Case {
        float size, iconScale, want;
    };
    // The icon art is 60 wide.
    for (const Case& c : {Case{30.0f, -1.0f, 0.45f}, Case{60.0f, 0.6f, 0.6f}}) {
        SCOPED_TRACE(c.size);
        auto* square = addToLayer<SVSquareButton>("hero_icon", c.size, c.iconScale);
        EXPECT_EQ(square->getClassName(), "SVSquareButton");
        EXPECT_EQ(square->clickSound, "icon_select_alt.wav");
        ASSERT_NE(square->icon(), nullptr);
        EXPECT_NEAR(square->icon()->scaleX, c.want, 1e-4f);
        EXPECT_LT(square->getChildIndex(square->icon()), square->getChildIndex(square->onLabel()));
        EXPECT_FLOAT_EQ(square->scaleX, 0.9f) << "off at once";
        EXPECT_EQ(square->background()->getColor(), 0x000000);
        EXPECT_FLOAT_EQ(square->background()->alpha, 0.4f);
    }
    auto* square = addToLayer<SVSquareButton>("hero_icon", 30.0f, -1.0f);
    square->turnOn();
    EXPECT_EQ(square->background()->getColor(), 0xFFFFFF);
    frames().run(0.3);
    EXPECT_NEAR(square->scaleX, 1.0f, 1e-3f);
    auto* blank = addToLayer<SVSquareButton>("no_such_icon", 30.0f, -1.0f);
    ASSERT_NE(blank->icon(), nullptr);
    EXPECT_FLOAT_EQ(blank->icon()->scaleX, 1.0f) << "an icon without width keeps its scale";
}

TEST_F(SVButtonTest, ToggleButtonShowsItsUnderlineOnlyWhenOn) {
    auto* toggle = addToLayer<SVToggleButton>(true, "Music");
    EXPECT_EQ(toggle->getClassName(), "SVToggleButton");
    EXPECT_FLOAT_EQ(toggle->width, 80.0f);
    EXPECT_FLOAT_EQ(toggle->alpha, 0.5f);
    EXPECT_FLOAT_EQ(toggle->underline->alpha, 0.0f);
    toggle->turnOn();
    frames().run(0.3);
    EXPECT_FLOAT_EQ(toggle->alpha, 1.0f);
    EXPECT_FLOAT_EQ(toggle->underline->alpha, 1.0f);
    EXPECT_FLOAT_EQ(toggle->underline->width, 0.7f * toggle->width);
    EXPECT_FLOAT_EQ(toggle->underline->height, 3.0f);
    EXPECT_FLOAT_EQ(toggle->amountRow->alpha, 0.0f) << "a text hides the amount";
}

TEST_F(SVButtonTest, ToggleButtonPriceEmptiesBothLabelsAndCentresTheAmount) {
    auto* toggle = addToLayer<SVToggleButton>(false, "Upgrade");
    GameCurrencyAmount price;
    price.setAmount("crystals", 12);
    toggle->showPrice("crystalCurrency", &price);
    Layout* row = toggle->amountRow.get();
    EXPECT_EQ(toggle->getOnText(), "");
    EXPECT_EQ(toggle->getOffText(), "");
    EXPECT_FLOAT_EQ(row->alpha, 1.0f);
    ASSERT_NE(row->getChildByName("crystals"), nullptr);
    EXPECT_NEAR(row->x, (toggle->width - row->width) * 0.5f, 0.01f);
    EXPECT_NEAR(row->y, (toggle->height - row->height) * 0.5f, 0.01f);
}

}  // namespace
}  // namespace keld::testing
