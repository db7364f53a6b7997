#include "app/scenes/PaneMapScene.h"

#include <string>

#include "app/scenes/ScenePixels.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/app/Device.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/levels/GameLevel.h"
#include "game/app/Application.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/UIMapSelect.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"
#include "platform/linux/LaunchScenes.h"

namespace keld::app {

namespace {
namespace panemap {

constexpr int32_t kSeed = 2402;
constexpr int32_t kMainMission = 3;
constexpr int kBattleState = 5980;

}  // namespace panemap
}  // namespace

// The fixture campaign as the game state the map reads.
struct PaneMapScene::Campaign : IGameState {
    std::map<int32_t, std::unique_ptr<MapLandData>> lands;

    Campaign() {
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            lands[id] = std::make_unique<MapLandData>(id);
        }
        MapLandData& castle = *lands[6000];
        castle.daysHeld = 10;
        castle.underAttack = -1;
        MapLandData& held = *lands[6002];
        held.daysHeld = 3;
        held.pendingCrystals = 3;
        lands[6003]->daysHeld = 0;
        lands[6003]->missionType = 1;
        MapLandData& attacked = *lands[6004];
        attacked.daysHeld = 2;
        attacked.underAttack = 2;
        attacked.missionType = 0;
    }
    SVData* getDataById(int32_t id) override {
        auto it = lands.find(id);
        return it == lands.end() ? nullptr : it->second.get();
    }
    int32_t profileInt(std::string_view key) override { return key == "mainMissionIndex" ? panemap::kMainMission : 0; }
    int32_t getCurrentMissionLevel() override { return panemap::kMainMission; }
    MapLandData* currentMapLand() override { return gameGlobals().currentMapLand; }
    MapLandData* setCurrentMapLand(int32_t id) override {
        GameGlobals& g = gameGlobals();
        g.previousMapLand = g.currentMapLand;
        g.currentMapLand = dynamic_cast<MapLandData*>(getDataById(id));
        return g.currentMapLand;
    }
    void addCrystals(int64_t amount, bool) override {
        logMessage("panes: credit %lld crystals", static_cast<long long>(amount));
    }
    int32_t countLandsUnderAttack(bool) override {
        int32_t count = 0;
        for (const auto& [id, land] : lands) {
            if (land->landKind == MapLandData::kOutpost && land->daysHeld >= 1 && land->underAttack >= 0) ++count;
        }
        return count;
    }
};

PaneMapScene::PaneMapScene() : campaign_(std::make_unique<Campaign>()) {
    seedRandom(panemap::kSeed);
    seedLocalRandom(panemap::kSeed);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    const std::string third = getDefaultFont(2), fourth = getDefaultFont(3);
    setDefaultFonts(Application::kDisplayFont, Application::kTextFont, third, fourth);
    game::AtlasFrameTable::registerForScreen();
    game::TextStyleTable::registerAll();
    resetGameGlobals();
    gameGlobals().mainMissionIndex = panemap::kMainMission;
    // The map opens centred on the castle, at once.
    gameGlobals().currentMapLand = campaign_->lands[MapLandData::kCastleLand].get();
    createLevels();
    stateBefore_ = &gameState();
    setGameState(campaign_.get());

    auto* ui = new UILayer2D();
    ui_.reset(ui);
    setScene(ui, nullptr);
    const float w = stageWidth(), h = stageHeight();
    auto* pane = new UIMapSelect(w, h);
    pane_.reset(pane);
    ui->addChild(pane);
    pane->resize(w, h);
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

PaneMapScene::~PaneMapScene() {
    set2DLayer(nullptr);
    if (UILayer2D* ui = ui_.get()) ui->destroy();
    deleteDeferredObjects();
    setGameState(stateBefore_);
    resetGameGlobals();
    destroyLevels();
}

bool PaneMapScene::setState(int state) {
    if (state != panemap::kBattleState) return KeldApplication::setState(state);
    const MapLandData* land = gameGlobals().currentMapLand;
    logMessage("panes: travel level %d land %d state %d accepted", GameLevel::currentLevelType(),
               land ? land->type : 0, state);
    return true;
}

void PaneMapScene::update() {
    KeldApplication::update();
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
    logChanges();
}

void PaneMapScene::logChanges() {
    UIMapSelect* pane = pane_.get();
    if (!pane) return;
    // After the first frames, once the map has scrolled to its opening place.
    if (!markerLogged_ && ++frames_ > 10) {
        if (ToggleButton* marker = pane->markerOf(6003)) {
            const Vector3 at =
                marker->localToGlobal(nullptr, true, marker->width * 0.5f, marker->height * 0.5f, 0.0f);
            // Stage units (y up), and the window's pixels (y down) a script clicks.
            const Vector3 pixel = windowPixelOf(*marker, marker->width * 0.5f, marker->height * 0.5f, stageWidth(),
                                                stageHeight(), screenWidth());
            logMessage("panes: marker 6003 at stage %.1f %.1f, pixel %.0f %.0f", double(at.x), double(at.y),
                       double(pixel.x), double(pixel.y));
            markerLogged_ = true;
        }
    }
    std::string banners;
    if (pane->noticeColumn) {
        for (int32_t i = 0; i < pane->noticeColumn->getNumChildren(); ++i) {
            if (!banners.empty()) banners += ",";
            banners += pane->noticeColumn->getChildAt(i)->getName();
        }
    }
    if (banners != loggedBanners_) {
        logMessage("panes: banners %s", banners.c_str());
        loggedBanners_ = banners;
    }
    if (pane->selectedLandId != loggedSelection_) {
        const SVData* record = gameState().getDataById(pane->selectedLandId);
        const auto* land = dynamic_cast<const MapLandData*>(record);
        logMessage("panes: selected land %d %s", pane->selectedLandId, land ? land->name.c_str() : "");
        loggedSelection_ = pane->selectedLandId;
        travelLogged_ = false;
    }
    // Where Travel sits once the panel has been laid out.
    if (!travelLogged_ && pane->selectedLandId != -1 && pane->travelButton) {
        SVButton* travel = pane->travelButton;
        const Vector3 at = windowPixelOf(*travel, travel->width * 0.5f, travel->height * 0.5f, stageWidth(),
                                         stageHeight(), screenWidth());
        logMessage("panes: travel button at pixel %.0f %.0f", double(at.x), double(at.y));
        travelLogged_ = true;
    }
}

KeldApplication* newPaneMapSceneApplication() { return new PaneMapScene(); }

void registerPaneMapScenes() {
    if (linux_platform::isLaunchScene(kPaneMapSceneName)) return;
    linux_platform::registerLaunchScene(kPaneMapSceneName, "the world map pane over a small campaign",
                                        &newPaneMapSceneApplication);
    linux_platform::registerLaunchScene(kPaneMapTravelSceneName,
                                        "the world map pane; its script selects a land and travels",
                                        &newPaneMapSceneApplication);
}

namespace {
namespace panemap {

// Before main: the launch scene table is made on first use.
const bool registered = (registerPaneMapScenes(), true);

}  // namespace panemap
}  // namespace

}  // namespace keld::app
