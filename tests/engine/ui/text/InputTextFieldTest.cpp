// The engine's text field and its bridge to the platform's views, against a
// platform double that logs every view operation.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/input/TextEntry.h"
#include "support/TextViewDoubles.h"

namespace keld {
namespace {

using testing::LoggingTextView;
using testing::LoggingTextViewPlatform;
using testing::loggingViewOf;

class InputTextFieldBridgeTest : public ::testing::Test {
protected:
    void TearDown() override {
        fields.clear();
        // Retired views go with the next pass.
        syncTextFields();
        textEntryEvents().clear();
        EXPECT_EQ(bridgedTextViewCount(), 0);
        EXPECT_EQ(InputTextField::fieldCount(), 0);
    }
    InputTextField* makeField(int32_t alignment = 0, float x = 10, float y = 20, float w = 200, float h = 30) {
        fields.push_back(std::make_unique<InputTextField>(alignment, x, y, w, h));
        return fields.back().get();
    }
    LoggingTextViewPlatform platform;
    std::vector<std::unique_ptr<InputTextField>> fields;
};

TEST_F(InputTextFieldBridgeTest, SelectionsAreClampedByCodePoints) {
    struct Row {
        const char* text;
        int32_t start, length;
        int32_t wantStart, wantLength;
    };
    const Row rows[] = {
        {"abc", 5, -10, 3, -3},
        {"abc", -4, 2, 0, 2},
        {"abc", 1, INT_MIN, 1, -1},
        {"abc", INT_MAX, INT_MAX, 3, 0},
        {"abc", INT_MIN, INT_MAX, 0, 3},
        // Two-byte characters count once.
        {"h\xC3\xA9\xC3\xA9", 1, 10, 1, 2},
        {"", 2, -2, 0, 0},
    };
    InputTextField* field = makeField();
    for (const Row& row : rows) {
        field->setText(row.text);
        field->setSelection(row.start, row.length);
        EXPECT_EQ(field->getSelectionStart(), row.wantStart) << row.text << " " << row.start << " " << row.length;
        EXPECT_EQ(field->getSelectionLength(), row.wantLength) << row.text << " " << row.start << " " << row.length;
    }
    field->setText("h\xC3\xA9llo");
    field->selectAll();
    EXPECT_EQ(field->getSelectionStart(), 5);
    EXPECT_EQ(field->getSelectionLength(), -5);
    // A shorter text takes the selection in with it.
    field->setText("h\xC3\xA9");
    EXPECT_EQ(field->getSelectionStart(), 2);
    EXPECT_EQ(field->getSelectionLength(), -2);
    field->setText("");
    EXPECT_EQ(field->getSelectionStart(), 0);
    EXPECT_EQ(field->getSelectionLength(), 0);
}

TEST_F(InputTextFieldBridgeTest, ANewViewGetsOneForcedSyncAndOnlyWhatIsSetAfterwards) {
    InputTextField* field = makeField(1);
    field->setText("abc");
    field->activate();
    syncTextFields();
    LoggingTextView* view = loggingViewOf(field);
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> first{
        "setStyle 0",     "setTextColor 2", "setBackgroundColor 1", "setAlignment 1", "setFont 0 10",
        "setText abc",    "setSelection 0 0", "setFrame",           "setFrame",       "setInteractive 1",
        "setActive 1",    "setHidden 0"};
    EXPECT_EQ(view->calls, first);
    EXPECT_TRUE(platform.anyActive);

    // Nothing dirty: nothing handed on.
    view->calls.clear();
    syncTextFields();
    EXPECT_TRUE(view->calls.empty());

    // The same text is sent again; the focus selects all.
    field->setText("abc");
    field->setSelection(5, -10);
    field->requestFocus();
    syncTextFields();
    EXPECT_EQ(view->calls,
              (std::vector<std::string>{"setText abc", "setSelection 3 -3", "focus", "selectAll"}));
    EXPECT_EQ(platform.made, 1);
}

TEST_F(InputTextFieldBridgeTest, DeactivationDeletesTheViewAndReactivationMakesANewOne) {
    InputTextField* field = makeField();
    field->activate();
    syncTextFields();
    LoggingTextView* view = loggingViewOf(field);
    ASSERT_NE(view, nullptr);
    view->calls.clear();
    field->deactivate();
    syncTextFields();
    // Inactive fields are not updated: the view goes without hearing of it.
    EXPECT_EQ(platform.deaths, std::vector<std::string>{"view1"});
    EXPECT_EQ(loggingViewOf(field), nullptr);
    EXPECT_EQ(platform.removals, 1);
    EXPECT_FALSE(platform.anyActive);

    field->activate();
    syncTextFields();
    LoggingTextView* again = loggingViewOf(field);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "view2");
    EXPECT_EQ(again->calls.front(), "setStyle 0");
    EXPECT_EQ(again->calls.back(), "setHidden 0");
}

TEST_F(InputTextFieldBridgeTest, AFieldDestroyedBetweenSyncsIsNeverTickedAndItsViewGoesAtTheNextSync) {
    InputTextField* kept = makeField();
    InputTextField* doomed = makeField();
    kept->activate();
    doomed->activate();
    syncTextFields();
    LoggingTextView* keptView = loggingViewOf(kept);
    LoggingTextView* doomedView = loggingViewOf(doomed);
    ASSERT_NE(doomedView, nullptr);
    tickTextFields();
    EXPECT_EQ(doomedView->ticks, 1);
    fields.pop_back();
    EXPECT_FALSE(doomedView->isBound());
    EXPECT_FALSE(doomedView->storeText("late", 0, 0));
    tickTextFields();
    EXPECT_EQ(keptView->ticks, 2);
    EXPECT_EQ(doomedView->ticks, 1);
    // Deleted by the main thread's pass, not by the field's destructor.
    EXPECT_TRUE(platform.deaths.empty());
    syncTextFields();
    EXPECT_EQ(platform.deaths, std::vector<std::string>{"view2"});
    EXPECT_EQ(platform.removals, 1);
    EXPECT_EQ(bridgedTextViewCount(), 1);
}

TEST_F(InputTextFieldBridgeTest, TapsInsideAnActiveFieldAskForTheFocus) {
    // Centred at 100.7, 51 wide: the left edge is trunc(100 - 25.5) = 74.
    InputTextField* field = makeField(1, 100.7f, 20.0f, 51.0f, 30.0f);
    struct Row {
        float x, y;
        bool taken;
    };
    const Row rows[] = {{74.0f, 20.0f, true},  {125.0f, 50.0f, true}, {73.9f, 30.0f, false},
                        {125.1f, 30.0f, false}, {100.0f, 50.5f, false}, {100.0f, 19.5f, false}};
    InputEvent tap;
    tap.set(kInputDevicePointer, kInputTap, false, 100.0f, 30.0f);
    EXPECT_FALSE(routeToTextFields(tap)) << "an inactive field takes nothing";
    field->activate();
    for (const Row& row : rows) {
        tap.x = row.x;
        tap.y = row.y;
        EXPECT_EQ(routeToTextFields(tap), row.taken) << row.x << ", " << row.y;
    }
    InputEvent press;
    press.set(kInputDevicePointer, kInputPress, false, 100.0f, 30.0f);
    EXPECT_FALSE(routeToTextFields(press)) << "only taps count";
    syncTextFields();
    const std::vector<std::string>& calls = loggingViewOf(field)->calls;
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"focus", "selectAll"}));
}

TEST_F(InputTextFieldBridgeTest, ThePlatformScaleAndTheViewsEventsReachTheGame) {
    platform.scaleY = 2.0f;
    InputTextField* field = makeField(0, 0, 0, 100, 60);
    field->activate();
    syncTextFields();
    EXPECT_FLOAT_EQ(field->getScaledHeight(), 30.0f);

    struct Heard : ReferenceObject {
        void hear(Event* event) {
            const auto* values = dynamic_cast<DataEvent*>(event);
            lines.push_back(std::to_string(event->type) + " '" + (values ? values->getString("text") : "") + "' " +
                            std::to_string(values ? values->getInt("esc") : -1));
        }
        std::vector<std::string> lines;
    } heard;
    InputTextField::events().addEventListenerForAll(SpecificFunctor<Heard, Event*>(&heard, &Heard::hear));
    LoggingTextView* view = loggingViewOf(field);
    EXPECT_TRUE(view->storeText("h\xC3\xA9", 2, 0));
    view->postEditingEnded("h\xC3\xA9");
    view->postCancelled();
    textEntryEvents().deliver();
    InputTextField::events().removeEventListenersOf(&heard);
    EXPECT_EQ(field->getText(), "h\xC3\xA9");
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"2 'h\xC3\xA9' 0", "1 '' 1"}));
}

}  // namespace
}  // namespace keld
