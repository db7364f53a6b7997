#pragma once
// What the button tests share: a fixture that makes white flat-colour
// buttons on the rig's 2D layer and logs their events, a button bound to a
// key through matchesInputEvent, and the window-screen stand-in.

#include <string>
#include <vector>

#include "engine/input/InputLock.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

// Bound to the key code (or the action name) it is given, as a binding
// would bind it.
class KeyBoundButton : public Button {
public:
    bool matchesInputEvent(const InputEvent& event) const override {
        if (event.device == kInputDeviceKeyboard && event.index == key) return true;
        return Button::matchesInputEvent(event);
    }
    int key = 42;
};

inline bool& buttonTestWindowScreenOn() {
    static bool on = false;
    return on;
}

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        buttonTestWindowScreenOn() = false;
        previousQuery_ = Button::setWindowScreenQuery([] { return buttonTestWindowScreenOn(); });
        savedNavigation_ = FocusManager::globalNavigation();
    }
    void TearDown() override {
        Button::setWindowScreenQuery(previousQuery_);
        FocusManager::setGlobalNavigation(savedNavigation_);
        setInputLocked(false);
        setUiSoundsEnabled(true);
        Button::defaultClickSound().clear();
        Button::defaultPressSound().clear();
        Button::defaultReleaseSound().clear();
        setDeviceClass(0);
        useTouchInput();
        UiTest::TearDown();
    }

    // A white flat-colour button of that size at (x, y) on the layer, its
    // events in the log under `label`.
    template <class T = Button>
    T* makeButton(float x, float y, float w, float h, const std::string& label = "b") {
        T* button = addToLayer<T>();
        button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, w, h);
        button->layout();
        button->setPosition(x, y, 0.0f);
        log.listen(*button, label);
        frames().step();
        return button;
    }

    EventLog log;

private:
    Button::WindowScreenQuery previousQuery_ = nullptr;
    bool savedNavigation_ = true;
};

}  // namespace keld::testing
