// A component configured from one layout entry: each key's reading, the
// order the keys are read in, the steps that act without their key, and the
// display list's attribute hook leading to the same reading.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using EntryKeys = std::vector<std::pair<std::string, std::string>>;

Data propertyEntry(const EntryKeys& keys) {
    Data entry;
    for (const auto& [key, value] : keys) entry.child(key).setText(value);
    return entry;
}

class ComponentPropertiesTest : public UiTest {
protected:
    UIComponent* configured(const EntryKeys& keys, float w = 0.0f, float h = 0.0f) {
        auto* component = make<UIComponent>();
        component->setDimensions(w, h);
        component->setProperties(propertyEntry(keys));
        return component;
    }
};

TEST_F(ComponentPropertiesTest, ScaleYFollowsScaleXUnlessGiven) {
    struct Row {
        EntryKeys keys;
        float scaleX, scaleY;
    } rows[] = {
        {{{"sx", "2"}}, 2, 2},
        {{{"sx", "2"}, {"sy", "1"}}, 2, 1},
        // Neither: scale y takes the scale x the component had.
        {{}, 3, 3},
        {{{"sy", "0.5"}}, 3, 0.5f},
    };
    for (const Row& row : rows) {
        auto* component = make<UIComponent>();
        component->setScale(3, 5, 1);
        component->setProperties(propertyEntry(row.keys));
        EXPECT_FLOAT_EQ(component->scaleX, row.scaleX) << row.keys.size();
        EXPECT_FLOAT_EQ(component->scaleY, row.scaleY) << row.keys.size();
    }
    // Read from the text of "sx", scale y takes its entrance too.
    auto* growing = make<UIComponent>();
    growing->setProperties(propertyEntry({{"sx", "2{1"}}));
    ASSERT_EQ(growing->transitions.size(), 2u);
    EXPECT_EQ(growing->transitions[1].show->kind(), LayoutValueKind::kScaleY);
    EXPECT_FLOAT_EQ(growing->transitions[1].show->startValue(), 1);
}

TEST_F(ComponentPropertiesTest, PivotsAreSharesOfTheSizeFromZeroToOne) {
    struct Row {
        const char* rx;
        float pivotX;
    } rows[] = {{"0.5", 100}, {"1", 200}, {"1.5", 1.5f}, {"-0.5", -0.5f}, {"0", 0}};
    for (const Row& row : rows) {
        UIComponent* component = configured({{"rx", row.rx}, {"ry", "0.5"}}, 200, 40);
        EXPECT_FLOAT_EQ(component->pivotX, row.pivotX) << row.rx;
        EXPECT_FLOAT_EQ(component->pivotY, 20) << row.rx;
        EXPECT_TRUE(component->flags & kFlagPivot) << row.rx;
    }
    auto* cleared = make<UIComponent>();
    cleared->setDimensions(200, 40);
    cleared->setPivot(7, 7, 0);
    cleared->setProperties(propertyEntry({{"rx", "0"}, {"ry", "0"}}));
    EXPECT_FALSE(cleared->flags & kFlagPivot);
}

TEST_F(ComponentPropertiesTest, SizesWithBalanceAndTheBaseEntry) {
    struct Row {
        EntryKeys keys;
        float startW, startH;
        float width, height;
    } rows[] = {
        {{{"w", "300"}, {"h", "100"}, {"wh_balance", "0"}}, 100, 50, 300, 100},
        {{{"w", "300"}, {"h", "100"}, {"wh_balance", "Min"}}, 100, 50, 200, 100},
        {{{"w", "300"}, {"h", "100"}, {"wh_balance", "MaxFill"}}, 100, 50, 300, 150},
        {{{"w", "300"}, {"h", "100"}, {"wh_balance", "1"}}, 100, 50, 300, 150},
        // An empty text is no size.
        {{{"w", ""}, {"h", "100"}}, 100, 50, 100, 100},
        // The bounds (the rig's whole 480 x 320 screen) for a base of no size.
        {{{"type", "base"}}, 0, 0, 480, 320},
        {{{"type", "base"}, {"w", "0"}, {"h", "0"}}, 0, 0, 480, 320},
        {{{"type", "base"}, {"w", "10"}}, 0, 0, 10, 0},
        {{{"type", "Base"}}, 0, 0, 0, 0},
        // "sdkscene" alone is no scene object: the size step runs.
        {{{"sdkscene", "rows"}, {"w", "30"}, {"h", "20"}}, 0, 0, 30, 20},
    };
    for (const Row& row : rows) {
        UIComponent* component = configured(row.keys, row.startW, row.startH);
        EXPECT_FLOAT_EQ(component->width, row.width) << row.keys.front().first << " " << row.keys.back().second;
        EXPECT_FLOAT_EQ(component->height, row.height) << row.keys.front().first << " " << row.keys.back().second;
    }
}

TEST_F(ComponentPropertiesTest, ColoursAndTextures) {
    addTexture("sheet", 64, 32);
    UIComponent* flat = configured({{"color", "255, 0, 0"}}, 10, 10);
    EXPECT_EQ(flat->getColor(), 0xFF0000);
    EXPECT_TRUE(flat->isUntextured());
    // Fewer than three parts change only their bytes.
    UIComponent* partial = configured({{"color", "255,128"}}, 10, 10);
    EXPECT_EQ(partial->getColor(), 0xFF80FF);
    EXPECT_FALSE(partial->isUntextured());

    UIComponent* textured = configured({{"texture", "sheet"}});
    textured->setColorHex(0x102030);
    textured->setProperties(propertyEntry({{"color", "255,128"}}));
    EXPECT_EQ(textured->getColor(), 0xFF8030);
    EXPECT_FALSE(textured->isUntextured());
    EXPECT_EQ(textured->getTextureName(), "sheet");
    // Three parts keep a textured sprite textured.
    textured->setProperties(propertyEntry({{"color", "1,2,3"}}));
    EXPECT_EQ(textured->getColor(), 0x010203);
    EXPECT_FALSE(textured->isUntextured());

    // Rows times columns frames, the natural size of a frame.
    UIComponent* grid = configured({{"texture", "sheet"}, {"texture_num_rows", "2"}, {"texture_num_cols", "4"}});
    EXPECT_EQ(grid->frameCount, 8);
    EXPECT_EQ(grid->frameRows, 2);
    EXPECT_EQ(grid->frameColumns, 4);
    EXPECT_EQ(grid->animationFrameCount, 8);
    UIComponent* one = configured({{"texture", "sheet"}, {"texture_num_frames", "1"}, {"9h", "4"}});
    EXPECT_EQ(one->frameCount, 1);
    EXPECT_EQ(one->frameColumns, 1);
    EXPECT_FLOAT_EQ(one->width, 64);
    EXPECT_TRUE(one->isNineSlice());
    UIComponent* tiled = configured({{"texture", "sheet"}, {"texture_tile", "1"}});
    EXPECT_TRUE(tiled->isTiled());
    // Rows and columns past int32 are held at its ends, not undefined.
    UIComponent* huge =
        configured({{"texture", "sheet"}, {"texture_num_rows", "3000000000"}, {"texture_num_cols", "3"}});
    EXPECT_EQ(huge->frameCount, 2147483647);
    EXPECT_EQ(huge->frameRows, 2147483647);
}

TEST_F(ComponentPropertiesTest, AnchoringToTheParentOrANamedSibling) {
    auto* panel = addToLayer<UIComponent>();
    panel->setDimensions(200, 100);
    auto* left = add<UIComponent>(panel);
    left->setName("left");
    left->setDimensions(50, 20);
    left->setPosition(10, 10, 0);

    auto* loose = make<UIComponent>();
    loose->setDimensions(20, 20);
    loose->setProperties(propertyEntry({{"ori", "6"}, {"x", "3"}}));
    EXPECT_FLOAT_EQ(loose->x, 3);
    EXPECT_EQ(loose->alignTarget.get(), nullptr);

    // Code 2: the top right corner, inside; x and y are the offsets. A
    // "ref" naming the component itself means the parent.
    auto* onParent = add<UIComponent>(panel);
    onParent->setName("corner");
    onParent->setDimensions(20, 20);
    onParent->setProperties(propertyEntry({{"ori", "2"}, {"ref", "corner"}, {"x", "-4"}, {"y", "-1"}}));
    EXPECT_EQ(onParent->alignTarget.get(), panel);
    EXPECT_FLOAT_EQ(onParent->x, 200 - 20 - 4);
    EXPECT_FLOAT_EQ(onParent->y, 100 - 20 - 1);

    auto* onSibling = add<UIComponent>(panel);
    onSibling->setDimensions(20, 20);
    onSibling->setProperties(propertyEntry({{"ori", "12"}, {"ref", "left"}}));
    EXPECT_EQ(onSibling->alignTarget.get(), left);

    auto* unknown = add<UIComponent>(panel);
    unknown->setProperties(propertyEntry({{"ori", "2"}, {"ref", "nobody"}}));
    EXPECT_EQ(unknown->alignTarget.get(), panel);
}

TEST_F(ComponentPropertiesTest, TypeSpriteObjectTypeAlphaPositionAndRotation) {
    EXPECT_TRUE(configured({{"type", "Sprite"}})->isEnabled());
    EXPECT_FALSE(configured({{"type", "sprite"}})->isEnabled());

    EXPECT_EQ(configured({{"otype", "3e10"}})->objectType, 0);
    EXPECT_EQ(configured({{"otype", "12.9"}})->objectType, 12);

    UIComponent* placed = configured({{"a", "0.5"}, {"x", "0.5"}, {"y", "20{0"}, {"r", "45"}});
    EXPECT_FLOAT_EQ(placed->alpha, 0.5f);
    // Layout values: half the bounds' width.
    EXPECT_FLOAT_EQ(placed->x, 240);
    EXPECT_FLOAT_EQ(placed->y, 20);
    EXPECT_FLOAT_EQ(placed->rotationZ, 45);
    // The entrance of y is kept to play when shown.
    ASSERT_EQ(placed->transitions.size(), 1u);
    EXPECT_FLOAT_EQ(placed->transitions[0].show->startValue(), 0);
    EXPECT_FLOAT_EQ(placed->transitions[0].show->endValue(), 20);

    // Present keys only: a second entry leaves the rest.
    placed->setProperties(propertyEntry({{"x", "7"}, {"r", ""}}));
    EXPECT_FLOAT_EQ(placed->x, 7);
    EXPECT_FLOAT_EQ(placed->y, 20);
    EXPECT_FLOAT_EQ(placed->alpha, 0.5f);
    EXPECT_FLOAT_EQ(placed->rotationZ, 45);
}

// A widget's reading: its base's first, then its own keys.
class ReadingWidget : public UIComponent {
public:
    void setProperties(const Data& entry) override {
        UIComponent::setProperties(entry);
        if (const std::string* text = entry.findText("caption")) caption = *text;
    }
    std::string caption;
};

TEST_F(ComponentPropertiesTest, TheAttributeHookIsTheSameReading) {
    auto* widget = make<ReadingWidget>();
    // Keys of the sprite's own attribute reading stay unread.
    widget->applyAttributes(propertyEntry({{"x", "0.25"}, {"caption", "Go"}, {"width", "99"}, {"alpha", "0.1"}}));
    EXPECT_FLOAT_EQ(widget->x, 120);
    EXPECT_EQ(widget->caption, "Go");
    EXPECT_FLOAT_EQ(widget->width, 0);
    EXPECT_FLOAT_EQ(widget->alpha, 1);
}

}  // namespace
}  // namespace keld::testing
