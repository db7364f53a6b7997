#pragma once
// The player profile: persistent variables bound as saved properties and
// written as one packed value under the key "data" of the player's save
// section ("Keld.Player." + name; the guest's is "Keld.EmptyPlayer" and is
// never written). One profile is current at a time; the player list, the last
// player and the device's app version live in the save store beside it.
//
// Later subsystems add their own variables and closing steps (sound, graphics
// options, input actions, cloud, server time) through ProfileExtension.
// Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Object.h"

namespace keld {

class Profile;

// A subsystem's part of every profile. Registered extensions live for the
// process (or until removed) and are called in registration order.
class ProfileExtension {
public:
    virtual ~ProfileExtension() = default;
    // Binds the subsystem's variables on a new profile.
    virtual void bindVariables(Profile& profile) {}
    // The profile's settings pushed to the subsystem (Profile::applySoundSettings ...).
    virtual void applySoundSettings(Profile& profile) {}
    virtual void applyGraphicsOptions(Profile& profile) {}
    virtual void applyGraphicsQuality(Profile& profile) {}
    // The profile stored a graphics option's value text (Profile::setGraphicsOption).
    virtual void setGraphicsOption(Profile& profile, const std::string& key, const std::string& valueText) {}
    virtual void applyShadowQuality(Profile& profile) {}
    // Further closing steps of load and save (handing the cloud settings over).
    virtual void afterLoad(Profile& profile) {}
    virtual void afterSave(Profile& profile) {}
    // After the current profile was saved through Profile::saveCurrent or a
    // player switch (an automatic cloud upload when due).
    virtual void afterSaveCurrent(Profile& profile) {}
    // The current player changed (Profile::setName).
    virtual void playerChanged(Profile& profile) {}
    // True while an online match runs: tutorial steps then complete only when forced.
    virtual bool isMatchRunning() const { return false; }
    // A tutorial step was newly completed.
    virtual void tutorialStepCompleted(Profile& profile, int step) {}
    // The server's clock in whole seconds, or -1 when this extension does not know it.
    virtual int64_t serverSeconds() const { return -1; }
};

// Facts of the device the profile reads; the platform fills them at start.
struct ProfileDeviceFacts {
    // Prefix of the per-device quality keys ("3.graphicsQuality").
    int machineType = 0;
    // The program's version, compared with the stored "appVersion".
    std::string appVersion;
    // The install id, the first part of a new profile's "playerId".
    std::string deviceId;
    // The highest graphics quality the device accepts and the default shadow
    // quality; the defaults of the profile's quality keys.
    int graphicsQualityLimit = 1;
    int defaultShadowQuality = 1;
    // The steps a quality row of the options offers when it names none:
    // 3 "OFF" "LOW" "MEDIUM" "HIGH", 2 "OFF" "LOW" "HIGH", 1 "OFF" "ON".
    int optionQualitySteps = 3;
};

class Profile : public Object {
public:
    static constexpr const char* kPlayerSection = "Keld.Player";
    static constexpr const char* kPlayerListSection = "Keld.Player.allNames";
    static constexpr const char* kGuestSection = "Keld.EmptyPlayer";
    static constexpr const char* kDeviceSection = "Keld.Device";

    Profile();
    ~Profile() override;

    // --- The current profile and player ---------------------------------
    // Makes the profile current (owned from now on), destroying the previous
    // one; with load it then switches to the last player, which loads it.
    static void setSingleton(Profile* profile, bool load = false);
    static Profile* current();
    // Saves the current profile; false when there is none.
    static bool saveCurrent();
    // The current player's name; empty for the guest.
    static const std::string& currentPlayerName();
    // The save section of a player ("Keld.Player." + name, the guest's for "").
    static std::string sectionOf(std::string_view playerName);
    // Makes the current player's section the save store's current section.
    static void selectDataSection();
    // Makes the named player current: "lastPlayer", the player list, then the
    // current profile is loaded (and saved when nothing was stored). The
    // empty name is the guest. False, changing nothing, for a name the store
    // cannot hold as a section of its own.
    static bool setName(std::string_view name);
    // Switches to the player named by "lastPlayer".
    static void setToLast();
    // The saved player names, in byte order.
    static std::vector<std::string> allPlayerNames();
    // Removes the player from the list, clears "lastPlayer" and the current
    // name when they are that player, and erases that player's section only.
    static void deletePlayer(std::string_view name);
    // True once after a player switch found a stored app version that
    // differs from the program's.
    static bool checkVersionChange();
    // Whether the name can be a player's (see setName).
    static bool isValidPlayerName(std::string_view name);

    // --- Load and save ------------------------------------------------------
    // Back to the defaults, then the player's "data"; applies a stored
    // language of 0 or more, then the sound settings, the extensions' load
    // steps and the graphics options. True when "data" was found and
    // unpacked; a damaged "data" is kept as "data.damaged" (see readSavedData).
    virtual bool load();
    // Writes "data" into the player's section (nothing, false, for the
    // guest), then applies the sound settings and the extensions' save steps.
    virtual bool save();

    // Hand the settings to the subsystems that registered as extensions.
    virtual void applySoundSettings();
    virtual void applyGraphicsOptions();
    virtual void applyGraphicsQuality();
    virtual void applyShadowQuality();

    // Stores the value text under the key in graphicsOptions and hands it to
    // the renderer's option through the extensions (which then store the
    // effective value of every listed option); the renderer applies it at
    // its next applyOptions.
    void setGraphicsOption(const std::string& key, const std::string& valueText);

    // Stores and applies a language different from the stored one and saves
    // the profile; whether it changed.
    bool setLanguage(int language);

    // --- Tutorial flags -----------------------------------------------------
    // Binds the saved flags "tutorial0" .. "tutorial" + (count - 1).
    void bindTutorialFlags(int count);
    // Marks the step done; true only when it was not done before. Without
    // force nothing is marked while an online match runs.
    virtual bool completeTutorialStep(int step, bool force = false);
    // Whether the step's flag reached the count (-1: the flag's threshold, 1).
    bool isTutorialStepComplete(int step, int count = -1) const;

    // The server's clock in seconds when an extension knows it, else the device's.
    static int64_t serverNow();

    // --- Extensions and environment -----------------------------------------
    static void addExtension(ProfileExtension* extension);
    static void removeExtension(ProfileExtension* extension);
    static ProfileDeviceFacts& deviceFacts();
    // Unix seconds of the device; replaceable for tests (null restores the system clock).
    static void setClock(int64_t (*clock)());

    // --- Saved variables ----------------------------------------------------
    int32_t soundEnabled = 1;
    int32_t musicEnabled = 1;
    int32_t vibrateEnabled = 1;
    int32_t iPodEnabled = 0;
    int32_t iCloudAutomatic = 0;
    // -1: never chosen, which counts as on.
    int32_t gamePadEnabled = -1;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    // Stored under the device's machine type: "<type>.graphicsQuality" ...
    int32_t graphicsQuality = 1;
    int32_t shadowQuality = 1;
    int32_t effectsQuality = 2;
    float playTime = 0.0f;
    int32_t lastTimeChecked = 0;
    int64_t lastPurchaseTime = 0;
    std::string reviewPromptShown;
    std::string playerId;
    // -1: the device's language.
    int32_t language = -1;
    // Graphics option key -> value text. The graphics extension binds one
    // saved variable "<type>.graphics.<key>" per option the options screen
    // lists.
    std::map<std::string, std::string> graphicsOptions;

protected:
    // The saved properties from the packed "data" value of the section. A
    // value that does not unpack reads nothing: it is kept under
    // "data.damaged" in the same section (which no save overwrites), an error
    // names the section, and the result is false.
    bool readSavedData(const std::string& data, const std::string& section);
    // The same rule for another saved value of the section (a level's
    // record), `intact` telling whether it reads back whole: a damaged one
    // is kept under key + ".damaged" (not for the guest), an error names the
    // key and section, and the caller reads nothing of it. Returns `intact`.
    static bool checkSavedValue(const std::string& key, const std::string& text, const std::string& section,
                                bool intact);
    // The extensions' load steps (the stored settings' check, the bindings'
    // repair), which a profile with a load of its own runs as load() does:
    // after the sound settings, before the graphics options.
    void runExtensionLoadSteps();

    // Step id -> done flag, for profiles that decide on steps themselves.
    std::map<int, int32_t>& tutorialFlags() { return tutorialFlags_; }

private:
    void bindBaseVariables();
    bool loadFromSection(const std::string& section);

    // Step id -> done flag (0 or 1), bound as "tutorial" + id.
    std::map<int, int32_t> tutorialFlags_;
    // The current player's name, as the string property "name" (not saved).
    std::string playerName_;
};

// The current profile's tutorial steps; false when there is no profile.
bool completeTutorialStep(int step, bool force = false);
bool isTutorialStepComplete(int step, int count = -1);

}  // namespace keld
