// The options list's built-in sections, the graphics and quality rows, and
// what changing each bound setting does at once.

#include <gtest/gtest.h>

#include "OptionsSectionsSupport.h"
#include "engine/app/GameNetwork.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/input/actions/InputBindings.h"

namespace keld::testing {
namespace {

class SectionsCloud : public ICloud {
public:
    bool autoSync = true;
    std::string help;
    bool supportsAutoSync() override { return autoSync; }
    std::string getHelpText(int kind) override { return kind == 0 ? help : std::string(); }
    std::string getServiceName() override { return "Skybox"; }
};

class SectionsMatchNetwork : public IGameNetwork {
public:
    bool isInMatch() override { return true; }
};

// A game's Controls section: the landed row and a game-pad switch.
class PadSwitchList : public SoundRecordingList {
public:
    using SoundRecordingList::SoundRecordingList;
    void buildSection(const std::string& name, bool clearFirst) override {
        SoundRecordingList::buildSection(name, clearFirst);
        if (name == "Controls") {
            if (Profile* profile = Profile::current()) addToggleRow("Gamepad", "OFF", "ON", &profile->gamePadEnabled);
        }
    }
};

class OptionsSectionsListTest : public OptionsSectionsTest {};

TEST_F(OptionsSectionsListTest, SectionsAndTheirRowsFollowDevicesCloudAndPlayers) {
    const struct {
        const char* name;
        bool keyboard, padsSupported, actions, cloud, help, secondPlayer, haptics;
        std::vector<std::string> items;
    } cases[] = {
        {"neither keyboard nor pads", false, false, true, false, false, false, false,
         {"App", "Sound", "Music", "iPod", "Other", "Help", "Purchases", "Local Data", "Reset Data"}},
        {"keyboard and pads, one player", true, true, true, false, false, false, false,
         {"App", "Sound", "Music", "iPod", "Controls", "Key/Gamepad Mappings", "Other", "Help", "Purchases",
          "Local Data", "Reset Data"}},
        {"no actions registered", true, true, false, false, false, false, false,
         {"App", "Sound", "Music", "iPod", "Other", "Help", "Purchases", "Local Data", "Reset Data"}},
        {"two players", false, false, false, false, false, true, false,
         {"App", "Sound", "Music", "iPod", "Other", "Help", "Purchases", "Local Data"}},
        {"a cloud without help", false, false, false, true, false, false, true,
         {"App", "Sound", "Music", "Vibrate", "iPod", "Skybox", "Automatic", "Upload", "Download", "Other", "Help",
          "Purchases", "Local Data", "Reset Data"}},
        {"a cloud with help", false, false, false, true, true, false, false,
         {"App", "Sound", "Music", "iPod", "Skybox", "Automatic", "Upload", "Download", "Troubleshooting", "Other",
          "Help", "Purchases", "Local Data", "Reset Data"}},
    };
    graphics().graphicsOptions.hideAll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useKeyboard(c.keyboard);
        usePads(c.padsSupported, false);
        if (c.actions) registerActions();
        if (c.cloud) {
            auto* cloud = new SectionsCloud();
            cloud->help = c.help ? "Try again" : "";
            ICloud::setInstance(cloud);
        }
        if (c.secondPlayer) {
            Profile::setName("bob");
            Profile::setName("ann");
        }
        device.hasHapticsOs = c.haptics;
        auto* list = addList(460.0f, 250.0f);
        list->buildSections();
        EXPECT_EQ(itemNames(*list), c.items);
        // A section asked for by name alone.
        list->buildSection("Controls", true);
        EXPECT_EQ(itemNames(*list).size(), c.keyboard || c.padsSupported ? 1u : 0u);
        list->buildSection("Nothing", true);
        EXPECT_TRUE(itemNames(*list).empty());

        list->destroy();
        deleteDeferredObjects();
        resetInputActions();
        ICloud::resetInstance();
        if (c.secondPlayer) Profile::deletePlayer("bob");
    }
}

TEST_F(OptionsSectionsListTest, TheKeyMappingRowIsNamedAfterTheDevicesThatCanRemap) {
    const struct {
        bool keyboard, pads;
        const char* label;
    } cases[] = {{true, true, "Key/Gamepad Mappings"}, {true, false, "Key Mappings"}, {false, true, "Gamepad Mappings"}};
    registerActions();
    for (const auto& c : cases) {
        useKeyboard(c.keyboard);
        usePads(c.pads, false);
        auto* list = addList(460.0f, 250.0f);
        list->buildSection("Controls", true);
        EXPECT_EQ(itemNames(*list), std::vector<std::string>{c.label});
        LabelToggle* button = list->specialButtons[GameOptionsList::kKeyMapping].get();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getOnText(), "EDIT");
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsSectionsListTest, ShadowAndGraphicsQualityRowsCycleWithinTheDevicesLimits) {
    const struct {
        const char* name;
        bool shadows;
        int32_t levels;
        int32_t limit;
        int32_t steps;  // what a row that names no levels offers
        int presses;
        std::vector<std::string> shown;  // the label after each press
        std::vector<std::string> alerts;
        int32_t value;
        bool flagged;
    } cases[] = {
        {"no shadow levels", true, 0, 1, 3, 1, {"OFF"}, {"alert This device can't use shadows!"}, 0, false},
        {"four shadow levels", true, 4, 1, 3, 1, {"OFF"}, {"alert This device can't use shadows!"}, 0, false},
        {"two shadow levels", true, 2, 1, 3, 3, {"LOW", "HIGH", "OFF"}, {}, 0, true},
        {"the device's three steps", true, -1, 1, 3, 2, {"LOW", "MEDIUM"}, {}, 2, true},
        {"the device's two steps", true, -1, 1, 2, 2, {"LOW", "HIGH"}, {}, 2, true},
        {"high graphics beyond the device", false, 0, 0, 3, 1, {"LOW"}, {"alert This device can't use high graphics!"},
         0, false},
        {"high graphics within it", false, 0, 1, 3, 1, {"HIGH"}, {}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Profile::deviceFacts().graphicsQualityLimit = c.limit;
        // The default quality is no step count.
        Profile::deviceFacts().defaultShadowQuality = 1;
        Profile::deviceFacts().optionQualitySteps = c.steps;
        profile->shadowQuality = 0;
        profile->graphicsQuality = 0;
        helpers.calls.clear();
        auto* list = addList(460.0f, 250.0f);
        LabelToggle* row = c.shadows ? list->addShadowQualityRow("Shadows", c.levels) : list->addGraphicsQualityRow("Graphics");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getOnText(), c.shadows ? "OFF" : "LOW");
        for (int i = 0; i < c.presses; ++i) {
            row->toggle();
            EXPECT_EQ(row->getOnText(), c.shown[size_t(i)]) << "press " << i;
            EXPECT_EQ(row->getOffText(), c.shown[size_t(i)]) << "press " << i;
        }
        EXPECT_EQ(helpers.calls, c.alerts);
        EXPECT_EQ(c.shadows ? profile->shadowQuality : profile->graphicsQuality, c.value);
        EXPECT_EQ(c.shadows ? list->shadowQualityChanged : list->graphicsQualityChanged, c.flagged);
        list->changed = false;
        list->graphicsQualityChanged = list->shadowQualityChanged = false;
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsSectionsListTest, GraphicsOptionRowsComeByNameAndCycleTheirChoices) {
    GraphicsOptionSet& options = graphics().graphicsOptions;
    options.hideAll();
    GraphicsOption* detail = options.addNamed("test_detail", "Detail");
    detail->addChoiceNamed("Low", "0");
    detail->addChoiceNamed("Mid", "1");
    detail->addChoiceNamed("Top", "2");
    detail->selectIndex(2);
    GraphicsOption* bloom = options.addNamed("test_bloom", "Bloom");
    bloom->addChoiceNamed("Off", "0");
    bloom->addChoiceNamed("On", "1");
    options.show("test_detail");
    options.show("test_bloom");

    auto* list = addList(460.0f, 250.0f);
    list->addGraphicsOptionRows();
    EXPECT_EQ(itemNames(*list), (std::vector<std::string>{"Bloom", "Detail"}));
    auto* row = dynamic_cast<LabelToggle*>(list->widgets["Detail"].get());
    ASSERT_NE(row, nullptr);
    // Shown in capitals, as every value of the list is ("ON", "HIGH").
    EXPECT_EQ(row->getOnText(), "TOP");

    // From its last choice to its first, then on.
    const char* expected[] = {"LOW", "MID"};
    const char* values[] = {"0", "1"};
    for (int i = 0; i < 2; ++i) {
        row->toggle();
        EXPECT_EQ(row->getOnText(), expected[i]);
        EXPECT_EQ(row->getOffText(), expected[i]);
        EXPECT_EQ(profile->graphicsOptions["test_detail"], values[i]);
    }
    EXPECT_TRUE(list->graphicsOptionsChanged);
    // No choice has a note: nothing to tell.
    EXPECT_TRUE(helpers.calls.empty());
    list->changed = false;
    list->graphicsOptionsChanged = false;
}

TEST_F(OptionsSectionsListTest, SoundAndMusicSwitchesActAtOnce) {
    const struct {
        const char* name;
        const char* label;
        int32_t before;
        const char* track;
        std::vector<std::string> calls;
        bool soundOn, musicOn;
    } cases[] = {
        {"sound off", "Sound", 1, "menu.caf", {"fade 1 0 0.5"}, false, true},
        {"sound on", "Sound", 0, "menu.caf", {}, true, true},
        {"music on", "Music", 0, "menu.caf", {"music menu.caf"}, true, true},
        {"music off with a track", "Music", 1, "menu.caf", {"unload menu.caf"}, true, false},
        {"music off without one", "Music", 1, "", {"fade 0 1 0.5"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager::soundEnabled = true;
        SoundManager::musicEnabled = true;
        profile->soundEnabled = profile->musicEnabled = 1;
        (std::string(c.label) == "Sound" ? profile->soundEnabled : profile->musicEnabled) = c.before;
        auto* list = addList<SoundRecordingList>(460.0f, 250.0f);
        list->musicTrackName = c.track;
        list->buildSection("App", true);
        auto* row = dynamic_cast<LabelToggle*>(list->widgets[c.label].get());
        ASSERT_NE(row, nullptr);
        row->toggle();
        EXPECT_EQ(list->soundCalls, c.calls);
        EXPECT_EQ(SoundManager::soundEnabled, c.soundOn);
        EXPECT_EQ(SoundManager::musicEnabled, c.musicOn);
        list->changed = false;
        list->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsSectionsListTest, VibrationFollowsItsToggle) {
    device.hasHapticsOs = true;
    device.hapticsEnabled = true;
    auto* list = addList(460.0f, 250.0f);
    list->buildSection("App", true);
    auto* row = dynamic_cast<LabelToggle*>(list->widgets["Vibrate"].get());
    ASSERT_NE(row, nullptr);
    row->toggle();
    EXPECT_EQ(profile->vibrateEnabled, 0);
    EXPECT_FALSE(device.hapticsEnabled);
    row->toggle();
    EXPECT_TRUE(device.hapticsEnabled);
    list->changed = false;
}

TEST_F(OptionsSectionsListTest, HighFrameRateChangesTheRateOutsideAMatchAndWaitsInOne) {
    const struct {
        const char* name;
        bool inMatch;
        int32_t value;
        float rate, base;
    } cases[] = {
        {"on, no match", false, 1, 60.0f, 60.0f},
        {"off, no match", false, 0, 30.0f, 30.0f},
        {"on in a match", true, 1, 30.0f, 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frames().setRate(30.0f);
        setBaseFrameRate(30.0f);
        if (c.inMatch) IGameNetwork::setInstance(new SectionsMatchNetwork());
        int32_t setting = 1 - c.value;
        auto* list = addList(460.0f, 250.0f);
        list->highFrameRateSetting = &setting;
        LabelToggle* row = list->addToggleRow("High FPS", "OFF", "ON", &setting);
        row->toggle();
        EXPECT_EQ(setting, c.value);
        EXPECT_FLOAT_EQ(frameRate(), c.rate);
        EXPECT_FLOAT_EQ(baseFrameRate(), c.base);
        IGameNetwork::resetInstance();
        list->changed = false;
        list->destroy();
        deleteDeferredObjects();
    }
    frames().setRate(30.0f);
}

TEST_F(OptionsSectionsListTest, GamePadSettingSwitchesPadsAndRebuildsOnlyTheControls) {
    // The stored setting against the platform's support.
    const struct {
        bool supported;
        int32_t setting;
        bool active;
    } settings[] = {{true, -1, true}, {true, 1, true}, {true, 0, false}, {false, 1, false}, {false, -1, false}};
    for (const auto& s : settings) {
        OptionsGamePad* pad = usePads(s.supported, false);
        profile->gamePadEnabled = s.setting;
        applyGamePadSetting();
        EXPECT_EQ(pad->active, s.active) << s.supported << " " << s.setting;
    }

    registerActions();
    useKeyboard(true);
    OptionsGamePad* pad = usePads(true, true);
    profile->gamePadEnabled = -1;
    auto* list = addList<PadSwitchList>(460.0f, 50.0f);
    list->buildSections();
    list->layout();
    list->scrollToY(0, 30.0f, 0.0f, 0.0f);
    const float scrolled = list->getScrollY();
    ASSERT_GT(scrolled, 0.0f);
    auto* row = dynamic_cast<LabelToggle*>(list->widgets["Gamepad"].get());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isOn());
    row->toggle();
    EXPECT_EQ(profile->gamePadEnabled, 0);
    EXPECT_FALSE(pad->active);
    EXPECT_EQ(itemNames(*list), (std::vector<std::string>{"Key/Gamepad Mappings", "Gamepad"}));
    EXPECT_FLOAT_EQ(list->getScrollY(), scrolled);
    list->changed = false;
}

TEST_F(OptionsSectionsListTest, DeviceMusicOpensThePickerAndAnswersItsTwoEvents) {
    // No library: the toggle falls back to off, silently.
    useMediaPlayer(false);
    auto* list = addList<SoundRecordingList>(460.0f, 250.0f);
    list->musicTrackName = "menu.caf";
    list->buildSection("App", true);
    auto* ipod = dynamic_cast<LabelToggle*>(list->widgets["iPod"].get());
    ASSERT_NE(ipod, nullptr);
    ipod->toggle();
    EXPECT_FALSE(ipod->isOn());
    EXPECT_EQ(profile->iPodEnabled, 0);
    EXPECT_TRUE(helpers.calls.empty());
    list->changed = false;
    list->destroy();
    deleteDeferredObjects();

    const struct {
        const char* name;
        int answer;
        std::vector<std::string> soundsAtOnce;
        std::vector<std::string> soundsLater;
        int32_t setting;
        int stops;
    } cases[] = {
        {"music picked", IMediaPlayer::MUSIC_PICKED, {"stop menu.caf"}, {}, 1, 0},
        {"picker cancelled", IMediaPlayer::PICKER_CANCELLED, {}, {"music menu.caf"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        helpers.calls.clear();
        profile->iPodEnabled = 0;
        profile->musicEnabled = 1;
        OptionsMediaPlayer* player = useMediaPlayer(true);
        auto* picking = addList<SoundRecordingList>(460.0f, 250.0f);
        picking->musicTrackName = "menu.caf";
        picking->buildSection("App", true);
        auto* toggle = dynamic_cast<LabelToggle*>(picking->widgets["iPod"].get());
        ASSERT_NE(toggle, nullptr);
        toggle->toggle();
        EXPECT_EQ(player->opens, 1);
        EXPECT_EQ(helpers.calls, std::vector<std::string>{"prompt loading"});
        player->dispatchEvent(c.answer);
        EXPECT_EQ(picking->soundCalls, c.soundsAtOnce);
        EXPECT_EQ(profile->iPodEnabled, c.setting);
        EXPECT_EQ(toggle->isOn(), c.setting == 1);
        EXPECT_EQ(player->stops, c.stops);
        EXPECT_EQ(helpers.calls, (std::vector<std::string>{"prompt loading", "closeWindow loading"}));
        // The music comes back a moment later, without holding up the frame.
        frames().run(0.2);
        std::vector<std::string> all = c.soundsAtOnce;
        all.insert(all.end(), c.soundsLater.begin(), c.soundsLater.end());
        EXPECT_EQ(picking->soundCalls, all);
        picking->changed = false;
        picking->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(OptionsSectionsListTest, DeviceMusicSwitchedOffRestartsTheGameMusicAFrameOrTwoLater) {
    OptionsMediaPlayer* player = useMediaPlayer(true);
    profile->iPodEnabled = 1;
    profile->musicEnabled = 1;
    auto* list = addList<SoundRecordingList>(460.0f, 250.0f);
    list->musicTrackName = "menu.caf";
    list->buildSection("App", true);
    auto* toggle = dynamic_cast<LabelToggle*>(list->widgets["iPod"].get());
    ASSERT_NE(toggle, nullptr);
    toggle->toggle();
    EXPECT_EQ(player->stops, 1);
    EXPECT_TRUE(list->soundCalls.empty());
    frames().step(2);
    EXPECT_TRUE(list->soundCalls.empty());
    frames().step(2);
    EXPECT_EQ(list->soundCalls, std::vector<std::string>{"music menu.caf"});

    // A list gone before the moment passes plays nothing.
    toggle->toggle();
    player->dispatchEvent(IMediaPlayer::PICKER_CANCELLED);
    list->changed = false;
    list->destroy();
    deleteDeferredObjects();
    frames().run(0.3);
}

TEST_F(OptionsSectionsListTest, TheKeyMappingButtonOpensItsWindowAndHearsItsCloseOnce) {
    registerActions();
    useKeyboard(true);
    auto* list = addList(460.0f, 250.0f);
    list->buildSection("Controls", true);
    LabelToggle* button = list->specialButtons[GameOptionsList::kKeyMapping].get();
    Window* window = list->keyMappingWindow.get();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->layer.get(), top);
    EventLog log;
    log.listen(*list, "list");
    button->toggle();
    frames().run(0.5);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(log.ids().empty());
    // 360 x 240, centred on the 480 x 320 screen.
    const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(window->width, 360.0f);
    EXPECT_NEAR(corner.x, 60.0f, 0.5f);
    EXPECT_NEAR(corner.y, 40.0f, 0.5f);
    window->close(false);
    frames().step();
    EXPECT_EQ(log.ids(), std::vector<int>{GameOptionsList::OPTION_CHANGED});
    // Opened some other way, its close is no longer heard.
    window->open(false, -1);
    window->close(false);
    frames().step();
    EXPECT_EQ(log.ids(), std::vector<int>{GameOptionsList::OPTION_CHANGED});
    EXPECT_TRUE(list->changed);
    list->changed = false;
}

}  // namespace
}  // namespace keld::testing
