// The confirm window: its set-up, answers by click and by key, the close
// flags, the dimming while input waits, replacing a button, and the layout
// of the buttons and the message.
#include <string>
#include <vector>

#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "WindowTestSupport.h"

namespace keld::testing {
namespace {

class ConfirmWindowTest : public WindowTest {
protected:
    ConfirmWindow* makeConfirm() {
        auto* window = addToLayer<ConfirmWindow>();
        window->setPosition(100, 100, 0);
        log.listen(*window, "c");
        return window;
    }
    void pressAndRelease(const char* action) {
        route(makeAction(action, kInputKeyDown));
        route(makeAction(action, kInputKeyUp));
    }
    // The window's own events only (5600, 5601, 5500).
    std::vector<int> answers() const {
        std::vector<int> kept;
        for (int id : log.ids()) {
            if (id == ConfirmWindow::CONFIRMED || id == ConfirmWindow::CANCELLED || id == Window::CLOSED) kept.push_back(id);
        }
        return kept;
    }
    EventLog log;
};

TEST_F(ConfirmWindowTest, SetUpGivesTwoLabelledButtonsAndHidesTheAlertsOwn) {
    auto* window = makeConfirm();
    EXPECT_EQ(window->getClassName(), "ConfirmWindow");
    EXPECT_EQ(window->openMode, 1);
    EXPECT_EQ(window->confirmWindow, 1);
    EXPECT_TRUE(window->filtersActions);
    EXPECT_EQ(window->showsPointer, 1);
    EXPECT_EQ(window->getCloseButton()->alpha, 0.0f);
    EXPECT_FALSE(window->result);
    EXPECT_TRUE(window->closeOnConfirm && window->closeOnCancel && window->shiftByPivot);
    EXPECT_EQ(window->buttonGap, 10.0f);
    const std::pair<int32_t, const char*> parts[] = {{ConfirmWindow::kConfirmButtonId, "GenericConfirm"},
                                                     {ConfirmWindow::kCancelButtonId, "GenericCancel"}};
    for (const auto& [id, action] : parts) {
        SCOPED_TRACE(id);
        auto* button = dynamic_cast<LabelButton*>(window->getChildById(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parent, window);
        EXPECT_TRUE(button->isBoundTo(action));
        EXPECT_EQ(button->promptVariant, 1);
        EXPECT_EQ(button->background()->getColor(), 0x999999);
        EXPECT_EQ(button->width, 100.0f);
        EXPECT_EQ(button->height, 30.0f);
        ASSERT_NE(button->label(), nullptr);
        EXPECT_EQ(button->label()->fontSize, 6);
    }
    EXPECT_EQ(dynamic_cast<LabelButton*>(window->getConfirmButton())->getText(), getLabel(0));
    EXPECT_EQ(dynamic_cast<LabelButton*>(window->getCancelButton())->getText(), getLabel(1));
}

TEST_F(ConfirmWindowTest, ConfirmOnAClosedWindowDoesNothing) {
    auto* window = makeConfirm();
    window->result = true;
    window->confirm();
    window->cancel();
    EXPECT_TRUE(window->result);
    EXPECT_TRUE(log.ids().empty());
}

TEST_F(ConfirmWindowTest, WithoutTheCloseFlagsBothAnswersArriveAndTheWindowStaysOpen) {
    auto* window = makeConfirm();
    window->closeOnConfirm = false;
    window->closeOnCancel = false;
    window->open(false, -1);
    log.clear();
    window->confirm();
    EXPECT_TRUE(window->wasConfirmed());
    window->cancel();
    EXPECT_EQ(answers(), (std::vector<int>{5600, 5601}));
    EXPECT_FALSE(window->getResult());
    EXPECT_TRUE(window->isOpen());
    window->close(false);
    frames().step();
}

TEST_F(ConfirmWindowTest, OpeningResetsTheResultAndRelabelsOnce) {
    auto* window = makeConfirm();
    window->destroyOnClose = 0;
    window->setButtonLabels("Yes", "No");
    window->result = true;
    window->relabelOnOpen = true;
    window->open(false, -1);
    EXPECT_FALSE(window->result);
    EXPECT_FALSE(window->relabelOnOpen);
    EXPECT_EQ(dynamic_cast<LabelButton*>(window->getConfirmButton())->getText(), getLabel(0));
    window->close(false);
}

TEST_F(ConfirmWindowTest, ClickingAButtonAnswers) {
    const std::pair<bool, int> cases[] = {{true, 5600}, {false, 5601}};
    for (const auto& [useConfirm, expected] : cases) {
        SCOPED_TRACE(expected);
        auto* window = makeConfirm();
        window->open(false, -1);
        log.clear();
        Button* button = useConfirm ? window->getConfirmButton() : window->getCancelButton();
        const Vector2 at = button->localToGlobal2D(false, false, 50.0f, 15.0f);
        route(makePress(at.x, at.y));
        route(makeTap(at.x, at.y));
        route(makeRelease(at.x, at.y));
        EXPECT_EQ(answers(), (std::vector<int>{expected, 5500}));
        EXPECT_EQ(window->result, useConfirm);
        frames().step();
    }
}

TEST_F(ConfirmWindowTest, TheConfirmKeyConfirmsAndTheCancelKeyCancelsThroughItsButton) {
    const std::pair<const char*, int> cases[] = {{"GenericConfirm", 5600}, {"GenericCancel", 5601}};
    for (const auto& [action, expected] : cases) {
        SCOPED_TRACE(action);
        auto* window = makeConfirm();
        TypedReference<ConfirmWindow> alive(window);
        window->open(true, -1);
        frames().run(0.5);
        ASSERT_FALSE(window->isOpening());
        log.clear();
        pressAndRelease(action);
        EXPECT_EQ(answers().front(), expected);
        EXPECT_EQ(window->result, expected == 5600);
        EXPECT_FALSE(window->isOpen());
        // Closed with its animation, then released.
        frames().run(0.5);
        EXPECT_EQ(alive.get(), nullptr);
    }
}

TEST_F(ConfirmWindowTest, InputOffWithADelayDimsBothButtonsUntilItIsBack) {
    auto* window = makeConfirm();
    window->getCancelButton()->alpha = 0.5f;
    window->setInputEnabled(false, 0.0f);
    EXPECT_EQ(window->getConfirmButton()->alpha, 1.0f);
    window->setInputEnabled(true, 0.0f);
    window->setInputEnabled(false, 2.0f);
    EXPECT_FLOAT_EQ(window->getConfirmButton()->alpha, 0.3f);
    EXPECT_FLOAT_EQ(window->getCancelButton()->alpha, 0.15f);
    // A second delayed call keeps the alpha to go back to.
    window->setInputEnabled(false, 2.0f);
    EXPECT_FLOAT_EQ(window->getConfirmButton()->alpha, 0.3f);
    frames().run(2.1);
    EXPECT_TRUE(window->isInputEnabled());
    EXPECT_FLOAT_EQ(window->getConfirmButton()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(window->getCancelButton()->alpha, 0.5f);
    EXPECT_EQ(window->savedConfirmAlpha, -1.0f);
}

TEST_F(ConfirmWindowTest, SetButtonReplacesOnlyItsTwoButtonsAndKeepsTheInstalledOne) {
    auto* window = makeConfirm();
    auto* other = make<Button>();
    EXPECT_EQ(window->setButton(1003, other), other);
    EXPECT_EQ(window->getChildById(1003), window->getMessageField());
    Button* current = window->getConfirmButton();
    TypedReference<Button> alive(current);
    EXPECT_EQ(window->setButton(ConfirmWindow::kConfirmButtonId, current), current);
    frames().step();
    ASSERT_EQ(alive.get(), current);
    EXPECT_EQ(current->parent, window);

    auto* replacement = make<LabelButton>();
    replacement->setChildColor(1000, 0xFFFFFF, 80, 30);
    EXPECT_EQ(window->setButton(ConfirmWindow::kConfirmButtonId, replacement), replacement);
    EXPECT_EQ(window->getConfirmButton(), replacement);
    EXPECT_EQ(window->getChildById(ConfirmWindow::kConfirmButtonId), replacement);
    EXPECT_TRUE(replacement->isBoundTo("GenericConfirm"));
    frames().step();
    EXPECT_EQ(alive.get(), nullptr);
    window->open(false, -1);
    log.clear();
    replacement->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(answers().front(), 5600);
    frames().step();
}

struct ConfirmWindowLayoutCase {
    bool centred, confirmFirst;
    float confirmWidth, cancelWidth, gap;
    float confirmX, cancelX;
};

TEST_F(ConfirmWindowTest, ButtonsSitRightAlignedOrCentred) {
    const float w = 200.0f;
    const ConfirmWindowLayoutCase cases[] = {
        {false, false, 100, 100, 10, w - 110, w - 220},
        {false, false, 80, 120, 10, w - 90, w - 220},
        {false, true, 80, 120, 10, w - 10 - 120 - 10 - 80, w - 130},
        // Centred, gap 0: Cancel then Confirm.
        {true, false, 80, 120, 0, 120, 0},
        {true, true, 60, 60, 20, 30, 110},
    };
    for (const ConfirmWindowLayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.confirmWidth) + (c.centred ? " centred" : " right"));
        auto* window = makeConfirm();
        window->centerButtons = c.centred;
        window->confirmFirst = c.confirmFirst;
        window->buttonGap = c.gap;
        window->getConfirmButton()->setChildSize(1000, c.confirmWidth, 30);
        window->getCancelButton()->setChildSize(1000, c.cancelWidth, 30);
        window->getConfirmButton()->layout();
        window->getCancelButton()->layout();
        window->layout();
        EXPECT_FLOAT_EQ(window->getConfirmButton()->x, c.confirmX);
        EXPECT_FLOAT_EQ(window->getCancelButton()->x, c.cancelX);
        EXPECT_FLOAT_EQ(window->getConfirmButton()->y, 10.0f);
    }
}

TEST_F(ConfirmWindowTest, OffsetsAndPivotsMoveTheButtonsAndTheMessageSitsAboveThem) {
    auto* window = makeConfirm();
    window->setMessage("Sure?");
    Button* confirmButton = window->getConfirmButton();
    confirmButton->pivotX = 4.0f;
    confirmButton->pivotY = 2.0f;
    window->buttonOffsetX = -5.0f;
    window->buttonOffsetY = 3.0f;
    window->layout();
    EXPECT_FLOAT_EQ(confirmButton->x, 200.0f - 110.0f - 5.0f + 4.0f);
    EXPECT_FLOAT_EQ(confirmButton->y, 10.0f + 3.0f + 2.0f);
    EXPECT_FLOAT_EQ(window->getCancelButton()->y, 13.0f);
    TextField* message = window->getMessageField();
    const float textHeight = message->getTextHeight(false);
    EXPECT_FLOAT_EQ(message->y, (120.0f - 30.0f - 15.0f - textHeight - 6.0f) * 0.5f + 30.0f + 10.0f);
    window->shiftByPivot = false;
    window->layout();
    EXPECT_FLOAT_EQ(confirmButton->x, 200.0f - 110.0f - 5.0f);
}

TEST_F(ConfirmWindowTest, AcquiresLayersOneAndZeroAlways) {
    auto* window = makeConfirm();
    window->openMode = 0;
    window->show();
    EXPECT_TRUE(window->inputLayers.lists(1));
    EXPECT_TRUE(window->inputLayers.lists(0));
    window->hide();
    // Opened: "GenericConfirm" is the confirm button's, never the alert's own.
    window->open(false, -1);
    EXPECT_FALSE(window->getCloseButton()->isBoundTo("GenericConfirm"));
    window->close(false);
    frames().step();
}

}  // namespace
}  // namespace keld::testing
