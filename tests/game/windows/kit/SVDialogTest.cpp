// The game's alert and confirmation: the band and title rules, the pause
// taken once, the "Continue" button and what the next opening removes, the
// price and balance rows, the sounds, and what closing gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "game/windows/kit/SVAlertWindow.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVConfirmWindow.h"
#include "support/TestClock.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class SVDialogTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        addTexture("diamond_accent", 8, 8);
    }
    template <class T>
    T* openDialog(const std::string& message) {
        T* window = make<T>();
        controls->addWindow(window);
        window->open(false, -1);
        window->setMessage(message);
        return window;
    }
    static float bandHeight(Sprite* band) { return band->height; }
    static float textHeight(TextField* text) { return text->getTextHeight(false); }

    FakeClockScope clock;
    test::RecordingBattleHud hud;
};

TEST_F(SVDialogTest, AlertBandGrowsWithADescriptionAndTheMessageMovesDown) {
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line\n";
    auto* alert = openDialog<SVAlertWindow>(lines + "end");
    // Taller than the band's minimum, so the margin decides.
    ASSERT_GT(alert->getMessageField()->getTextHeight(false) + 20.0f, 0.4f * alert->height);
    EXPECT_EQ(alert->getClassName(), "SVAlertWindow");
    TextField* message = alert->getMessageField();
    const float h = alert->height;
    const float plainY = message->y;
    EXPECT_FLOAT_EQ(bandHeight(alert->dimBand.get()), std::max(0.4f * h, textHeight(message) + 20.0f));
    alert->setTitle("Orc Sighted!");
    alert->setDescription("x", 0x00ff00);
    EXPECT_FLOAT_EQ(bandHeight(alert->dimBand.get()), std::max(0.4f * h, textHeight(message) + 40.0f));
    EXPECT_FLOAT_EQ(message->y, plainY + 10.0f);
    EXPECT_FLOAT_EQ(alert->description.get()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(alert->titleUnderlay.get()->alpha, 1.0f);
    // The band spans the screen, centred on the window.
    Sprite* band = alert->dimBand.get();
    EXPECT_FLOAT_EQ(band->y, (h - band->height) * 0.5f);
    EXPECT_FLOAT_EQ(band->alpha, 0.4f);
}

TEST_F(SVDialogTest, EmptyTitleHidesUnderlayAndDescription) {
    auto* alert = openDialog<SVAlertWindow>("Hello");
    alert->setDescription("x", 0xffffff);
    EXPECT_FLOAT_EQ(alert->titleUnderlay.get()->alpha, 0.0f);
    EXPECT_FLOAT_EQ(alert->description.get()->alpha, 0.0f);
}

TEST_F(SVDialogTest, PauseTwiceTakesOneLevelAndTheCloseGivesItBack) {
    auto* alert = openDialog<SVAlertWindow>("Paused");
    const int32_t before = GamePauseWindow::pauseCount;
    alert->pauseGame();
    alert->pauseGame();
    EXPECT_EQ(GamePauseWindow::pauseCount, before + 1);
    alert->close(false);
    deleteDeferredObjects();
    EXPECT_EQ(GamePauseWindow::pauseCount, before);
}

TEST_F(SVDialogTest, ContinueButtonTakesTheTapAwayAndTheNextOpeningRemovesIt) {
    auto* alert = make<SVAlertWindow>();
    alert->destroyOnClose = 0;
    controls->addWindow(alert);
    alert->open(false, -1);
    alert->addContinueButton();
    alert->setPrice("crystalCurrency", nullptr);
    SVButton* button = alert->continueButton.get();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(alert->getCloseButton()->isInputEnabled()) << "a tap beside the button keeps it open";
    for (int pad : {0, 1, 10}) EXPECT_TRUE(button->hasInputAction(legacyInputName(pad))) << pad;
    EXPECT_EQ(button->promptAction, legacyInputName(0));
    EXPECT_EQ(state.environmentPanes.count(button), 1u);
    EXPECT_FLOAT_EQ(button->y, alert->dimBand.get()->y);

    button->dispatchEvent(Button::CLICKED);
    EXPECT_FALSE(alert->isOpen());
    alert->open(false, -1);
    EXPECT_EQ(alert->continueButton.get(), nullptr);
    EXPECT_EQ(alert->priceLayout.get(), nullptr);
    EXPECT_TRUE(alert->getCloseButton()->isInputEnabled());
    EXPECT_TRUE(state.environmentPanes.empty());
    alert->close(false);
}

TEST_F(SVDialogTest, PriceTwiceKeepsOneRowCentredBetweenMessageAndBandTop) {
    auto* alert = openDialog<SVAlertWindow>("Buy it?");
    alert->setPrice("crystalCurrency", nullptr);
    Layout* first = alert->priceLayout.get();
    alert->setPrice("crystalCurrency", nullptr);
    EXPECT_EQ(alert->priceLayout.get(), first);
    int rows = 0;
    for (DisplayObject* child : alert->children()) rows += dynamic_cast<Layout*>(child) ? 1 : 0;
    EXPECT_EQ(rows, 1);
    TextField* message = alert->getMessageField();
    Sprite* band = alert->dimBand.get();
    const float m = message->y + textHeight(message);
    EXPECT_FLOAT_EQ(first->y, m + (band->y + band->height - m - first->height) * 0.5f);
}

TEST_F(SVDialogTest, FinishedCloseClearsTextsAndRefreshesTheBuildPanes) {
    auto* alert = openDialog<SVAlertWindow>("Done");
    alert->destroyOnClose = 0;
    alert->setTitle("Title");
    alert->setDescription("Line", 0x123456);
    alert->close(false);
    EXPECT_EQ(alert->title.get()->getText(), "");
    EXPECT_EQ(alert->description.get()->getText(), "");
    EXPECT_EQ(alert->description.get()->getColor(), 0xffffff);
    EXPECT_EQ(hud.paneCalls, (std::vector<std::string>{"refresh 1 -1", "refresh 5 -1"}));
}

TEST_F(SVDialogTest, ConfirmationOpeningSoundFollowsTheMessage) {
    struct Case {
        const char* message;
        const char* sound;
    };
    const Case cases[] = {{"You found a chest. Do you want to collect it?", "cinematic-impact4.wav"},
                          {"Are you sure?", "menu_button_open.wav"}};
    for (const Case& c : cases) {
        auto* window = make<SVConfirmWindow>();
        window->setMessage(c.message);
        controls->addWindow(window);
        sounds.clear();
        window->open(false, -1);
        ASSERT_FALSE(sounds.calls.empty()) << c.message;
        EXPECT_EQ(sounds.calls.front(), std::string("play ") + c.sound) << c.message;
        window->close(false);
        deleteDeferredObjects();
    }
}

TEST_F(SVDialogTest, BalanceRowSitsAboveTheRaisedMessage) {
    auto* window = openDialog<SVConfirmWindow>("Spend crystals?");
    EXPECT_EQ(window->getClassName(), "SVConfirmWindow");
    TextField* message = window->getMessageField();
    const float before = message->y;
    window->showBalance("crystalCurrency");
    Layout* row = window->infoRow.get();
    ASSERT_NE(row, nullptr);
    auto* lead = dynamic_cast<TextField*>(row->getChildAt(0));
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->getText(), "You have ");
    EXPECT_GT(row->getNumChildren(), 1);
    EXPECT_FLOAT_EQ(message->y, before + 30.0f);
    EXPECT_FLOAT_EQ(row->y, message->y - 20.0f - row->height);
    // The next opening drops it.
    window->close(false);
}

TEST_F(SVDialogTest, ConfirmationBandAndEmptyTitle) {
    auto* window = openDialog<SVConfirmWindow>("Are you sure you want to surrender? You will forfeit the battle!");
    TextField* message = window->getMessageField();
    EXPECT_FLOAT_EQ(window->band.get()->height, std::max(0.4f * window->height, textHeight(message) + 60.0f));
    EXPECT_FLOAT_EQ(window->titleUnderlay.get()->alpha, 0.0f);
    window->setTitle("Surrender");
    EXPECT_FLOAT_EQ(window->titleUnderlay.get()->alpha, 1.0f);
    EXPECT_EQ(window->getConfirmButton()->y, window->band.get()->y);
    // "No" then "Yes", meeting at the middle of the window.
    Button* yes = window->getConfirmButton();
    Button* no = window->getCancelButton();
    const float noRight = no->x - no->pivotX + no->width, yesLeft = yes->x - yes->pivotX;
    EXPECT_NEAR(noRight, window->width * 0.5f, 0.5f);
    EXPECT_NEAR(yesLeft, window->width * 0.5f, 0.5f);
    EXPECT_EQ(state.environmentPanes.size(), 2u);
}

TEST_F(SVDialogTest, YesAndNoAnswerCloseAndGiveThePauseBack) {
    struct Case {
        bool yes;
        int event;
    };
    for (const Case c : {Case{true, ConfirmWindow::CONFIRMED}, Case{false, ConfirmWindow::CANCELLED}}) {
        auto* window = openDialog<SVConfirmWindow>("Sure?");
        EXPECT_TRUE(window->closeOnConfirm && window->closeOnCancel);
        EventLog log;
        log.listen(*window);
        const int32_t before = GamePauseWindow::pauseCount;
        window->pauseWhileOpen();
        window->pauseWhileOpen();
        EXPECT_EQ(GamePauseWindow::pauseCount, before + 1);
        hud.paneCalls.clear();
        if (c.yes) window->confirm();
        else window->cancel();
        EXPECT_EQ(log.count(c.event), 1u) << c.yes;
        EXPECT_FALSE(window->isOpen()) << c.yes;
        EXPECT_EQ(GamePauseWindow::pauseCount, before) << c.yes;
        EXPECT_EQ(hud.paneCalls, (std::vector<std::string>{"refresh 1 -1", "refresh 5 -1"}));
        deleteDeferredObjects();
    }
}

}  // namespace
}  // namespace keld::testing
