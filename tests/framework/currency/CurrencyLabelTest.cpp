// Amounts and wallets written into a UI container as label boxes: the boxes
// made, their names and order, icons, texts, and the font, size and colour
// their label fields were given. Read from the tree, never from pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string/Strings.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/LabelBox.h"
#include "framework/currency/GameCurrency.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class CurrencyLabelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addTexture("command_points", 16, 12);
        addTexture("crystal", 10, 8);
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999)->group = 10;
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0)->group = 9;
        container = addToLayer<UIComponent>();
        // Two old children the writing replaces.
        add<Sprite>(container);
        add<Sprite>(container);
    }
    void TearDown() override {
        GameCurrency::resetModule();
        UiTest::TearDown();
    }

    // Writes the amount with font size 12 and colour 0x123456.
    void write(const GameCurrencyAmount& amount, std::string font = "Arial.ttf", bool showZero = false,
               bool showIcons = true, const std::string& prefix = "", int32_t group = -1) {
        amount.writeToLabel(container, font, 12, 0x123456, showZero, showIcons, prefix, 0.0f, 0.0f, 5.0f, group);
    }
    std::vector<std::string> boxNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < container->getNumChildren(); ++i) names.push_back(container->getChildAt(i)->getName());
        return names;
    }
    LabelBox* box(int32_t index) const {
        DisplayObject* child = container->getChildAt(index);
        return child && child->isLabelBox() ? static_cast<LabelBox*>(child) : nullptr;
    }
    static GameCurrencyAmount amountOf(int64_t gold, int64_t crystals = -1) {
        GameCurrencyAmount a;
        if (gold >= 0) a.setAmount("gold", gold);
        if (crystals >= 0) a.setAmount("crystals", crystals);
        return a;
    }

    UIComponent* container = nullptr;
};

TEST_F(CurrencyLabelTest, OneBoxPerCurrencyWithIconAndGroupedNumber) {
    std::string font;
    const GameCurrencyAmount million = amountOf(1000000);
    million.writeToLabel(container, font, 12, 0x123456, false, true, "", 0.0f, 0.0f, 5.0f, -1);
    EXPECT_EQ(font, "Arial.ttf");  // written back
    ASSERT_EQ(boxNames(), (std::vector<std::string>{"gold"}));
    LabelBox* gold = box(0);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->icon()->getTextureName(), "command_points");
    EXPECT_FLOAT_EQ(gold->icon()->width, 16);
    EXPECT_FLOAT_EQ(gold->icon()->height, 12);
    TextField* text = gold->label();
    EXPECT_EQ(text->getText(), "1,000,000");
    EXPECT_EQ(text->fontName, "Arial.ttf");
    EXPECT_EQ(text->fontSize, 12);
    EXPECT_EQ(text->getColor(), 0x123456);
    EXPECT_FALSE(text->wordWrap);
    EXPECT_TRUE(gold->autoSize);
    EXPECT_FLOAT_EQ(gold->paddingLeft, 0);
    EXPECT_FLOAT_EQ(gold->paddingTop, 0);
    EXPECT_FLOAT_EQ(gold->iconSpacing, 5);

    write(million, "Arial.ttf", false, true, "+");
    ASSERT_NE(box(0), nullptr);
    EXPECT_EQ(box(0)->label()->getText(), "+1,000,000");
    GameCurrency::thousandsSeparators = false;
    write(million);
    EXPECT_EQ(box(0)->label()->getText(), "1000000");
}

TEST_F(CurrencyLabelTest, TheLabelComesFirst) {
    GameCurrencyAmount cost = amountOf(5);
    cost.label = "Cost";
    write(cost);
    ASSERT_EQ(boxNames(), (std::vector<std::string>{"name", "gold"}));
    EXPECT_EQ(box(0)->label()->getText(), "Cost");
    EXPECT_EQ(box(0)->label()->fontSize, 12);
    EXPECT_EQ(box(1)->label()->getText(), "5");
}

TEST_F(CurrencyLabelTest, ZeroesGroupsAndRegistrationOrder) {
    struct Row {
        const char* what;
        bool showZero;
        int32_t group;
        std::vector<std::string> boxes;
    };
    const Row rows[] = {
        {"show zero off", false, -1, {"crystals"}},
        {"show zero on", true, -1, {"gold", "crystals"}},
        {"show zero on, group 10", true, 10, {"gold"}},
        {"group 9", false, 9, {"crystals"}},
    };
    // Crystals come first by name, gold first by registration.
    GameCurrencyAmount a = amountOf(-1, 3);
    a.setAmount("gold", 0);
    a.setAmount("unregistered", 8);
    for (const Row& row : rows) {
        write(a, "Arial.ttf", row.showZero, true, "", row.group);
        EXPECT_EQ(boxNames(), row.boxes) << row.what;
    }
}

TEST_F(CurrencyLabelTest, WithoutIconsTheDisplayNameIsPluralised) {
    write(amountOf(-1, 3), "Arial.ttf", false, false);
    ASSERT_EQ(boxNames(), (std::vector<std::string>{"crystals"}));
    EXPECT_EQ(box(0)->icon()->getTextureName(), "");
    EXPECT_EQ(box(0)->label()->getText(), pluralize("Crystals", 3, true));
    write(amountOf(-1, 1), "Arial.ttf", false, false);
    EXPECT_EQ(box(0)->label()->getText(), pluralize("Crystals", 1, true));
    write(amountOf(-1, 1234), "Arial.ttf", false, false);
    EXPECT_EQ(box(0)->label()->getText(), pluralize("Crystals", 1234, true, true));
}

TEST_F(CurrencyLabelTest, OnlyATrueTypeFontTakesTheSizeAndColour) {
    GameCurrencyAmount cost = amountOf(5);
    cost.label = "Cost";
    write(cost, "Bold");
    ASSERT_EQ(container->getNumChildren(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        TextField* text = box(i)->label();
        EXPECT_EQ(text->fontName, "Arial.ttf") << i;  // "Bold" taken as a style name
        EXPECT_EQ(text->fontSize, 6) << i;
        EXPECT_NE(text->getColor(), 0x123456) << i;
    }
}

TEST_F(CurrencyLabelTest, TheWalletOrTheOwnCounters) {
    GameCurrency::setAmount("crystals", 7, GameCurrency::OWN_COUNTER);
    std::string font;
    GameCurrency::writeWalletToLabel(container, font, 12, -1, false, true, "", 0.0f, 0.0f, 5.0f, -1);
    EXPECT_EQ(font, "Arial.ttf");
    ASSERT_EQ(boxNames(), (std::vector<std::string>{"crystals"}));
    EXPECT_EQ(box(0)->label()->getText(), "7");
    GameCurrency::writeWalletToLabel(container, font, 12, -1, true, true, "", 0.0f, 0.0f, 5.0f, -1);
    EXPECT_EQ(boxNames(), (std::vector<std::string>{"gold", "crystals"}));
    GameCurrency::writeWalletToLabel(container, font, 12, -1, true, true, "", 0.0f, 0.0f, 5.0f, 10);
    EXPECT_EQ(boxNames(), (std::vector<std::string>{"gold"}));

    GameCurrencyAmount wallet = amountOf(40);
    wallet.label = "Team";
    GameCurrency::setWallet(2, &wallet);
    GameCurrency::getWallet(2)->label = "Team";
    GameCurrency::setCurrentWallet(2);
    GameCurrency::writeWalletToLabel(container, font, 12, -1, false, true, "", 0.0f, 0.0f, 5.0f, -1);
    ASSERT_EQ(boxNames(), (std::vector<std::string>{"name", "gold"}));
    EXPECT_EQ(box(1)->label()->getText(), "40");
}

}  // namespace
}  // namespace keld::testing
