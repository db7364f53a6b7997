// The editable form field: its parts, the mirror of a bound field (text,
// caret blink, selection quads), and the commit through the text window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/input/TextEntry.h"
#include "engine/ui/text/InputTextFormField.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/UILayer2D.h"
#include "support/TextViewDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class FormFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        field = std::make_unique<InputTextField>(0, 0.0f, 0.0f, 200.0f, 30.0f);
    }
    void TearDown() override {
        field.reset();
        syncTextFields();
        textEntryEvents().clear();
        UiTest::TearDown();
    }
    InputTextFormField* makeForm(float w = 300.0f, float h = 40.0f) {
        auto* form = addToLayer<InputTextFormField>(std::string(), std::string(), w, h);
        form->setTextField(field.get());
        return form;
    }
    // Editing `text` with the field's selection (start, length).
    InputTextFormField* editing(const std::string& text, int32_t start, int32_t length, float w = 300.0f) {
        InputTextFormField* form = makeForm(w);
        field->setText(text);
        field->activate();
        field->setSelection(start, length);
        frames().step();
        return form;
    }
    std::unique_ptr<InputTextField> field;
};

TEST_F(FormFieldTest, PartsAndTheWhiteBox) {
    InputTextFormField* form = makeForm(120, 40);
    EXPECT_EQ(form->getClassName(), "InputTextFormField");
    EXPECT_EQ(form->getChildById(1001), form->placeholderPart());
    EXPECT_EQ(form->getChildById(6744), form->textFieldPart());
    EXPECT_EQ(form->getChildById(6745), form->caretPart());
    EXPECT_EQ(form->getChildById(6746), form->selectionLayerPart());
    EXPECT_LT(form->getChildIndex(form->placeholderPart()), form->getChildIndex(form->selectionLayerPart()));
    EXPECT_LT(form->getChildIndex(form->selectionLayerPart()), form->getChildIndex(form->textFieldPart()));
    EXPECT_LT(form->getChildIndex(form->textFieldPart()), form->getChildIndex(form->caretPart()));
    EXPECT_FLOAT_EQ(form->width, 120);
    EXPECT_FLOAT_EQ(form->height, 40);
    EXPECT_FLOAT_EQ(form->textFieldPart()->width, 110);
    EXPECT_FLOAT_EQ(form->textFieldPart()->height, 30);
    EXPECT_FLOAT_EQ(form->background()->alpha, 1.0f);
    // Without a field: no selection, nothing selected.
    form->setTextField(nullptr);
    EXPECT_EQ(form->getSelectionStart(), -1);
    EXPECT_EQ(form->getSelectionLength(), 0);
    EXPECT_EQ(form->getSelectedText(), "");
}

TEST_F(FormFieldTest, ASelectionOnOneLineIsOneQuadBetweenItsCarets) {
    for (const int32_t length : {3, -3}) {
        InputTextFormField* form = editing("hello world", length > 0 ? 2 : 5, length);
        ASSERT_EQ(form->visibleSelectionQuads(), 1) << length;
        const Fill* quad = form->selectionQuad(0);
        const TextField* text = form->textFieldPart();
        const float x2 = form->caretPosition(2).x, x5 = form->caretPosition(5).x;
        EXPECT_GT(x5, x2);
        EXPECT_FLOAT_EQ(quad->x, text->x + x2);
        EXPECT_FLOAT_EQ(quad->width, x5 - x2);
        EXPECT_FLOAT_EQ(quad->height, form->caretPart()->height);
        EXPECT_FLOAT_EQ(quad->alpha, 0.5f);
        // Only a selection to the right reads as selected text.
        EXPECT_EQ(form->getSelectedText(), length > 0 ? "llo" : "");
        field->deactivate();
        frames().step();
        EXPECT_EQ(form->visibleSelectionQuads(), 0);
        form->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(FormFieldTest, ASelectionEndingAtALineStartDrawsNothingOnThatLine) {
    InputTextFormField* form = editing("abc\ndef", 1, 3);
    const TextField* text = form->textFieldPart();
    ASSERT_EQ(text->lineOfChar(4), 1);
    EXPECT_EQ(form->visibleSelectionQuads(), 1);
    // Into the second line: a quad on each.
    field->setSelection(1, 5);
    frames().step();
    EXPECT_EQ(form->visibleSelectionQuads(), 2);
    EXPECT_FLOAT_EQ(form->selectionQuad(1)->x, text->x);
    EXPECT_FLOAT_EQ(form->selectionQuad(1)->y, form->selectionQuad(0)->y - text->getLineAdvance());
    // Back to one line: the second quad stays made, transparent.
    field->setSelection(0, 2);
    frames().step();
    EXPECT_EQ(form->visibleSelectionQuads(), 1);
    EXPECT_EQ(form->selectionQuads.size(), 2u);
}

TEST_F(FormFieldTest, TheCaretAtTheEndStandsAfterTheLastGlyph) {
    InputTextFormField* form = editing("abc", 3, 0);
    const TextField* text = form->textFieldPart();
    const float end = form->caretPosition(3).x;
    EXPECT_GT(end, form->caretPosition(2).x);
    EXPECT_FLOAT_EQ(end, text->caretRect(3).x);
    EXPECT_FLOAT_EQ(form->caretPart()->x, text->x + end);
    // Far past the text reads the same place.
    EXPECT_FLOAT_EQ(form->caretPosition(1000).x, end);
}

TEST_F(FormFieldTest, TheCaretShowsAtOnceWhenMovedThenBlinks) {
    InputTextFormField* form = editing("abc", 1, 0);
    const Fill* caret = form->caretPart();
    EXPECT_FLOAT_EQ(caret->alpha, 1.0f);
    frames().run(0.7);
    EXPECT_FLOAT_EQ(caret->alpha, 1.0f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(caret->alpha, 0.0f);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(caret->alpha, 0.0f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(caret->alpha, 1.0f);
    frames().run(0.9);
    ASSERT_FLOAT_EQ(caret->alpha, 0.0f);
    field->setCaret(3);
    frames().step();
    EXPECT_FLOAT_EQ(caret->alpha, 1.0f);
}

TEST_F(FormFieldTest, ThePlaceholderHidesWhileEditingAndReturnsForAnEmptyText) {
    InputTextFormField* form = makeForm();
    form->placeholderPart()->setText("Name");
    form->layout();
    EXPECT_FLOAT_EQ(form->placeholderPart()->alpha, 1.0f);
    field->activate();
    frames().step();
    EXPECT_FLOAT_EQ(form->placeholderPart()->alpha, 0.0f);
    field->deactivate();
    frames().step();
    EXPECT_FLOAT_EQ(form->placeholderPart()->alpha, 1.0f);
    // As a caption it is always seen.
    form->placeholderInside = 0;
    form->setText("x", false);
    EXPECT_FLOAT_EQ(form->placeholderPart()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(form->placeholderPart()->y, form->height);
}

TEST_F(FormFieldTest, WhileEditingTheFieldOwnsTheText) {
    InputTextFormField* form = editing("abc", 0, 0);
    form->setText("other", false);
    EXPECT_EQ(form->getText(), "abc");
    field->setText("typed");
    frames().step();
    EXPECT_EQ(form->getText(), "typed");
    form->setText("forced", true);
    EXPECT_EQ(form->getText(), "forced");
    frames().step();
    EXPECT_EQ(form->getText(), "typed");
}

class FormFieldWindowTest : public FormFieldTest {
protected:
    void SetUp() override {
        FormFieldTest::SetUp();
        top = new UILayer2D();
        application->setTopLayer(top);
    }
    UILayer2D* top = nullptr;
};

TEST_F(FormFieldWindowTest, TheWindowsAnswerIsCommittedOnlyWhenItChangedTheText) {
    InputTextFormField* form = makeForm();
    form->setTextField(nullptr);
    form->placeholderPart()->setText("Your name");
    form->setText("Ann", true);
    EventLog log;
    log.listen(*form, "form");
    struct Row {
        const char* typed;
        const char* wanted;
        size_t commits;
    };
    // Unchanged, changed, then empty (the form field's window takes "").
    const Row rows[] = {{"Ann", "Ann", 0}, {"Bea", "Bea", 1}, {"", "", 2}};
    for (const Row& row : rows) {
        form->clickFeedback(nullptr);
        auto* window = dynamic_cast<InputTextFieldWindow*>(top->getTopWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->allowBlank && window->allowEmpty);
        EXPECT_EQ(window->maxLength, 256);
        EXPECT_EQ(window->getTitleField()->getText(), "Your name");
        frames().run(0.3);
        EXPECT_EQ(window->getInputField()->getText(), form->getText());
        EXPECT_TRUE(window->getInputField()->isActive());
        window->getInputField()->setText(row.typed);
        queueTextEntry(row.typed);
        frames().run(0.5);
        EXPECT_EQ(form->getText(), row.wanted);
        EXPECT_EQ(log.count(InputTextFormField::TEXT_COMMITTED), row.commits) << row.typed;
        EXPECT_EQ(top->getTopWindow(), nullptr);
    }
}

TEST_F(FormFieldWindowTest, APressAndDragNeverMoveACaretAndTheClickOpensTheWindow) {
    InputTextFormField* form = makeForm(200, 40);
    form->setTextField(nullptr);
    form->setPosition(100, 100, 0);
    EXPECT_TRUE(route(makePress(150, 120)));
    route(makeDrag(160, 120, 10, 0));
    EXPECT_EQ(top->getTopWindow(), nullptr);
    route(makeTap(160, 120));
    EXPECT_NE(dynamic_cast<InputTextFieldWindow*>(top->getTopWindow()), nullptr);
    top->closeAllWindows();
    frames().run(0.5);
}

}  // namespace
}  // namespace keld::testing
