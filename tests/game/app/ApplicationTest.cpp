// The game's Application made as the start-up makes it, on the recording
// back end with recording doubles of the game network, the networking, the
// store, the lockstep and the game's windows, from the test bundle (the
// data file and the bundle settings): the values it leaves behind, the
// store's crystal packs and rewards, the no-ads marks on a first and a
// second start, the sound distances, the tables and the one set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Ads.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextStyle.h"
#include "engine/files/BundleIndex.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/localisation/Languages.h"
#include "engine/network/Lockstep.h"
#include "engine/particles/ParticleModule.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/sound/SoundTestSupport.h"
#include "engine/ui/focus/FocusCursor.h"
#include "engine/ui/focus/FocusManager.h"
#include "framework/app/GameAppTestSupport.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/online/RKServerCrossPromo.h"
#include "framework/profile/GamePlayer.h"
#include "framework/screens/install/GameFrameworkScreens.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/Application.h"
#include "game/app/GameStateService.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/services/GameTuning.h"
#include "support/GameWindowsDouble.h"
#include "support/GraphicsDoubles.h"
#include "support/LogCapture.h"
#include "support/ServiceDoubles.h"
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {
namespace {

// The game network's version, and the match calls the framework makes.
class VersionedGameNetwork : public test::RecordingGameNetwork {
public:
    std::string matchVersion;
    void setMatchVersion(const std::string& version) override { matchVersion = version; }
};

// Requests by address and game id; none goes out.
class RequestLog : public INetworking {
public:
    std::vector<std::string> requests;
    NetworkingRequest* sendRequest(const std::string& url, const Parameters& params) override {
        auto id = params.find("game_id");
        requests.push_back(url + " " + (id == params.end() ? std::string("-") : id->second));
        return nullptr;
    }
};

// The catalogue as registered: "ID consumable value" lines.
class CatalogueStore : public IStore {
public:
    std::vector<std::string> products;
    void addProduct(const std::string& productId, bool consumable, int value) override {
        products.push_back(productId + " " + std::to_string(consumable ? 1 : 0) + " " + std::to_string(value));
    }
};

class ApplicationTest : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        test::resetGameAppState();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        WebServiceSettings::load();
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&writes_));
        DataManager::eraseAll();
        Profile::deviceFacts() = ProfileDeviceFacts();
        network = new VersionedGameNetwork;
        IGameNetwork::setInstance(network);
        networking = new RequestLog;
        INetworking::setInstance(networking);
        store = new CatalogueStore;
        IStore::setInstance(store);
        turns = std::make_unique<Lockstep>(network);
        setLockstep(turns.get());
        savedNavigation_ = FocusManager::globalNavigation();
        savedBlend_ = defaultBlendMode();
        savedDiscovery_ = IGamePad::current()->autoDiscovery;
        savedStyle_ = Game3DModel::floatingTextStyle;
        savedLanguage_ = getLanguage();
    }
    void TearDown() override {
        test::resetGameAppState();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        turns.reset();
        setLockstep(nullptr);
        IStore::resetInstance();
        IAds::resetInstance();
        GameCurrency::resetModule();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        Profile::deviceFacts() = ProfileDeviceFacts();
        WebServiceSettings::clear();
        InputActionController::instance()->reset();
        FocusManager::setGlobalNavigation(savedNavigation_);
        FocusCursor::setDefaultAnchors(FocusCursor::kDefaultAnchorX, FocusCursor::kDefaultAnchorY);
        setDefaultBlendMode(savedBlend_);
        IGamePad::current()->autoDiscovery = savedDiscovery_;
        Game3DModel::floatingTextStyle = savedStyle_;
        GameTutorialCue::glowTexture().clear();
        GameTutorialCue::pointerTexture().clear();
        GameTutorialCue::arrowTexture().clear();
        GameTutorialCue::glowColor = GameTutorialCue::pointerColor = GameTutorialCue::arrowColor = 0xFFFFFF;
        RKServerCrossPromo::setResumeThreshold(-1);
        SoundManager::defaultMaxDistance = 1000.0f;
        SoundManager::defaultReferenceDistance = 100.0f;
        defaultSpecularIntensity = 1.0f;
        resetLocalization();
        if (savedLanguage_ >= 0) setLanguage(savedLanguage_);
        resetDefaultFonts();
        File::setResourceRoot("");
        deleteDeferredObjects();
        RecordingGraphicsTest::TearDown();
    }
    Application* build() { return new Application(); }

    VersionedGameNetwork* network = nullptr;
    RequestLog* networking = nullptr;
    CatalogueStore* store = nullptr;
    std::unique_ptr<Lockstep> turns;
    test::RecordingGameWindows windows;
    test::GameTablesScope tables;
    ScopedDataFile dataFile;

private:
    int writes_ = 0;
    bool savedNavigation_ = true;
    uint8_t savedBlend_ = 0;
    bool savedDiscovery_ = true;
    std::string savedStyle_;
    int savedLanguage_ = -1;
};

TEST_F(ApplicationTest, TheValuesItLeavesBehind) {
    // Away from what the constructor sets, so each setting shows.
    setDefaultBlendMode(0);
    IGamePad::current()->autoDiscovery = false;
    SoundManager::defaultMaxDistance = 5.0f;
    SoundManager::defaultReferenceDistance = 5.0f;
    defaultSpecularIntensity = 0.0f;
    graphics().globalSpecularIntensity = 0.5f;
    turns->lockstepLogLimit = 10;
    turns->lockstepLogEnabled = true;
    FocusManager::setGlobalNavigation(true);
    Profile::deviceFacts() = {0, "", "", 0, 0, 0};
    // A saved player whose music volume cannot be read.
    Profile defaults;
    std::map<std::string, std::string> stored = unpackStringMap(defaults.serializeProperties());
    stored["musicVolume"] = "nan";
    DataManager::setValue("data", packStringMap(stored), "Keld.Player.ann");
    DataManager::setValue("lastPlayer", "ann", Profile::kPlayerSection);

    test::LogCapture log;
    Application* app = build();
    EXPECT_EQ(KeldApplication::current(), app);
    EXPECT_EQ(app->getClassName(), "Application");
    EXPECT_EQ(log.matching("game: application built, 53 text styles, 501 atlas frames").size(), 1u);

    EXPECT_EQ(frameRate(), 60.0f);
    EXPECT_EQ(baseFrameRate(), 60.0f);
    EXPECT_FALSE(graphics().drawModels);
    EXPECT_EQ(graphics().lightIntensityScale, 2.25f);
    EXPECT_EQ(graphics().globalSpecularIntensity, 1.0f);
    EXPECT_EQ(defaultSpecularIntensity, 1.0f);
    EXPECT_EQ(std::vector<float>(graphics().ambientColor, graphics().ambientColor + 3),
              (std::vector<float>{0.7f, 0.8f, 0.9f}));
    EXPECT_EQ(SoundManager::defaultMaxDistance, 1000.0f);
    EXPECT_EQ(SoundManager::defaultReferenceDistance, 100.0f);
    EXPECT_EQ(defaultBlendMode(), 1);
    const ProfileDeviceFacts& facts = Profile::deviceFacts();
    EXPECT_EQ(facts.graphicsQualityLimit, 1);
    EXPECT_EQ(facts.defaultShadowQuality, 1);
    EXPECT_EQ(facts.optionQualitySteps, 3);
    EXPECT_EQ(turns->lockstepLogLimit, 2000);
    EXPECT_FALSE(turns->lockstepLogEnabled);
    EXPECT_EQ(INetworking::getInstance()->gameId, "sv2");
    EXPECT_EQ(network->matchVersion, "140");
    EXPECT_EQ(RKServerCrossPromo::resumeThreshold(), 3);
    ASSERT_EQ(networking->requests.size(), 1u) << "one boot-up request";
    EXPECT_EQ(networking->requests[0], WebServiceSettings::bootUpUrl() + " sv2");
    EXPECT_FALSE(FocusManager::globalNavigation());
    EXPECT_EQ(FocusCursor::defaultAnchorX(), 6);
    EXPECT_EQ(FocusCursor::defaultAnchorY(), 0);
    InputActionController* input = InputActionController::instance();
    ASSERT_FALSE(input->stack().empty());
    EXPECT_EQ(input->stack().front().layer, 8);
    EXPECT_EQ(input->singlePad, 1);
    EXPECT_TRUE(IGamePad::current()->autoDiscovery);
    EXPECT_EQ(GameTutorialCue::glowTexture(), "hero_glow2");
    EXPECT_EQ(GameTutorialCue::pointerTexture(), "pointer");
    EXPECT_EQ(GameTutorialCue::arrowTexture(), "big_arrow2");
    for (int32_t colour : {GameTutorialCue::glowColor, GameTutorialCue::pointerColor, GameTutorialCue::arrowColor}) {
        EXPECT_EQ(colour, 0xE3CF7E);
    }
    EXPECT_EQ(Game3DModel::floatingTextStyle, "damageNumbers");
    EXPECT_EQ(windows.transitionsInstalled, 1);
    EXPECT_NE(dynamic_cast<GameFrameworkScreens*>(&gameScreens()), nullptr) << "the menu stands in for the title";
    EXPECT_EQ(getDefaultFont(0), "lionv2c.ttf");
    EXPECT_EQ(getDefaultFont(1), "FjallaOne-Regular.ttf");
    EXPECT_EQ(getDefaultFont(2), "Arial.ttf");
    EXPECT_EQ(currentDataFileName(), "skarnveld2.keld");
    EXPECT_EQ(currentDataFileVersion(), 3);
    EXPECT_EQ(GameApplication::storeAppId, 0);
    EXPECT_EQ(store->productIdPrefix, "org.keld.skarnveld");
    ASSERT_NE(findTextStyle("damageNumbers"), nullptr);
    EXPECT_TRUE(findTextStyle("damageNumbers")->hasShadow);
    ASSERT_NE(findAtlasFrame("TNT"), nullptr);
    EXPECT_EQ(findAtlasFrame("TNT")->inverseScale, 1.0f) << "this screen is below 2.9 pixels a unit";

    // The set-up made the game's player, loaded "ann" and put her unreadable
    // volume back.
    EXPECT_EQ(app->gameSetUp, 1);
    auto* player = dynamic_cast<GamePlayer*>(Profile::current());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Profile::currentPlayerName(), "ann");
    EXPECT_EQ(player->musicVolume, 1.0f);
    EXPECT_EQ(log.matching("\"musicVolume\"").size(), 1u);
}

TEST_F(ApplicationTest, TheCrystalPacksAndTheirRewards) {
    build();
    const std::string prefix = "org.keld.skarnveld";
    EXPECT_EQ(store->products, (std::vector<std::string>{prefix + ".crystals1 1 -1", prefix + ".crystals2 1 -1",
                                                           prefix + ".crystals3 1 -1", prefix + ".crystals4 1 -1",
                                                           prefix + ".crystals5 1 -1"}));
    const int64_t crystals[] = {30, 75, 200, 500, 1250};
    for (int pack = 1; pack <= 5; ++pack) {
        const GameCurrencyAmount* reward = GameCurrency::getProductReward(prefix + ".crystals" + std::to_string(pack));
        ASSERT_NE(reward, nullptr) << pack;
        EXPECT_EQ(reward->getAmount("crystals"), crystals[pack - 1]) << pack;
    }
}

TEST_F(ApplicationTest, NoAdsIsMarkedOnTheFirstStartAndAPurchaseTurnsBootUpAdsOff) {
    build();
    EXPECT_EQ(DataManager::getValue("noAdsPurchased", Profile::kDeviceSection), "1");
    EXPECT_FALSE(DataManager::getBool("IAds.disableBootUp", Profile::kDeviceSection)) << "nothing bought yet";
    delete KeldApplication::current();
    Profile::setSingleton(nullptr);

    // The second start on the same device, after a purchase.
    store->purchaseCounts["org.keld.skarnveld.crystals2"] = 1;
    build();
    EXPECT_EQ(DataManager::getValue("noAdsPurchased", Profile::kDeviceSection), "1");
    EXPECT_TRUE(DataManager::getBool("IAds.disableBootUp", Profile::kDeviceSection));
}

// The opening loading window asks for the set-up again: one profile, set
// up once.
TEST_F(ApplicationTest, TheSetUpRunsOnceAsItIsMade) {
    Application* app = build();
    Profile* made = Profile::current();
    ASSERT_NE(made, nullptr);
    app->setUpGame();
    EXPECT_EQ(Profile::current(), made);
    EXPECT_EQ(app->gameSetUp, 1);
}

// The profile is the game's Player, reached through the game state the
// application installs; a match makes nothing free, whatever the developer
// settings say.
TEST_F(ApplicationTest, TheProfileIsTheGamesPlayerAndAMatchMakesNothingFree) {
    Application* app = build();
    auto* player = dynamic_cast<Player*>(Profile::current());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(gameGlobals().currentPlayer.get(), player);
    EXPECT_EQ(&gameState(), static_cast<IGameState*>(&gameStateService()));

    gameGlobals().testNameMode = true;
    GameCurrency::freePurchases = true;
    app->afterMatchStarted(nullptr);
    EXPECT_FALSE(gameGlobals().testNameMode);
    EXPECT_FALSE(GameCurrency::freePurchases);
}

// A positional one-shot without a maximum distance is culled beyond the
// game's 1000 units.
TEST_F(ApplicationTest, PositionalSoundsAreCulledBeyondTheGamesDistance) {
    test::InstalledEngine sound;
    SoundManager::defaultMaxDistance = 5000.0f;
    build();
    EXPECT_EQ(SoundManager::playAt("blip_8bit.wav", 1001, 0, 0), nullptr);
    EXPECT_NE(SoundManager::playAt("blip_8bit.wav", 999, 0, 0), nullptr);
    SoundManager::stopAll(-1, true, true);
}

// From a bundle without the game's files the constructor goes on: the
// missing settings are logged once and the store keeps its own prefix, the
// tables are there, the set-up ran. (The data file, parsed once a process,
// may be cached by an earlier build.)
TEST_F(ApplicationTest, AnEmptyBundleIsLoggedAndTheBuildGoesOn) {
    const auto folder = std::filesystem::temp_directory_path() / "keld_application_empty_bundle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "placeholder.txt") << "x";
    File::setResourceRoot(folder.string());
    const std::string ownPrefix = store->productIdPrefix;
    test::LogCapture log;
    Application* app = build();
    EXPECT_EQ(log.matching("the bundle settings bundle_settings.json are missing").size(), 1u);
    EXPECT_EQ(store->productIdPrefix, ownPrefix);
    EXPECT_EQ(app->textStyleCount(), 53);
    EXPECT_EQ(app->atlasRegistrations(), 501);
    EXPECT_NE(findAtlasFrame("TNT"), nullptr);
    EXPECT_EQ(app->gameSetUp, 1);
    delete app;
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace keld::testing
