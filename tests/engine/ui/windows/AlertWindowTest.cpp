// The alert window: its set-up, the confirm that waits for the end of the
// open transition, the tap anywhere, the cut of long formatted messages,
// the centred message and the callers' listeners dropped after a close.
#include <string>

#include "engine/display/text/TextField.h"
#include "WindowTestSupport.h"

namespace keld::testing {
namespace {

class AlertWindowTest : public WindowTest {
protected:
    // An alert at (100, 100) on the layer, its events in the log.
    AlertWindow* makeAlert() {
        auto* alert = addToLayer<AlertWindow>();
        alert->setPosition(100, 100, 0);
        log.listen(*alert, "a");
        return alert;
    }
    bool pressAndRelease(const char* action) {
        const bool down = route(makeAction(action, kInputKeyDown));
        const bool up = route(makeAction(action, kInputKeyUp));
        return down || up;
    }
    EventLog log;
};

TEST_F(AlertWindowTest, SetUpGivesASmallDarkModalWindowCoveredByItsCloseButton) {
    auto* alert = makeAlert();
    EXPECT_EQ(alert->getClassName(), "AlertWindow");
    EXPECT_EQ(alert->width, 200.0f);
    EXPECT_EQ(alert->height, 120.0f);
    EXPECT_EQ(alert->destroyOnClose, 1);
    EXPECT_EQ(alert->openMode, 3);
    EXPECT_TRUE(alert->filtersActions);
    EXPECT_EQ(alert->backgroundSprite()->getColor(), 0x333333);
    EXPECT_EQ(alert->backgroundSprite()->width, 200.0f);
    Button* button = alert->getCloseButton();
    EXPECT_EQ(button->width, 200.0f);
    EXPECT_EQ(button->height, 120.0f);
    EXPECT_EQ(button->background()->alpha, 0.0f);
    EXPECT_EQ(button->background()->getColor(), 0x000000);
    TextField* message = alert->getMessageField();
    EXPECT_TRUE(message->wordWrap);
    EXPECT_EQ(message->alignX, 6);
    EXPECT_EQ(message->lineSpacing, 6.0f);
    EXPECT_EQ(alert->confirmWindow, 0);
}

TEST_F(AlertWindowTest, ConfirmClosesOnlyOnceTheOpenTransitionHasFinished) {
    auto* alert = makeAlert();
    TypedReference<AlertWindow> alive(alert);
    // As a layer opens it: show, then the transition.
    alert->show();
    alert->animateIn();
    pressAndRelease(AlertWindow::kConfirmAction);
    EXPECT_TRUE(alert->isOpen());
    frames().run(0.3);
    ASSERT_FALSE(alert->isOpening());
    log.clear();
    pressAndRelease(AlertWindow::kConfirmAction);
    EXPECT_FALSE(alert->isOpen());
    EXPECT_EQ(log.ids(), (std::vector<int>{5502, 5500}));
    frames().step();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(AlertWindowTest, OpenedAgainTheConfirmWaitsAgain) {
    auto* alert = makeAlert();
    alert->destroyOnClose = 0;
    alert->open(true, -1);
    EXPECT_TRUE(alert->getCloseButton()->isBoundTo(AlertWindow::kConfirmAction));
    alert->show();
    EXPECT_FALSE(alert->getCloseButton()->isBoundTo(AlertWindow::kConfirmAction));
    EXPECT_TRUE(alert->getCloseButton()->isBoundTo(Window::kCancelAction));
    alert->close(false);
}

TEST_F(AlertWindowTest, ATapAnywhereClosesIt) {
    for (const auto& [px, py] : {std::pair{101.0f, 101.0f}, std::pair{299.0f, 219.0f}, std::pair{200.0f, 160.0f}}) {
        SCOPED_TRACE(px);
        log.clear();
        auto* alert = makeAlert();
        alert->open(true, -1);
        log.clear();
        route(makePress(px, py));
        route(makeTap(px, py));
        EXPECT_FALSE(alert->isOpen());
        EXPECT_EQ(log.ids(), (std::vector<int>{5502, 5500}));
        frames().step();
    }
}

TEST_F(AlertWindowTest, AcquiresLayersOneAndZero) {
    auto* alert = makeAlert();
    alert->inputLayersDisabled = 1;
    alert->show();
    EXPECT_TRUE(alert->inputLayers.lists(1));
    EXPECT_TRUE(alert->inputLayers.lists(0));
    alert->hide();
    EXPECT_EQ(alert->inputLayers.count(), 0);
    frames().step();
}

TEST_F(AlertWindowTest, LongFormattedMessagesAreCutBeforeTheLastWholeCharacter) {
    auto* alert = makeAlert();
    std::string accents;
    for (int i = 0; i < 1500; ++i) accents += "\xC3\xA9";
    alert->setMessagef("%s", accents.c_str());
    const std::string shown = alert->getMessage();
    EXPECT_EQ(shown.size(), 2046u);
    EXPECT_EQ(shown, accents.substr(0, 2046));
    // ASCII fills all 2047 bytes.
    alert->setMessagef("%s", std::string(3000, 'a').c_str());
    EXPECT_EQ(alert->getMessage().size(), 2047u);
    alert->setMessagef("%d apples", 3);
    EXPECT_EQ(alert->getMessage(), "3 apples");
}

TEST_F(AlertWindowTest, MessageLinesAreCentredAndTheBlockIsCentredVertically) {
    auto* alert = makeAlert();
    alert->setMessage("One\nthree lines\nhere");
    TextField* message = alert->getMessageField();
    EXPECT_EQ(message->textLayout.lineCount(), 3);
    EXPECT_FLOAT_EQ(message->width, 180.0f);
    EXPECT_FLOAT_EQ(message->x, 10.0f);
    const float textHeight = message->getTextHeight(false);
    ASSERT_GT(textHeight, 0.0f);
    EXPECT_FLOAT_EQ(message->y, (120.0f - textHeight - 6.0f) * 0.5f);
    for (int32_t line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        const int32_t first = line == 0 ? 0 : line == 1 ? 4 : 16;
        const float left = message->caretRect(first).x;
        EXPECT_NEAR(left, (180.0f - float(message->getLineWidth(line))) * 0.5f, 1.0f);
    }
    // The invisible close button stays centred on the window.
    EXPECT_FLOAT_EQ(alert->getCloseButton()->getCenterX(), 100.0f);
    EXPECT_FLOAT_EQ(alert->getCloseButton()->getCenterY(), 60.0f);
    alert->messageOffsetX = 4.0f;
    alert->messageOffsetY = -2.0f;
    alert->layout();
    EXPECT_FLOAT_EQ(message->x, 14.0f);
    EXPECT_FLOAT_EQ(message->y, (120.0f - textHeight - 6.0f) * 0.5f - 2.0f);
}

TEST_F(AlertWindowTest, CallersListenersHearTheCloseAndNothingAfter) {
    auto* alert = makeAlert();
    EventLog caller;
    caller.listen(*alert, "caller");
    alert->open(true, -1);
    alert->close(true);
    alert->dispatchEvent(4242);
    EXPECT_EQ(caller.lines(), (std::vector<std::string>{"caller 5501", "caller 5500"}));
    frames().step();
}

TEST_F(AlertWindowTest, GetMessageKeepsTheMarkup) {
    auto* alert = makeAlert();
    alert->setMessage("[b]Bold[/b] text");
    EXPECT_EQ(alert->getMessage(), "[b]Bold[/b] text");
}

}  // namespace
}  // namespace keld::testing
