// Arbitrary bytes as a player's saved "data", then a profile load with the
// options' settings check installed. Every setting the options edit must end
// in its range (the switches 0 or 1, the pad setting -1 to 1, the volumes
// finite in 0-1, the qualities within their limits), the other player's
// section and the device section must stay as they were, and the load must
// report whether the value unpacked.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "framework/screens/options/OptionSettingsCheck.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

constexpr const char* kFuzzOptionsSection = "Keld.Player.fuzz";
constexpr const char* kFuzzOtherSection = "Keld.Player.other";

// Takes every save and keeps none.
struct FuzzOptionsIO : IDataManagerIO {
    bool write(std::string_view) override { return true; }
};

// The device section as it stood once the player was made.
std::string& fuzzOptionsDeviceBefore() {
    static std::string before;
    return before;
}

Profile* fuzzOptionsProfile() {
    static Profile* profile = [] {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<FuzzOptionsIO>());
        Profile::deviceFacts().machineType = 4;
        Profile::deviceFacts().graphicsQualityLimit = 1;
        Profile::deviceFacts().defaultShadowQuality = 2;
        installOptionSettingsCheck();
        DataManager::setValue("data", "kept", kFuzzOtherSection);
        DataManager::setValue("appVersion", "1.0", Profile::kDeviceSection);
        auto* p = new Profile;
        Profile::setSingleton(p);
        Profile::setName("fuzz");
        fuzzOptionsDeviceBefore() = DataManager::getValue("appVersion", Profile::kDeviceSection);
        return p;
    }();
    return profile;
}

bool fuzzOptionsSwitch(int32_t v) { return v == 0 || v == 1; }

}  // namespace

KELD_FUZZ_TARGET(options_settings)(const uint8_t* data, size_t size) {
    Profile* profile = fuzzOptionsProfile();
    // A save store holds texts of bounded size; past that the input says nothing new.
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataManager::setValue("data", text, kFuzzOptionsSection);
    DataManager::setValue("data.damaged", "", kFuzzOptionsSection);

    const bool found = profile->load();
    std::map<std::string, std::string> unpacked;
    if (found != (!text.empty() && tryUnpackStringMap(text, unpacked))) std::abort();

    for (int32_t v : {profile->soundEnabled, profile->musicEnabled, profile->vibrateEnabled, profile->iPodEnabled,
                      profile->iCloudAutomatic}) {
        if (!fuzzOptionsSwitch(v)) std::abort();
    }
    if (profile->gamePadEnabled < -1 || profile->gamePadEnabled > 1) std::abort();
    for (float v : {profile->musicVolume, profile->soundVolume}) {
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f) std::abort();
    }
    if (profile->graphicsQuality < 0 || profile->graphicsQuality > 1) std::abort();
    if (profile->shadowQuality < 0 || profile->shadowQuality > 3) std::abort();
    if (profile->effectsQuality < 0 || profile->effectsQuality > 2) std::abort();

    if (DataManager::getValue("data", kFuzzOtherSection) != "kept") std::abort();
    if (DataManager::getValue("appVersion", Profile::kDeviceSection) != fuzzOptionsDeviceBefore()) std::abort();
    return 0;
}
