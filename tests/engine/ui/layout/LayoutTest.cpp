// Layouts as components: construction, the keys of layout documents and the
// "layout" child type, the child list kept in step with the arrangement
// order, spacers and the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/DisplayKinds.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/layout/LayoutTestSupport.h"

namespace keld::testing {
namespace {

class LayoutComponentTest : public LayoutTest {
protected:
    static Data layoutEntry(const std::string& attributes) {
        Data entry;
        EXPECT_TRUE(entry.parseMarkup("<e " + attributes + "/>")) << attributes;
        return entry;
    }
};

TEST_F(LayoutComponentTest, ConstructionDefaults) {
    Layout* column = layoutOf(0, 5, 10);
    EXPECT_EQ(column->getClassName(), "Layout");
    EXPECT_EQ(column->kindCode, DisplayKind::kLayout);
    EXPECT_TRUE(column->isLayout());
    EXPECT_FALSE(make<UIComponent>()->isLayout());
    EXPECT_FLOAT_EQ(column->margin, 5);
    EXPECT_FLOAT_EQ(column->spacing, 10);
    EXPECT_EQ(column->alignment, Layout::kAlignLeft);
    EXPECT_EQ(layoutOf(1, 0, 0)->alignment, Layout::kAlignBottom);
    EXPECT_EQ(column->order, Layout::kOrderNormal);
    EXPECT_FLOAT_EQ(column->maxWidth, -1);
    EXPECT_FLOAT_EQ(column->maxHeight, -1);
    EXPECT_EQ(column->autoArrange, 1);
    EXPECT_EQ(column->focusItems, 0);
    ASSERT_NE(column->focusManagerOfLayout(), nullptr);
    EXPECT_EQ(column->getFocusManager(), column->focusManagerOfLayout());
    EXPECT_EQ(column->focusManagerOfLayout()->root(), column);
}

TEST_F(LayoutComponentTest, DocumentKeys) {
    struct Row {
        const char* attributes;
        int32_t alignment;
    } rows[] = {
        {R"(align="Bottom")", Layout::kAlignBottom},
        {R"(align="middle")", Layout::kAlignRight},
        {R"(align="c")", Layout::kAlignCentre},
        {R"(align="Top")", Layout::kAlignTop},
        {R"(align="left")", Layout::kAlignLeft},
        {R"(align="")", Layout::kAlignRight},
    };
    for (const Row& row : rows) {
        Layout* layout = layoutOf(0, 0, 0);
        layout->alignment = Layout::kAlignRight;
        layout->setProperties(layoutEntry(row.attributes));
        EXPECT_EQ(layout->alignment, row.alignment) << row.attributes;
    }

    Layout* layout = layoutOf(0, 0, 0);
    layout->setProperties(layoutEntry(R"(w="120" h="30" sp="4" margin="3" rows="2" cols="5" list_dirV="0" )"
                                      R"(enabled="0")"));
    EXPECT_FLOAT_EQ(layout->minWidth, 120);
    EXPECT_FLOAT_EQ(layout->minHeight, 30);
    EXPECT_FLOAT_EQ(layout->spacing, 4);
    EXPECT_FLOAT_EQ(layout->margin, 3);
    EXPECT_EQ(layout->rows, 2);
    EXPECT_EQ(layout->cols, 5);
    EXPECT_EQ(layout->direction, 1);
    EXPECT_FALSE(layout->isEnabled());
    // "list_dirV" other than 0, or none, is vertical.
    layout->setProperties(layoutEntry(R"(list_dirV="1")"));
    EXPECT_EQ(layout->direction, 0);
    layout->direction = 1;
    layout->setProperties(layoutEntry(R"(sp="2")"));
    EXPECT_EQ(layout->direction, 0);
    // A document's spaces and sizes are held within the limit.
    layout->setProperties(layoutEntry(R"(sp="50000000" margin="-50000000")"));
    EXPECT_FLOAT_EQ(layout->spacing, Layout::kDocumentValueLimit);
    EXPECT_FLOAT_EQ(layout->margin, -Layout::kDocumentValueLimit);
}

TEST_F(LayoutComponentTest, IconsFromADocument) {
    addTexture("layout_icon.png", 8, 6);
    const struct {
        const char* attributes;
        int32_t count;
    } rows[] = {
        {R"(icon="layout_icon.png")", 1},
        {R"(icon="layout_icon.png" iconNum="3")", 3},
        {R"(icon="layout_icon.png" iconNum="0")", 0},
        {R"(icon="layout_icon.png" iconNum="100000")", Layout::kMaxDocumentIcons},
    };
    for (const auto& row : rows) {
        Layout* layout = layoutOf(1, 0, 2);
        layout->setProperties(layoutEntry(row.attributes));
        ASSERT_EQ(layout->getNumChildren(), row.count) << row.attributes;
        if (row.count < 2) continue;
        EXPECT_EQ(layout->getChildAt(1)->getTextureName(), "layout_icon.png");
        // Without "list_dirV" a column: 6 high and 2 apart.
        EXPECT_FLOAT_EQ(layout->getChildAt(1)->y, 8) << row.attributes;
    }
}

TEST_F(LayoutComponentTest, TheLayoutChildType) {
    DisplayObject* made = createChildOfType("layout");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isLayout());
    auto* plain = static_cast<Layout*>(made);
    EXPECT_EQ(plain->direction, 0);
    EXPECT_FLOAT_EQ(plain->margin, 0);
    EXPECT_FLOAT_EQ(plain->spacing, 0);
    delete made;

    // Made by the builder: horizontal by "list_dirV" 0, yet aligned 2 from
    // its making as a column, so its children sit at the bottom of their cells.
    Data description;
    ASSERT_TRUE(description.parseMarkup(R"(<d><self type="base"/><row type="layout" list_dirV="0" sp="5"/></d>)"));
    UIComponent* root = buildComponent(description, layer, nullptr, true);
    ASSERT_NE(root, nullptr);
    DisplayObject* built = root->getChildByName("row");
    ASSERT_NE(built, nullptr);
    ASSERT_TRUE(built->isLayout());
    auto* row = static_cast<Layout*>(built);
    EXPECT_EQ(row->direction, 1);
    EXPECT_EQ(row->alignment, Layout::kAlignLeft);
    std::vector<Fill*> c = fillsIn(row, {{10, 10}, {10, 30}});
    EXPECT_FLOAT_EQ(c[0]->x, 0);
    EXPECT_FLOAT_EQ(c[1]->x, 15);
    EXPECT_FLOAT_EQ(c[0]->y, 0);
    EXPECT_FLOAT_EQ(c[1]->y, 0);
    EXPECT_FLOAT_EQ(row->height, 30);
}

TEST_F(LayoutComponentTest, TheArrangementOrderFollowsTheChildList) {
    Layout* layout = layoutOf(1, 0, 0);
    std::vector<Fill*> c = fillsIn(layout, {{10, 10}, {20, 10}, {30, 10}});
    EXPECT_EQ(layout->arrangementOrder(), (std::vector<DisplayObject*>{c[0], c[1], c[2]}));
    EXPECT_FLOAT_EQ(c[2]->x, 30);

    // Moved in the child list: arranged in the new order.
    layout->setChildIndex(c[2], 0);
    EXPECT_EQ(layout->arrangementOrder(), (std::vector<DisplayObject*>{c[2], c[0], c[1]}));
    EXPECT_FLOAT_EQ(c[2]->x, 0);
    EXPECT_FLOAT_EQ(c[0]->x, 30);

    // From another parent, inserted at the index.
    auto* other = addToLayer<UIComponent>();
    auto* moved = add<Fill>(other, 0, 5, 10, 1.0f);
    layout->addChildAt(moved, 1);
    EXPECT_EQ(moved->parent, layout);
    EXPECT_EQ(layout->getChildIndex(moved), 1);
    EXPECT_EQ(layout->arrangementOrder(), (std::vector<DisplayObject*>{c[2], moved, c[0], c[1]}));
    EXPECT_FLOAT_EQ(c[0]->x, 35);

    // Taken out by index or by another parent.
    layout->removeChildAt(1);
    EXPECT_EQ(moved->parent, nullptr);
    EXPECT_EQ(layout->arrangementOrder(), (std::vector<DisplayObject*>{c[2], c[0], c[1]}));
    EXPECT_FLOAT_EQ(c[0]->x, 30);
    other->addChild(c[0]);
    EXPECT_EQ(layout->arrangementOrder(), (std::vector<DisplayObject*>{c[2], c[1]}));
    EXPECT_FLOAT_EQ(c[1]->x, 30);
    EXPECT_FLOAT_EQ(layout->width, 50);

    // Without the child order the layout's own order rules.
    layout->useChildOrder = 0;
    layout->insertInOrder(c[1], 0);
    layout->arrange();
    EXPECT_FLOAT_EQ(c[1]->x, 0);
    EXPECT_FLOAT_EQ(c[2]->x, 20);

    // Emptying the list empties the order and does not arrange.
    layout->removeAllChildren();
    EXPECT_TRUE(layout->arrangementOrder().empty());
    EXPECT_FLOAT_EQ(layout->width, 50);

    // Without autoArrange changes wait for arrange.
    layout->useChildOrder = 1;
    layout->autoArrange = 0;
    layout->addChild(c[1]);
    EXPECT_EQ(layout->getArrangedCount(), 2);
    layout->arrange();
    EXPECT_EQ(layout->getArrangedCount(), 1);
    EXPECT_FLOAT_EQ(layout->width, 20);
}

TEST_F(LayoutComponentTest, Spacers) {
    Layout* row = layoutOf(1, 0, 4);
    std::vector<Fill*> c = fillsIn(row, {{10, 10}, {10, 10}});
    DisplayObject* spacer = row->addSpacer(1, true, 20);
    EXPECT_EQ(spacer->getName(), "spacer");
    EXPECT_EQ(row->getChildIndex(spacer), 1);
    EXPECT_FLOAT_EQ(spacer->width, 16);
    EXPECT_FLOAT_EQ(spacer->height, 1);
    EXPECT_FLOAT_EQ(c[1]->x, 10 + 4 + 16 + 4);
    row->addSpacer(-1, false, 7);
    EXPECT_EQ(row->getNumChildren(), 4);

    Layout* column = layoutOf(0, 0, 0);
    DisplayObject* tall = column->addSpacer(-1, false, 12);
    EXPECT_FLOAT_EQ(tall->width, 1);
    EXPECT_FLOAT_EQ(tall->height, 12);

    row->removeSpacers();
    EXPECT_EQ(row->getNumChildren(), 2);
    EXPECT_EQ(row->getChildByName("spacer"), nullptr);
    EXPECT_FLOAT_EQ(c[1]->x, 14);
}

TEST_F(LayoutComponentTest, Background) {
    addTexture("layout_back.png", 16, 16);
    Layout* layout = layoutOf(0, 10, 0);
    layout->arrange();
    EXPECT_FLOAT_EQ(layout->width, 20);
    layout->setBackgroundColor(0x336699);
    EXPECT_TRUE(layout->isUntextured());
    EXPECT_EQ(layout->getColor(), 0x336699);
    layout->setBackgroundColor(-1);
    EXPECT_FALSE(layout->isUntextured());
    layout->setBackgroundTexture("layout_back.png");
    EXPECT_EQ(layout->getTextureName(), "layout_back.png");
    EXPECT_FLOAT_EQ(layout->width, 20);
    EXPECT_FLOAT_EQ(layout->height, 20);
    EXPECT_FALSE(layout->isNineSlice());
    layout->setBackgroundNineSlice("layout_back.png", 4, 4);
    EXPECT_FLOAT_EQ(layout->width, 20);
    EXPECT_TRUE(layout->isNineSlice());
    layout->setBackgroundTexture("layout_back.png");
    EXPECT_FALSE(layout->isNineSlice());
}

}  // namespace
}  // namespace keld::testing
