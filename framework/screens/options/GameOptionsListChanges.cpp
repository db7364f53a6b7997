// The options list: the change handler, the held slider and the focus follow.
#include <algorithm>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/Profile.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/slider/ColorSlider.h"
#include "engine/ui/slider/Slider.h"
#include "engine/ui/windows/Window.h"
#include "framework/screens/options/GameOptionsList.h"

namespace keld {

void GameOptionsList::onRowChanged(Event* event) {
    if (!event) return;
    EventDispatcher* source = event->target;
    auto* object = dynamic_cast<DisplayObject*>(source);
    const std::string label = object ? object->getName() : std::string();
    changed = true;
    bool announce = true;

    if (event->type == Slider::SLIDER_VALUE_CHANGED) {
        auto* slider = dynamic_cast<Slider*>(source);
        if (!slider) return;
        if (auto bound = floatBindings.find(label); bound != floatBindings.end()) {
            if (float* value = bound->second) {
                *value = float(slider->getValue());
                Profile* profile = Profile::current();
                if (profile && (value == &profile->musicVolume || value == &profile->soundVolume)) {
                    SoundManager::musicVolume = profile->musicVolume;
                    SoundManager::soundVolume = profile->soundVolume;
                    SoundManager::updateVolumes();
                }
            }
        } else if (auto boundInt = intBindings.find(label); boundInt != intBindings.end()) {
            // Towards zero, as the setting's int reads the slider.
            if (boundInt->second) *boundInt->second = int32_t(slider->getValue());
        } else if (auto boundColor = colorBindings.find(label); boundColor != colorBindings.end()) {
            auto* colors = dynamic_cast<ColorSlider*>(slider);
            if (boundColor->second && colors) *boundColor->second = colors->getColor();
        }
    } else {
        auto* toggle = dynamic_cast<LabelToggle*>(source);
        Window* mappingWindow = keyMappingWindow.get();
        if (event->type == Window::CLOSED && mappingWindow && source == mappingWindow) {
            // The key-mapping window closed: hear it once only.
            mappingWindow->removeEventListener(
                Window::CLOSED, SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::onRowChanged));
        } else if (graphicsOptions.count(label)) {
            cycleGraphicsOption(label, toggle);
        } else if (label == kBugReportLabel) {
            // Without mail the button stays as pressed and nothing is announced.
            if (!sendBugReport()) return;
        } else if (auto bound = intBindings.find(label); bound != intBindings.end()) {
            if (int32_t* value = bound->second) {
                auto choice = choices.find(label);
                if (choice != choices.end() && !choice->second.empty()) {
                    const int32_t count = int32_t(std::min<size_t>(choice->second.size(), 0x7fffffff));
                    // A stored index out of range starts the cycle again.
                    *value = *value >= 0 && *value < count - 1 ? *value + 1 : 0;
                    if (toggle) {
                        const std::string& text = choice->second[size_t(*value)];
                        toggle->setOnText(text);
                        toggle->setOffText(text);
                    }
                } else if (toggle) {
                    *value = toggle->isOn() ? 1 : 0;
                }
                applySettingChange(label, value, toggle);
            }
        } else if (auto editor = layoutEditors.find(label); editor != layoutEditors.end()) {
            openLayoutEditor(editor->second.get());
        } else if (toggle) {
            // The key-mapping and help buttons announce nothing.
            if (toggle == specialButtons[kKeyMapping].get()) {
                openKeyMappingWindow();
                announce = false;
            } else if (toggle == specialButtons[kHelp].get()) {
                openHelpWindow();
                announce = false;
            } else if (toggle == specialButtons[kCloudUpload].get()) {
                pressCloudUpload();
            } else if (toggle == specialButtons[kCloudDownload].get()) {
                pressCloudDownload();
            } else if (toggle == specialButtons[kTroubleshooting].get()) {
                showTroubleshootingStep();
            } else if (toggle == specialButtons[kRestoreCode].get()) {
                pressRestoreCode();
            } else if (toggle == specialButtons[kRestorePurchases].get()) {
                pressRestorePurchases();
            } else if (toggle == specialButtons[kResetData].get()) {
                confirmResetData();
            }
        }
        // Push and choice buttons spring back.
        if (toggle && toggle->getOnText() == toggle->getOffText()) toggle->setState(buttonRestState);
    }

    if (!announce) return;
    DataEvent changedEvent(OPTION_CHANGED);
    changedEvent.setString("option", label);
    dispatch(changedEvent);
}

void GameOptionsList::refreshHeldEntries() {
    heldEntries_.clear();
    heldEntries_.reserve(widgets.size());
    for (const auto& [label, widget] : widgets) {
        UIComponent* live = widget.get();
        if (!live) continue;
        HeldEntry entry;
        entry.widget.reset(live);
        entry.slider = dynamic_cast<Slider*>(live);
        heldEntries_.push_back(std::move(entry));
    }
    heldStamp_ = widgetsStamp_;
}

void GameOptionsList::update() {
    bool rebuilt = false;
    if (heldStamp_ != widgetsStamp_) {
        refreshHeldEntries();
        rebuilt = true;
    }
    // A slider held by any pointer keeps the list still and its neighbours
    // deaf, so a sideways drag never scrolls or presses another row.
    const Slider* held = nullptr;
    for (const HeldEntry& entry : heldEntries_) {
        if (entry.slider && entry.widget.get() && entry.slider->isGrabbedBy(-1)) {
            held = entry.slider;
            break;
        }
    }
    if (rebuilt || held != heldSlider_) {
        scrollHorizontal = held == nullptr;
        scrollVertical = held == nullptr;
        for (const HeldEntry& entry : heldEntries_) {
            UIComponent* widget = entry.widget.get();
            if (!widget) continue;
            const bool takesInput = !held || static_cast<const UIComponent*>(held) == widget;
            if (widget->isInputEnabled() != takesInput) widget->setInputEnabled(takesInput);
        }
        heldSlider_ = held;
    }
    List::update();
}

void GameOptionsList::onItemFocused(Event* event) {
    // The row of the focused widget centred, over the focus scroll time.
    focusScrollDuration = 0.25f;
    List::onItemFocused(event);
}

}  // namespace keld
