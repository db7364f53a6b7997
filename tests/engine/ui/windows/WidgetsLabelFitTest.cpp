// Every label of the widgets document fits its widget: the text block its
// field measures (aligned in the field's box as the field draws it) lies
// inside the widget's box, for each button, toggle and drop-down of the
// "widgets" and "check_ui" windows, the drop-down with its chosen item and
// the form field the check scene adds with its placeholder and its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/dropdown/DropDown.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/text/InputTextFormField.h"
#include "UILayer2DTestSupport.h"

namespace keld::testing {
namespace {

struct WidgetsLabelBox {
    float left, bottom, right, top;
};

// The field's text block on the stage.
WidgetsLabelBox widgetsLabelTextBox(TextField& field) {
    const float textWidth = field.getTextWidth(false), textHeight = field.getTextHeight(false);
    float left = 0.0f, bottom = 0.0f;
    if (field.alignX == 3) left = field.width - textWidth;
    if (field.alignX == 6) left = (field.width - textWidth) * 0.5f;
    if (field.alignY == 0) bottom = field.height - textHeight;
    if (field.alignY == 6) bottom = (field.height - textHeight) * 0.5f;
    const Vector3 low = field.localToScreen(left, bottom, 0.0f, false);
    const Vector3 high = field.localToScreen(left + textWidth, bottom + textHeight, 0.0f, false);
    return {low.x, low.y, high.x, high.y};
}

WidgetsLabelBox widgetsLabelWidgetBox(DisplayObject& widget) {
    const Vector3 low = widget.localToScreen(0.0f, 0.0f, 0.0f, false);
    const Vector3 high = widget.localToScreen(widget.width, widget.height, 0.0f, false);
    return {low.x, low.y, high.x, high.y};
}

// Shown within the widget (the window around it may still be closed).
bool widgetsLabelShown(const DisplayObject& object, const DisplayObject& widget) {
    for (const DisplayObject* o = &object; o; o = o == &widget ? nullptr : o->parent) {
        if (o->visibilityCounter < 1 || o->hiddenReasons != 0 || !(o->alpha > 0.0f)) return false;
    }
    return true;
}

// The shown labels of a widget that has text on them.
void widgetsLabelsOf(DisplayObject& widget, std::vector<TextField*>& out) {
    for (DisplayObject* child : widget.children()) {
        auto* field = dynamic_cast<TextField*>(child);
        if (field && !field->getText().empty() && widgetsLabelShown(*field, widget)) out.push_back(field);
    }
}

void expectLabelsInside(DisplayObject& widget, const std::string& name, size_t expected) {
    std::vector<TextField*> labels;
    widgetsLabelsOf(widget, labels);
    EXPECT_EQ(labels.size(), expected) << name;
    const WidgetsLabelBox box = widgetsLabelWidgetBox(widget);
    for (TextField* label : labels) {
        const WidgetsLabelBox text = widgetsLabelTextBox(*label);
        const std::string what = name + " \"" + label->getText() + "\"";
        EXPECT_GT(text.right - text.left, 0.0f) << what << ": nothing measured";
        EXPECT_GE(text.left, box.left - 0.5f) << what;
        EXPECT_LE(text.right, box.right + 0.5f) << what;
        EXPECT_GE(text.bottom, box.bottom - 0.5f) << what;
        EXPECT_LE(text.top, box.top + 0.5f) << what;
    }
}

class WidgetsLabelFitTest : public UiLayerTest {};

TEST_F(WidgetsLabelFitTest, EveryLabelsTextLiesInsideItsWidget) {
    const struct {
        const char* scene;
        std::vector<const char*> widgets;
    } documents[] = {
        {"widgets", {"closeBtn", "tabEasy", "tabNormal", "tabHard", "choice"}},
        {"check_ui", {"okBtn", "helpBtn", "tabA", "tabB", "tabC", "pick"}},
    };
    for (const auto& document : documents) {
        auto* window = addLayerWindow<Window>(10, 10);
        window->loadLayout(document.scene, "widgets");
        LayoutManager* parts = window->getLayoutManager();
        ASSERT_NE(parts, nullptr);
        if (auto* pick = dynamic_cast<DropDown*>(parts->getComponent("pick"))) {
            // As the check scene fills it, the last item chosen.
            for (const char* colour : {"red", "green", "blue"}) {
                LabelToggle* item = pick->createItem(120.0f, 22.0f);
                item->setName(colour);
                item->setLabelText(colour, "");
                pick->addItem(item, true);
            }
            pick->selectAt(2, true);
            EXPECT_EQ(pick->getSelectedIndex(), 2);
        }
        for (const char* name : document.widgets) {
            DisplayObject* widget = parts->getComponent(name);
            ASSERT_NE(widget, nullptr) << name;
            expectLabelsInside(*widget, std::string(document.scene) + " " + name, 1);
        }
        if (auto* pick = dynamic_cast<DropDown*>(parts->getComponent("pick"))) {
            // The chosen item is what it shows.
            std::vector<TextField*> labels;
            widgetsLabelsOf(*pick, labels);
            ASSERT_EQ(labels.size(), 1u);
            EXPECT_EQ(labels[0]->getText(), "blue");
        }
        window->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(WidgetsLabelFitTest, TheFormFieldShowsItsPlaceholderThenItsText) {
    // As the check scene makes it.
    auto* form = new InputTextFormField(std::string(), std::string(), 200.0f, 28.0f);
    uiLayer->addChild(form);
    ASSERT_NE(form->placeholderPart(), nullptr);
    form->placeholderPart()->setText("Your name");
    form->setText("", true);
    expectLabelsInside(*form, "empty form field", 1);
    form->setText("hello", true);
    std::vector<TextField*> labels;
    widgetsLabelsOf(*form, labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getText(), "hello");
    expectLabelsInside(*form, "form field", 1);
    form->destroy();
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld::testing
