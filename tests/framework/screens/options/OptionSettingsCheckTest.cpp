// The stored settings after a load: texts that are not whole valid values go
// back to their defaults with one line each, the rest stays as stored; and
// the settings the options change survive a restart on real files.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "framework/screens/options/OptionSettingsCheck.h"
#include "support/LogCapture.h"
#include "support/ServiceDoubles.h"
#include "support/TestFolder.h"

namespace keld {
namespace {

constexpr const char* kCheckSection = "Keld.Player.ann";

class OptionSettingsCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A store that keeps nothing; the restart test uses real files.
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&writes_));
        DataManager::setBackgroundSave(false);
        DataManager::eraseAll();
        Profile::deviceFacts() = ProfileDeviceFacts();
        Profile::deviceFacts().machineType = 3;
        Profile::deviceFacts().graphicsQualityLimit = 1;
        Profile::deviceFacts().defaultShadowQuality = 2;
        installOptionSettingsCheck();
        installOptionSettingsCheck();  // a second call adds nothing
    }
    void TearDown() override {
        Profile::setSingleton(nullptr);
        Profile::setName("");
        removeOptionSettingsCheck();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        Profile::deviceFacts() = ProfileDeviceFacts();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    // A current profile for "ann", loaded from what the store holds.
    static Profile* loadAnn() {
        auto* profile = new Profile();
        Profile::setSingleton(profile);
        Profile::setName("ann");
        return profile;
    }
    // What a saved profile holds, with the given texts over it.
    static std::string storedWith(const std::map<std::string, std::string>& changes) {
        Profile defaults;
        std::map<std::string, std::string> values = unpackStringMap(defaults.serializeProperties());
        for (const auto& [key, text] : changes) values[key] = text;
        return packStringMap(values);
    }
    static std::vector<std::string> checkLines(const test::LogCapture& log) { return log.matching("back to its default"); }

    std::filesystem::path folder_;
    int writes_ = 0;
};

TEST_F(OptionSettingsCheckTest, TextsThatAreNotWholeValidValuesGoBackToTheirDefaults) {
    const struct {
        const char* key;
        const char* text;
        float expected;
        bool repaired;
    } rows[] = {
        {"soundEnabled", "7", 1.0f, true},          {"soundEnabled", "abc", 1.0f, true},
        {"soundEnabled", "1x", 1.0f, true},         {"iPodEnabled", "-1", 0.0f, true},
        {"musicVolume", "nan", 1.0f, true},         {"musicVolume", "2", 1.0f, true},
        {"musicVolume", "inf", 1.0f, true},         {"soundVolume", "-0.1", 1.0f, true},
        {"3.graphicsQuality", "5", 1.0f, true},     {"3.shadowQuality", "4", 2.0f, true},
        {"3.effectsQuality", "-1", 2.0f, true},     {"gamePadEnabled", "2", -1.0f, true},
        {"gamePadEnabled", "-1", -1.0f, false},     {"gamePadEnabled", "0", 0.0f, false},
        {"musicVolume", "0.25", 0.25f, false},      {"soundVolume", "0", 0.0f, false},
        {"3.graphicsQuality", "0", 0.0f, false},    {"3.shadowQuality", "3", 3.0f, false},
        {"vibrateEnabled", "0", 0.0f, false},       {"iCloudAutomatic", "1", 1.0f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.text);
        DataManager::setValue("data", storedWith({{row.key, row.text}, {"musicEnabled", "0"}}), kCheckSection);
        test::LogCapture log;
        Profile* profile = loadAnn();
        const Property* property = profile->findProperty(row.key);
        ASSERT_NE(property, nullptr);
        const bool isFloat = std::string(row.key).find("Volume") != std::string::npos;
        const float value = isFloat ? profile->getFloatProperty(row.key) : float(profile->getIntProperty(row.key));
        EXPECT_FLOAT_EQ(value, row.expected);
        const std::vector<std::string> lines = checkLines(log);
        if (row.repaired) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(std::string("\"") + row.key + "\""), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(kCheckSection), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(std::string("\"") + row.text + "\""), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // Every other key as stored.
        EXPECT_EQ(profile->musicEnabled, 0);
        Profile::setSingleton(nullptr);
    }
}

TEST_F(OptionSettingsCheckTest, SeveralBadKeysGiveOneLineEachAndNothingStoredGivesNone) {
    DataManager::setValue("data", storedWith({{"soundEnabled", "7"}, {"musicVolume", "nan"}, {"3.graphicsQuality", "5"}}),
                          kCheckSection);
    {
        test::LogCapture log;
        Profile* profile = loadAnn();
        EXPECT_EQ(checkLines(log).size(), 3u);
        EXPECT_EQ(profile->soundEnabled, 1);
        EXPECT_FLOAT_EQ(profile->musicVolume, 1.0f);
        EXPECT_EQ(profile->graphicsQuality, 1);
        Profile::setSingleton(nullptr);
    }
    DataManager::eraseAll();
    test::LogCapture log;
    Profile* fresh = loadAnn();
    EXPECT_TRUE(checkLines(log).empty());
    EXPECT_EQ(fresh->soundEnabled, 1);
    EXPECT_EQ(fresh->graphicsQuality, 1);
}

// Records the music volume each time the sound settings go out.
struct SoundSettingsTap : ProfileExtension {
    std::vector<float> volumes;
    void applySoundSettings(Profile& profile) override { volumes.push_back(profile.musicVolume); }
};

TEST_F(OptionSettingsCheckTest, TheSoundSystemHearsTheRepairedVolumes) {
    SoundSettingsTap tap;
    Profile::addExtension(&tap);
    DataManager::setValue("data", storedWith({{"musicVolume", "nan"}}), kCheckSection);
    loadAnn();
    Profile::removeExtension(&tap);
    ASSERT_FALSE(tap.volumes.empty());
    EXPECT_FLOAT_EQ(tap.volumes.back(), 1.0f);
}

TEST_F(OptionSettingsCheckTest, ADamagedValueIsLeftToTheProfile) {
    DataManager::setValue("data", "\x01not a packed map", kCheckSection);
    test::LogCapture log;
    Profile* profile = loadAnn();
    EXPECT_TRUE(checkLines(log).empty());
    EXPECT_EQ(log.matching("damaged").size(), 1u);
    EXPECT_EQ(DataManager::getValue("data.damaged", kCheckSection), "\x01not a packed map");
    EXPECT_EQ(profile->soundEnabled, 1);
    EXPECT_FLOAT_EQ(profile->soundVolume, 1.0f);
}

TEST_F(OptionSettingsCheckTest, ChangedSettingsSurviveARestartOnRealFiles) {
    folder_ = testing::freshTestFolder("options_settings");
    ASSERT_TRUE(DataManager::installFileStorage(folder_.string()));
    DataManager::eraseAll();
    DataManager::setValue("data", "kept", "Keld.Player.bob");
    DataManager::setValue("appVersion", "0.9", Profile::kDeviceSection);
    Profile* profile = loadAnn();
    const std::string deviceBefore = DataManager::getValue("appVersion", Profile::kDeviceSection);
    profile->musicEnabled = 0;
    profile->soundVolume = 0.3f;
    profile->graphicsQuality = 0;
    ASSERT_TRUE(Profile::saveCurrent());
    ASSERT_TRUE(DataManager::waitForSave());

    // The program ends: the profile goes and the store forgets what it held.
    Profile::setSingleton(nullptr);
    Profile::setName("");
    DataManager::resetIO();
    DataManager::eraseAll();
    ASSERT_TRUE(DataManager::getValue("data", kCheckSection).empty());

    test::LogCapture log;
    ASSERT_TRUE(DataManager::installFileStorage(folder_.string()));
    Profile* again = loadAnn();
    EXPECT_EQ(again->musicEnabled, 0);
    EXPECT_FLOAT_EQ(again->soundVolume, 0.3f);
    EXPECT_EQ(again->graphicsQuality, 0);
    EXPECT_TRUE(checkLines(log).empty());
    EXPECT_EQ(DataManager::getValue("data", "Keld.Player.bob"), "kept");
    EXPECT_EQ(DataManager::getValue("appVersion", Profile::kDeviceSection), deviceBefore);
}

TEST(OptionSettingsCheckRules, QualityKeysAreReadAfterTheirPrefix) {
    Profile::deviceFacts().graphicsQualityLimit = 2;
    EXPECT_TRUE(OptionSettingsCheck::isValidSetting("7.graphicsQuality", "2"));
    EXPECT_FALSE(OptionSettingsCheck::isValidSetting("7.graphicsQuality", "3"));
    EXPECT_FALSE(OptionSettingsCheck::isValidSetting("7.effectsQuality", "02x"));
    EXPECT_TRUE(OptionSettingsCheck::isValidSetting("7.effectsQuality", "0"));
    EXPECT_FALSE(OptionSettingsCheck::isValidSetting("soundVolume", ""));
    EXPECT_FALSE(OptionSettingsCheck::isValidSetting("soundVolume", " 0.5"));
    EXPECT_TRUE(OptionSettingsCheck::isValidSetting("soundVolume", "0.5"));
    EXPECT_TRUE(OptionSettingsCheck::isValidSetting("playTime", "whatever")) << "not a setting of the options";
    Profile::deviceFacts() = ProfileDeviceFacts();
}

}  // namespace
}  // namespace keld
