#pragma once
// What the tests of the built-in sections and of the key remapping share: a
// list that records its sound calls, a media player and pads of chosen
// abilities, input actions registered for the test, a keyboard, a device,
// a UI layer as the top layer, and the top-layer helpers recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "engine/app/Device.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/sound/IMediaPlayer.h"
#include "engine/sound/SoundManager.h"
#include "support/ServiceDoubles.h"

namespace keld::testing {

// The sound calls of the settings as lines: "music T", "stop T",
// "unload T", "fade PLAIN STREAMS SECONDS".
class SoundRecordingList : public GameOptionsList {
public:
    using GameOptionsList::GameOptionsList;
    std::vector<std::string> soundCalls;

protected:
    void playMusicTrack() override { soundCalls.push_back("music " + musicTrackName); }
    void stopSound(const std::string& name) override { soundCalls.push_back("stop " + name); }
    void unloadSound(const std::string& name) override { soundCalls.push_back("unload " + name); }
    void fadeOutSounds(bool plain, bool streams, float seconds) override {
        char line[64];
        std::snprintf(line, sizeof line, "fade %d %d %.1f", plain ? 1 : 0, streams ? 1 : 0, double(seconds));
        soundCalls.push_back(line);
    }
};

// A media player with a library or none; counts its stops.
class OptionsMediaPlayer : public IMediaPlayer {
public:
    bool hasLibrary = true;
    int opens = 0;
    int stops = 0;
    bool openLibrary() override {
        ++opens;
        return hasLibrary;
    }
    void stop() override { ++stops; }
};

// Pads with support as chosen, and a pad connected or not.
class OptionsGamePad : public IGamePad {
public:
    OptionsGamePad(bool supported, bool connected) : supported_(supported), connected_(connected) {}
    bool isSupported() override { return supported_; }
    bool isConnected(int pad) override { return connected_ && pad == 0; }

private:
    bool supported_;
    bool connected_;
};

class OptionsSectionsTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        previousDevice_ = Device::instance();
        Device::setInstance(&device);
        savedInputMode_ = Device::inputMode();
        top = new UILayer2D();
        application->setTopLayer(top);
        setTopLayerInterface(&helpers);
        resetKeyState();
        savedSound_ = SoundManager::soundEnabled;
        savedMusic_ = SoundManager::musicEnabled;
    }
    void TearDown() override {
        resetInputActions();
        resetKeyState();
        setTopLayerInterface(nullptr);
        resetMediaPlayer();
        SoundManager::soundEnabled = savedSound_;
        SoundManager::musicEnabled = savedMusic_;
        OptionsTest::TearDown();
        Device::setInstance(previousDevice_);
        if (savedInputMode_ == 2) {
            Device::switchToGamePadInput();
        } else if (savedInputMode_ == 1) {
            Device::switchToTouchInput();
        } else {
            Device::switchToPointerInput();
        }
    }

    // "Jump" (key 10, pad A) and the directional "Move" (the WASD keys and
    // the d-pad) on layer 8, and "Hidden" that the options do not show.
    static void registerActions() {
        auto* base = new ActionLayer(8);
        base->addAction("Jump", 10, kPadA, 1);
        base->addAction("Move", kKeySetWasd, kPadSetDpad, 1);
        base->addAction("Hidden", 11, kPadB, 1)->remappable = 0;
        registerActionLayer(8, base);
        postProcessInputActions();
    }
    static void useKeyboard(bool present) { setKeyboardPresent(present); }
    // Pads of that kind for the rest of the test.
    static OptionsGamePad* usePads(bool supported, bool connected) {
        auto* pad = new OptionsGamePad(supported, connected);
        IGamePad::setCurrent(pad);
        return pad;
    }
    static OptionsMediaPlayer* useMediaPlayer(bool hasLibrary) {
        auto* player = new OptionsMediaPlayer();
        player->hasLibrary = hasLibrary;
        setMediaPlayer(player);
        return player;
    }
    // The names of the list's items, spacers left out.
    static std::vector<std::string> itemNames(List& list) {
        std::vector<std::string> names;
        for (DisplayObject* item : list.items) {
            if (item && item->getName() != "spacer") names.push_back(item->getName());
        }
        return names;
    }

    Device device;
    UILayer2D* top = nullptr;
    test::RecordingTopLayer helpers;

private:
    Device* previousDevice_ = nullptr;
    int savedInputMode_ = 1;
    bool savedSound_ = true;
    bool savedMusic_ = true;
};

}  // namespace keld::testing
