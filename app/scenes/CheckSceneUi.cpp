// The check scene's UI: the "check_ui" scene of the widgets document in a
// window of the 2D layer, open from the start above the marker, the buttons
// and the stick, with 20 rows in its list, three colours in its drop-down
// and a form field whose click opens the top layer's text window. Keys and a
// pad move the window's focus along the top row and confirm; the pointer
// clicks, drags and scrolls. Each answer logs one line beginning "ui: ".
#include <cstdio>
#include <string>

#include "app/scenes/CheckScene.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataFile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/dropdown/DropDown.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/slider/Slider.h"
#include "engine/ui/text/InputTextFormField.h"
#include "engine/ui/windows/Window.h"

namespace keld::app {

namespace {

constexpr const char* kCheckUiDocument = "widgets";
constexpr const char* kCheckUiScene = "check_ui";
constexpr const char* kCheckUiPanel = "checkUiPanel";
constexpr int kCheckUiRows = 20;
constexpr float kCheckUiRowWidth = 150.0f;
constexpr float kCheckUiRowHeight = 18.0f;
constexpr const char* kCheckUiColours[] = {"red", "green", "blue"};
// The top row, left to right: the cells keys and the pad step through.
constexpr const char* kCheckUiFocusRow[] = {"okBtn", "helpBtn", "tabA", "tabB", "tabC", "pick"};

class CheckUiWindow : public Window {
public:
    CheckUiWindow() { setName(kCheckUiScene); }

    void onLayoutEvent(Event* event) override {
        if (!event) return;
        auto* source = dynamic_cast<DisplayObject*>(event->target);
        const std::string name = source ? source->getName() : std::string();
        if (event->type == Slider::SLIDER_VALUE_CHANGED) {
            auto* slider = dynamic_cast<Slider*>(source);
            auto* bar = dynamic_cast<ProgressBar*>(getLayoutManager()->getComponent("levelBar"));
            if (!slider) return;
            if (bar) bar->setValue(false, slider->getValue());
            logMessage("ui: slider %.2f", slider->getValue());
            return;
        }
        if (event->type == DropDown::DROPDOWN_SELECTION_CHANGED) {
            auto* pick = dynamic_cast<DropDown*>(source);
            const int32_t index = pick ? pick->getSelectedIndex() : -1;
            logMessage("ui: picked %s", index >= 0 && index < 3 ? kCheckUiColours[index] : "nothing");
            return;
        }
        if (dynamic_cast<DropDown*>(source)) return;
        if (dynamic_cast<ToggleButton*>(source)) {
            if (event->type == ToggleButton::TOGGLED_ON) logMessage("ui: toggle %s on", name.c_str());
            return;
        }
        if (event->type == Button::CLICKED && dynamic_cast<LabelButton*>(source)) {
            logMessage("ui: clicked %s", name.c_str());
        }
    }

    // The list's rows and the form field are the scene's own.
    void onRowClicked(Event* event) {
        auto* row = event ? dynamic_cast<DisplayObject*>(event->target) : nullptr;
        if (row) logMessage("ui: row %s", row->getName().c_str());
    }
    void onFocusMoved(Event*) {
        FocusManager* focus = windowFocusManager();
        const DisplayObject* focused = focus ? focus->focusedObject(false) : nullptr;
        if (focused) logMessage("ui: focus %s", focused->getName().c_str());
    }
    void onTextCommitted(Event* event) {
        auto* form = event ? dynamic_cast<InputTextFormField*>(event->target) : nullptr;
        if (form) logMessage("ui: text %s", form->getText().c_str());
    }
};

}  // namespace

void CheckScene::addUiCheck() {
    UILayer2D* overlay = overlay_.get();
    if (!overlay) return;
    auto* window = new CheckUiWindow();
    overlay->addWindow(window);
    window->loadLayout(kCheckUiScene, kCheckUiDocument);
    LayoutManager* parts = window->getLayoutManager();
    if (auto* rows = dynamic_cast<List*>(parts->getComponent("rows"))) {
        for (int i = 0; i < kCheckUiRows; ++i) {
            auto* row = new LabelButton();
            row->setName("row" + std::to_string(i + 1));
            row->setChildColor(UIComponent::kBackgroundId, i % 2 ? 0x3a4660 : 0x323c52, kCheckUiRowWidth,
                               kCheckUiRowHeight);
            if (TextField* label = row->label()) label->setStyle("checkUiLabel");
            row->setText("Row " + std::to_string(i + 1));
            row->layout();
            row->addEventListener(Button::CLICKED, SpecificFunctor<CheckUiWindow, Event*>(window, &CheckUiWindow::onRowClicked));
            rows->addItem(row, i + 1 == kCheckUiRows);
        }
    }
    if (auto* pick = dynamic_cast<DropDown*>(parts->getComponent("pick"))) {
        for (int i = 0; i < 3; ++i) {
            LabelToggle* item = pick->createItem(120.0f, 22.0f);
            item->setName(kCheckUiColours[i]);
            item->setLabelText(kCheckUiColours[i], "");
            pick->addItem(item, true);
        }
    }
    auto* form = new InputTextFormField(std::string(), std::string(), 200.0f, 28.0f);
    form->setName("nameField");
    // Dark on the field's white box.
    if (TextField* placeholder = form->placeholderPart()) {
        placeholder->setText("Your name");
        placeholder->setColorHex(0x707888);
    }
    if (TextField* text = form->textFieldPart()) text->setColorHex(0x202830);
    form->setText("", true);
    // Over the panel's free corner, on the panel: it moves with it when the
    // stage's width centres it elsewhere.
    form->addEventListener(InputTextFormField::TEXT_COMMITTED,
                           SpecificFunctor<CheckUiWindow, Event*>(window, &CheckUiWindow::onTextCommitted));
    if (DisplayObject* panel = parts->getComponent(kCheckUiPanel)) {
        form->setPosition(250.0f, 80.0f, 0.0f);
        panel->addChild(form);
    } else {
        form->setPosition(255.0f, 180.0f, 0.0f);
        window->addChild(form);
    }
    // The window's focus manager is active from the open on only with items
    // in it: the top row, one cell each. With keys and mouse the focus yields
    // to the pointer after each frame, so a step starts from the remembered
    // cell and goes on from there.
    if (FocusManager* focus = window->windowFocusManager()) {
        focus->moveAfterInitialFocus = 1;
        int32_t column = 0;
        for (const char* name : kCheckUiFocusRow) {
            if (DisplayObject* part = parts->getComponent(name)) focus->addItem(part, column++, 0);
        }
        focus->addEventListener(FocusManager::FOCUS_MOVED,
                                SpecificFunctor<CheckUiWindow, Event*>(window, &CheckUiWindow::onFocusMoved));
    }
    window->openMode = 0;
    window->open(false, 0);
    uiWindow_.reset(window);
}

}  // namespace keld::app
