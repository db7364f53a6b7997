// Arranging and dragging on the layout manager: drag bounds, the edit modes
// with their dimming, overlay, handles, edit buttons and prompt, and the
// positions saved per device model in the save store.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/app/Device.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/data/SaveTestHelpers.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// Opens the edit buttons to the tests.
class LayoutArrangingProbe : public LayoutManager {
public:
    using LayoutManager::LayoutManager;
    Button* saveButton() const { return saveButton_.get(); }
    Button* cancelButton() const { return cancelButton_.get(); }
    Button* defaultsButton() const { return defaultsButton_.get(); }
};

class LayoutArrangingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        DataManager::installFileStorage(folder.path());
        DataManager::setBackgroundSave(false);
        DataManager::eraseAll();
        Profile::setSingleton(new Profile);
        Profile::setName("arranger");
        Device::setDeviceClass(0);
        device.modelId = 3;
        Device::setInstance(&device);
    }
    void TearDown() override {
        manager.reset();
        UiTest::TearDown();
        Device::setInstance(nullptr);
        Profile::setSingleton(nullptr);
        Profile::setName("");
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        resetDeviceValues();
    }
    // A manager of the layout "hud" on the 2D layer with "a" at (50, 60)
    // and "b" at (200, 100), both 40 x 20 and movable, and "fixed" at (10, 10).
    LayoutArrangingProbe& makeHud(const char* name = "hud") {
        manager = std::make_unique<LayoutArrangingProbe>(name);
        registerHud(*manager);
        return *manager;
    }
    void registerHud(LayoutManager& m) {
        a = addToLayer<Fill>(0xFFFFFF, 40.0f, 20.0f, 1.0f);
        b = addToLayer<Fill>(0xFFFFFF, 40.0f, 20.0f, 1.0f);
        fixed = addToLayer<Fill>(0xFFFFFF, 40.0f, 20.0f, 1.0f);
        m.addComponent(a, "a", 6, false, 50.0f, 60.0f, 0.0f);
        m.addComponent(b, "b", 6, false, 200.0f, 100.0f, 0.0f);
        m.addComponent(fixed, "fixed", 6, false, 10.0f, 10.0f, 0.0f);
        m.setDragBounds(a, 0.0f, 0.0f, 480.0f, 320.0f);
        m.setDragBounds(b, 0.0f, 0.0f, 480.0f, 320.0f);
    }
    // Arranging, "a" dragged by its handle to (dx, dy) further, one frame.
    void dragHandle(const char* name, float dx, float dy) {
        Button* handle = manager->getEditHandleByName(name);
        ASSERT_NE(handle, nullptr);
        handle->setPosition(handle->x + dx, handle->y + dy, handle->z);
        frames().step();
    }
    static std::map<std::string, std::string> stored(const char* layoutName = "hud") {
        return unpackStringMap(DataManager::getValue(layoutName));
    }

    test::TempFolder folder;
    Device device;
    std::unique_ptr<LayoutArrangingProbe> manager;
    Fill* a = nullptr;
    Fill* b = nullptr;
    Fill* fixed = nullptr;
};

TEST_F(LayoutArrangingTest, DragBoundsAreTwoCornersAndClearingForgetsTheStoredPlace) {
    auto& m = makeHud();
    EXPECT_TRUE(m.hasDragBounds());
    EXPECT_TRUE(m.isDraggable("a"));
    EXPECT_FALSE(m.isDraggable("fixed"));
    m.setDragBoundsByName("nobody", 0, 0, 1, 1);
    EXPECT_FALSE(m.isDraggable("nobody"));
    m.setEditMode(2);
    EXPECT_TRUE(a->draggable);
    EXPECT_FALSE(fixed->draggable);
    EXPECT_FLOAT_EQ(a->getDragBounds().width, 480.0f);
    // Set while dragging: draggable at once, within the new corners.
    m.setDragBoundsByName("fixed", 10, 20, 110, 70);
    EXPECT_TRUE(fixed->draggable);
    EXPECT_FLOAT_EQ(fixed->getDragBounds().x, 10.0f);
    EXPECT_FLOAT_EQ(fixed->getDragBounds().width, 100.0f);
    EXPECT_FLOAT_EQ(fixed->getDragBounds().height, 50.0f);
    m.setEditMode(0);
    EXPECT_FALSE(a->draggable);
    EXPECT_FALSE(fixed->draggable);

    LayoutEntry* entry = m.getEntry("a");
    entry->storedX = 5.0f;
    entry->storedY = 6.0f;
    m.clearDragBoundsByName("a");
    EXPECT_FALSE(m.isDraggable("a"));
    EXPECT_EQ(entry->storedX, kNoStoredPosition);
    EXPECT_EQ(entry->storedY, kNoStoredPosition);

    // Every sprite entry; a plain display object is passed over.
    auto* plain = addToLayer<DisplayObject>();
    m.addComponent(plain, "plain", 6, false, 0, 0, 0);
    m.setDragBoundsForAll(0, 0, 10, 10);
    EXPECT_TRUE(m.isDraggable("a"));
    EXPECT_TRUE(m.isDraggable("fixed"));
    EXPECT_FALSE(m.isDraggable("plain"));
}

TEST_F(LayoutArrangingTest, SavingStoresOnlyTheMovedComponentAndANewManagerPlacesItThere) {
    auto& m = makeHud();
    EventLog log;
    log.listen(m, "m");
    ASSERT_TRUE(m.setEditMode(1));
    dragHandle("a", 40.0f, -10.0f);
    EXPECT_FLOAT_EQ(a->x, 90.0f);
    EXPECT_FLOAT_EQ(a->y, 50.0f);
    m.saveAndEndEditing();
    EXPECT_EQ(m.editMode(), 0);
    EXPECT_EQ(log.ids(), (std::vector<int>{LayoutManager::EDITING_FINISHED}));
    const auto saved = stored();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_FLOAT_EQ(std::stof(saved.at("3.a.x")), 90.0f);
    EXPECT_FLOAT_EQ(std::stof(saved.at("3.a.y")), 50.0f);

    manager.reset();
    LayoutManager again("hud");
    registerHud(again);
    EXPECT_FLOAT_EQ(a->x, 90.0f);
    EXPECT_FLOAT_EQ(a->y, 50.0f);
    EXPECT_FLOAT_EQ(b->x, 200.0f);
}

TEST_F(LayoutArrangingTest, DefaultsPutEveryComponentBackAndASaveThenStoresNoPosition) {
    auto& m = makeHud();
    m.setEditMode(1);
    dragHandle("a", 40.0f, 0.0f);
    dragHandle("b", 0.0f, 30.0f);
    m.saveAndEndEditing();
    ASSERT_EQ(stored().size(), 4u);
    m.setEditMode(1);
    m.resetToDefaults();
    EXPECT_EQ(m.editMode(), 1);
    EXPECT_FLOAT_EQ(a->x, 50.0f);
    EXPECT_FLOAT_EQ(b->y, 100.0f);
    m.saveAndEndEditing();
    EXPECT_TRUE(stored().empty());
}

TEST_F(LayoutArrangingTest, CancelKeepsAnUnsavedMoveUnlessTheSavedTextPlacesThatComponent) {
    auto& m = makeHud();
    m.setEditMode(1);
    dragHandle("a", 40.0f, 0.0f);
    m.saveAndEndEditing();
    m.setEditMode(1);
    dragHandle("a", 100.0f, 0.0f);
    dragHandle("b", 20.0f, 0.0f);
    EventLog log;
    log.listen(m, "m");
    m.cancelEditing();
    EXPECT_EQ(log.ids(), (std::vector<int>{LayoutManager::EDITING_FINISHED}));
    EXPECT_FLOAT_EQ(a->x, 90.0f);
    EXPECT_FLOAT_EQ(b->x, 220.0f);
}

TEST_F(LayoutArrangingTest, PositionsSavedUnderOneModelAreNotThoseOfAnother) {
    auto& m = makeHud();
    m.setEditMode(1);
    dragHandle("a", 40.0f, 0.0f);
    m.saveAndEndEditing();
    manager.reset();
    device.modelId = 5;
    LayoutManager other("hud");
    registerHud(other);
    EXPECT_FLOAT_EQ(a->x, 50.0f);
    EXPECT_FALSE(other.getEntry("a")->hasStoredPosition());
}

TEST_F(LayoutArrangingTest, WithoutSavingNothingIsStoredYetThisRunsPositionsApply) {
    for (const bool computer : {true, false}) {
        SCOPED_TRACE(computer ? "device class 2" : "no profile");
        DataManager::eraseAll();
        if (computer) {
            Device::setDeviceClass(2);
        } else {
            Device::setDeviceClass(0);
            Profile::setSingleton(nullptr);
        }
        auto& m = makeHud(computer ? "hudA" : "hudB");
        m.setEditMode(1);
        dragHandle("a", 40.0f, 0.0f);
        m.saveAndEndEditing();
        EXPECT_TRUE(DataManager::getValue(computer ? "hudA" : "hudB").empty());
        EXPECT_FLOAT_EQ(a->x, 90.0f);
        m.layoutAll();
        EXPECT_FLOAT_EQ(a->x, 90.0f);
        m.loadOverrides();
        EXPECT_FLOAT_EQ(a->x, 90.0f);
        manager.reset();
    }
}

TEST_F(LayoutArrangingTest, ASavedCoordinateThatIsNotFiniteIsNotWritten) {
    for (const char* bad : {"nan", "inf", "-inf", "1e999"}) {
        SCOPED_TRACE(bad);
        DataManager::setValue("hud", packStringMap({{"3.a.x", bad}, {"3.a.y", "5"}, {"3.b.y", bad}}));
        auto& m = makeHud();
        EXPECT_EQ(m.getEntry("a")->storedX, kNoStoredPosition);
        EXPECT_EQ(m.getEntry("a")->storedY, 5.0f);
        EXPECT_EQ(m.getEntry("b")->storedY, kNoStoredPosition);
        m.loadOverrides();
        EXPECT_TRUE(std::isfinite(m.getEntry("a")->storedX));
        EXPECT_TRUE(std::isfinite(m.getEntry("b")->storedY));
        EXPECT_FLOAT_EQ(a->x, 50.0f);
        manager.reset();
    }
}

TEST_F(LayoutArrangingTest, EditButtonsAreMadeOnceAndPlacedAroundTheCentreLine) {
    auto& m = makeHud();
    m.setEditMode(1);
    Button* save = m.saveButton();
    Button* cancel = m.cancelButton();
    Button* defaults = m.defaultsButton();
    ASSERT_TRUE(save && cancel && defaults);
    for (Button* button : {save, cancel, defaults}) {
        EXPECT_EQ(button->parent, layer);
        EXPECT_EQ(button->alpha, 1.0f);
        EXPECT_EQ(button->width, 100.0f);
        EXPECT_EQ(button->height, 40.0f);
        EXPECT_EQ(button->background()->getColor(), 0x008800);
        EXPECT_FLOAT_EQ(button->x, 190.0f);
    }
    EXPECT_FLOAT_EQ(save->y, 185.0f);
    EXPECT_FLOAT_EQ(cancel->y, 140.0f);
    EXPECT_FLOAT_EQ(defaults->y, 95.0f);
    m.setEditMode(0);
    EXPECT_EQ(save->alpha, 0.0f);
    m.setEditMode(1);
    EXPECT_EQ(m.saveButton(), save);
    EXPECT_EQ(m.cancelButton(), cancel);
    EXPECT_EQ(m.defaultsButton(), defaults);
    EXPECT_EQ(save->alpha, 1.0f);

    // A click on the save button saves and ends arranging.
    dragHandle("a", 40.0f, 0.0f);
    save->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(m.editMode(), 0);
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(LayoutArrangingTest, InstallingAnEditButtonReplacesTheOldOneButKeepsTheSameOne) {
    auto& m = makeHud();
    auto* own = make<Button>();
    own->setChildColor(1000, 0xFFFFFF, 100, 40);
    own->layout();
    TypedReference<Button> alive(own);
    m.setSaveButton(own);
    m.setSaveButton(own);
    frames().step();
    ASSERT_EQ(alive.get(), own);
    EXPECT_EQ(own->parent, layer);
    EXPECT_EQ(own->alpha, 0.0f);
    // Without a cancel button the defaults button sits as if it were 0 high.
    auto* defaults = make<Button>();
    defaults->setChildColor(1000, 0xFFFFFF, 100, 40);
    defaults->layout();
    m.setDefaultsButton(defaults);
    EXPECT_FLOAT_EQ(defaults->y, 160.0f - 40.0f - 5.0f);
    // A placed button keeps its place; the old one goes.
    auto* placed = make<Button>();
    placed->setPosition(7.0f, 8.0f, 0.0f);
    m.setSaveButton(placed);
    EXPECT_FLOAT_EQ(placed->x, 7.0f);
    frames().step();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(LayoutArrangingTest, ArrangingDimsTheRestCoversTheScreenAndHidesTheTopLayer) {
    auto* top = new Layer2D();
    application->setTopLayer(top);
    auto& m = makeHud();
    fixed->alpha = 0.8f;
    m.setEditMode(1);
    EXPECT_FLOAT_EQ(fixed->alpha, 0.2f);
    EXPECT_EQ(a->alpha, 1.0f);
    DisplayObject* overlay = layer->getChildAt(0);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getName(), "layoutManagerEditOverlay");
    EXPECT_EQ(overlay->getColor(), 0x000000);
    EXPECT_FLOAT_EQ(overlay->alpha, 0.5f);
    EXPECT_FLOAT_EQ(overlay->width, safeAreaBounds().getScreenWidthInLayoutUnits());
    EXPECT_FLOAT_EQ(overlay->x, -safeAreaBounds().getXInLayoutUnits());
    EXPECT_EQ(top->alpha, 0.0f);
    EXPECT_FALSE(top->isInputEnabled());
    Button* handle = m.getEditHandle(a);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getName(), "a");
    EXPECT_EQ(handle->width, 40.0f);
    EXPECT_EQ(handle->x, a->x);
    EXPECT_TRUE(handle->draggable);
    EXPECT_EQ(m.getEditHandleByName("fixed"), nullptr);

    m.setEditMode(0);
    EXPECT_FLOAT_EQ(fixed->alpha, 0.8f);
    EXPECT_EQ(layer->getChildByName("layoutManagerEditOverlay"), nullptr);
    EXPECT_EQ(m.getEditHandle(a), nullptr);
    EXPECT_EQ(top->alpha, 1.0f);
    EXPECT_TRUE(top->isInputEnabled());
}

TEST_F(LayoutArrangingTest, LeavingGivesDimmedChildrenTheirAlphaUnlessItChangedMeanwhile) {
    auto& m = makeHud();
    auto* other = addToLayer<Fill>(0xFFFFFF, 5.0f, 5.0f, 1.0f);
    m.setEditMode(1);
    // Set back to 1 by hand / set to 0.5 / added while arranging.
    other->alpha = 0.5f;
    auto* added = addToLayer<Fill>(0xFFFFFF, 5.0f, 5.0f, 0.4f);
    m.setEditMode(0);
    EXPECT_EQ(fixed->alpha, 1.0f);
    EXPECT_EQ(other->alpha, 0.5f);
    EXPECT_FLOAT_EQ(added->alpha, 0.4f);
    fixed->alpha = 0.25f * 1.0f;
    m.setEditMode(1);
    fixed->alpha = 1.0f;
    m.setEditMode(0);
    EXPECT_EQ(fixed->alpha, 1.0f);
}

TEST_F(LayoutArrangingTest, SwitchingFromArrangingToDraggingLeavesArrangingFirst) {
    auto& m = makeHud();
    m.setEditMode(1);
    ASSERT_TRUE(m.setEditMode(2));
    EXPECT_EQ(layer->getChildByName("layoutManagerEditOverlay"), nullptr);
    EXPECT_EQ(m.getEditHandle(a), nullptr);
    EXPECT_EQ(fixed->alpha, 1.0f);
    EXPECT_TRUE(a->draggable);
    EXPECT_TRUE(b->draggable);
    EXPECT_EQ(m.saveButton()->alpha, 0.0f);
    EXPECT_FALSE(m.setEditMode(2));
    ASSERT_TRUE(m.setEditMode(1));
    EXPECT_FALSE(a->draggable);
    EXPECT_NE(m.getEditHandle(a), nullptr);
}

TEST_F(LayoutArrangingTest, ThePromptSitsAtTheTopFadesAfterFourSecondsAndGoes) {
    auto& m = makeHud();
    m.setEditMode(1);
    auto* prompt = dynamic_cast<TextField*>(layer->getChildByName("layoutPromptText"));
    ASSERT_NE(prompt, nullptr);
    TypedReference<TextField> alive(prompt);
    EXPECT_EQ(prompt->getText(), getLabel(1132));
    EXPECT_EQ(prompt->alignX, 6);
    EXPECT_FLOAT_EQ(prompt->width, layer->width);
    EXPECT_FLOAT_EQ(prompt->y, layer->height - prompt->getTextHeight(false) - 10.0f);
    frames().run(3.9);
    EXPECT_EQ(prompt->alpha, 1.0f);
    frames().run(0.35);
    EXPECT_GT(prompt->alpha, 0.0f);
    EXPECT_LT(prompt->alpha, 1.0f);
    frames().run(0.3);
    frames().step();
    EXPECT_EQ(alive.get(), nullptr);
    // Its own text and font when set.
    m.setEditMode(0);
    m.promptText = "Move them";
    m.setEditMode(1);
    prompt = dynamic_cast<TextField*>(layer->getChildByName("layoutPromptText"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getText(), "Move them");
}

TEST_F(LayoutArrangingTest, AHandleDraggedByThePointerMovesItsComponentTheNextFrame) {
    auto& m = makeHud();
    m.setEditMode(1);
    Button* handle = m.getEditHandle(b);
    ASSERT_NE(handle, nullptr);
    const float px = b->x + 20.0f, py = b->y + 10.0f;
    route(makePress(px, py));
    route(makeDrag(px + 20.0f, py, 20.0f, 0.0f));
    route(makeDrag(px + 40.0f, py, 20.0f, 0.0f));
    route(makeRelease(px + 40.0f, py));
    EXPECT_FLOAT_EQ(handle->x, 240.0f);
    EXPECT_FLOAT_EQ(b->x, 200.0f);
    frames().step();
    EXPECT_FLOAT_EQ(b->x, 240.0f);
    EXPECT_FLOAT_EQ(b->y, 100.0f);
    // layoutAll puts the handle back onto its component.
    handle->setPosition(0.0f, 0.0f, 0.0f);
    m.layoutAll();
    EXPECT_FLOAT_EQ(handle->x, b->x);
}

TEST_F(LayoutArrangingTest, AManagerDestroyedWhileDraggingSaves) {
    auto& m = makeHud();
    m.setEditMode(2);
    a->setPosition(77.0f, 60.0f, 0.0f);
    manager.reset();
    EXPECT_FLOAT_EQ(std::stof(stored().at("3.a.x")), 77.0f);
    EXPECT_FALSE(a->draggable);
}

}  // namespace
}  // namespace keld::testing
