// The end-of-game window: building, the rows, the timed step sequence and
// its skipping by touches, leaving by closing or by a state request (asked
// again after a refusal), the value texts, and rows that outlive later
// rows and rebuilds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../pause/ScreensRigSupport.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/LabelBox.h"
#include "framework/screens/endgame/GameEndGameWindow.h"

namespace keld::testing {
namespace {

// Records its hooks: "done N" per step, "shown ID" and "row ID" per row.
class RecordingEndGameWindow : public GameEndGameWindow {
public:
    explicit RecordingEndGameWindow(int32_t state = -1) : GameEndGameWindow(state) {}
    void onStepDone() override { hooks.push_back("done " + std::to_string(step)); }
    void rowShown(EndGameRow& row) override { hooks.push_back("shown " + std::to_string(row.id)); }
    void rowDone(EndGameRow& row) override { hooks.push_back("row " + std::to_string(row.id)); }
    std::vector<std::string> hooks;
};

class GameEndGameWindowTest : public ScreensRigTest {
protected:
    // Three rows (ids 1-3) of targets 10, 20 and 30.
    RecordingEndGameWindow* openWithRows(int32_t state = -1, int rowCount = 3) {
        auto* window = make<RecordingEndGameWindow>(state);
        for (int i = 0; i < rowCount; ++i) window->addRow(i + 1, "Row " + std::to_string(i), 0, 10.0f * float(i + 1));
        uiLayer->addWindow(window);
        window->open(false, -1);
        return window;
    }
    // A touch on the window, as the touch-down its catcher hears.
    void touch(GameEndGameWindow* window) {
        route(makePress(window->width * 0.5f, window->height * 0.5f, 0, kInputDeviceTouch));
        route(makeRelease(window->width * 0.5f, window->height * 0.5f, 0, kInputDeviceTouch));
    }
    static std::string valueText(const GameEndGameWindow& window, size_t i) {
        const TextField* field = window.valueTexts[i].get();
        return field ? field->getText() : "<none>";
    }
    static DisplayObject* container(const GameEndGameWindow& window, int i) {
        return window.rowsLayout.get()->getChildByName(std::to_string(i));
    }
    static bool soundsPending() {
        const FunctionFunctor<Event*> call(&SoundManager::onDelayedSound);
        return globalDelayObject().hasDelayedCall(call, -1) || soundDelayObject().hasDelayedCall(call, -1);
    }
};

TEST_F(GameEndGameWindowTest, TheWindowFillsTheBoundsWithTheTitleOnTop) {
    auto* window = make<RecordingEndGameWindow>(5980);
    EXPECT_EQ(window->getClassName(), "GameEndGameWindow");
    EXPECT_EQ(window->nextState, 5980);
    EXPECT_FLOAT_EQ(window->width, 480.0f);
    EXPECT_FLOAT_EQ(window->height, 320.0f);
    EXPECT_FLOAT_EQ(window->openDelay, 0.2f);
    EXPECT_FLOAT_EQ(window->titleStepDelay, 0.2f);
    EXPECT_FLOAT_EQ(window->rowStepTime, 0.2f);
    EXPECT_FLOAT_EQ(window->defaultRowSpacing, 10.0f);
    const DisplayObject* back = window->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getColor(), 0x000000);
    EXPECT_FLOAT_EQ(back->width, 480.0f);
    EXPECT_FLOAT_EQ(window->getCloseButton()->alpha, 0.0f);
    TextField* title = window->titleText.get();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "You Won!");
    EXPECT_EQ(title->alignX, 6);
    EXPECT_EQ(title->getColor(), 0xFFFFFF);
    EXPECT_FLOAT_EQ(title->x, 240.0f);
    const float textHeight = title->getTextHeight(false);
    EXPECT_GT(textHeight, 0.0f);
    EXPECT_FLOAT_EQ(title->y, 320.0f - textHeight - 15.0f);
    Layout* rows = window->rowsLayout.get();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->order, Layout::kOrderMirrored);
    EXPECT_FLOAT_EQ(rows->x, 35.0f);
    EXPECT_FLOAT_EQ(rows->y, 35.0f);
    ASSERT_NE(window->tapButton.get(), nullptr);
}

TEST_F(GameEndGameWindowTest, OpeningBuildsTheRowsHiddenAtZero) {
    RecordingEndGameWindow* window = openWithRows();
    ASSERT_EQ(window->valueTexts.size(), 3u);
    ASSERT_EQ(window->labelTexts.size(), 3u);
    ASSERT_EQ(window->displayedValues.size(), 3u);
    EXPECT_FLOAT_EQ(window->titleText.get()->alpha, 0.0f);
    EXPECT_FLOAT_EQ(window->rowsLayout.get()->alpha, 0.0f);
    EXPECT_EQ(window->step, 0);
    frames().step();
    int fills = 0;
    for (int32_t i = 0; i < window->rowsLayout.get()->getNumChildren(); ++i) {
        if (dynamic_cast<Fill*>(window->rowsLayout.get()->getChildAt(i))) ++fills;
    }
    EXPECT_EQ(fills, 3);
    float above = 1e9f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(valueText(*window, size_t(i)), "0") << i;
        EXPECT_FLOAT_EQ(window->displayedValues[size_t(i)], 0.0f);
        DisplayObject* row = container(*window, i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_LT(row->y, above) << "row " << i << " below the one before";
        above = row->y;
        EXPECT_FLOAT_EQ(row->height, 17.0f) << i;
        TextField* label = window->labelTexts[size_t(i)].get();
        EXPECT_EQ(label->getText(), "Row " + std::to_string(i));
        EXPECT_FLOAT_EQ(label->x, 5.0f);
        EXPECT_FLOAT_EQ(label->width, 200.0f);
        LabelBox* box = window->valueBoxes[size_t(i)].get();
        EXPECT_FLOAT_EQ(box->x, 480.0f - 70.0f - 70.0f - 5.0f);
        EXPECT_FLOAT_EQ(box->width, 70.0f);
        EXPECT_FLOAT_EQ(box->height, 17.0f);
        EXPECT_FALSE(box->autoSize);
    }
    window->close(false);
}

TEST_F(GameEndGameWindowTest, TheStepsRunOnTheirDelays) {
    RecordingEndGameWindow* window = openWithRows();
    TextField* title = window->titleText.get();
    frames().run(0.1);
    EXPECT_EQ(window->step, 0);
    frames().run(0.2);  // 0.3 s: the title half faded in, springing
    EXPECT_EQ(window->step, 1);
    EXPECT_NEAR(title->alpha, 0.5f, 0.2f);
    EXPECT_GT(title->scaleX, 0.75f);
    EXPECT_FLOAT_EQ(title->scaleX, title->scaleY);
    frames().run(0.2);  // 0.5 s: rows from 0.4 s, row i at 0.4 + 0.3 i
    EXPECT_EQ(window->step, 2);
    EXPECT_FLOAT_EQ(title->alpha, 1.0f);
    EXPECT_FLOAT_EQ(window->rowsLayout.get()->alpha, 1.0f);
    EXPECT_NEAR(container(*window, 0)->alpha, 0.5f, 0.2f);
    EXPECT_FLOAT_EQ(container(*window, 1)->alpha, 0.0f);
    EXPECT_NEAR(window->displayedValues[0], 10.0f / 6.0f, 0.6f);
    EXPECT_FLOAT_EQ(window->displayedValues[1], 0.0f);
    frames().run(0.3);  // 0.8 s: row 0 in, row 1 fading (0.7 to 0.9 s)
    EXPECT_FLOAT_EQ(container(*window, 0)->alpha, 1.0f);
    EXPECT_GT(container(*window, 1)->alpha, 0.0f);
    EXPECT_LT(container(*window, 1)->alpha, 1.0f);
    EXPECT_FLOAT_EQ(container(*window, 2)->alpha, 0.0f);
    EXPECT_EQ(window->hooks, (std::vector<std::string>{"done 1", "done 2", "shown 1", "row 1"}));
    frames().run(0.7);  // 1.5 s: row 2 counts from 1.0 s to 1.6 s
    EXPECT_EQ(window->step, 2);
    EXPECT_GT(window->displayedValues[2], 0.0f);
    EXPECT_LT(window->displayedValues[2], 30.0f);
    frames().run(0.3);  // 1.8 s
    EXPECT_EQ(window->step, 2);
    frames().run(0.2);  // 2.0 s: final at 1.9 s
    EXPECT_EQ(window->step, 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(window->displayedValues[i], 10.0f * float(i + 1));
    EXPECT_EQ(valueText(*window, 2), "30");
    EXPECT_EQ(window->hooks, (std::vector<std::string>{"done 1", "done 2", "shown 1", "row 1", "shown 2", "row 2",
                                                       "shown 3", "row 3", "done 3"}));
    // The end waits for a touch.
    frames().run(2.0);
    EXPECT_EQ(window->step, 3);
    window->close(false);
}

TEST_F(GameEndGameWindowTest, QuickTouchesSkipToTheEndAndTheFourthLeaves) {
    const struct {
        int32_t state;
        bool closes;
        std::vector<std::string> calls;
    } rows[] = {{-1, true, {}}, {5980, false, {"setState 5980"}}};
    for (const auto& row : rows) {
        RecordingEndGameWindow* window = openWithRows(row.state);
        window->rowSound = "tone.wav";
        calls.clear();
        frames().step();
        touch(window);
        touch(window);
        EXPECT_EQ(window->step, 2) << row.state;
        EXPECT_TRUE(soundsPending()) << row.state;
        touch(window);
        EXPECT_EQ(window->step, 3) << row.state;
        EXPECT_FALSE(soundsPending()) << row.state;
        frames().step();
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(window->displayedValues[i], 10.0f * float(i + 1)) << row.state;
            EXPECT_FLOAT_EQ(container(*window, int(i))->alpha, 1.0f) << row.state;
            EXPECT_EQ(valueText(*window, i), std::to_string(10 * (i + 1))) << row.state;
        }
        EXPECT_EQ(std::count(window->hooks.begin(), window->hooks.end(), "row 3"), 1) << row.state;
        // No step is left scheduled to run by itself.
        frames().run(2.0);
        EXPECT_EQ(window->step, 3) << row.state;
        touch(window);
        EXPECT_EQ(window->step, 4) << row.state;
        EXPECT_EQ(calls, row.calls) << row.state;
        EXPECT_EQ(window->isOpen(), !row.closes) << row.state;
        if (row.closes) EXPECT_TRUE(window->isClosing()) << row.state;
        frames().run(1.0);
        if (window->isOpen()) window->close(false);
        frames().step();
        // Rows again for the next one.
    }
}

TEST_F(GameEndGameWindowTest, ARefusedStateIsAskedAgainByTheNextTouch) {
    RecordingEndGameWindow* window = openWithRows(5980);
    rigApp->refuse = true;
    for (int i = 0; i < 4; ++i) window->advanceStep(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"setState 5980"}));
    touch(window);
    EXPECT_EQ(calls, (std::vector<std::string>{"setState 5980", "setState 5980"}));
    // Taken now: the switch heads for it, and further touches ask nothing.
    rigApp->refuse = false;
    touch(window);
    ASSERT_EQ(calls.size(), 3u);
    // (The screen transition now holds touches back: the cancel action.)
    window->onCloseButton(nullptr);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(window->step, 7);
    EXPECT_EQ(window->hooks.back(), "done 7");
}

TEST_F(GameEndGameWindowTest, WithoutRowsTheCountingStepHandsOverAtOnce) {
    RecordingEndGameWindow* window = openWithRows(-1, 0);
    window->advanceStep(nullptr);
    window->advanceStep(nullptr);
    EXPECT_EQ(window->step, 3);
    EXPECT_EQ(window->hooks, (std::vector<std::string>{"done 1", "done 3"}));
    // Nothing scheduled: a touch leaves.
    frames().run(1.0);
    EXPECT_EQ(window->step, 3);
    window->onCloseButton(nullptr);
    EXPECT_EQ(window->step, 4);
    EXPECT_TRUE(window->isClosing() || !window->isOpen());
    frames().run(0.5);
}

TEST_F(GameEndGameWindowTest, ValueTextsByDecimalsAffixesAndDurations) {
    const std::string longPrefix(300, 'p');
    const struct {
        int32_t decimals;
        bool duration;
        const char* prefix;
        const char* suffix;
        float value;
        std::string text;
    } rows[] = {
        {5, false, "", "", 2.5f, "2.5000"},
        {-1, false, "", "", 2.5f, "2.5000"},
        {0, false, "", "", 7.6f, "8"},
        {1, false, "+", " gold", 12.34f, "+12.3 gold"},
        {2, false, "", "%", 0.125f, "0.12%"},
        {3, false, "x", "", 1.0f, "x1.000"},
        {2, true, "+", " s", 3725.0f, "1:02:05"},
        {0, true, "", "", 45.0f, "0:45"},
        {0, false, longPrefix.c_str(), "!", 3.0f, longPrefix + "3!"},
    };
    auto* window = make<RecordingEndGameWindow>();
    for (const auto& row : rows) {
        EndGameRow* made = window->addRow(0, "", row.decimals, row.value);
        made->showAsDuration = row.duration;
        made->prefix = row.prefix;
        made->suffix = row.suffix;
    }
    uiLayer->addWindow(window);
    window->open(false, -1);
    // Before counting, each shows its zero in its own form.
    frames().step();
    EXPECT_EQ(valueText(*window, 3), "+0.0 gold");
    EXPECT_EQ(valueText(*window, 6), "0:00");
    for (size_t i = 0; i < std::size(rows); ++i) window->displayedValues[i] = rows[i].value;
    window->refreshValues();
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(valueText(*window, i), rows[i].text) << i;
    window->close(false);
}

TEST_F(GameEndGameWindowTest, RowsOutliveLaterRowsAndTheCountSurvivesRebuilds) {
    auto* window = make<RecordingEndGameWindow>();
    EndGameRow* first = window->addRow(7, "First", 0, 5.0f);
    for (int i = 0; i < 40; ++i) window->addRow(100 + i, "More", 0, 1.0f);
    first->prefix = "#";
    EXPECT_EQ(window->getRows()[0].get(), first);
    uiLayer->addWindow(window);
    window->open(false, -1);
    frames().run(0.5);  // counting
    ASSERT_EQ(window->step, 2);
    // Opened again while counting: rebuilt, from step 0, nothing written
    // into the old values.
    window->close(false);
    window->open(false, -1);
    EXPECT_EQ(window->step, 0);
    frames().step();
    EXPECT_EQ(valueText(*window, 0), "#0");
    // Forgotten while counting: the counters stop with them.
    frames().run(0.5);
    window->clearRows();
    frames().run(1.0);
    EXPECT_TRUE(window->displayedValues.empty());
    window->close(false);
    frames().step();
}

TEST_F(GameEndGameWindowTest, RowsForgottenWhileCountingCountNoMore) {
    RecordingEndGameWindow* window = openWithRows();
    frames().run(0.5);  // row 0 counting
    ASSERT_EQ(window->step, 2);
    ASSERT_GT(window->displayedValues[0], 0.0f);
    // The owner starts over with a row of its own, in the same storage.
    window->clearRows();
    window->addRow(9, "New", 0, 0.0f);
    window->buildRows();
    frames().run(0.3);
    ASSERT_EQ(window->displayedValues.size(), 1u);
    EXPECT_FLOAT_EQ(window->displayedValues[0], 0.0f);
    EXPECT_EQ(valueText(*window, 0), "0");
    window->close(false);
}

TEST_F(GameEndGameWindowTest, DestroyedWhileCountingLeavesNothingBehind) {
    RecordingEndGameWindow* window = openWithRows();
    window->rowSound = "tone.wav";
    frames().run(0.5);
    ASSERT_EQ(window->step, 2);
    uiLayer->destroyWindow(window);
    deleteDeferredObjects();
    frames().run(2.0);
    EXPECT_FALSE(globalAnimator().finishNamedAnimations(GameEndGameWindow::kRowAnimationName, true));
}

}  // namespace
}  // namespace keld::testing
