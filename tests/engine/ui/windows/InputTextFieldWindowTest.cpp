// The text-input window: its placement, the fade before the view gets the
// text, and the checks of the text the view ended with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UILayer2DTestSupport.h"
#include "engine/display/text/TextField.h"
#include "engine/input/TextEntry.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/text/InputTextFormField.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "support/TextViewDoubles.h"

namespace keld::testing {
namespace {

struct TextWindowAnswers : ReferenceObject {
    void hear(Event* event) { texts.push_back(static_cast<DataEvent*>(event)->getString("text")); }
    std::vector<std::string> texts;
};

class TextInputWindowTest : public UiLayerTest {
protected:
    void SetUp() override {
        UiLayerTest::SetUp();
        top = new UILayer2D();
        application->setTopLayer(top);
        deleteDeferredObjects();
    }
    void TearDown() override {
        syncTextFields();
        textEntryEvents().clear();
        UiLayerTest::TearDown();
        syncTextFields();
    }
    // Opened through the top layer, the fade over.
    InputTextFieldWindow* openWindow(int32_t length = 24) {
        InputTextFieldWindow* window = openTextInputWindow(
            "Title", listener(), std::string(), length);
        frames().run(0.3);
        return window;
    }
    // The view ends editing with the text.
    void endEditing(InputTextFieldWindow* window, const std::string& text) {
        window->getInputField()->setText(text);
        queueTextEntry(text);
        frames().step();
    }
    SpecificFunctor<TextWindowAnswers, Event*> listener() { return {&answers, &TextWindowAnswers::hear}; }
    std::string alertText() const {
        auto* alert = dynamic_cast<AlertWindow*>(top->getTopWindow());
        return alert ? alert->getMessage() : std::string("<no alert>");
    }

    UILayer2D* top = nullptr;
    TextWindowAnswers answers;
    std::vector<std::string>& accepted = answers.texts;
};

TEST_F(TextInputWindowTest, TheFormFieldsWidthFollowsTheScreen) {
    struct Row {
        float w, h, want;
    };
    const Row rows[] = {{1000, 600, 400}, {600, 1000, 400}, {400, 800, 320}};
    for (const Row& row : rows) {
        FixedUIBounds bounds;
        bounds.w = bounds.screenW = row.w;
        bounds.h = bounds.screenH = row.h;
        setUIBounds(&bounds);
        auto* window = make<InputTextFieldWindow>();
        EXPECT_FLOAT_EQ(window->width, row.w);
        EXPECT_FLOAT_EQ(window->getFormField()->width, row.want) << row.w << " x " << row.h;
        EXPECT_EQ(window->getChildById(InputTextFieldWindow::kFormFieldId), window->getFormField());
        window->destroy();
        deleteDeferredObjects();
        setUIBounds(&safeAreaBounds());
    }
}

TEST_F(TextInputWindowTest, TheInitialTextReachesTheFieldOnlyOnceOpen) {
    InputTextFieldWindow* window = openTextInputWindow(
        "T", listener(), std::string(), 24);
    window->initialText = "start";
    InputTextField* field = window->getInputField();
    EXPECT_EQ(field->getText(), "");
    EXPECT_FALSE(field->isActive());
    frames().run(0.1);
    EXPECT_EQ(field->getText(), "");
    frames().run(0.1);
    EXPECT_EQ(field->getText(), "start");
    EXPECT_TRUE(field->isActive());
    EXPECT_EQ(field->focusRequested, 1);
    window->close(false);
    frames().step();
}

TEST_F(TextInputWindowTest, LongTextsAreCutToMaxLengthCodePoints) {
    // 30 characters, the first of them two bytes each.
    std::string thirty;
    for (int i = 0; i < 10; ++i) thirty += "\xC3\xA9";
    thirty += "abcdefghijklmnopqrst";
    const std::string first24 = thirty.substr(0, 20 + 14);
    InputTextFieldWindow* window = openWindow();
    window->setText(thirty, std::string());
    EXPECT_EQ(window->getInputField()->getText(), first24);
    endEditing(window, thirty);
    EXPECT_EQ(accepted, std::vector<std::string>{first24});
    EXPECT_EQ(window->getResult(), first24);
}

TEST_F(TextInputWindowTest, TheChecksRejectOrAcceptAsTheFlagsSay) {
    struct Row {
        const char* name;
        const char* text;
        int flags;  // 1 allowBlank, 2 requireURL, 4 censorBannedWords (with rejection off)
        const char* acceptedText;  // null: rejected
        int32_t label;
    };
    const Row rows[] = {
        {"blank", "   ", 0, nullptr, 1125},
        {"blank allowed", "   ", 1, "   ", 0},
        {"banned", "you bastard", 0, nullptr, 1125},
        {"not a url", "not a url", 2, nullptr, 1464},
        {"a url", "http://example.com/a", 2, "http://example.com/a", 0},
        {"censored", "you bastard", 4, "you *******", 0},
    };
    for (const Row& row : rows) {
        accepted.clear();
        InputTextFieldWindow* window = openWindow();
        window->allowBlank = (row.flags & 1) != 0;
        window->requireURL = (row.flags & 2) != 0;
        if (row.flags & 4) {
            window->censorBannedWords = 1;
            window->rejectBannedWords = 0;
        }
        endEditing(window, row.text);
        if (row.acceptedText) {
            EXPECT_EQ(accepted, std::vector<std::string>{row.acceptedText}) << row.name;
            frames().run(0.5);
            EXPECT_EQ(top->getTopWindow(), nullptr) << row.name;
        } else {
            EXPECT_TRUE(accepted.empty()) << row.name;
            EXPECT_EQ(alertText(), getLabel(row.label)) << row.name;
            EXPECT_FALSE(window->isOpen()) << row.name;
            top->closeAllAlerts();
            frames().run(0.5);
        }
        top->destroyAllWindows();
        deleteDeferredObjects();
    }
}

TEST_F(TextInputWindowTest, EscapeClosesWithoutAnAnswerAndKeepsTheResult) {
    InputTextFieldWindow* window = openWindow();
    window->result = "earlier";
    queueTextEntryEscape();
    frames().step();
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(accepted.empty());
    EXPECT_EQ(window->getResult(), "earlier");
    TypedReference<InputTextFieldWindow> alive(window);
    frames().run(0.5);
    // Made for the request, it goes once closed.
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(TextInputWindowTest, ARejectionWithoutAlertKeepsTheWindowAndShowsAMessageForTwoSeconds) {
    InputTextFieldWindow* window = openWindow();
    window->rejectionAsAlert = 0;
    syncTextFields();
    window->getInputField()->focusRequested = 0;
    endEditing(window, "  ");
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->getInputField()->focusRequested, 1);
    Layout* messages = top->getLayerMessages();
    ASSERT_EQ(messages->getNumChildren(), 1);
    const DisplayObject* message = messages->getChildAt(0);
    frames().run(1.8);
    EXPECT_FLOAT_EQ(message->alpha, 1.0f);
    // From 2.0 s it fades away and leaves.
    frames().run(0.4);
    EXPECT_LT(message->alpha, 1.0f);
    frames().run(1.0);
    EXPECT_EQ(messages->getNumChildren(), 0);
    window->close(false);
    frames().step();
}

TEST_F(TextInputWindowTest, AnEmptyTextClosesOrAsksAgain) {
    InputTextFieldWindow* window = openWindow();
    window->closeOnEmpty = 0;
    window->getInputField()->focusRequested = 0;
    endEditing(window, "");
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->getInputField()->focusRequested, 1);
    window->closeOnEmpty = 1;
    endEditing(window, "");
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(accepted.empty());
    frames().run(0.5);
}

TEST_F(TextInputWindowTest, AnAlertOfTheTopLayerTakesTheViewAway) {
    InputTextFieldWindow* window = openWindow();
    top->showAlert("Look", -1);
    EXPECT_FALSE(window->getInputField()->isActive());
    top->closeAllAlerts();
    frames().run(0.5);
    EXPECT_TRUE(window->getInputField()->isActive());
    InputTextField* field = window->getInputField();
    window->close(false);
    EXPECT_FALSE(field->isActive());
    frames().step();
}

}  // namespace
}  // namespace keld::testing
