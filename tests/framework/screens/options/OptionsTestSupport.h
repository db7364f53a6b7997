#pragma once
// What the options tests share: the UI rig with a UILayer2D as the 2D layer,
// a current profile for player "ann" on a save store that keeps nothing,
// a profile extension that counts the saves and graphics hooks, and a list
// whose two builders make the sections "App" and "Other".

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Cloud.h"
#include "engine/app/Device.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/slider/ColorSlider.h"
#include "engine/ui/slider/Slider.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/screens/options/GameOptionsList.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

// Counts what the options hosts ask of the profile.
struct OptionsProfileCalls : ProfileExtension {
    int saves = 0;
    int graphicsOptions = 0;
    int graphicsQuality = 0;
    int shadowQuality = 0;
    void afterSaveCurrent(Profile&) override { ++saves; }
    void applyGraphicsOptions(Profile&) override { ++graphicsOptions; }
    void applyGraphicsQuality(Profile&) override { ++graphicsQuality; }
    void applyShadowQuality(Profile&) override { ++shadowQuality; }
    void clear() { saves = graphicsOptions = graphicsQuality = shadowQuality = 0; }
};

// Sections "App" (a toggle and an int slider) and "Other" (a float slider
// and a push button), bound to its own variables.
class TwoSectionList : public GameOptionsList {
public:
    using GameOptionsList::GameOptionsList;
    void buildSections() override {
        clearRows();
        buildSection("App", false);
        buildSection("Other", false);
    }
    void buildSection(const std::string& name, bool clearFirst) override {
        if (clearFirst) clearRows();
        addHeader(name, 20.0f);
        if (name == "App") {
            addToggleRow("Sound", "Off", "On", &sound);
            addIntSliderRow("Count", "0", "5", &count, true, 0.0f, 5.0f);
        } else {
            addFloatSliderRow("Level", "0", "1", &level, false, 0.0f, 1.0f);
            addButtonRow("Reset", "Go", "Go", false);
        }
    }
    int32_t sound = 1;
    int32_t count = 1;
    float level = 0.5f;
};

class OptionsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        FocusManager::setGlobalNavigation(false);
        uiLayer = new UILayer2D();
        application->set2DLayer(uiLayer);
        layer = uiLayer;
        deleteDeferredObjects();
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&storeWrites));
        DataManager::eraseAll();
        Profile::deviceFacts() = ProfileDeviceFacts();
        Profile::addExtension(&calls);
        profile = new Profile();
        Profile::setSingleton(profile);
        Profile::setName("ann");
        calls.clear();
        SoundManager::musicVolume = 1.0f;
        SoundManager::soundVolume = 1.0f;
    }
    void TearDown() override {
        UiTest::TearDown();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        Profile::removeExtension(&calls);
        Profile::deviceFacts() = ProfileDeviceFacts();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        SoundManager::musicVolume = 1.0f;
        SoundManager::soundVolume = 1.0f;
        ICloud::resetInstance();
        EXPECT_EQ(Window::openWindowCount, 0);
        Window::openWindowCount = 0;
        Window::pendingOpenCount = 0;
        FocusManager::setGlobalNavigation(savedNavigation_);
    }

    // A list of the size at (0, 0) on the layer.
    template <class T = GameOptionsList>
    T* addList(float w, float h) {
        T* list = addToLayer<T>(List::kVertical, w, h);
        return list;
    }
    // The stage point at the middle of the object.
    static Vector2 middleOf(DisplayObject& object) {
        const Vector3 p = object.localToGlobal(nullptr, true, object.width * 0.5f, object.height * 0.5f, 0.0f);
        return {p.x, p.y};
    }
    // A touch pressed and lifted at the middle of the object, through the
    // application; whether the lift was taken.
    bool tapOn(DisplayObject& object) {
        const Vector2 at = middleOf(object);
        route(makePress(at.x, at.y, 0, kInputDeviceTouch));
        return route(makeTap(at.x, at.y, 1, 0, kInputDeviceTouch));
    }
    // The list's scroll as its content's place shows it (a short list too).
    static float shownScroll(List& list) {
        DisplayObject* content = list.getContent();
        return content ? content->y + content->height - list.height : 0.0f;
    }

    UILayer2D* uiLayer = nullptr;
    Profile* profile = nullptr;
    OptionsProfileCalls calls;
    int storeWrites = 0;

private:
    bool savedNavigation_ = false;
};

}  // namespace keld::testing
