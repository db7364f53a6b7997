// The options list: the key-mapping window, its rows of input actions, and
// the capture of a new key or pad button behind a full-screen prompt.
#include <algorithm>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/actions/InputBindings.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/screens/options/GameOptionsList.h"
#include "framework/screens/options/OptionsLook.h"

namespace keld {

namespace {

constexpr const char* kPromptFont = "Arial.ttf";
constexpr int32_t kPromptFontSize = 10;
constexpr float kPromptTextShare = 0.8f;
// The prompt's own panel: its child id, its inset from the key-mapping
// window's sides and the room round the text.
constexpr int32_t kPromptPanelId = 1010;
constexpr float kPromptPanelInset = 20.0f;
constexpr float kPromptPanelPadding = 10.0f;
constexpr float kPromptFadeSeconds = 0.5f;
// Between wrapped lines of the prompt, as a share of the font's ascent.
constexpr float kPromptLineGap = 0.35f;
constexpr const char* kDirectionNames[4] = {"UP", "DOWN", "LEFT", "RIGHT"};

UILayer2D* optionsTopLayer() {
    KeldApplication* application = KeldApplication::current();
    return application ? dynamic_cast<UILayer2D*>(application->topLayer()) : nullptr;
}

bool inputPadsSupported() {
    IGamePad* pad = IGamePad::current();
    return pad && pad->isSupported();
}

bool inputPadConnected() {
    IGamePad* pad = IGamePad::current();
    return pad && pad->isConnected(0);
}

// The pad button's name with a pad in use, else the key's (the four
// direction keys of a directional action, "/" between).
std::string bindingName(const InputAction& action, bool padInUse) {
    if (padInUse && action.padButton >= 0) return IGamePad::getButtonName(action.padButton);
    std::string out;
    if (action.directional && action.key < 0) {
        for (int32_t key : action.keyDirections) {
            if (key < 0) continue;
            if (!out.empty()) out += '/';
            out += keyName(key);
        }
        return out;
    }
    return std::string(keyName(action.key));
}

OptionsPartLook lookOr(std::string_view part, int32_t rgb, float alpha, float width, float height) {
    OptionsPartLook look = optionsPartLook(kOptionsKeyMappingWindow, part);
    if (look.found) return look;
    look.rgb = rgb;
    look.alpha = alpha;
    look.width = width;
    look.height = height;
    return look;
}

}  // namespace

// --- The key-mapping window -------------------------------------------------------------------------

LabelToggle* GameOptionsList::addKeyMappingRow(const std::string& label, const std::string& text, Window* window) {
    Window* older = keyMappingWindow.get();
    Window* mapping = window ? window : createKeyMappingWindow();
    // The older window goes unless it is open (then its layer keeps it).
    if (older && older != mapping && !older->isOpen()) {
        if (UILayer2D* owner = older->layer.get()) {
            owner->destroyWindow(older);
        } else if (older->parent) {
            older->parent->destroyChild(older);
        } else {
            older->destroy();
        }
    }
    keyMappingWindow.reset(mapping);
    if (mapping && !mapping->layer.get()) {
        if (UILayer2D* top = optionsTopLayer()) top->addWindow(mapping);
    }
    return specialRow(kKeyMapping, label, text);
}

void GameOptionsList::openKeyMappingWindow() {
    Window* window = keyMappingWindow.get();
    if (!window) return;
    // Heard once: onRowChanged takes the listener off again.
    window->addEventListener(Window::CLOSED,
                             SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRowChanged));
    window->open(true, -1);
}

Window* GameOptionsList::createKeyMappingWindow() {
    auto* window = new Window();
    window->setName("keyMappings");
    window->openMode = 1;
    const OptionsPartLook back = lookOr("background", 0x444444, 1.0f, 360.0f, 240.0f);
    window->setChildColorAlpha(kBackgroundId, back.rgb, back.alpha, back.width, back.height);
    const OptionsPartLook close = lookOr("closeButton", 0xff0000, 1.0f, 40.0f, 40.0f);
    window->setChildColorAlpha(Window::kCloseButtonId, close.rgb, close.alpha, close.width, close.height);
    window->layout();

    // 20 in from the sides and 30 up from the bottom (the stage's y points
    // up), which leaves the top 60 to the close button in its corner.
    auto* list = new GameOptionsList(kVertical, window->width - 40.0f, window->height - 90.0f);
    list->setName("mappings");
    list->setPosition(20.0f, 30.0f, 0.0f);
    list->showWholeRows();
    for (const std::string& name : allInputActionNames()) list->addInputMappingRow(name);
    window->addChild(list);
    if (FocusManager* focus = window->windowFocusManager()) focus->addItem(list, 0, 0);
    return window;
}

LabelButton* GameOptionsList::addInputMappingRow(const std::string& actionName) {
    const InputAction* action = findInputAction(actionName);
    if (!action || !action->remappable) return nullptr;
    LabelButton* button = createButton(getPromptText(*action, 0));
    button->setName(actionName);
    button->addEventListener(Button::CLICKED,
                             SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onMappingButtonClicked));
    mappingButtons[actionName].reset(button);
    layOutRow(actionName, button, rowHeight);
    return button;
}

void GameOptionsList::onMappingButtonClicked(Event* event) {
    const auto* button = event ? dynamic_cast<const DisplayObject*>(event->target) : nullptr;
    if (button && !button->getName().empty()) promptForInput(button->getName());
}

// --- The capture ----------------------------------------------------------------------------------------

void GameOptionsList::promptForInput(const std::string& actionName) {
    if (inputCooldown > 0.0f) return;
    const bool keyboard = keyboardPresent();
    const bool padConnected = inputPadConnected();
    if (inputPadsSupported() && !keyboard && !padConnected) {
        showAlert("You must connect a supported controller first!");
        return;
    }
    if (!actionName.empty()) {
        pendingAction = actionName;
        directionStep = -1;
        inputCooldown = kInputCooldown;
    }
    if (pendingAction.empty()) return;

    const std::string& name = pendingAction;
    std::string current;
    if (auto found = mappingButtons.find(name); found != mappingButtons.end()) {
        if (const LabelButton* button = found->second.get()) current = button->getText();
    }
    const InputAction* action = findInputAction(name);
    // A label of glyphs only reads as nothing: the binding's name instead.
    if (current.empty() && action) current = bindingName(*action, padConnected);
    const std::string tail = " to change the input for " + name + " (currently " + current + ")";
    std::string text;
    if (keyboard && action && action->directional) {
        if (padConnected) {
            text = "Move an analog stick or D-Pad" + tail;
        } else {
            if (directionStep < -1 || directionStep > 2) directionStep = -1;
            text = std::string("Press the ") + kDirectionNames[directionStep + 1] + " key" + tail;
            ++directionStep;
        }
    } else if (!keyboard) {
        if (!padConnected) {
            pendingAction.clear();
            return;
        }
        text = "Press any button" + tail;
    } else {
        text = (inputPadsSupported() ? "Press any key or button" : "Press any key") + tail;
    }
    showInputPrompt(text);
}

void GameOptionsList::update(Event*) {
    if (inputCooldown > 0.0f) inputCooldown = std::max(0.0f, inputCooldown - frameStep());
    if (pendingAction.empty() || inputCooldown > 0.0f) return;
    if (keyboardPresent()) {
        const std::vector<int32_t>& keys = readKeys().pressedKeys;
        if (!keys.empty()) applyCapturedInput(keys.back(), -1);
    }
    IGamePad* pad = IGamePad::current();
    if (pad && pad->isSupported() && pad->pressedButtonCount() > 0) applyCapturedInput(-1, pad->lastPressedButton());
}

void GameOptionsList::applyCapturedInput(int32_t keyCode, int32_t padButton) {
    if (pendingAction.empty()) return;
    // Codes outside the tables would later index them: ignored.
    if (!isValidKeyBinding(keyCode)) keyCode = -1;
    if (!isValidPadBinding(padButton)) padButton = -1;
    if (keyCode == -1 && padButton == -1) return;

    InputAction* action = findInputAction(pendingAction);
    if (action) {
        if (keyCode != -1) {
            if (action->directional && directionStep >= 0 && directionStep <= 3) {
                action->keyDirections[size_t(directionStep)] = keyCode;
            } else {
                action->key = keyCode;
            }
        }
        if (padButton != -1) action->padButton = padButton;
        if (auto found = mappingButtons.find(pendingAction); found != mappingButtons.end()) {
            if (LabelButton* button = found->second.get()) {
                // The row shows what was just captured: the button after a
                // pad press, the key after a key press.
                rebuildGlyphs(*action);
                button->setText(bindingName(*action, keyCode == -1));
            }
        }
    }
    if (inputPromptWindow.get()) {
        if (directionStep >= 0 && directionStep <= 2) {
            promptForInput(std::string());
            return;
        }
        directionStep = -1;
        closeInputPrompt();
    }
    directionStep = -1;
    inputCooldown = kInputCooldown;
    pendingAction.clear();
    if (KeldApplication* application = KeldApplication::current()) {
        for (LayerSlot* slot : {application->topLayer(), application->sceneLayer2D()}) {
            if (auto* layerObject = dynamic_cast<DisplayObject*>(slot)) layerObject->setInputEnabled(false, kInputCooldown);
        }
    }
    refreshGlyphsAndNotify();
}

// --- The prompt window --------------------------------------------------------------------------------

void GameOptionsList::showInputPrompt(const std::string& text) {
    Window* window = inputPromptWindow.get();
    if (!window) {
        window = new Window();
        window->setName("inputPrompt");
        if (UILayer2D* top = optionsTopLayer()) top->addWindow(window);
        inputPromptWindow.reset(window);
    }
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float uiWidth = bounds.getWidth();
    const float uiHeight = bounds.getHeight();
    OptionsPartLook back = optionsPartLook(kOptionsInputPrompt, "background");
    if (!back.found) {
        back.rgb = 0x000000;
        back.alpha = 1.0f;
    }
    const OptionsPartLook words = optionsPartLook(kOptionsInputPrompt, "text");
    const OptionsPartLook self = optionsPartLook(kOptionsInputPrompt, "self");
    OptionsPartLook panelLook = optionsPartLook(kOptionsInputPrompt, "panel");
    if (!panelLook.found) {
        panelLook.rgb = 0x222222;
        panelLook.alpha = 1.0f;
    }
    window->setChildColorAlpha(kBackgroundId, back.rgb, back.alpha, uiWidth, uiHeight);
    // The prompt has no cancel (the next key pressed, Escape too, is the
    // capture): no key cap in its corner offers one.
    if (Button* close = window->getCloseButton()) close->setPromptEnabled(false);
    window->setChildText(Window::kTitleId, text, kPromptFont, kPromptFontSize, words.found ? words.rgb : 0xffffff);
    window->layout();
    // The panel lies inside the key-mapping window (the screen's share
    // without one), under the text, which wraps within it.
    // The key-mapping window's own list asks: the window it lies in.
    const Window* mapping = keyMappingWindow.get();
    for (const DisplayObject* up = parent; up && !mapping; up = up->parent) mapping = dynamic_cast<const Window*>(up);
    const float host = mapping && mapping->width > 0.0f ? std::min(mapping->width, uiWidth) : uiWidth * kPromptTextShare;
    const float panelWidth = std::max(2.0f * kPromptPanelPadding + 1.0f, host - 2.0f * kPromptPanelInset);
    auto* panel = dynamic_cast<Sprite*>(window->getChildById(kPromptPanelId));
    if (!panel) {
        panel = new Sprite();
        window->addChildWithId(kPromptPanelId, panel);
    }
    if (TextField* field = dynamic_cast<TextField*>(window->getChildById(Window::kTitleId))) {
        field->setWordWrap(true);
        field->setAlign(6, -1);
        field->width = panelWidth - 2.0f * kPromptPanelPadding;
        field->invalidateAnimated(AnimatedProperty::Dimension);
        // A line's advance is the font's ascent alone: the descenders of one
        // line would touch the next line's capitals, so the gap adds room.
        const float ascent = field->getLineAdvance() - field->lineSpacing;
        if (ascent > 0.0f) field->setLineSpacing(ascent * kPromptLineGap);
        field->setText(text);
        const float textHeight = field->getTextHeight(false);
        const float panelHeight = std::min(uiHeight, textHeight + 2.0f * kPromptPanelPadding);
        window->setChildColorAlpha(kPromptPanelId, panelLook.rgb, panelLook.alpha, panelWidth, panelHeight);
        panel->setPivotAlign(6, 6);
        panel->setPosition(uiWidth * 0.5f, uiHeight * 0.5f, 0.0f);
        field->setPosition((uiWidth - field->width) * 0.5f, (uiHeight - textHeight) * 0.5f, 0.0f);
        // Drawn under the text.
        window->setChildIndex(panel, window->getChildIndex(field));
    }
    if (!window->isOpen()) {
        window->open(false, -1);
        window->alpha = 0.0f;
        window->invalidateAnimated(AnimatedProperty::Alpha);
        animateAlpha(window, 0, 0, kPromptFadeSeconds, self.found ? self.alpha : 0.8f, 0.0f);
    }
}

void GameOptionsList::closeInputPrompt() {
    Window* window = inputPromptWindow.get();
    inputPromptWindow.reset();
    if (!window) return;
    stopAnimationsOf(window);
    window->close(false);
    if (UILayer2D* owner = window->layer.get()) {
        owner->destroyWindow(window);
    } else if (window->parent) {
        window->parent->destroyChild(window);
    } else {
        window->destroy();
    }
}

}  // namespace keld
