// The Application's construction, step by step in the order the game needs:
// the fonts before the styles that name their slots, every table and
// setting before the set-up that makes the profile.
#include "game/app/Application.h"

#include <cmath>
#include <string>

#include "engine/app/Ads.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/network/Lockstep.h"
#include "engine/particles/ParticleModule.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/focus/FocusCursor.h"
#include "engine/ui/focus/FocusManager.h"
#include "framework/currency/GameCurrency.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "framework/screens/install/GameFrameworkScreens.h"
#include "framework/screens/options/OptionSettingsCheck.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/actions/ActionController.h"
#include "game/app/ApplicationBootUp.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/BundleSettings.h"
#include "game/app/GameStateService.h"
#include "game/app/GameText.h"
#include "game/app/TextStyleTable.h"
#include "game/app/state/DeveloperSettings.h"
#include "game/app/state/Player.h"
#include "game/effects/GameEffects.h"
#include "game/services/GameTuning.h"
#include "game/services/IGameWindows.h"

namespace keld {

Application::Application() {
    // 1 and 2: the bases; the frame made this the current application.
    // 3.
    FocusManager::setGlobalNavigation(false);
    FocusCursor::setDefaultAnchors(kFocusAnchorX, kFocusAnchorY);
    // 4: localisation keeps the text object.
    initLocalization(new GameText());
    // 5.
    className_ = kClassName;
    game::BundleSettings bundle;
    const bool bundleRead = game::BundleSettings::load(bundle);
    // 6.
    if (bundleRead) storeAppId = bundle.storeAppId;
    // 7: slots 2 and 3 keep their fonts.
    const std::string third = getDefaultFont(2), fourth = getDefaultFont(3);
    setDefaultFonts(kDisplayFont, kTextFont, third, fourth);
    // 8: a missing file is logged by the loader.
    loadDataFile(kDataFile);
    // 9.
    if (IStore::getInstance()->hasAnyPurchase()) IAds::getInstance()->disableBootUpAds();
    // 10.
    INetworking::getInstance()->setGameId(kGameId);
    // 11.
    setFrameRate(kFrameRate);
    // 12.
    DataManager::markNoAdsPurchased();
    // 13.
    IGameNetwork::instance()->setMatchVersion(kGameVersion);
    // 14.
    RKServerCrossPromo::setResumeThreshold(kCrossPromoThreshold);
    // 15: no minimum interval.
    RKServer::getInstance()->requestBootUp(-1.0f);
    // 16.
    setDefaultBlendMode(kParticleBlendMode);
    installGameEffects();
    installGameStateService();
    SoundManager::defaultMaxDistance = kSoundMaxDistance;
    SoundManager::defaultReferenceDistance = kSoundReferenceDistance;
    ProfileDeviceFacts& facts = Profile::deviceFacts();
    facts.graphicsQualityLimit = kGraphicsQualityLimit;
    facts.defaultShadowQuality = kDefaultShadowQuality;
    facts.optionQualitySteps = kOptionQualitySteps;
    // 17.
    setBaseFrameRate(frameRate());
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->drawModels = false;
        graphics->lightIntensityScale = kLightIntensityScale;
        graphics->globalSpecularIntensity = kSpecularIntensity;
        graphics->setAmbientColor(kAmbient[0], kAmbient[1], kAmbient[2]);
        defaultSpecularIntensity = graphics->globalSpecularIntensity;
    }
    // 18.
    IGamePad::current()->autoDiscovery = true;
    // 19: the online lockstep's log; the default lockstep keeps none.
    if (auto* turns = dynamic_cast<Lockstep*>(&lockstep())) {
        turns->lockstepLogLimit = kLockstepLogLimit;
        turns->lockstepLogEnabled = false;
    }
    // 20 and 21.
    IStore* store = IStore::getInstance();
    if (bundleRead) store->productIdPrefix = bundle.bundleIdentifier;
    for (const CrystalPack& pack : kCrystalPacks) store->addProduct(store->productIdPrefix + pack.suffix, true, -1);
    for (const CrystalPack& pack : kCrystalPacks) {
        GameCurrency::registerProductReward(store->productIdPrefix + pack.suffix, kCrystals, pack.crystals);
    }
    // 22 and 23: the styles take the fonts of step 7.
    atlasFrames_ = game::AtlasFrameTable::registerForScreen();
    textStyles_ = game::TextStyleTable::registerAll();
    // 24.
    Game3DModel::floatingTextStyle = kDamageNumbersStyle;
    // 25.
    gameWindows().installWindowTransitions();
    // 26.
    GameTutorialCue::glowTexture() = kCueGlowFrame;
    GameTutorialCue::pointerTexture() = kCuePointerFrame;
    GameTutorialCue::arrowTexture() = kCueArrowFrame;
    GameTutorialCue::glowColor = GameTutorialCue::pointerColor = GameTutorialCue::arrowColor = kCueColor;
    // 27.
    InputActionController* input = InputActionController::instance();
    input->setSinglePad();
    input->setBaseLayer(kInputBaseLayer);
    // The stored settings are checked on every profile load, the set-up's
    // first among them; the main menu stands in for the title until the
    // game has one.
    installOptionSettingsCheck();
    installGameFrameworkScreens();
    // 28.
    setUpGame();
    logMessage("game: application built, %d text styles, %d atlas frames", textStyles_, atlasFrames_);
}

Application::~Application() {
    uninstallGameEffects();
    uninstallGameStateService();
    setGameScreens(nullptr);
    removeOptionSettingsCheck();
}

Application* Application::current() { return dynamic_cast<Application*>(KeldApplication::current()); }

std::unique_ptr<ILockstepController> Application::createActionController() {
    return std::make_unique<ActionController>();
}

void Application::draw() {
    GameApplication::draw();
    if (firstFrameLogged_) return;
    firstFrameLogged_ = true;
    const double since = processClock().steadySeconds() - ApplicationBootUp::startSeconds();
    logMessage("game: first frame after %ld ms", std::lround(since * 1000.0));
}

Profile* Application::createProfile() {
    loadDeveloperSettings();
    return new Player();
}

void Application::afterMatchStarted(Event*) { applyFreePurchaseSwitch(true); }

}  // namespace keld
