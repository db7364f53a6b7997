// Windows: input by open mode, the close button, the input-action layers
// and the layout of the fixed parts.
#include "engine/display/text/TextField.h"
#include "WindowTestSupport.h"

namespace keld::testing {
namespace {

class WindowInputTest : public WindowTest {
protected:
    // A 200 x 120 window at (100, 100) with a 40 x 40 close button (its
    // far corner at (290, 210): the button covers (250-290, 170-210)).
    Window* openWindow(int32_t mode) {
        auto* w = makeWindow(200, 120, 40);
        w->setPosition(100, 100, 0);
        w->openMode = mode;
        w->open(true, -1);
        log.listen(*w, "w");
        return w;
    }
    EventLog log;
};

TEST_F(WindowInputTest, ModeTwoSwallowsEveryEventItsOwnButtonsToo) {
    auto* w = openWindow(2);
    EXPECT_TRUE(route(makeTap(270, 190)));
    EXPECT_TRUE(route(makeTap(5, 5)));
    EXPECT_TRUE(route(makeAction(Window::kCancelAction, kInputKeyUp)));
    EXPECT_TRUE(w->isOpen());
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowInputTest, CancelReleasedClosesInModesThreeAndFiveNotItsPressedHalf) {
    struct Row {
        int32_t mode;
        int type;
        int device;
        bool closes;
    };
    const Row rows[] = {
        {3, kInputKeyUp, kInputDeviceKeyboard, true},        {5, kInputKeyUp, kInputDeviceKeyboard, true},
        {3, kInputPadButtonUp, kInputDeviceGamePad, true},   {5, kInputPadButtonUp, kInputDeviceGamePad, true},
        {3, kInputKeyDown, kInputDeviceKeyboard, false},     {5, kInputPadButtonDown, kInputDeviceGamePad, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << " type " << row.type);
        auto* w = openWindow(row.mode);
        // The close button unbound: only the window's own rule can close it.
        w->getCloseButton()->setInputAction("");
        EXPECT_TRUE(route(makeAction(Window::kCancelAction, row.type, row.device)));
        EXPECT_EQ(w->isOpen(), !row.closes);
        w->destroy(false);
    }
}

TEST_F(WindowInputTest, CloseButtonClosesWith5502UnlessBlocked) {
    auto* w = openWindow(0);
    EXPECT_TRUE(route(makePress(270, 190)));
    EXPECT_TRUE(route(makeTap(270, 190)));
    EXPECT_FALSE(w->isOpen());
    EXPECT_EQ(log.ids(), (std::vector<int>{5502, 5500}));

    auto* v = openWindow(3);
    v->closeButtonBlocked = 1;
    log.clear();
    route(makePress(270, 190));
    route(makeTap(270, 190));
    EXPECT_TRUE(v->isOpen());
    EXPECT_TRUE(log.empty());
    // "GenericCancel" still closes a blocked window in mode 3.
    route(makeAction(Window::kCancelAction, kInputKeyDown));
    route(makeAction(Window::kCancelAction, kInputKeyUp));
    EXPECT_FALSE(v->isOpen());
    EXPECT_EQ(log.ids(), (std::vector<int>{5500}));
}

TEST_F(WindowInputTest, AnOpenWindowTakesThePointerEventsThatHitIt) {
    auto* w = openWindow(0);
    EXPECT_TRUE(route(makeTap(150, 150)));
    EXPECT_FALSE(route(makeTap(50, 50)));
    w->passPress = true;
    EXPECT_FALSE(route(makeTap(150, 150)));
    w->passPress = false;
    w->close(false);
    EXPECT_FALSE(route(makeTap(150, 150)));
}

TEST_F(WindowInputTest, ShowAcquiresTheInputLayersAndHideReleasesThem) {
    struct Row {
        const char* name;
        int32_t mode;
        bool buttonBound;
        bool disabled;
        std::vector<int32_t> layers;
    };
    const Row rows[] = {
        {"mode 1", 1, false, false, {1}},
        {"mode 0, bound close button", 0, true, false, {1}},
        {"mode 0, unbound close button", 0, false, false, {}},
        {"input layers disabled", 3, true, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* w = makeWindow(200, 120, 40);
        w->openMode = row.mode;
        if (!row.buttonBound) w->getCloseButton()->setInputAction("");
        if (row.disabled) w->disableFocusAndInputLayers();
        w->show();
        EXPECT_EQ(w->inputLayers.layers(), row.layers);
        w->hide();
        EXPECT_EQ(w->inputLayers.count(), 0);
        w->destroy(false);
    }
    auto* w = makeWindow(200, 120, 40);
    w->addInputLayers(true, false, true, false);
    w->addInputLayers(false, false, true, true);
    w->show();
    EXPECT_TRUE(w->inputLayers.lists(0));
    EXPECT_TRUE(w->inputLayers.lists(1));
    EXPECT_TRUE(w->inputLayers.lists(2));
    EXPECT_TRUE(w->inputLayers.lists(3));
    w->hide();
    EXPECT_EQ(w->inputLayers.count(), 0);
}

TEST_F(WindowInputTest, DisableFocusAndInputLayersTurnsOffTheFilterAndTheFocus) {
    auto* w = makeWindow(200, 120, 40);
    EXPECT_TRUE(w->filtersActions);
    w->disableFocusAndInputLayers();
    EXPECT_FALSE(w->filtersActions);
    EXPECT_EQ(w->focusEnabled, 0);
    EXPECT_EQ(w->inputLayersDisabled, 1);
}

class WindowLayoutTest : public WindowTest {};

TEST_F(WindowLayoutTest, TitleAndCloseButtonSitInsideTheMargins) {
    auto* w = makeWindow(300, 200, 40);
    w->getTitleField()->setText("Title");
    w->layout();
    const float textHeight = w->getTitleField()->getTextHeight(false);
    ASSERT_GT(textHeight, 0.0f);
    EXPECT_FLOAT_EQ(w->getTitleField()->x, 10.0f);
    EXPECT_FLOAT_EQ(w->getTitleField()->y, 200.0f - 10.0f - textHeight);
    EXPECT_FLOAT_EQ(w->getCloseButton()->x, 250.0f);
    EXPECT_FLOAT_EQ(w->getCloseButton()->y, 150.0f);

    // The pivot and scale count: the far edges stay at the margins.
    Button* button = w->getCloseButton();
    button->pivotX = 20.0f;
    button->pivotY = 20.0f;
    button->setScale(0.5f, 0.5f, 1.0f);
    w->marginX = 5.0f;
    w->titleOffsetX = 3.0f;
    w->layout();
    EXPECT_FLOAT_EQ(button->x, 300.0f - 10.0f - 5.0f);
    EXPECT_FLOAT_EQ(button->y, 200.0f - 10.0f - 10.0f);
    EXPECT_FLOAT_EQ(w->getTitleField()->x, 8.0f);

    w->placeCloseButton = 0;
    button->setPosition(1, 2, 0);
    w->layout();
    EXPECT_EQ(button->x, 1.0f);
}

// A close button with no size is a point in the corner: its key cap hangs
// down from it into the window; given a size, the cap goes back inside the
// button's bottom-right corner. A placement the owner chose is kept.
TEST_F(WindowLayoutTest, AnUnsizedCloseButtonsKeyCapHangsIntoTheWindow) {
    struct Row {
        const char* name;
        float buttonSize;
        int32_t alignV;
    };
    for (const Row& row : {Row{"unsized", 0.0f, 0}, Row{"sized", 40.0f, 1}}) {
        SCOPED_TRACE(row.name);
        auto* w = makeWindow(300, 200, row.buttonSize);
        EXPECT_EQ(w->getCloseButton()->promptAlignH, 3);
        EXPECT_EQ(w->getCloseButton()->promptAlignV, row.alignV);
    }
    auto* w = makeWindow(300, 200);
    Button* button = w->getCloseButton();
    ASSERT_EQ(button->promptAlignV, 0);
    w->setChildColor(Window::kCloseButtonId, 0xFFFFFF, 30, 30);
    w->layout();
    EXPECT_EQ(button->promptAlignV, 1);
    auto* chosen = makeWindow(300, 200, 40);
    chosen->getCloseButton()->setPromptPlacement(6, 6, 0.0f, 0.0f, 1.0f);
    chosen->setChildColor(Window::kCloseButtonId, 0xFFFFFF, 0, 0);
    chosen->layout();
    EXPECT_EQ(chosen->getCloseButton()->promptAlignV, 6);
}

TEST_F(WindowLayoutTest, SizeComesFromASizedBackground) {
    auto* w = makeWindow(300, 200);
    w->setChildColor(Window::kBackgroundId, 0x123456, 150, 90);
    w->layout();
    EXPECT_EQ(w->width, 150.0f);
    EXPECT_EQ(w->height, 90.0f);
    w->sizeToBackground = 0;
    w->setSize(300, 200);
    EXPECT_EQ(w->width, 300.0f);
    EXPECT_TRUE(w->isLandscape());
    EXPECT_FALSE(w->isPortrait());
}

}  // namespace
}  // namespace keld::testing
