// The options list: the built-in sections, the graphics rows, and what a
// changed setting does at once (sound, music, device music, vibration, game
// pads, frame rate, graphics and shadow quality).
#include <algorithm>

#include "engine/app/Cloud.h"
#include "engine/app/Device.h"
#include "engine/app/GameNetwork.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Profile.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/actions/InputBindings.h"
#include "engine/sound/IMediaPlayer.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/button/LabelToggle.h"
#include "framework/screens/options/GameOptionsList.h"

namespace keld {

namespace {

constexpr float kOptionsSoundFadeSeconds = 0.5f;
constexpr float kOptionsMusicRestartSeconds = 0.1f;
constexpr float kOptionsHeaderSpacing = 20.0f;
constexpr float kHighFrameRate = 60.0f;
constexpr float kNormalFrameRate = 30.0f;

bool optionsPadsSupported() {
    IGamePad* pad = IGamePad::current();
    return pad && pad->isSupported();
}

// The cloud's section exists only with a platform service installed.
std::string optionsCloudSection() {
    if (!ICloud::isImplemented()) return {};
    ICloud* cloud = ICloud::getInstance();
    return cloud ? cloud->getServiceName() : std::string();
}

// Row values are written in capitals ("ON", "HIGH", "EDIT"): a graphics
// choice's display name ("On", "High") is shown the same way.
std::string optionsValueText(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

// --- Sections -------------------------------------------------------------------------------------------

void GameOptionsList::buildSections() {
    clearRows();
    std::vector<std::string> names{"App"};
    if (!allInputActionNames().empty() && (keyboardPresent() || optionsPadsSupported())) names.push_back("Controls");
    if (std::string cloud = optionsCloudSection(); !cloud.empty()) names.push_back(std::move(cloud));
    names.push_back("Other");
    for (const std::string& name : names) {
        addHeader(name, kOptionsHeaderSpacing);
        buildSection(name, false);
    }
}

void GameOptionsList::buildSection(const std::string& name, bool clearFirst) {
    if (clearFirst) clearRows();
    Profile* profile = Profile::current();
    if (name == "Controls") {
        const bool keyboard = keyboardPresent();
        const bool pads = optionsPadsSupported();
        if (keyboard && pads) {
            addKeyMappingRow("Key/Gamepad Mappings", "EDIT", nullptr);
        } else if (keyboard) {
            addKeyMappingRow("Key Mappings", "EDIT", nullptr);
        } else if (pads) {
            addKeyMappingRow("Gamepad Mappings", "EDIT", nullptr);
        }
    } else if (name == "App") {
        addToggleRow("Sound", "OFF", "ON", profile ? &profile->soundEnabled : nullptr);
        addToggleRow("Music", "OFF", "ON", profile ? &profile->musicEnabled : nullptr);
        if (const Device* device = Device::instance(); device && device->hasHapticsOs) {
            addToggleRow("Vibrate", "OFF", "ON", profile ? &profile->vibrateEnabled : nullptr);
        }
        addToggleRow("iPod", "OFF", "ON", profile ? &profile->iPodEnabled : nullptr);
        addGraphicsOptionRows();
    } else if (!name.empty() && name == optionsCloudSection()) {
        ICloud* cloud = ICloud::getInstance();
        if (cloud->supportsAutoSync()) {
            addToggleRow("Automatic", "OFF", "ON", profile ? &profile->iCloudAutomatic : nullptr);
        }
        addCloudUploadRow("Upload", "TO CLOUD");
        addCloudDownloadRow("Download", "FROM CLOUD");
        if (!cloud->getHelpText(0).empty()) addTroubleshootingRow("Troubleshooting", "VIEW");
    } else if (name == "Other") {
        addHelpRow("Help", "VIEW");
        addRestorePurchasesRow("Purchases", "RESTORE");
        addRestoreCodeRow("Local Data", "RESTORE");
        if (Profile::allPlayerNames().size() == 1) addResetDataRow("Reset Data", "RESET");
    }
}

// --- Graphics rows --------------------------------------------------------------------------------------

void GameOptionsList::addGraphicsOptionRows() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    // Keyed, and so ordered, by display name.
    for (const auto& [name, option] : graphics->visibleOptionsByName()) addGraphicsOptionRow(name, option);
}

LabelToggle* GameOptionsList::addGraphicsOptionRow(const std::string& name, GraphicsOption* option) {
    graphicsOptions[name] = option;
    const GraphicsOptionChoice* choice = option ? option->effectiveChoice() : nullptr;
    const std::string shown = choice ? optionsValueText(choice->getDisplayName()) : std::string();
    return addButtonRow(name, shown, shown, buttonRestState);
}

LabelToggle* GameOptionsList::addShadowQualityRow(const std::string& label, int32_t levels) {
    if (levels == -1) levels = Profile::deviceFacts().optionQualitySteps;
    std::vector<std::string> texts{"OFF"};
    if (levels == 1) {
        texts.push_back("ON");
    } else if (levels == 2) {
        texts.insert(texts.end(), {"LOW", "HIGH"});
    } else if (levels == 3) {
        texts.insert(texts.end(), {"LOW", "MEDIUM", "HIGH"});
    }
    Profile* profile = Profile::current();
    return addChoiceRow(label, texts, profile ? &profile->shadowQuality : nullptr);
}

LabelToggle* GameOptionsList::addGraphicsQualityRow(const std::string& label) {
    Profile* profile = Profile::current();
    return addChoiceRow(label, {"LOW", "HIGH"}, profile ? &profile->graphicsQuality : nullptr);
}

void GameOptionsList::cycleGraphicsOption(const std::string& label, LabelToggle* toggle) {
    auto found = graphicsOptions.find(label);
    GraphicsOption* option = found != graphicsOptions.end() ? found->second : nullptr;
    if (!option || option->choices().empty()) return;
    const GraphicsOptionChoice* current = option->effectiveChoice();
    const size_t count = option->choices().size();
    size_t next = current && current->index >= 0 ? size_t(current->index) + 1 : 0;
    if (next >= count) next = 0;
    const GraphicsOptionChoice& choice = *option->choices()[next];
    const std::string shown = optionsValueText(choice.getDisplayName());
    if (toggle) {
        toggle->setOnText(shown);
        toggle->setOffText(shown);
    }
    if (const std::string note = choice.getNote(); !note.empty()) showAlert(note);
    // The option moves at once, so the next press goes on from here; the
    // profile keeps the value and hands it to the renderer.
    option->selectIndex(int(next));
    if (Profile* profile = Profile::current()) profile->setGraphicsOption(option->key, choice.valueText);
    graphicsOptionsChanged = true;
}

// --- Effects of a changed setting ---------------------------------------------------------------------

void GameOptionsList::applySettingChange(const std::string& label, int32_t* setting, LabelToggle* toggle) {
    Profile* profile = Profile::current();
    if (!setting) return;
    const int32_t value = *setting;
    if (label == kAutoCloudLabel) {
        onAutoCloudChanged(setting, toggle);
        return;
    }
    if (setting == highFrameRateSetting) {
        const float rate = value == 1 ? kHighFrameRate : kNormalFrameRate;
        // A lockstep match keeps one step on every device: the new rate waits
        // as the base rate, which the match's end restores.
        IGameNetwork* network = IGameNetwork::instance();
        if (network && network->isInMatch()) {
            setBaseFrameRate(rate);
        } else {
            setBaseFrameRate(0.0f);
            setFrameRate(rate);
        }
        return;
    }
    if (!profile) return;
    if (setting == &profile->soundEnabled) {
        SoundManager::soundEnabled = value != 0;
        if (value == 0) fadeOutSounds(true, false, kOptionsSoundFadeSeconds);
    } else if (setting == &profile->musicEnabled) {
        SoundManager::musicEnabled = value != 0;
        if (value == 1) {
            playMusicTrack();
        } else if (value == 0) {
            if (musicTrackName.empty()) {
                fadeOutSounds(false, true, kOptionsSoundFadeSeconds);
            } else {
                unloadSound(musicTrackName);
            }
        }
    } else if (setting == &profile->vibrateEnabled) {
        if (Device* device = Device::instance()) device->hapticsEnabled = value != 0;
    } else if (setting == &profile->gamePadEnabled) {
        applyGamePadSetting();
        const float scroll = getScrollY();
        buildSection("Controls", true);
        scrollToY(0, scroll, 0.0f, 0.0f);
    } else if (setting == &profile->graphicsQuality) {
        if (value > Profile::deviceFacts().graphicsQualityLimit) {
            showAlert("This device can't use high graphics!");
            *setting = 0;
            auto texts = choices.find(label);
            if (toggle && texts != choices.end() && !texts->second.empty()) {
                toggle->setOnText(texts->second.front());
                toggle->setOffText(texts->second.front());
            }
        } else {
            graphicsQualityChanged = true;
        }
    } else if (setting == &profile->shadowQuality) {
        auto texts = choices.find(label);
        if (texts != choices.end() && texts->second.size() == 1) {
            showAlert("This device can't use shadows!");
        } else {
            shadowQualityChanged = true;
        }
    } else if (setting == &profile->iPodEnabled) {
        switchDeviceMusic(value != 0);
    }
}

// --- Device music -----------------------------------------------------------------------------------------

void GameOptionsList::switchDeviceMusic(bool on) {
    IMediaPlayer* player = IMediaPlayer::current();
    Profile* profile = Profile::current();
    if (on) {
        if (player && player->openLibrary()) {
            showPrompt("loading");
            return;
        }
        // No library to pick from: back off, silently.
        if (profile) profile->iPodEnabled = 0;
        if (LabelToggle* toggle = iPodToggle.get()) toggle->setState(false);
        return;
    }
    if (player) player->stop();
    // Not a wait on the game thread: the music comes back a moment later.
    if (profile && profile->musicEnabled != 0) {
        delayCall(SpecificFunctor<GameOptionsList, Event*>(this, &GameOptionsList::restartMusic), nullptr,
                  kOptionsMusicRestartSeconds);
    }
}

void GameOptionsList::onMediaPlayerEvent(Event* event) {
    if (!event) return;
    if (event->type == IMediaPlayer::MUSIC_PICKED) {
        if (!musicTrackName.empty()) stopSound(musicTrackName);
    } else if (event->type == IMediaPlayer::PICKER_CANCELLED) {
        if (LabelToggle* toggle = iPodToggle.get()) {
            if (Profile* profile = Profile::current()) profile->iPodEnabled = 0;
            toggle->setState(false);
            switchDeviceMusic(false);
        }
    } else {
        return;
    }
    closeWindowNamed("loading");
}

void GameOptionsList::restartMusic(Event*) {
    const Profile* profile = Profile::current();
    if (profile && profile->musicEnabled != 0) playMusicTrack();
}

// --- Sound calls ----------------------------------------------------------------------------------------------

void GameOptionsList::playMusicTrack() {
    if (musicTrackName.empty()) return;
    SoundManager::playMusic(musicTrackName, true, 0.0f, 0.0f, 0.0f, SoundManager::kNonPositionalDistance, 1.0f);
}

void GameOptionsList::stopSound(const std::string& fileName) { SoundManager::stop(fileName); }

void GameOptionsList::unloadSound(const std::string& fileName) { SoundManager::unload(fileName); }

void GameOptionsList::fadeOutSounds(bool plain, bool streams, float seconds) {
    SoundManager::fadeOutAll(plain, streams, seconds);
}

}  // namespace keld
