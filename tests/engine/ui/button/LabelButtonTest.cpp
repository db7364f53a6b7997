// Label buttons: the label's place over the background, its boxes from
// layout entries (by data-file version), background alpha and size keys,
// the prompt's placement from "hotkey", the anchoring, setTextf's cut and
// the label style of the normal look.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/component/ChildFactory.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

using LabelButtonKeys = std::vector<std::pair<std::string, std::string>>;

// Records what "hotkey" binds.
class LabelButtonBindingProbe : public LabelButton {
public:
    void setInputAction(const std::string& name) override { boundAction = name; }
    std::string boundAction;
};

class LabelButtonTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        useDataFile("labelButtonV1", "<version>1</version>");
    }

    template <class T = LabelButton>
    T* fromEntry(const LabelButtonKeys& keys, DisplayObject* parent = nullptr) {
        Data entry;
        for (const auto& [key, text] : keys) entry.child(key).setText(text);
        T* button = parent ? add<T>(parent) : addToLayer<T>();
        button->setProperties(entry);
        return button;
    }
};

TEST_F(LabelButtonTest, ConstructedWithItsLabelAndRegisteredAsButton) {
    auto* button = addToLayer<LabelButton>();
    EXPECT_EQ(button->getClassName(), "LabelButton");
    EXPECT_EQ(button->kindCode, 2);
    EXPECT_TRUE(button->isLabelButton());
    ASSERT_NE(button->label(), nullptr);
    EXPECT_EQ(button->getChildById(UIComponent::kLabelId), button->label());
    EXPECT_EQ(button->label()->alignX, 6);
    EXPECT_EQ(button->getChildIndex(button->label()), button->getNumChildren() - 1);
    DisplayObject* built = createChildOfType("button");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getClassName(), "LabelButton");
    built->destroy(false);
}

TEST_F(LabelButtonTest, LabelYFollowsBothAlignmentTables) {
    // H 40, box 20, text 10.
    struct Row {
        int32_t alignment, code;
        float y;
    };
    const Row rows[] = {
        {0, 6, 25}, {0, 0, 20}, {0, 1, 30},  {1, 6, -5}, {1, 0, -10},
        {1, 1, 0},  {6, 6, 10}, {6, 0, 5},   {6, 1, 15}, {9, 2, 15},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(labelButtonLabelY(row.alignment, row.code, 40, 20, 10), row.y)
            << row.alignment << "/" << row.code;
    }
}

TEST_F(LabelButtonTest, LayoutLabelCentresOrLeftAlignsWithOffsets) {
    auto* button = makeButton<LabelButton>(0, 0, 100, 40);
    button->setText("Go");
    TextField* text = button->label();
    // fitLabelWidth: the box is the button's width.
    EXPECT_FLOAT_EQ(text->width, 100);
    EXPECT_FLOAT_EQ(text->x, 0);
    button->labelOffsetX = 3;
    button->labelOffsetY = 2;
    button->fitLabelWidth = false;
    text->width = 60;
    button->layoutLabel();
    EXPECT_FLOAT_EQ(text->x, 23);
    EXPECT_FLOAT_EQ(text->y, (40 - text->height) * 0.5f + 2);
    button->setLabelAlignment(2);
    EXPECT_FLOAT_EQ(text->x, 3);
}

TEST_F(LabelButtonTest, BackslashNInTheTextMakesTwoLines) {
    LabelButton* button = fromEntry({{"w", "100"}, {"h", "40"}, {"lbl_t", "two\\nlines"}});
    EXPECT_EQ(button->getText(), "two\nlines");
    EXPECT_EQ(button->label()->getStringProperty("sdkText"), "two\nlines");
    EXPECT_EQ(button->label()->textLayout.lineCount(), 2);
}

TEST_F(LabelButtonTest, LabelBoxesAgainstTheBackground) {
    struct Row {
        const char* value;
        float width, height;
    };
    const Row rows[] = {{"-8,-8", 92, 32}, {"-0.1", 90, 40}, {"0,0", 100, 40}, {" 0.5 , 10", 150, 50}};
    for (const Row& row : rows) {
        LabelButton* button = fromEntry({{"w", "100"}, {"h", "40"}, {"lbl_t", "ok"}, {"lbl_wh", row.value}});
        EXPECT_FALSE(button->fitLabelWidth) << row.value;
        EXPECT_FLOAT_EQ(button->label()->width * button->label()->scaleX, row.width) << row.value;
        EXPECT_FLOAT_EQ(button->label()->height, row.height) << row.value;
    }
    // Not above 0 one way: unchanged, still fitting the width.
    LabelButton* button = fromEntry({{"w", "100"}, {"h", "40"}, {"lbl_t", "ok"}, {"lbl_wh", "-200"}});
    EXPECT_TRUE(button->fitLabelWidth);
    EXPECT_FLOAT_EQ(button->label()->width, 100);
}

TEST_F(LabelButtonTest, WithoutABoxTheDataFileVersionDecides) {
    LabelButton* old = fromEntry({{"w", "100"}, {"h", "40"}, {"lbl_t", "ok"}});
    EXPECT_TRUE(old->fitLabelWidth);
    EXPECT_FALSE(old->label()->fitRemembered);
    useDataFile("labelButtonV2", "<version>2</version>");
    LabelButton* fixed = fromEntry({{"w", "100"}, {"h", "40"}, {"lbl_t", "ok"}});
    EXPECT_FALSE(fixed->fitLabelWidth);
    EXPECT_TRUE(fixed->label()->fitRemembered);
    EXPECT_FLOAT_EQ(fixed->label()->width, 100);
    EXPECT_FLOAT_EQ(fixed->label()->height, 40);
}

TEST_F(LabelButtonTest, AlphaSizeAndColourKeys) {
    LabelButton* split = fromEntry({{"w", "100"}, {"h", "40"}, {"a", "1,0.5"}});
    EXPECT_FLOAT_EQ(split->background()->alpha, 0.5f);
    LabelButton* prefixed = fromEntry({{"w", "100"}, {"h", "40"}, {"a", "bg0.3"}});
    EXPECT_FLOAT_EQ(prefixed->background()->alpha, 0.3f);
    EXPECT_FLOAT_EQ(prefixed->alpha, 1.0f);

    LabelButton* coloured = fromEntry({{"w", "30"}, {"h", "20"}, {"color", "0, 255,0"}});
    EXPECT_EQ(coloured->background()->getColor(), 0x00FF00);
    EXPECT_FLOAT_EQ(coloured->width, 30);
    EXPECT_FLOAT_EQ(coloured->height, 20);
    // The button's own quad draws nothing.
    EXPECT_TRUE(coloured->getTextureName().empty());
    EXPECT_FALSE(coloured->isUntextured());
}

TEST_F(LabelButtonTest, SizeBalanceRefitsTheBackgroundsAspect) {
    addTexture("wide.png", 40, 20);
    struct Row {
        const char* balance;
        float width, height;
    };
    // 40 x 20 asked to be 80 x 80: filling 160 x 80, fitting 80 x 40.
    const Row rows[] = {{"Maximum", 160, 80}, {"1", 160, 80}, {"0", 80, 80}, {"min", 80, 40}};
    for (const Row& row : rows) {
        LabelButton* button =
            fromEntry({{"texture", "wide.png"}, {"w", "80"}, {"h", "80"}, {"wh_balance", row.balance}});
        EXPECT_FLOAT_EQ(button->background()->width, row.width) << row.balance;
        EXPECT_FLOAT_EQ(button->background()->height, row.height) << row.balance;
    }
}

TEST_F(LabelButtonTest, HotkeyPlacesThePromptAndBindsItsAction) {
    auto* button = fromEntry<LabelButtonBindingProbe>({{"hotkey", "R,b,4,-2,GenericConfirm"}});
    EXPECT_EQ(button->promptAlignH, 3);
    EXPECT_EQ(button->promptAlignV, 1);
    EXPECT_FLOAT_EQ(button->promptOffsetX, 4);
    EXPECT_FLOAT_EQ(button->promptOffsetY, -2);
    EXPECT_EQ(button->boundAction, "GenericConfirm");
    auto* word = fromEntry<LabelButtonBindingProbe>({{"hotkey", "right,t"}});
    EXPECT_EQ(word->promptAlignH, 3);  // the Button's own default, untouched
    EXPECT_EQ(word->promptAlignV, 0);
    EXPECT_TRUE(word->boundAction.empty());
    LabelButton* bound = fromEntry({{"hotkey", "c,c,0,0,GenericConfirm"}});
    EXPECT_EQ(bound->getInputAction(), "GenericConfirm");
    EXPECT_EQ(bound->promptAlignH, 6);
    EXPECT_EQ(bound->promptAlignV, 6);
    auto* left = fromEntry<LabelButtonBindingProbe>({{"hotkey", "l"}});
    EXPECT_EQ(left->promptAlignH, 2);
    EXPECT_EQ(left->promptAlignV, 1);
}

TEST_F(LabelButtonTest, RefNamingItselfAlignsToTheParent) {
    auto* panel = addToLayer<UIComponent>();
    panel->setSize(200, 100);
    auto* sibling = add<UIComponent>(panel);
    sibling->setName("other");
    sibling->setSize(10, 10);
    sibling->setPosition(50, 50, 0);
    Data entry;
    entry.child("name").setText("self");
    entry.child("w").setText("20");
    entry.child("h").setText("10");
    entry.child("ori").setText("3");
    entry.child("ref").setText("self");
    auto* button = add<LabelButton>(panel);
    button->setName("self");
    button->setProperties(entry);
    auto* byParent = add<LabelButton>(panel);
    entry.child("ref").setText("nobody");
    byParent->setProperties(entry);
    EXPECT_FLOAT_EQ(button->x, byParent->x);
    EXPECT_FLOAT_EQ(button->y, byParent->y);
    auto* bySibling = add<LabelButton>(panel);
    entry.child("ref").setText("other");
    bySibling->setProperties(entry);
    EXPECT_TRUE(bySibling->x != button->x || bySibling->y != button->y);
}

TEST_F(LabelButtonTest, SetTextfCutsBeforeAWholeCharacter) {
    auto* button = addToLayer<LabelButton>();
    std::string accents;
    for (int i = 0; i < 1500; ++i) accents += "\xC3\xA9";
    button->setTextf("%s", accents.c_str());
    EXPECT_EQ(button->getText().size(), 2046u);
    std::string ascii(3000, 'a');
    button->setTextf("%s", ascii.c_str());
    EXPECT_EQ(button->getText().size(), 2047u);
    button->setTextf("%d-%s", 7, "x");
    EXPECT_EQ(button->getText(), "7-x");
}

TEST_F(LabelButtonTest, LabelStyleFollowsTheChildSettersAndTheNormalLook) {
    auto* button = makeButton<LabelButton>(0, 0, 100, 40);
    struct Step {
        bool label;
        const char* style;
        int32_t size;
        const char* expected;
    };
    const Step steps[] = {
        {false, "shiny", 0, "shiny"}, {false, "", 0, "shiny"}, {false, "Arial.ttf", 12, ""},
        {true, "calm", 0, "calm"},    {true, "calm", 10, ""},  {true, "", 0, ""},
    };
    for (const Step& step : steps) {
        if (step.label) {
            button->setChildLabel(UIComponent::kLabelId, 5, step.style, step.size, -1);
        } else {
            button->setChildText(UIComponent::kLabelId, "t", step.style, step.size, -1);
        }
        EXPECT_EQ(button->labelStyle, step.expected) << step.style << " " << step.size;
    }
    // Other ids leave it alone.
    button->labelStyle = "kept";
    button->setChildText(UIComponent::kBackgroundId, "t", "other", 0, -1);
    EXPECT_EQ(button->labelStyle, "kept");
}

}  // namespace
}  // namespace keld::testing
