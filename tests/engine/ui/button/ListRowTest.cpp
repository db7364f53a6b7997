// List rows: a row built from a template of another data file, its weak
// data object and sort key, setState that skips an unchanged state, and
// the action buttons of a list label button re-firing their clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/data/DataFile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/button/ListLabelButton.h"
#include "engine/ui/layout/Layout.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

// Counts what setState may run.
class ListRowCounter : public ListItem {
public:
    ListRowCounter() : ListItem(nullptr, "", "", "") {}
    void layout() override {
        ++layouts;
        ListItem::layout();
    }
    void onDataChanged() override { ++dataChanges; }
    int layouts = 0;
    int dataChanges = 0;
};

class ListRowTest : public ButtonTest {};

TEST_F(ListRowTest, TemplatesBuildChildrenAndKeepTheCurrentFile) {
    ASSERT_TRUE(installDataFile("listRowTemplates", "<keld><version>1</version><scenes name=\"rows\">"
                                                    "<objects name=\"row\"><self type=\"base\" w=\"80\" h=\"20\"/>"
                                                    "<mark type=\"sprite\"/></objects></scenes></keld>"));
    useDataFile("listRowCurrent", "<version>2</version>");
    auto* empty = make<ListItem>(nullptr, "rows", "", "listRowTemplates");
    EXPECT_EQ(empty->getClassName(), "ListItem");
    EXPECT_EQ(empty->getChildByName("mark"), nullptr);
    EXPECT_EQ(empty->getNumChildren(), 3);
    EXPECT_TRUE(empty->useDefaultSounds);
    auto* built = make<ListItem>(nullptr, "rows", "row", "listRowTemplates");
    EXPECT_NE(built->getChildByName("mark"), nullptr);
    EXPECT_EQ(currentDataFileName(), "listRowCurrent.keld");
    EXPECT_EQ(currentDataFileVersion(), 2);
    // A copy for another object has the same template.
    auto* data = make<Object>();
    ListItem* copy = built->clone(data);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getData(), data);
    EXPECT_NE(copy->getChildByName("mark"), nullptr);
    delete copy;
}

TEST_F(ListRowTest, SortValueFromTheWeakDataObject) {
    auto* data = new Object();
    data->addIntProperty("listIndex7", 12);
    auto* row = make<ListItem>(data, "", "", "");
    EXPECT_EQ(row->sortValue("listIndex7"), 12);
    EXPECT_EQ(row->sortValue("listIndex8"), 0);
    delete data;
    EXPECT_EQ(row->getData(), nullptr);
    EXPECT_EQ(row->sortValue("listIndex7"), -1);
}

TEST_F(ListRowTest, SetStateSkipsAnUnchangedState) {
    auto* row = addToLayer<ListRowCounter>();
    row->setState(true);
    EXPECT_EQ(row->dataChanges, 1);
    EXPECT_GE(row->layouts, 1);
    row->layouts = row->dataChanges = 0;
    row->setState(true);
    EXPECT_EQ(row->layouts, 0);
    EXPECT_EQ(row->dataChanges, 0);
    row->setState(false);
    EXPECT_EQ(row->dataChanges, 1);
}

TEST_F(ListRowTest, ActionButtonClicksFireOnTheRow) {
    auto* row = makeButton<ListLabelButton>(0, 0, 200, 40, "row");
    EXPECT_EQ(row->getClassName(), "ListLabelButton");
    EXPECT_EQ(row->label()->alignX, 2);
    EXPECT_FLOAT_EQ(row->labelOffsetX, 10);
    Layout* actions = row->actionLayout();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->direction, 1);
    EXPECT_FLOAT_EQ(actions->spacing, 5);
    for (int32_t i = 0; i < ListLabelButton::kActionCount; ++i) {
        Button* action = row->actionButton(i);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(row->getChildById(i), action);
        EXPECT_EQ(action->background()->getColor(), 0x00FF00);
        action->setChildColor(UIComponent::kBackgroundId, 0x00FF00, 20, 20);
        log.listen(*action, "a" + std::to_string(i));
    }
    row->layout();
    frames().step();
    // Three 20-wide buttons 5 apart at the right edge, centred vertically.
    EXPECT_FLOAT_EQ(actions->width, 70);
    EXPECT_FLOAT_EQ(actions->x, 130);
    EXPECT_FLOAT_EQ(actions->y, 10);
    Button* middle = row->actionButton(1);
    const float px = actions->x + middle->x + 10;
    const float py = actions->y + middle->y + 10;
    log.clear();
    route(makePress(px, py, 0, kInputDeviceTouch));
    route(makeRelease(px, py, 0, kInputDeviceTouch));
    EXPECT_EQ(log.count(Button::CLICKED), 1u);
    EXPECT_EQ(log.ids("a1").back(), Button::CLICKED);
    EXPECT_EQ(log.ids("row"), (std::vector<int>{ListLabelButton::ACTION1_CLICKED}));
    // The row itself still clicks beside the actions.
    log.clear();
    route(makePress(20, 20, 0, kInputDeviceTouch));
    route(makeRelease(20, 20, 0, kInputDeviceTouch));
    EXPECT_EQ(log.ids("row").back(), Button::CLICKED);
}

}  // namespace
}  // namespace keld::testing
