// Drop-downs on the UI layer (1000 x 600): rows and the label, selection
// with and without events, opening and closing the hanging list, its size,
// and picker mode's modal window (placement, cancel, the scroll hint, the
// drop-down dying under an open picker).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/dropdown/DropDown.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/UILayer2DTestSupport.h"

namespace keld::testing {
namespace {

constexpr float kDropDownTestRowHeight = 30.0f;

class DropDownTest : public UiLayerTest {
protected:
    // A 100 x 30 drop-down at (x, y) on the layer with `rows` rows "Row 0"
    // ..., each named "row0" ..., 100 x 30.
    DropDown* makeDropDown(int rows, float x = 100.0f, float y = 400.0f) {
        auto* dropDown = addToLayer<DropDown>();
        dropDown->setChildColor(UIComponent::kBackgroundId, 0x336699, 100, kDropDownTestRowHeight);
        dropDown->layout();
        dropDown->setPosition(x, y, 0);
        for (int i = 0; i < rows; ++i) addRow(dropDown, i);
        log.listen(*dropDown, "dd");
        return dropDown;
    }
    LabelToggle* addRow(DropDown* dropDown, int i) {
        LabelToggle* row = dropDown->createItem(100, kDropDownTestRowHeight);
        row->setName("row" + std::to_string(i));
        row->buttonId = 100 + i;
        row->setLabelText("Row " + std::to_string(i), "");
        dropDown->addItem(row, true);
        return row;
    }
    static LabelToggle* rowAt(DropDown* dropDown, int i) {
        return static_cast<LabelToggle*>(dropDown->getItemAt(i));
    }
    EventLog log;
};

TEST_F(DropDownTest, IsRegisteredAndAnswersItsQuery) {
    DisplayObject* made = createChildOfType("dropdown");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isUIComponent());
    EXPECT_TRUE(static_cast<UIComponent*>(made)->isDropDown());
    EXPECT_EQ(made->getClassName(), "DropDown");
    auto* plain = make<LabelToggle>();
    EXPECT_FALSE(plain->isDropDown());
    // Closed: the list exists, unattached and transparent.
    auto* dropDown = static_cast<DropDown*>(made);
    ASSERT_NE(dropDown->getList(), nullptr);
    EXPECT_EQ(dropDown->getList()->parent, nullptr);
    EXPECT_EQ(dropDown->getList()->alpha, 0.0f);
    delete made;
}

TEST_F(DropDownTest, TheFirstRowIsSelectedSilentlyAndLaterRowsComeOff) {
    auto* dropDown = makeDropDown(0);
    addRow(dropDown, 0);
    EXPECT_TRUE(rowAt(dropDown, 0)->isOn());
    EXPECT_EQ(dropDown->getOnText(), "Row 0");
    EXPECT_EQ(dropDown->getOffText(), "Row 0");
    addRow(dropDown, 1);
    addRow(dropDown, 2);
    EXPECT_FALSE(rowAt(dropDown, 1)->isOn());
    EXPECT_FALSE(rowAt(dropDown, 2)->isOn());
    EXPECT_EQ(dropDown->getSelectedIndex(), 0);
    EXPECT_EQ(dropDown->getOnText(), "Row 0");
    EXPECT_EQ(log.count(DropDown::DROPDOWN_SELECTION_CHANGED), 0u);
}

TEST_F(DropDownTest, SelectingWithoutNotifyChangesTheLabelOnly) {
    auto* dropDown = makeDropDown(3);
    struct Row {
        const char* what;
        bool (*select)(DropDown*);
        int index;
    };
    const Row rows[] = {
        {"select", [](DropDown* d) { return d->select(rowAt(d, 2), false); }, 2},
        {"selectByName", [](DropDown* d) { return d->selectByName("row1", false); }, 1},
        {"selectAt", [](DropDown* d) { return d->selectAt(0, false); }, 0},
        {"selectById", [](DropDown* d) { return d->selectById(102, false); }, 2},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.select(dropDown)) << row.what;
        EXPECT_EQ(dropDown->getSelectedIndex(), row.index) << row.what;
        EXPECT_EQ(dropDown->getOnText(), "Row " + std::to_string(row.index)) << row.what;
        EXPECT_FALSE(dropDown->isOpen()) << row.what;
    }
    EXPECT_EQ(log.count(DropDown::DROPDOWN_SELECTION_CHANGED), 0u);
    dropDown->selectAt(1, true);
    EXPECT_EQ(log.count(DropDown::DROPDOWN_SELECTION_CHANGED), 1u);
}

TEST_F(DropDownTest, TheLabelComesFromTheNameWhenAskedOrWithoutLabels) {
    auto* dropDown = makeDropDown(2);
    dropDown->labelFromName = true;
    dropDown->selectAt(1, false);
    EXPECT_EQ(dropDown->getOnText(), "row1");
    dropDown->labelFromName = false;
    // A row whose labels are gone falls back to its name.
    LabelToggle* row = rowAt(dropDown, 0);
    row->removeChildWithId(LabelToggle::kOnLabelId, true);
    row->removeChildWithId(LabelToggle::kOffLabelId, true);
    dropDown->selectAt(0, false);
    EXPECT_EQ(dropDown->getOnText(), "row0");
}

TEST_F(DropDownTest, ClearSelectionTurnsEveryRowOffAndShowsThePlaceholder) {
    auto* dropDown = makeDropDown(3);
    dropDown->selectAt(2, false);
    dropDown->clearSelection("Pick");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rowAt(dropDown, i)->isOn()) << i;
    EXPECT_EQ(dropDown->getSelectedIndex(), -1);
    EXPECT_EQ(dropDown->getOnText(), "Pick");
    EXPECT_EQ(dropDown->getOffText(), "Pick");
}

TEST_F(DropDownTest, OpeningTakesTheInputLayerAndCancelAndClosingGivesThemBack) {
    auto* dropDown = makeDropDown(3);
    List* list = dropDown->getList();
    dropDown->open();
    EXPECT_TRUE(dropDown->isOpen());
    EXPECT_EQ(list->parent, dropDown);
    // Below the drop-down: its top at the drop-down's bottom edge.
    EXPECT_FLOAT_EQ(list->y, -list->height);
    EXPECT_TRUE(dropDown->inputLayers.lists(1));
    EXPECT_TRUE(dropDown->isBoundTo(DropDown::kCancelAction));
    EXPECT_EQ(log.count(DropDown::DROPDOWN_OPENED), 1u);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(list->alpha, 1.0f);

    dropDown->close();
    EXPECT_FALSE(dropDown->isOpen());
    EXPECT_FALSE(dropDown->inputLayers.lists(1));
    EXPECT_FALSE(dropDown->isBoundTo(DropDown::kCancelAction));
    EXPECT_EQ(log.count(DropDown::DROPDOWN_CLOSED), 1u);
    frames().run(0.2);
    // Faded out, then detached; kept for the next opening.
    EXPECT_EQ(list->alpha, 0.0f);
    EXPECT_EQ(list->parent, nullptr);
    EXPECT_EQ(dropDown->getList(), list);
    // Reopened before the fade ended: the old fade's end detaches nothing.
    dropDown->open();
    dropDown->close();
    dropDown->open();
    frames().run(0.3);
    EXPECT_EQ(list->parent, dropDown);
    EXPECT_FLOAT_EQ(list->alpha, 1.0f);
}

TEST_F(DropDownTest, ARowTappedInTheOpenListSelectsItClosesAndFiresOnce) {
    auto* dropDown = makeDropDown(3);
    dropDown->open();
    frames().run(0.2);
    log.clear();
    // Row 1 lies in 340-370 (the list hangs from y 400 down).
    route(makePress(150, 355));
    route(makeTap(150, 355));
    EXPECT_TRUE(rowAt(dropDown, 1)->isOn());
    EXPECT_FALSE(rowAt(dropDown, 0)->isOn());
    EXPECT_EQ(dropDown->getOnText(), "Row 1");
    EXPECT_EQ(dropDown->getOffText(), "Row 1");
    EXPECT_FALSE(dropDown->isOpen());
    EXPECT_EQ(log.count(DropDown::DROPDOWN_SELECTION_CHANGED), 1u);
    EXPECT_EQ(log.count(DropDown::DROPDOWN_CLOSED), 1u);
    frames().run(0.2);
    EXPECT_EQ(dropDown->getList()->parent, nullptr);
}

TEST_F(DropDownTest, AListAtTheRootStaysUnattachedWithoutAParent) {
    auto* dropDown = make<DropDown>();
    dropDown->listAtRoot = true;
    dropDown->open();
    EXPECT_TRUE(dropDown->isOpen());
    EXPECT_EQ(dropDown->getList()->parent, nullptr);
    dropDown->close();

    // With a parent the list hangs under the top of the tree, below the
    // drop-down in stage units.
    auto* holder = addToLayer<UIComponent>();
    holder->setPosition(50, 60, 0);
    auto* placed = add<DropDown>(holder);
    placed->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 30);
    placed->layout();
    placed->setPosition(100, 300, 0);
    placed->listAtRoot = true;
    placed->open();
    List* list = placed->getList();
    EXPECT_EQ(list->parent, layer);
    EXPECT_FLOAT_EQ(list->x, 150.0f);
    EXPECT_FLOAT_EQ(list->y, 360.0f - list->height);
    placed->close();
}

TEST_F(DropDownTest, FittingTheListKeepsItWithinTheLimit) {
    struct Row {
        int rows;
        float rowHeight;
        float expected;
    };
    // Content of 500 and of 120.
    const Row rows[] = {{5, 100.0f, 300.0f}, {4, 30.0f, 120.0f}};
    for (const Row& row : rows) {
        auto* dropDown = makeDropDown(0);
        dropDown->fitListToItems = true;
        for (int i = 0; i < row.rows; ++i) {
            LabelToggle* item = dropDown->createItem(100, row.rowHeight);
            dropDown->addItem(item, true);
        }
        dropDown->fitListHeight(300.0f);
        EXPECT_FLOAT_EQ(dropDown->getList()->height, row.expected) << row.rows;
    }
}

TEST_F(DropDownTest, RowsAndTextRowsCountAsListChildrenAndRemovingTheSelectionRelabels) {
    auto* dropDown = makeDropDown(2);
    TextField* text = dropDown->addTextRow("A heading far too long for the row", "Arial.ttf", true, 4.0f, 2.0f, 3.0f);
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->getTextWidth(true), 100.0f - 3.0f - 10.0f + 0.01f);
    EXPECT_FLOAT_EQ(text->x, 3.0f);
    EXPECT_EQ(dropDown->getItemCount(), 3);
    EXPECT_EQ(dropDown->getChildCount(), 3);
    EXPECT_EQ(dropDown->getToggleManager().getToggleCount(), 2);
    EXPECT_TRUE(dropDown->removeItem(rowAt(dropDown, 0)));
    EXPECT_EQ(dropDown->getOnText(), "Row 1");
    EXPECT_FALSE(dropDown->removeItem(nullptr));
    dropDown->removeAllItems();
    EXPECT_FALSE(dropDown->hasItems());
    EXPECT_EQ(dropDown->getOnText(), "");
}

// --- Picker mode ------------------------------------------------------------------------------------

class DropDownPickerTest : public DropDownTest {
protected:
    DropDown* makePicker(int rows, float x, float y) {
        DropDown* dropDown = makeDropDown(rows, x, y);
        dropDown->pickerMode = true;
        return dropDown;
    }
};

TEST_F(DropDownPickerTest, TheWindowKeepsTenFromTheBoundsEdges) {
    struct Row {
        const char* what;
        float x;
        float expected;
    };
    // Window width 100: the centre 5 from the left gives 10; near the
    // right edge 1000 - 100 - 10.
    const Row rows[] = {{"left edge", -45.0f, 10.0f}, {"right edge", 940.0f, 890.0f}, {"middle", 400.0f, 400.0f}};
    for (const Row& row : rows) {
        DropDown* dropDown = makePicker(3, row.x, 300.0f);
        dropDown->open();
        Window* window = dropDown->getPickerWindow();
        ASSERT_NE(window, nullptr) << row.what;
        EXPECT_FLOAT_EQ(window->x, row.expected) << row.what;
        EXPECT_TRUE(window->isOpen()) << row.what;
        EXPECT_EQ(dropDown->getList()->parent, window) << row.what;
        EXPECT_FLOAT_EQ(window->height, 600.0f) << row.what;
        dropDown->close();
        frames().run(0.3);
        EXPECT_EQ(dropDown->getPickerWindow(), nullptr) << row.what;
    }
}

TEST_F(DropDownPickerTest, CancelHidesTheWindowAndTurnsTheDropDownOff) {
    DropDown* dropDown = makePicker(3, 400.0f, 300.0f);
    dropDown->open();
    frames().run(0.2);
    Window* window = dropDown->getPickerWindow();
    ASSERT_NE(window, nullptr);
    log.clear();
    route(makeAction(Window::kCancelAction, kInputKeyDown));
    route(makeAction(Window::kCancelAction, kInputKeyUp));
    frames().run(0.3);
    EXPECT_FALSE(dropDown->isOpen());
    EXPECT_EQ(dropDown->getPickerWindow(), nullptr);
    EXPECT_EQ(log.count(DropDown::DROPDOWN_CLOSED), 1u);
    EXPECT_EQ(dropDown->getList()->parent, nullptr);
    EXPECT_FALSE(dropDown->inputLayers.lists(1));
}

TEST_F(DropDownPickerTest, TheSelectedRowScrollsToTheButtonWithAHint) {
    DropDown* dropDown = makePicker(30, 400.0f, 300.0f);
    dropDown->selectAt(12, false);
    dropDown->open();
    List* list = dropDown->getList();
    // The hint: 60 away from where the row sits at the button's height.
    const float start = list->getContentScrollY();
    frames().run(0.4);
    const float settled = list->getContentScrollY();
    EXPECT_FLOAT_EQ(settled, list->getScrollY());
    EXPECT_NEAR(std::abs(start - settled), 60.0f, 0.01f);
    // The selected row's top is at the drop-down's top (y 330 on the screen).
    DisplayObject* row = dropDown->getItemAt(12);
    const Vector3 top = row->localToScreen(0.0f, row->height, 0.0f, true);
    EXPECT_NEAR(top.y, 330.0f, 0.5f);
    dropDown->close();
    frames().run(0.3);
}

TEST_F(DropDownPickerTest, ADropDownDestroyedUnderItsOpenPickerLeavesTheWindowSafe) {
    DropDown* dropDown = makePicker(5, 400.0f, 300.0f);
    dropDown->open();
    Window* window = dropDown->getPickerWindow();
    ASSERT_NE(window, nullptr);
    dropDown->destroy(false);
    frames().run(0.2);
    // The window closes on its own later; nothing calls into the drop-down.
    route(makeAction(Window::kCancelAction, kInputKeyDown));
    route(makeAction(Window::kCancelAction, kInputKeyUp));
    frames().run(0.5);
    EXPECT_EQ(uiLayer->getTopWindow(), nullptr);
}

}  // namespace
}  // namespace keld::testing
