#include "engine/data/Profile.h"

#include <algorithm>
#include <ctime>

#include "engine/core/os/DebugLog.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/Languages.h"

namespace keld {

namespace {

const char* const kDataKey = "data";
const char* const kLastPlayerKey = "lastPlayer";
const char* const kAppVersionKey = "appVersion";
// The player list's own section would be the section of a player of this name.
const char* const kReservedName = "allNames";

int64_t systemClock() {
    return static_cast<int64_t>(std::time(nullptr));
}

struct ProfileState {
    Profile* current = nullptr;
    std::string playerName;
    std::string previousAppVersion;
    std::vector<ProfileExtension*> extensions;
    ProfileDeviceFacts facts;
    int64_t (*clock)() = &systemClock;
};

ProfileState& state() {
    static auto* s = new ProfileState;
    return *s;
}

// A copy: an extension may add or remove extensions while it is called.
std::vector<ProfileExtension*> extensions() {
    return state().extensions;
}

std::string tutorialKey(int step) {
    return "tutorial" + std::to_string(step);
}

}  // namespace

Profile::Profile() {
    className_ = "Profile";
    bindBaseVariables();
    for (ProfileExtension* e : extensions()) e->bindVariables(*this);
}

Profile::~Profile() {
    if (state().current == this) state().current = nullptr;
}

void Profile::bindBaseVariables() {
    const PropertyFlags saved = PropertyFlags::Saved;
    const ProfileDeviceFacts& facts = state().facts;
    bindIntProperty("soundEnabled", &soundEnabled, 1, saved);
    bindIntProperty("musicEnabled", &musicEnabled, 1, saved);
    bindIntProperty("vibrateEnabled", &vibrateEnabled, 1, saved);
    bindIntProperty("iPodEnabled", &iPodEnabled, 0, saved);
    bindIntProperty("iCloudAutomatic", &iCloudAutomatic, 0, saved);
    bindIntProperty("gamePadEnabled", &gamePadEnabled, -1, saved);
    bindFloat("musicVolume", &musicVolume, 1.0f, saved);
    bindFloat("soundVolume", &soundVolume, 1.0f, saved);
    // Quality settings belong to the kind of device they were chosen on.
    const std::string device = std::to_string(facts.machineType);
    bindIntProperty(device + ".graphicsQuality", &graphicsQuality, facts.graphicsQualityLimit, saved);
    bindIntProperty(device + ".shadowQuality", &shadowQuality, facts.defaultShadowQuality, saved);
    bindIntProperty(device + ".effectsQuality", &effectsQuality, 2, saved);
    bindFloat("playTime", &playTime, 0.0f, saved);
    bindIntProperty("lastTimeChecked", &lastTimeChecked, 0, saved);
    bindInt64Property("lastPurchaseTime", &lastPurchaseTime, serverNow(), saved);
    bindStringProperty("reviewPromptShown", &reviewPromptShown, std::string(), saved);
    bindStringProperty("playerId", &playerId, std::string(), saved);
    bindIntProperty("language", &language, -1, saved);
    bindStringProperty("name", &playerName_, state().playerName);
}

// --- Current profile and players -------------------------------------------

void Profile::setSingleton(Profile* profile, bool load) {
    ProfileState& s = state();
    if (s.current != profile) {
        Profile* previous = s.current;
        s.current = profile;
        if (previous) previous->destroy();
    }
    if (load && profile) setToLast();
}

Profile* Profile::current() {
    return state().current;
}

bool Profile::saveCurrent() {
    Profile* profile = state().current;
    if (!profile) return false;
    profile->save();
    for (ProfileExtension* e : extensions()) e->afterSaveCurrent(*profile);
    return true;
}

const std::string& Profile::currentPlayerName() {
    return state().playerName;
}

std::string Profile::sectionOf(std::string_view playerName) {
    if (playerName.empty()) return kGuestSection;
    return std::string(kPlayerSection) + "." + std::string(playerName);
}

void Profile::selectDataSection() {
    DataManager::setSection(sectionOf(state().playerName));
}

bool Profile::isValidPlayerName(std::string_view name) {
    if (name.empty()) return true;
    // The name is a key of the player list and the end of a section name.
    if (name.find("::") != std::string_view::npos || name.front() == ':' || name.back() == ':') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    return name != kReservedName;
}

bool Profile::setName(std::string_view name) {
    ProfileState& s = state();
    if (!isValidPlayerName(name)) {
        KELD_LOG_ERROR("Refusing player name \"%.*s\"", static_cast<int>(name.size()), name.data());
        return false;
    }
    const std::string previous = s.playerName;
    logDebug("Setting player name to %.*s (from %s)", static_cast<int>(name.size()), name.data(), previous.c_str());
    s.playerName = std::string(name);
    DataManager::setValue(kLastPlayerKey, s.playerName, kPlayerSection);
    if (!s.playerName.empty() && DataManager::getValue(s.playerName, kPlayerListSection).empty()) {
        DataManager::setValue(s.playerName, "1", kPlayerListSection);
    }
    if (Profile* profile = s.current) {
        profile->setStringProperty("name", s.playerName);
        if (!profile->load()) {
            profile->save();
            for (ProfileExtension* e : extensions()) e->afterSaveCurrent(*profile);
        }
        for (ProfileExtension* e : extensions()) e->playerChanged(*profile);
    }
    s.previousAppVersion = DataManager::getValue(kAppVersionKey, kDeviceSection);
    DataManager::setValue(kAppVersionKey, s.facts.appVersion, kDeviceSection);
    DataManager::save();
    selectDataSection();
    return true;
}

void Profile::setToLast() {
    std::string last = DataManager::getValue(kLastPlayerKey, kPlayerSection);
    if (!setName(last)) setName("");
}

std::vector<std::string> Profile::allPlayerNames() {
    return DataManager::getKeys(kPlayerListSection);
}

void Profile::deletePlayer(std::string_view name) {
    if (name.empty() || !isValidPlayerName(name)) return;
    ProfileState& s = state();
    const std::string player(name);
    DataManager::beginBatch();
    DataManager::setSection(kPlayerListSection);
    DataManager::eraseSection(player, false);
    if (DataManager::getValue(kLastPlayerKey, kPlayerSection) == player) {
        DataManager::setValue(kLastPlayerKey, "", kPlayerSection);
    }
    if (s.playerName == player) {
        s.playerName.clear();
        if (s.current) s.current->setStringProperty("name", s.playerName);
    }
    // Only this player's section: "bob" leaves "bobby" alone.
    DataManager::setSection(sectionOf(player));
    DataManager::eraseSection("", true);
    selectDataSection();
    DataManager::endBatch();
}

bool Profile::checkVersionChange() {
    ProfileState& s = state();
    bool changed = !s.previousAppVersion.empty() && s.previousAppVersion != s.facts.appVersion;
    s.previousAppVersion = s.facts.appVersion;
    return changed;
}

// --- Load and save -----------------------------------------------------------

bool Profile::load() {
    ProfileState& s = state();
    selectDataSection();
    // Nothing of the previous player survives a switch.
    resetProperties();
    setStringProperty("name", s.playerName);
    setStringProperty("playerId", s.facts.deviceId + std::to_string(s.clock()));
    const std::string section = sectionOf(s.playerName);
    const std::string data = DataManager::getValue(kDataKey, section);
    const bool read = !data.empty() && readSavedData(data, section);
    if (language >= 0) ::keld::setLanguage(language);
    applySoundSettings();
    runExtensionLoadSteps();
    applyGraphicsOptions();
    return read;
}

void Profile::runExtensionLoadSteps() {
    for (ProfileExtension* e : extensions()) e->afterLoad(*this);
}

bool Profile::readSavedData(const std::string& data, const std::string& section) {
    std::map<std::string, std::string> values;
    if (!checkSavedValue(kDataKey, data, section, tryUnpackStringMap(data, values))) return false;
    deserializeProperties(data);
    return true;
}

bool Profile::checkSavedValue(const std::string& key, const std::string& text, const std::string& section,
                              bool intact) {
    if (intact) return true;
    // Kept where the next save cannot overwrite it, so the progress can
    // still be recovered by hand.
    const std::string kept = key + ".damaged";
    KELD_LOG_ERROR("Saved %s of %s is damaged; kept as %s", key.c_str(), section.c_str(), kept.c_str());
    if (section != kGuestSection) DataManager::setValue(kept, text, section);
    return false;
}

bool Profile::save() {
    ProfileState& s = state();
    if (s.playerName.empty()) return false;
    selectDataSection();
    bool stored = DataManager::setValue(kDataKey, serializeProperties(), sectionOf(s.playerName));
    applySoundSettings();
    for (ProfileExtension* e : extensions()) e->afterSave(*this);
    return stored;
}

void Profile::applySoundSettings() {
    for (ProfileExtension* e : extensions()) e->applySoundSettings(*this);
}

void Profile::applyGraphicsOptions() {
    for (ProfileExtension* e : extensions()) e->applyGraphicsOptions(*this);
}

void Profile::applyGraphicsQuality() {
    for (ProfileExtension* e : extensions()) e->applyGraphicsQuality(*this);
}

void Profile::applyShadowQuality() {
    for (ProfileExtension* e : extensions()) e->applyShadowQuality(*this);
}

void Profile::setGraphicsOption(const std::string& key, const std::string& valueText) {
    graphicsOptions[key] = valueText;
    for (ProfileExtension* e : extensions()) e->setGraphicsOption(*this, key, valueText);
}

bool Profile::setLanguage(int newLanguage) {
    if (newLanguage == language) return false;
    setIntProperty("language", newLanguage);
    ::keld::setLanguage(newLanguage);
    save();
    return true;
}

// --- Tutorial flags ----------------------------------------------------------

void Profile::bindTutorialFlags(int count) {
    for (int step = 0; step < count; ++step) {
        // Binding again would reset a flag already bound.
        if (tutorialFlags_.count(step)) continue;
        int32_t& flag = tutorialFlags_[step];
        bindIntProperty(tutorialKey(step), &flag, 0, PropertyFlags::Saved);
    }
}

bool Profile::completeTutorialStep(int step, bool force) {
    auto it = tutorialFlags_.find(step);
    if (it == tutorialFlags_.end() || it->second != 0) return false;
    if (!force) {
        for (ProfileExtension* e : extensions()) {
            if (e->isMatchRunning()) return false;
        }
    }
    setIntProperty(tutorialKey(step), 1);
    for (ProfileExtension* e : extensions()) e->tutorialStepCompleted(*this, step);
    return true;
}

bool Profile::isTutorialStepComplete(int step, int count) const {
    auto it = tutorialFlags_.find(step);
    if (it == tutorialFlags_.end()) return false;
    return it->second >= (count < 0 ? 1 : count);
}

int64_t Profile::serverNow() {
    for (ProfileExtension* e : extensions()) {
        int64_t seconds = e->serverSeconds();
        if (seconds >= 0) return seconds;
    }
    return state().clock();
}

// --- Extensions --------------------------------------------------------------

void Profile::addExtension(ProfileExtension* extension) {
    auto& list = state().extensions;
    if (extension && std::find(list.begin(), list.end(), extension) == list.end()) list.push_back(extension);
}

void Profile::removeExtension(ProfileExtension* extension) {
    auto& list = state().extensions;
    list.erase(std::remove(list.begin(), list.end(), extension), list.end());
}

ProfileDeviceFacts& Profile::deviceFacts() {
    return state().facts;
}

void Profile::setClock(int64_t (*clock)()) {
    state().clock = clock ? clock : &systemClock;
}

// --- Current profile's tutorial ----------------------------------------------

bool completeTutorialStep(int step, bool force) {
    Profile* profile = Profile::current();
    return profile && profile->completeTutorialStep(step, force);
}

bool isTutorialStepComplete(int step, int count) {
    Profile* profile = Profile::current();
    return profile && profile->isTutorialStepComplete(step, count);
}

}  // namespace keld
