// The check of the stored settings after each profile load.
#include "framework/screens/options/OptionSettingsCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"

namespace keld {

namespace {

enum class SettingKind { kSwitch, kPad, kVolume, kGraphicsQuality, kShadowQuality, kEffectsQuality };

struct SettingRule {
    const char* key;  // after the machine-type prefix for the quality keys
    SettingKind kind;
};

constexpr SettingRule kSettingRules[] = {
    {"soundEnabled", SettingKind::kSwitch},        {"musicEnabled", SettingKind::kSwitch},
    {"vibrateEnabled", SettingKind::kSwitch},      {"iPodEnabled", SettingKind::kSwitch},
    {"iCloudAutomatic", SettingKind::kSwitch},     {"gamePadEnabled", SettingKind::kPad},
    {"musicVolume", SettingKind::kVolume},         {"soundVolume", SettingKind::kVolume},
    {"graphicsQuality", SettingKind::kGraphicsQuality}, {"shadowQuality", SettingKind::kShadowQuality},
    {"effectsQuality", SettingKind::kEffectsQuality},
};

bool isQuality(SettingKind kind) {
    return kind == SettingKind::kGraphicsQuality || kind == SettingKind::kShadowQuality ||
           kind == SettingKind::kEffectsQuality;
}

// A whole decimal integer (an optional minus, digits only) within the range.
bool wholeIntIn(std::string_view text, long low, long high) {
    if (text.empty() || text.size() > 11) return false;
    size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size()) return false;
    long value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (text[0] == '-') value = -value;
    return value >= low && value <= high;
}

// A whole finite number from 0 to 1.
bool wholeVolume(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    const std::string copy(text);
    const char first = copy[0];
    if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9'))) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size()) return false;
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

bool validFor(SettingKind kind, std::string_view text) {
    switch (kind) {
        case SettingKind::kSwitch:
            return text == "0" || text == "1";
        case SettingKind::kPad:
            return text == "-1" || text == "0" || text == "1";
        case SettingKind::kVolume:
            return wholeVolume(text);
        case SettingKind::kGraphicsQuality:
            return wholeIntIn(text, 0, Profile::deviceFacts().graphicsQualityLimit);
        case SettingKind::kShadowQuality:
            return wholeIntIn(text, 0, 3);
        case SettingKind::kEffectsQuality:
            return wholeIntIn(text, 0, 2);
    }
    return false;
}

// Back to the value the profile starts from.
void restoreDefault(Profile& profile, const SettingRule& rule, const std::string& key) {
    const ProfileDeviceFacts& facts = Profile::deviceFacts();
    switch (rule.kind) {
        case SettingKind::kSwitch: {
            const std::string_view name = rule.key;
            const bool on = name == "soundEnabled" || name == "musicEnabled" || name == "vibrateEnabled";
            profile.setIntProperty(key, on ? 1 : 0, true);
            break;
        }
        case SettingKind::kPad:
            profile.setIntProperty(key, -1, true);
            break;
        case SettingKind::kVolume:
            profile.setFloatProperty(key, 1.0f, true);
            break;
        case SettingKind::kGraphicsQuality:
            profile.setIntProperty(key, facts.graphicsQualityLimit, true);
            break;
        case SettingKind::kShadowQuality:
            profile.setIntProperty(key, facts.defaultShadowQuality, true);
            break;
        case SettingKind::kEffectsQuality:
            profile.setIntProperty(key, 2, true);
            break;
    }
}

}  // namespace

bool OptionSettingsCheck::isValidSetting(std::string_view key, std::string_view text) {
    const size_t dot = key.find('.');
    const std::string_view name = dot == std::string_view::npos ? key : key.substr(dot + 1);
    for (const SettingRule& rule : kSettingRules) {
        if (name != rule.key || isQuality(rule.kind) != (dot != std::string_view::npos)) continue;
        return validFor(rule.kind, text);
    }
    return true;  // not a setting of the options
}

void OptionSettingsCheck::afterLoad(Profile& profile) {
    const std::string section = Profile::sectionOf(Profile::currentPlayerName());
    const std::string data = DataManager::getValue("data", section);
    std::map<std::string, std::string> stored;
    // Nothing stored, or damaged (the profile kept it aside): defaults stand.
    if (data.empty() || !tryUnpackStringMap(data, stored)) return;
    const std::string prefix = std::to_string(Profile::deviceFacts().machineType) + ".";
    bool repaired = false;
    for (const SettingRule& rule : kSettingRules) {
        const std::string key = isQuality(rule.kind) ? prefix + rule.key : std::string(rule.key);
        const auto found = stored.find(key);
        if (found == stored.end() || validFor(rule.kind, found->second)) continue;
        logMessage("Setting \"%s\" of %s holds \"%.64s\": back to its default", key.c_str(), section.c_str(),
                   found->second.c_str());
        restoreDefault(profile, rule, key);
        repaired = true;
    }
    // The sound settings went out before this step: send the repaired ones.
    if (repaired) profile.applySoundSettings();
}

namespace {

struct OptionSettingsCheckSlot {
    OptionSettingsCheck check;
    bool installed = false;
};

OptionSettingsCheckSlot& optionSettingsCheckSlot() {
    static auto* slot = new OptionSettingsCheckSlot();  // lives for the process
    return *slot;
}

}  // namespace

void installOptionSettingsCheck() {
    OptionSettingsCheckSlot& slot = optionSettingsCheckSlot();
    if (slot.installed) return;
    slot.installed = true;
    Profile::addExtension(&slot.check);
}

void removeOptionSettingsCheck() {
    OptionSettingsCheckSlot& slot = optionSettingsCheckSlot();
    if (!slot.installed) return;
    slot.installed = false;
    Profile::removeExtension(&slot.check);
}

}  // namespace keld
