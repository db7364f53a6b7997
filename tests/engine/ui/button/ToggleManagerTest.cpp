// Toggle groups: radio and multiple choice, the change event, removal and
// members that die while in the group, the grid cells, sorting, the prev
// and next prompts with the mirrored last placement, and the group press.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/input/KeyNames.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "tests/engine/ui/button/ButtonTestSupport.h"

namespace keld::testing {
namespace {

// Records what the group asks of its members' prompts.
class ToggleGroupProbe : public LabelToggle {
public:
    void setPromptAction(const std::string& name, bool hide) override {
        shownAction = name;
        hidden = hide;
    }
    void setPromptPlacement(int32_t h, int32_t v, float offsetX, float offsetY, float scale) override {
        placements.push_back({h, v, offsetX, offsetY, scale});
    }
    void updatePrompt() override { ++promptUpdates; }
    bool isPromptActionActive() const override { return promptActive; }

    struct Placement {
        int32_t h, v;
        float offsetX, offsetY, scale;
    };
    std::string shownAction = "unset";
    bool hidden = false;
    std::vector<Placement> placements;
    int promptUpdates = 0;
    bool promptActive = false;
};

class ToggleManagerTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        InputActionController::instance()->mouseMode = 0;
    }
    void TearDown() override {
        groups.clear();
        resetInputActions();
        ButtonTest::TearDown();
    }

    ToggleManager* makeGroup(int32_t maxSelected, bool selectionRequired) {
        groups.push_back(std::make_unique<ToggleManager>(maxSelected, selectionRequired));
        ToggleManager* group = groups.back().get();
        changes.listen(*group, "group");
        return group;
    }

    // Toggles 40 wide side by side, each in the group.
    std::vector<ToggleGroupProbe*> addMembers(ToggleManager& group, int count) {
        std::vector<ToggleGroupProbe*> members;
        for (int i = 0; i < count; ++i) {
            auto* toggle = makeButton<ToggleGroupProbe>(float(i) * 50.0f, 0, 40, 20, "t" + std::to_string(i));
            group.addToggle(toggle);
            members.push_back(toggle);
        }
        return members;
    }

    void click(const Button& button) {
        route(makePress(button.x + 5, button.y + 5, 0, kInputDeviceTouch));
        route(makeRelease(button.x + 5, button.y + 5, 0, kInputDeviceTouch));
    }

    std::vector<int> changeIndices() const {
        std::vector<int> indices;
        for (const auto& entry : changes.entries()) {
            if (entry.source == "group") indices.push_back(entry.ints.count("index") ? entry.ints.at("index") : -99);
        }
        return indices;
    }

    EventLog changes;
    std::vector<std::unique_ptr<ToggleManager>> groups;
};

TEST_F(ToggleManagerTest, RadioGroupSelectsTheFirstAndKeepsOneSelected) {
    ToggleManager* group = makeGroup(1, true);
    auto t = addMembers(*group, 3);
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_FALSE(t[1]->isOn());
    EXPECT_TRUE(changeIndices().empty());
    EXPECT_TRUE(t[0]->muted);
    EXPECT_FALSE(t[1]->deselectable);
    click(*t[1]);
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_FALSE(t[0]->muted);
    EXPECT_EQ(changeIndices(), (std::vector<int>{1}));
    EXPECT_EQ(group->previousSelection.get(), t[0]);
    click(*t[1]);
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_EQ(changeIndices(), (std::vector<int>{1}));
    EXPECT_EQ(group->getSelectedToggle(), t[1]);
    EXPECT_EQ(group->firstOnIndex(), 1);
}

TEST_F(ToggleManagerTest, MultipleChoiceEvictsTheOldestAndClicksOff) {
    ToggleManager* group = makeGroup(2, false);
    auto t = addMembers(*group, 3);
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_FALSE(group->focusShowsOn);
    for (auto* toggle : t) group->toggle(toggle, false);
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_TRUE(changeIndices().empty());
    click(*t[2]);
    EXPECT_FALSE(t[2]->isOn());
    EXPECT_EQ(changeIndices(), (std::vector<int>{2}));
    EXPECT_EQ(group->getSelectedToggle(), t[1]);
    // Newest evicted instead.
    group->evictOldest = false;
    group->toggle(t[0], true);
    group->toggle(t[2], true);
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[2]->isOn());
}

TEST_F(ToggleManagerTest, ChangeEventOnlyWhenAsked) {
    ToggleManager* group = makeGroup(1, false);
    auto t = addMembers(*group, 3);
    EXPECT_TRUE(group->toggle(t[2], false));
    EXPECT_TRUE(changeIndices().empty());
    EXPECT_TRUE(group->toggle(t[1], true));
    EXPECT_EQ(changeIndices(), (std::vector<int>{1}));
    EXPECT_TRUE(group->toggleById(-5, true) == false);
    t[0]->setName("zero");
    EXPECT_TRUE(group->toggleByName("zero", true));
    EXPECT_EQ(changeIndices(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(group->toggleAt(3, true));
    // A muted selection of a radio group: no event, false.
    ToggleManager* radio = makeGroup(1, true);
    auto r = addMembers(*radio, 2);
    EXPECT_FALSE(radio->toggle(r[0], true));
}

TEST_F(ToggleManagerTest, RemovingTheSelectedMemberSelectsTheFirstOff) {
    ToggleManager* group = makeGroup(1, true);
    auto t = addMembers(*group, 3);
    click(*t[2]);
    changes.clear();
    group->removeToggle(t[2]);
    EXPECT_FALSE(t[2]->muted);
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_EQ(group->getSelectedToggle(), t[0]);
    EXPECT_EQ(group->getToggleCount(), 2);
    EXPECT_TRUE(changeIndices().empty());
    // No longer heard.
    click(*t[2]);
    EXPECT_TRUE(changeIndices().empty());
}

TEST_F(ToggleManagerTest, DeselectAllAndRemoveAllFireNothing) {
    ToggleManager* group = makeGroup(3, false);
    auto t = addMembers(*group, 3);
    for (auto* toggle : t) group->toggle(toggle, false);
    group->deselectAll();
    for (auto* toggle : t) EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(group->getSelectedToggle(), nullptr);
    EXPECT_EQ(group->getSelectedId(), -1);
    group->toggle(t[1], false);
    group->fixedCells[t[0]->getId()] = {4.0f, -2.0f};
    group->removeAllToggles();
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_EQ(group->getToggleCount(), 0);
    EXPECT_TRUE(group->fixedCells.empty());
    EXPECT_TRUE(changeIndices().empty());
}

TEST_F(ToggleManagerTest, GridCellsWithReservedAndFixedCells) {
    ToggleManager* group = makeGroup(1, false);
    group->columns = 3;
    auto t = addMembers(*group, 5);
    EXPECT_EQ(group->columnOf(t[4], 4), 1);
    EXPECT_EQ(group->rowOf(t[4], 4), -1);
    group->reserveCell(1);
    EXPECT_EQ(group->columnOf(t[4], 4), 2);
    EXPECT_EQ(group->rowOf(t[4], 4), -1);
    // A negative index reserves the cell after everything.
    group->reserveCell(-1);
    EXPECT_TRUE(group->reservedCells.count(6));
    group->fixedCells[t[4]->getId()] = {7.9f, -3.2f};
    EXPECT_EQ(group->columnOf(t[4], 4), 7);
    EXPECT_EQ(group->rowOf(t[4], 4), -3);
    group->columns = 0;
    group->rows = 2;
    group->reservedCells.clear();
    EXPECT_EQ(group->columnOf(t[3], 3), 1);
    EXPECT_EQ(group->rowOf(t[3], 3), -1);
    group->rows = 0;
    EXPECT_EQ(group->columnOf(t[3], 3), 3);
    EXPECT_EQ(group->rowOf(t[3], 3), 0);
}

TEST_F(ToggleManagerTest, SortByIdsKeepsEqualOrderOutOfIt) {
    ToggleManager* group = makeGroup(1, false);
    auto t = addMembers(*group, 3);
    t[0]->buttonId = 30;
    t[1]->buttonId = 10;
    t[2]->buttonId = 20;
    group->sortToggles(1);
    EXPECT_EQ(group->getToggleAt(0), t[1]);
    EXPECT_EQ(group->getToggleAt(1), t[2]);
    EXPECT_EQ(group->getToggleAt(2), t[0]);
    group->sortToggles(0);
    EXPECT_EQ(group->getToggleAt(0), t[0]);
    group->sortToggles(9);
    EXPECT_EQ(group->getToggleAt(0), t[0]);
    EXPECT_EQ(group->getToggleAt(-1), nullptr);
}

TEST_F(ToggleManagerTest, MembersThatDieLeaveTheGroupSilently) {
    ToggleManager* group = makeGroup(1, true);
    auto t = addMembers(*group, 3);
    group->fixedCells[t[0]->getId()] = {1.0f, 1.0f};
    ASSERT_TRUE(t[0]->isOn());
    t[0]->destroy(false);
    deleteDeferredObjects();
    group->refreshPrompts();
    EXPECT_EQ(group->getToggleCount(), 2);
    EXPECT_EQ(group->getSelectedToggle(), nullptr);
    EXPECT_TRUE(group->fixedCells.empty());
    EXPECT_TRUE(changeIndices().empty());
    EXPECT_TRUE(group->toggleAt(0, true));
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_EQ(changeIndices(), (std::vector<int>{0}));
    // A press on another member runs the group-press listener over the rest.
    t[1]->promptActive = true;
    route(makePress(t[2]->x + 5, 5, 0, kInputDeviceTouch));
    EXPECT_TRUE(t[1]->promptAlways);
    route(makeRelease(t[2]->x + 5, 5, 0, kInputDeviceTouch));
    EXPECT_FALSE(t[1]->promptAlways);
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_FALSE(t[1]->isOn());
    // The previous selection dies too.
    EXPECT_EQ(group->previousSelection.get(), t[1]);
    t[1]->destroy(false);
    deleteDeferredObjects();
    EXPECT_EQ(group->previousSelection.get(), nullptr);
    EXPECT_EQ(group->getToggleCount(), 1);
}

TEST_F(ToggleManagerTest, PressingOneMemberShowsTheGroupsPrompts) {
    ToggleManager* group = makeGroup(1, true);
    auto t = addMembers(*group, 3);
    t[0]->promptActive = true;
    t[2]->promptActive = true;
    t[2]->promptWhilePressed = false;
    t[2]->promptAlways = true;
    route(makePress(t[1]->x + 5, 5, 0, kInputDeviceTouch));
    EXPECT_TRUE(t[0]->promptAlways);
    EXPECT_FALSE(t[1]->promptAlways);
    EXPECT_FALSE(t[2]->promptAlways);
    route(makeRelease(t[1]->x + 5, 5, 0, kInputDeviceTouch));
    EXPECT_FALSE(t[0]->promptAlways);
    // Not without navigation.
    group->deactivateNavigation();
    route(makePress(t[1]->x + 5, 5, 0, kInputDeviceTouch));
    EXPECT_FALSE(t[0]->promptAlways);
    route(makeRelease(t[1]->x + 5, 5, 0, kInputDeviceTouch));
}

class ToggleManagerPromptTest : public ToggleManagerTest {
protected:
    void SetUp() override {
        ToggleManagerTest::SetUp();
        auto* layer = new ActionLayer(ToggleManager::kNavigationLayer);
        layer->addAction("GroupTestPrev", kKeyLeft, 4, 1);
        layer->addAction("GroupTestNext", kKeyRight, 5, 1);
        registerActionLayer(ToggleManager::kNavigationLayer, layer);
        postProcessInputActions();
        useGamePadInput();
        // A group's grid is activated only with global navigation off.
        FocusManager::setGlobalNavigation(false);
    }
};

TEST_F(ToggleManagerPromptTest, EndsOfTheGroupShowPrevAndNext) {
    ToggleManager* group = makeGroup(1, true);
    auto t = addMembers(*group, 3);
    group->setNavigationActions(3, "GroupTestPrev", "GroupTestNext");
    // Inactive: no prompt action anywhere.
    for (auto* toggle : t) EXPECT_EQ(toggle->shownAction, "") << toggle->getName();
    group->activate();
    EXPECT_EQ(t[0]->shownAction, "GroupTestPrev");
    EXPECT_EQ(t[1]->shownAction, "");
    EXPECT_TRUE(t[1]->hidden);
    EXPECT_EQ(t[2]->shownAction, "GroupTestNext");
    EXPECT_FALSE(t[2]->hidden);
    // An invisible last member: the one before it ends the group.
    t[2]->setVisible(0);
    group->refreshPrompts();
    EXPECT_EQ(t[1]->shownAction, "GroupTestNext");
    t[2]->setVisible(1);
    // prev not bound: the first shows next, the last none.
    group->setNavigationActions(3, "GroupTestUnbound", "GroupTestNext");
    EXPECT_EQ(t[0]->shownAction, "GroupTestNext");
    EXPECT_FALSE(t[0]->hidden);
    EXPECT_EQ(t[2]->shownAction, "");
    EXPECT_TRUE(t[2]->hidden);
}

TEST_F(ToggleManagerPromptTest, TheLastPromptIsMirroredAcrossTheGroup) {
    ToggleManager* group = makeGroup(1, true);
    auto t = addMembers(*group, 2);
    group->setPromptPlacement(2, 0, 3.7f, 2.2f, 0.5f);
    group->setNavigationActions(3, "GroupTestPrev", "GroupTestNext");
    for (auto* toggle : t) toggle->placements.clear();
    group->activate();
    ASSERT_EQ(t[0]->placements.size(), 1u);
    EXPECT_EQ(t[0]->placements[0].h, 2);
    EXPECT_FLOAT_EQ(t[0]->placements[0].offsetX, 3.7f);
    ASSERT_EQ(t[1]->placements.size(), 2u);
    // Side by side: left becomes right, the x offset whole and negated; the
    // same row keeps top.
    const auto& mirrored = t[1]->placements[1];
    EXPECT_EQ(mirrored.h, 3);
    EXPECT_EQ(mirrored.v, 0);
    EXPECT_FLOAT_EQ(mirrored.offsetX, -3.0f);
    EXPECT_FLOAT_EQ(mirrored.offsetY, 2.0f);
    EXPECT_FLOAT_EQ(mirrored.scale, 0.5f);
}

TEST_F(ToggleManagerPromptTest, LabelTogglesTakeThePromptActionsAndPlacement) {
    ToggleManager* group = makeGroup(1, true);
    std::vector<LabelToggle*> t;
    for (int i = 0; i < 3; ++i) {
        t.push_back(makeButton<LabelToggle>(float(i) * 50.0f, 0, 40, 20, "l" + std::to_string(i)));
        group->addToggle(t.back());
    }
    group->setPromptPlacement(0, 6, 2.0f, 1.0f, 1.0f);
    group->setNavigationActions(3, "GroupTestUnbound", "GroupTestNext");
    group->activate();
    EXPECT_EQ(t[0]->promptAction, "GroupTestNext");
    EXPECT_EQ(t[0]->promptAlignH, 0);
    EXPECT_EQ(t[0]->promptAlignV, 6);
    EXPECT_TRUE(t[1]->isPromptHidden());
    EXPECT_TRUE(t[2]->isPromptHidden());
    group->deactivate();
    for (auto* toggle : t) EXPECT_EQ(toggle->promptAction, "") << toggle->getName();
}

}  // namespace
}  // namespace keld::testing
