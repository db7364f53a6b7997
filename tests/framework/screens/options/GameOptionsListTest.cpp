// The options list: row layout, tables, the change handler and its side
// effects, the held slider and the focus follow.

#include <gtest/gtest.h>

#include "OptionsTestSupport.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/progress/LabelBox.h"

namespace keld::testing {
namespace {

class GameOptionsListTest : public OptionsTest {};

// A label wider than its half of the row is drawn smaller, whole, its right
// end where a short label's is; a short label keeps its size.
TEST_F(GameOptionsListTest, ALongLabelShrinksToItsBoxInsteadOfBeingCut) {
    auto* list = addList(200.0f, 250.0f);
    int32_t a = 0, b = 0;
    const struct {
        const char* text;
        bool shrunk;
    } rows[] = {{"Key", false}, {"Key/Gamepad Mappings And Much More Besides", true}};
    list->addToggleRow(rows[0].text, "OFF", "ON", &a);
    list->addToggleRow(rows[1].text, "OFF", "ON", &b);
    // The box: half the row (190) less half the gap.
    const float box = 190.0f * 0.5f - 10.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        DisplayObject* line = list->widgets[row.text].get()->parent;
        auto* label = dynamic_cast<TextField*>(line->getChildByName("label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->scaleX < 1.0f, row.shrunk);
        EXPECT_LE(label->getTextWidth(false) * label->scaleX, box + 0.5f);
        EXPECT_NEAR(label->x + label->width * label->scaleX, box, 0.01f);
        EXPECT_GE(label->x, 0.0f);
        EXPECT_NEAR(label->height * label->scaleY, 40.0f, 0.01f);
    }
}

TEST_F(GameOptionsListTest, RowsSitLabelRightOfCentreWidgetLeftAndTakeFocusCellsInOrder) {
    auto* list = addList(460.0f, 250.0f);
    EXPECT_EQ(list->getClassName(), "GameOptionsList");
    int32_t a = 1, b = 0, c = 2;
    LabelToggle* toggle = list->addToggleRow("Sound", "Off", "On", &a);
    LabelToggle* button = list->addButtonRow("Reset", "Go", "Go", false);
    Slider* slider = list->addIntSliderRow("Count", "0", "5", &c, false, 0.0f, 5.0f);
    (void)b;

    DisplayObject* row = toggle->parent;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), "Sound");
    EXPECT_FLOAT_EQ(row->width, 450.0f);
    EXPECT_FLOAT_EQ(row->height, 40.0f);
    EXPECT_FLOAT_EQ(slider->parent->height, 45.0f);
    EXPECT_FLOAT_EQ(toggle->x - toggle->pivotX, 235.0f);
    auto* label = dynamic_cast<TextField*>(row->getChildByName("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->x + label->width, 215.0f);
    EXPECT_EQ(label->alignX, 3);
    // Vertically centred on the widget.
    EXPECT_FLOAT_EQ(label->y + label->height * 0.5f, toggle->y - toggle->pivotY + toggle->height * 0.5f);
    EXPECT_FLOAT_EQ(toggle->y - toggle->pivotY + toggle->height * 0.5f, 20.0f);

    FocusManager* focus = list->getLayoutFocusManager();
    ASSERT_NE(focus, nullptr);
    const struct {
        UIComponent* widget;
        int32_t row;
    } cells[] = {{toggle, 0}, {button, -1}, {slider, -2}};
    for (const auto& cell : cells) {
        FocusManagerItem* item = focus->findItem(cell.widget);
        ASSERT_NE(item, nullptr) << cell.widget->getName();
        EXPECT_EQ(item->column, 0) << cell.widget->getName();
        EXPECT_EQ(item->row, cell.row) << cell.widget->getName();
    }
    EXPECT_EQ(list->rowCount, 3);
}

TEST_F(GameOptionsListTest, HeadersComeWithSpacersAndAreListedInOrder) {
    auto* list = addList(460.0f, 250.0f);
    list->addHeader("First", 20.0f);
    // The first header has no spacer before it.
    ASSERT_EQ(list->getItemCount(), 2);
    int32_t a = 0;
    list->addToggleRow("Sound", "Off", "On", &a);
    const int32_t before = list->getItemCount();
    list->addHeader("App", 20.0f);
    ASSERT_EQ(list->getItemCount(), before + 3);
    DisplayObject* spacer = list->getItemAt(before);
    auto* header = dynamic_cast<LabelBox*>(list->getItemAt(before + 1));
    DisplayObject* after = list->getItemAt(before + 2);
    ASSERT_NE(header, nullptr);
    EXPECT_FLOAT_EQ(spacer->height, 20.0f);
    EXPECT_FLOAT_EQ(header->width, 450.0f);
    EXPECT_FLOAT_EQ(header->height, 40.0f);
    EXPECT_EQ(header->label()->getText(), "App");
    EXPECT_FLOAT_EQ(after->height, 10.0f);
    EXPECT_EQ(list->sectionHeaders, (std::vector<std::string>{"First", "App"}));
}

TEST_F(GameOptionsListTest, IntSliderStoresTheTruncatedValueAndAnnouncesTheLabel) {
    auto* list = addList(460.0f, 250.0f);
    int32_t count = 0;
    Slider* slider = list->addIntSliderRow("Count", "0", "5", &count, true, 0.0f, 5.0f);
    EventLog log;
    log.listen(*list, "list");
    slider->setValue(true, 2.9);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(list->changed);
    EXPECT_TRUE(list->hasChanges());
    ASSERT_EQ(log.ids(), (std::vector<int>{GameOptionsList::OPTION_CHANGED}));
    EXPECT_EQ(log.entries()[0].strings.at("option"), "Count");
}

TEST_F(GameOptionsListTest, OnlyTheSavedVolumesReachTheSoundSystem) {
    auto* list = addList(460.0f, 250.0f);
    profile->soundVolume = 0.6f;
    float other = 0.0f;
    Slider* music = list->addFloatSliderRow("Music", "0", "1", &profile->musicVolume, false, 0.0f, 1.0f);
    Slider* level = list->addFloatSliderRow("Level", "0", "1", &other, false, 0.0f, 1.0f);

    level->setValue(true, 0.4);
    EXPECT_FLOAT_EQ(other, 0.4f);
    EXPECT_FLOAT_EQ(SoundManager::musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(SoundManager::soundVolume, 1.0f);

    music->setValue(true, 0.25);
    EXPECT_FLOAT_EQ(profile->musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(SoundManager::musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(SoundManager::soundVolume, 0.6f);
}

TEST_F(GameOptionsListTest, ColourRowsStoreTheSelectedColour) {
    auto* list = addList(460.0f, 250.0f);
    int32_t color = 0xff0000;
    ColorSlider* slider = list->addColorRow("Tint", &color);
    EXPECT_EQ(slider->getColor(), 0xff0000);
    slider->setColor(0x00ff00);
    EXPECT_EQ(color, slider->getColor());
    EXPECT_EQ(list->colorBindings.at("Tint"), &color);
}

TEST_F(GameOptionsListTest, TwoRowsOfOneLabelShareEveryTableTheLaterWins) {
    auto* list = addList(460.0f, 250.0f);
    int32_t first = 0, second = 1;
    list->addToggleRow("Sound", "Off", "On", &first);
    LabelToggle* later = list->addToggleRow("Sound", "Off", "On", &second);
    EXPECT_EQ(list->widgets.at("Sound").get(), later);
    EXPECT_EQ(list->intBindings.at("Sound"), &second);
    later->toggle();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(first, 0);
}

TEST_F(GameOptionsListTest, TogglesStoreTheirStateAndChoicesCycle) {
    auto* list = addList(460.0f, 250.0f);
    int32_t vibrate = 0, difficulty = 1;
    LabelToggle* toggle = list->addToggleRow("Vibrate", "Off", "On", &vibrate);
    LabelToggle* choice = list->addChoiceRow("Difficulty", {"Easy", "Normal", "Hard"}, &difficulty);
    EXPECT_EQ(choice->getOnText(), "Normal");

    toggle->toggle();
    EXPECT_EQ(vibrate, 1);
    toggle->toggle();
    EXPECT_EQ(vibrate, 0);

    const struct {
        int32_t index;
        const char* shown;
    } steps[] = {{2, "Hard"}, {0, "Easy"}, {1, "Normal"}};
    for (const auto& step : steps) {
        choice->toggle();
        EXPECT_EQ(difficulty, step.index);
        EXPECT_EQ(choice->getOnText(), step.shown);
        EXPECT_EQ(choice->getOffText(), step.shown);
        EXPECT_EQ(choice->isOn(), list->buttonRestState) << "choice buttons spring back";
    }
    // A stored index out of range starts the cycle again.
    difficulty = 7;
    choice->toggle();
    EXPECT_EQ(difficulty, 0);
}

TEST_F(GameOptionsListTest, PushButtonsReturnToTheRestStateAfterTheHandler) {
    for (const bool rest : {false, true}) {
        auto* list = addList(460.0f, 250.0f);
        list->buttonRestState = rest;
        LabelToggle* button = list->addButtonRow("Reset", "Go", "Go", rest);
        EventLog log;
        log.listen(*list);
        button->toggle();
        EXPECT_EQ(button->isOn(), rest);
        EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 1u);
        // A real tap too.
        frames().step();
        EXPECT_TRUE(tapOn(*button));
        EXPECT_EQ(button->isOn(), rest);
        EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 2u);
        list->changed = false;
        list->parent->removeChild(list);
    }
}

TEST_F(GameOptionsListTest, KeyMappingAndHelpButtonsAnnounceNothing) {
    auto* list = addList(460.0f, 250.0f);
    LabelToggle* keys = list->addKeyMappingRow("Keys", "Map", nullptr);
    LabelToggle* help = list->addHelpRow("Help", "Open");
    LabelToggle* upload = list->addCloudUploadRow("Upload", "Send");
    EventLog log;
    log.listen(*list);
    keys->toggle();
    help->toggle();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(list->changed);
    upload->toggle();
    EXPECT_EQ(log.count(GameOptionsList::OPTION_CHANGED), 1u);
    EXPECT_EQ(list->specialButtons[GameOptionsList::kKeyMapping].get(), keys);

    list->clearRows();
    EXPECT_EQ(list->specialButtons[GameOptionsList::kKeyMapping].get(), nullptr);
    EXPECT_TRUE(list->widgets.empty());
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_EQ(list->rowCount, 0);
}

TEST_F(GameOptionsListTest, AutoICloudWithoutACloudAccountRestsAndSwitchesTheAutomaticModesOff) {
    auto* list = addList(460.0f, 250.0f);
    ICloud* cloud = ICloud::getInstance();
    cloud->setAutoUpload(true);
    cloud->setAutoDownload(true);
    int32_t automatic = 1, ipod = 1;
    LabelToggle* toggle = list->addToggleRow("Auto iCloud", "Off", "On", &automatic);
    EXPECT_EQ(toggle->isOn(), list->buttonRestState);
    EXPECT_FALSE(cloud->getAutoUpload());
    EXPECT_FALSE(cloud->getAutoDownload());
    LabelToggle* music = list->addToggleRow("iPod", "Off", "On", &ipod);
    EXPECT_EQ(list->iPodToggle.get(), music);
    list->clearRows();
    EXPECT_EQ(list->iPodToggle.get(), music) << "the iPod slot outlives a clear";
}

TEST_F(GameOptionsListTest, LayoutEditorRowsSwitchTheEditorOnAndHearItsEndOnce) {
    auto* list = addList(460.0f, 250.0f);
    auto* manager = make<LayoutManager>(std::string("hud"), nullptr, false);
    LabelToggle* button = list->addLayoutEditorRow("Move buttons", "Edit", manager);
    button->toggle();
    EXPECT_EQ(manager->editMode(), 1);
    EXPECT_TRUE(manager->hasEventListener(LayoutManager::EDITING_FINISHED));
    manager->dispatchEvent(LayoutManager::EDITING_FINISHED);
    EXPECT_FALSE(manager->hasEventListener(LayoutManager::EDITING_FINISHED));
}

TEST_F(GameOptionsListTest, AHeldSliderFreezesTheListAndItsNeighboursUntilReleased) {
    auto* list = addList(460.0f, 250.0f);
    int32_t flags[8] = {};
    float level = 0.5f;
    LabelToggle* toggle = list->addToggleRow("Sound", "Off", "On", &flags[0]);
    Slider* slider = list->addFloatSliderRow("Level", "0", "1", &level, false, 0.0f, 1.0f);
    for (int i = 1; i < 8; ++i) list->addToggleRow("Row " + std::to_string(i), "Off", "On", &flags[i]);
    frames().step();
    ASSERT_GT(list->getMaxScrollY(), 0.0f) << "the rows must overflow the list";

    slider->grabThumb();
    frames().step();
    EXPECT_FALSE(list->scrollVertical);
    EXPECT_FALSE(toggle->isInputEnabled());
    EXPECT_TRUE(slider->isInputEnabled());
    tapOn(*toggle);
    EXPECT_EQ(flags[0], 0);
    EXPECT_FALSE(toggle->isOn());
    // A drag up the list's empty right edge.
    const float x = 455.0f;
    route(makePress(x, 60.0f));
    for (int i = 1; i <= 6; ++i) {
        route(makeDrag(x, 60.0f + 20.0f * float(i), 0.0f, 20.0f));
        frames().step();
    }
    route(makeRelease(x, 180.0f));
    EXPECT_FLOAT_EQ(list->getScrollY(), 0.0f);

    slider->releaseThumb();
    frames().step();
    EXPECT_TRUE(list->scrollVertical);
    EXPECT_TRUE(list->scrollHorizontal);
    EXPECT_TRUE(toggle->isInputEnabled());
    tapOn(*toggle);
    EXPECT_EQ(flags[0], 1);
    route(makePress(x, 60.0f));
    for (int i = 1; i <= 6; ++i) {
        route(makeDrag(x, 60.0f + 20.0f * float(i), 0.0f, 20.0f));
        frames().step();
    }
    route(makeRelease(x, 180.0f));
    EXPECT_GT(list->getScrollY(), 0.0f);
}

TEST_F(GameOptionsListTest, KeyFocusOnARowsWidgetCentresTheRowOverAQuarterSecond) {
    auto* list = addList(460.0f, 250.0f);
    int32_t flags[12] = {};
    std::vector<LabelToggle*> toggles;
    for (int i = 0; i < 12; ++i) toggles.push_back(list->addToggleRow("Row " + std::to_string(i), "Off", "On", &flags[i]));
    frames().step();
    FocusManager::setGlobalNavigation(true);
    FocusManager* focus = list->getLayoutFocusManager();
    ASSERT_NE(focus, nullptr);
    focus->activate(false, false);
    focus->focusObject(toggles[8], true);
    DisplayObject* row = toggles[8]->parent;
    // Row 8's centre, 20 + 8 * 40 below the content's top, ends at the
    // viewport's centre.
    const float target = 8.0f * 40.0f + 20.0f - 125.0f;
    EXPECT_NEAR(list->getScrollY(), target, 0.5f) << "the row's centre at the viewport's";
    frames().step(3);
    EXPECT_GT(shownScroll(*list), 1.0f);
    EXPECT_LT(shownScroll(*list), target - 1.0f) << "still moving after 0.1 s";
    frames().run(0.2);
    EXPECT_NEAR(shownScroll(*list), target, 0.5f);
    (void)row;
    focus->deactivate();
}

}  // namespace
}  // namespace keld::testing

namespace keld::testing {
namespace {

TEST_F(GameOptionsListTest, ADestroyedListAppliesAndSavesItsChangesOnlyWhenItHasAny) {
    auto* unchanged = addList(460.0f, 250.0f);
    unchanged->parent->destroyChild(unchanged);
    deleteDeferredObjects();
    EXPECT_EQ(calls.saves, 0);

    auto* list = addList(460.0f, 250.0f);
    int32_t sound = 1;
    list->addToggleRow("Sound", "Off", "On", &sound)->toggle();
    list->graphicsOptionsChanged = true;
    list->shadowQualityChanged = true;
    list->parent->destroyChild(list);
    deleteDeferredObjects();
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(calls.graphicsOptions, 1);
    EXPECT_EQ(calls.graphicsQuality, 0);
    EXPECT_EQ(calls.shadowQuality, 1);
}

TEST_F(GameOptionsListTest, WindowsTornDownBeforeTheListAreLeftAloneLiveOnesGoWithIt) {
    auto* list = addList(460.0f, 250.0f);
    auto* gone = make<Window>();
    uiLayer->addWindow(gone);
    auto* live = make<Window>();
    uiLayer->addWindow(live);
    list->addKeyMappingRow("Keys", "Map", gone);
    list->restoreCodeWindow.reset(live);
    // The layer's windows can go first when a state change tears it down.
    gone->parent->destroyChild(gone);
    deleteDeferredObjects();
    EXPECT_EQ(list->keyMappingWindow.get(), nullptr);
    TypedReference<Window> watch(live);
    list->parent->destroyChild(list);
    deleteDeferredObjects();
    EXPECT_EQ(watch.get(), nullptr) << "the live window went with the list";
}

}  // namespace
}  // namespace keld::testing
