#include "engine/data/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SaveTestHelpers.h"
#include "engine/core/string/Base64.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/SaveFormat.h"
#include "engine/localisation/Languages.h"

namespace keld {
namespace {

int64_t fixedClock() {
    return 1700000000;
}

// A subsystem that adds a variable and records the profile's calls.
struct RecordingExtension : ProfileExtension {
    int32_t volume = 0;
    bool matchRunning = false;
    std::vector<std::string> calls;

    void bindVariables(Profile& p) override { p.bindIntProperty("ext.volume", &volume, 5, PropertyFlags::Saved); }
    void applySoundSettings(Profile&) override { calls.push_back("sound"); }
    void applyGraphicsOptions(Profile&) override { calls.push_back("graphics"); }
    void afterLoad(Profile&) override { calls.push_back("load"); }
    void afterSave(Profile&) override { calls.push_back("save"); }
    void afterSaveCurrent(Profile&) override { calls.push_back("saveCurrent"); }
    void playerChanged(Profile&) override { calls.push_back("player " + Profile::currentPlayerName()); }
    bool isMatchRunning() const override { return matchRunning; }
    void tutorialStepCompleted(Profile&, int step) override { calls.push_back("step " + std::to_string(step)); }
};

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::installFileStorage(folder.path());
        DataManager::setBackgroundSave(false);
        DataManager::eraseAll();
        Profile::setClock(&fixedClock);
        Profile::deviceFacts() = ProfileDeviceFacts();
        Profile::deviceFacts().machineType = 3;
        Profile::deviceFacts().appVersion = "1.1";
        Profile::addExtension(&extension);
    }
    void TearDown() override {
        Profile::setSingleton(nullptr);
        Profile::setName("");
        Profile::removeExtension(&extension);
        Profile::setClock(nullptr);
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        resetLocalization();
    }
    static Profile* makeCurrent() {
        auto* p = new Profile;
        p->bindTutorialFlags(4);
        Profile::setSingleton(p);
        return p;
    }
    static std::map<std::string, std::string> saved(const Profile& p) { return unpackStringMap(p.serializeProperties()); }

    test::TempFolder folder;
    RecordingExtension extension;
};

TEST_F(ProfileTest, DefaultsOfANewProfile) {
    Profile::deviceFacts().graphicsQualityLimit = 0;
    Profile::deviceFacts().defaultShadowQuality = 2;
    Profile p;
    const std::map<std::string, std::string> expected = {
        {"3.effectsQuality", "2"},   {"3.graphicsQuality", "0"}, {"3.shadowQuality", "2"},
        {"ext.volume", "5"},         {"gamePadEnabled", "-1"},    {"iCloudAutomatic", "0"},
        {"iPodEnabled", "0"},        {"language", "-1"},          {"lastPurchaseTime", "1700000000"},
        {"lastTimeChecked", "0"},    {"musicEnabled", "1"},       {"musicVolume", "1"},
        {"playTime", "0"},           {"playerId", ""},            {"reviewPromptShown", ""},
        {"soundEnabled", "1"},       {"soundVolume", "1"},        {"vibrateEnabled", "1"},
    };
    EXPECT_EQ(saved(p), expected);
}

TEST_F(ProfileTest, SetNameListsPlayersAndDeletePlayerErasesOnlyThatPlayer) {
    Profile* p = makeCurrent();
    ASSERT_TRUE(Profile::setName("bob"));
    EXPECT_EQ(DataManager::getValue("lastPlayer", "Keld.Player"), "bob");
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"bob"}));
    EXPECT_EQ(p->getStringProperty("name"), "bob");
    EXPECT_EQ(DataManager::currentSection(), "Keld.Player.bob");
    EXPECT_FALSE(DataManager::getValue("data", "Keld.Player.bob").empty()) << "a new player is saved at once";
    EXPECT_EQ(extension.calls, (std::vector<std::string>{"sound", "load", "graphics", "sound", "save", "saveCurrent",
                                                        "player bob"}));

    Profile::setName("bobby");
    DataManager::setValue("extra", "x", "Keld.Player.bobby");
    Profile::setName("bob");
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"bob", "bobby"}));

    Profile::deletePlayer("bob");
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"bobby"}));
    EXPECT_TRUE(DataManager::getKeys("Keld.Player.bob").empty());
    EXPECT_EQ(DataManager::getKeys("Keld.Player.bobby"), (std::vector<std::string>{"data", "extra"}));
    EXPECT_EQ(DataManager::getValue("lastPlayer", "Keld.Player"), "");
    EXPECT_EQ(Profile::currentPlayerName(), "");
    EXPECT_EQ(p->getStringProperty("name"), "");

    // Deleting a player who is neither current nor last leaves both alone.
    Profile::setName("amy");
    Profile::deletePlayer("bobby");
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"amy"}));
    EXPECT_EQ(DataManager::getValue("lastPlayer", "Keld.Player"), "amy");
    EXPECT_EQ(Profile::currentPlayerName(), "amy");
}

TEST_F(ProfileTest, RoundTripsEveryBoundVariableThroughTheSaveFile) {
    Profile* p = makeCurrent();
    Profile::setName("bob");
    const std::map<std::string, std::string> defaults = saved(*p);
    // A value unlike the default for every saved variable.
    int n = 0;
    p->forEachProperty([&](const Property& prop) {
        if (!prop.isSaved()) return;
        ++n;
        switch (prop.type()) {
            case PropertyType::Int:
                p->setIntProperty(prop.name(), prop.name() == "language" ? 4 : 100 + n);
                break;
            case PropertyType::Int64:
                p->setInt64Property(prop.name(), 5000000000LL + n);
                break;
            case PropertyType::Float:
                p->setFloatProperty(prop.name(), 0.1f * static_cast<float>(n));
                break;
            case PropertyType::String:
                p->setStringProperty(prop.name(), "text " + std::to_string(n));
                break;
            default:
                ADD_FAILURE() << prop.name();
        }
    });
    const std::map<std::string, std::string> changed = saved(*p);
    ASSERT_EQ(changed.size(), defaults.size());
    for (const auto& [key, value] : changed) EXPECT_NE(value, defaults.at(key)) << key;
    ASSERT_TRUE(p->save());

    // Through the stored file into a store and a profile that start afresh.
    const FileBuffer file = DataManager::load();
    ASSERT_TRUE(file.hasBuffer());
    DataManager::eraseAll();
    ASSERT_TRUE(DataManager::loadFromBuffer(file.data(), file.bytes().size(), false));
    auto* fresh = new Profile;
    fresh->bindTutorialFlags(4);
    Profile::setSingleton(fresh, true);
    EXPECT_EQ(Profile::current(), fresh);
    EXPECT_EQ(Profile::currentPlayerName(), "bob");
    EXPECT_EQ(saved(*fresh), changed);
    EXPECT_EQ(getLanguage(), 4) << "a stored language is applied on load";
}

TEST_F(ProfileTest, SwitchingPlayersStartsFromTheDefaults) {
    Profile* p = makeCurrent();
    Profile::setName("bob");
    p->setIntProperty("soundEnabled", 0);
    p->completeTutorialStep(1);
    Profile::saveCurrent();
    Profile::setName("amy");
    EXPECT_EQ(p->soundEnabled, 1);
    EXPECT_FALSE(p->isTutorialStepComplete(1));
    Profile::setName("bob");
    EXPECT_EQ(p->soundEnabled, 0);
    EXPECT_TRUE(p->isTutorialStepComplete(1));
}

// A player switched to who has no save yet must not inherit the last
// player's values, nor carry them into the new section on its first save.
TEST_F(ProfileTest, ANewPlayerNeitherShowsNorSavesTheLastPlayersValues) {
    Profile* p = makeCurrent();
    Profile::setName("ann");
    p->setIntProperty("musicEnabled", 0);
    p->setIntProperty("ext.volume", 9);
    p->setFloatProperty("playTime", 42.0f);
    p->completeTutorialStep(2);
    ASSERT_TRUE(Profile::saveCurrent());
    const std::map<std::string, std::string> annValues = saved(*p);
    const std::string annData = DataManager::getValue("data", "Keld.Player.ann");

    Profile::setName("bea");
    const std::map<std::string, std::string> checks = {
        {"musicEnabled", "1"}, {"ext.volume", "5"}, {"playTime", "0"}, {"tutorial2", "0"}};
    for (const auto& [key, value] : checks) EXPECT_EQ(saved(*p).at(key), value) << key;
    ASSERT_TRUE(p->save());
    const std::map<std::string, std::string> beaSaved = unpackStringMap(DataManager::getValue("data", "Keld.Player.bea"));
    for (const auto& [key, value] : checks) EXPECT_EQ(beaSaved.at(key), value) << key;

    Profile::setName("ann");
    EXPECT_EQ(saved(*p), annValues);
    EXPECT_EQ(DataManager::getValue("data", "Keld.Player.ann"), annData);
}

// The player's "data" damaged in the save file: a byte flipped inside its
// deflate stream, or the value cut in half.
TEST_F(ProfileTest, DamagedSavedDataIsKeptAsideReportedOnceAndNeverOverwritten) {
    struct Row {
        const char* what;
        std::string (*damage)(const std::string& packed);
    };
    const Row rows[] = {
        {"flipped byte",
         [](const std::string& packed) {
             const FileBuffer raw = base64Decode(packed);
             std::string bytes(reinterpret_cast<const char*>(raw.data()), raw.bytes().size());
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
             return base64Encode(bytes);
         }},
        {"cut in half", [](const std::string& packed) { return packed.substr(0, packed.size() / 2); }},
    };
    const auto fileValues = [] {
        SaveValues values;
        const FileBuffer file = DataManager::load();
        const std::string_view text(reinterpret_cast<const char*>(file.data()), file.bytes().size());
        EXPECT_TRUE(decodeSave(text, values));
        return values;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DataManager::eraseAll();
        Profile* p = makeCurrent();
        Profile::setName("bob");
        p->setIntProperty("musicEnabled", 0);
        p->completeTutorialStep(2);
        ASSERT_TRUE(Profile::saveCurrent());
        Profile::setName("amy");
        p->setIntProperty("soundEnabled", 0);
        ASSERT_TRUE(Profile::saveCurrent());

        const std::string damaged = row.damage(DataManager::getValue("data", "Keld.Player.bob"));
        std::map<std::string, std::string> unpacked;
        ASSERT_FALSE(tryUnpackStringMap(damaged, unpacked));
        DataManager::setValue("data", damaged, "Keld.Player.bob");
        ASSERT_TRUE(DataManager::save());
        const SaveValues before = fileValues();

        test::LogCapture log;
        extension.calls.clear();
        Profile::setName("bob");
        EXPECT_EQ(p->musicEnabled, 1);
        EXPECT_FALSE(p->isTutorialStepComplete(2));
        EXPECT_EQ(log.matching("damaged").size(), 1u);
        EXPECT_EQ(log.matching("Keld.Player.bob").size(), 1u);
        EXPECT_NE(std::find(extension.calls.begin(), extension.calls.end(), "saveCurrent"), extension.calls.end())
            << "a damaged player is treated as new";
        EXPECT_EQ(DataManager::getValue("data.damaged", "Keld.Player.bob"), damaged);

        p->setIntProperty("vibrateEnabled", 0);
        ASSERT_TRUE(p->save());
        ASSERT_TRUE(DataManager::save());
        SaveValues after = fileValues();
        EXPECT_EQ(after["Keld.Player.bob::data.damaged"], damaged);
        EXPECT_EQ(unpackStringMap(after["Keld.Player.bob::data"]).at("vibrateEnabled"), "0");
        // Apart from the player's own section and the last player, not a byte moved.
        for (const auto& [key, value] : before) {
            if (key.rfind("Keld.Player.bob::", 0) == 0 || key == "Keld.Player::lastPlayer") continue;
            EXPECT_EQ(after[key], value) << key;
        }
        EXPECT_EQ(after.size(), before.size() + 1);

        // Loading the repaired player again is clean and keeps the damaged copy.
        EXPECT_TRUE(p->load());
        EXPECT_EQ(p->vibrateEnabled, 0);
        EXPECT_EQ(log.matching("damaged").size(), 1u);
        EXPECT_EQ(DataManager::getValue("data.damaged", "Keld.Player.bob"), damaged);
    }
}

TEST_F(ProfileTest, GuestIsNeverWritten) {
    Profile* p = makeCurrent();
    Profile::setName("");
    EXPECT_EQ(DataManager::currentSection(), "Keld.EmptyPlayer");
    p->setIntProperty("musicEnabled", 0);
    EXPECT_FALSE(p->save());
    EXPECT_TRUE(Profile::saveCurrent()) << "a current profile exists";
    EXPECT_TRUE(DataManager::getKeys("Keld.EmptyPlayer").empty());
    EXPECT_TRUE(Profile::allPlayerNames().empty());
    Profile::setSingleton(nullptr);
    EXPECT_FALSE(Profile::saveCurrent());
}

TEST_F(ProfileTest, RefusesNamesThatWouldReachAnotherSection) {
    makeCurrent();
    Profile::setName("bob");
    for (const char* name : {"allNames", "a::b", ":x", "x:", "x::"}) {
        EXPECT_FALSE(Profile::setName(name)) << name;
        EXPECT_EQ(Profile::currentPlayerName(), "bob") << name;
    }
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"bob"}));
    Profile::deletePlayer("allNames");
    EXPECT_EQ(Profile::allPlayerNames(), (std::vector<std::string>{"bob"}));
    // A tampered last-player entry falls back to the guest.
    DataManager::setValue("lastPlayer", "allNames", "Keld.Player");
    Profile::setToLast();
    EXPECT_EQ(Profile::currentPlayerName(), "");
}

TEST_F(ProfileTest, TutorialStepsCompleteOnce) {
    EXPECT_FALSE(completeTutorialStep(0)) << "no profile";
    EXPECT_FALSE(isTutorialStepComplete(0));
    Profile* p = makeCurrent();
    Profile::setName("bob");
    extension.calls.clear();
    struct Step {
        int step;
        bool force;
        bool matchRunning;
        bool completes;
    };
    const Step steps[] = {
        {0, false, false, true},   // first time
        {0, false, false, false},  // done already
        {0, true, false, false},   // forcing does not complete it again
        {1, false, true, false},   // not during an online match
        {1, true, true, true},     // unless forced
        {9, true, false, false},   // no such flag
    };
    for (const Step& s : steps) {
        extension.matchRunning = s.matchRunning;
        EXPECT_EQ(completeTutorialStep(s.step, s.force), s.completes) << s.step << " " << s.force;
    }
    EXPECT_EQ(extension.calls, (std::vector<std::string>{"step 0", "step 1"}));
    EXPECT_EQ(p->getIntProperty("tutorial1"), 1);
    EXPECT_TRUE(isTutorialStepComplete(1, -1));
    EXPECT_TRUE(isTutorialStepComplete(1, 1));
    EXPECT_FALSE(isTutorialStepComplete(1, 2));
    EXPECT_FALSE(isTutorialStepComplete(2));
    // Binding more flags keeps those already done.
    p->bindTutorialFlags(8);
    EXPECT_TRUE(isTutorialStepComplete(0));
}

TEST_F(ProfileTest, VersionChangeIsReportedOnceAfterAnUpdate) {
    makeCurrent();
    Profile::setName("bob");
    EXPECT_FALSE(Profile::checkVersionChange()) << "no version stored before";
    EXPECT_EQ(DataManager::getValue("appVersion", "Keld.Device"), "1.1");
    Profile::deviceFacts().appVersion = "1.2";
    Profile::setName("bob");
    EXPECT_TRUE(Profile::checkVersionChange());
    EXPECT_FALSE(Profile::checkVersionChange());
    EXPECT_EQ(DataManager::getValue("appVersion", "Keld.Device"), "1.2");
}

TEST_F(ProfileTest, SetLanguageStoresAppliesAndSaves) {
    Profile* p = makeCurrent();
    Profile::setName("bob");
    EXPECT_TRUE(p->setLanguage(4));
    EXPECT_EQ(getLanguage(), 4);
    EXPECT_FALSE(p->setLanguage(4));
    EXPECT_EQ(unpackStringMap(DataManager::getValue("data", "Keld.Player.bob")).at("language"), "4");
}

TEST_F(ProfileTest, SetSingletonReplacesAndDeletesThePreviousProfile) {
    auto* first = new Profile;
    TypedReference<Profile> watch(first);
    Profile::setSingleton(first);
    Profile::setSingleton(first);
    EXPECT_TRUE(watch.get()) << "setting the same profile again keeps it";
    auto* second = new Profile;
    Profile::setSingleton(second);
    EXPECT_FALSE(watch.get());
    EXPECT_EQ(Profile::current(), second);
    delete second;
    EXPECT_EQ(Profile::current(), nullptr);
}

}  // namespace
}  // namespace keld
