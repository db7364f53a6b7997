// The map pane's information panel, Travel and the notice column on the UI
// rig: the campaign's lands from their table in a test game state, the level
// registry, the pane at 568.9 x 320 on the layer, an application whose
// state request the test answers, the top layer and the HUD recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Reference.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/common/TravelFromMap.h"
#include "game/panes/map/UIMapSelect.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "engine/input/actions/InputAction.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVWindow.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// Answers the state request as the test says and keeps what was asked.
class TravelApplication : public KeldApplication {
public:
    bool accept = true;
    std::vector<int> requested;
    bool setState(int state) override {
        requested.push_back(state);
        return accept;
    }
};

// A cue that counts its dismissals and stays registered.
class CountedCue : public GameTutorialCue {
public:
    explicit CountedCue(int32_t id) : GameTutorialCue(id, 0, 0.0f, 0.0f) {}
    int dismissals = 0;
    void dismiss() override { ++dismissals; }
};

class MapPanelTest : public UiTest {
protected:
    static constexpr float kPaneWidth = 568.9f;
    static constexpr float kPaneHeight = 320.0f;

    KeldApplication* makeApplication() override { return travelApp = new TravelApplication(); }

    void SetUp() override {
        UiTest::SetUp();
        resetGameGlobals();
        createLevels();
        seedLocalRandom(3);
        addTexture("pvrc_realistic_map2.pvr", 1024, 512);
        for (const char* frame : {"map_keep", "ally_land", "enemy_land", "obelisk_icon"}) addTexture(frame, 24, 20);
        for (const char* frame : {"hero_glow1", "hero_glow2"}) addTexture(frame, 40, 40);
        for (const char* frame : {"map_village", "map_enemy_tower", "map_enemy_flag", "map_enemy_attack"})
            addTexture(frame, 12, 12);
        for (const char* frame : {"double_sided_underlay", "underlay"}) addTexture(frame, 64, 16);
        for (const char* frame : {"diamond_accent", "circle_button_small", "crystal"}) addTexture(frame, 16, 16);
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            lands.push_back(std::make_unique<MapLandData>(id));
            state.registry[id] = lands.back().get();
        }
        // The castle held at peace; its neighbours 6002-6004 shown.
        castle().underAttack = -1;
        gameGlobals().mainMissionIndex = 3;
        state.profile["mainMissionIndex"] = 3;
        state.missionLevel = 3;
        profile = new Profile;
        profile->bindTutorialFlags(100);
        Profile::setSingleton(profile);
        setTravelFromMap(false);
    }
    void TearDown() override {
        if (pane) layer->destroyChild(pane);
        pane = nullptr;
        Profile::setSingleton(nullptr);
        state.registry.clear();
        setTravelFromMap(false);
        resetGameGlobals();
        UiTest::TearDown();
        lands.clear();
        destroyLevels();
        GameLevel::setCurrentLevel(-1);
        deleteDeferredObjects();
    }

    MapLandData& land(int32_t id) { return *lands[size_t(id - MapLandData::kFirstLandId)]; }
    MapLandData& castle() { return land(MapLandData::kCastleLand); }
    UIMapSelect* openPane() {
        pane = new UIMapSelect(kPaneWidth, kPaneHeight);
        layer->addChild(pane);
        pane->resize(kPaneWidth, kPaneHeight);
        return pane;
    }
    void select(int32_t id) {
        pane->landGroup.toggleById(id, false);
        pane->onSelectionChanged(nullptr);
    }
    bool panelShown() const { return pane->infoPanel->isInputEnabled(); }
    std::vector<std::string> noticeNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < pane->noticeColumn->getNumChildren(); ++i)
            names.push_back(pane->noticeColumn->getChildAt(i)->getName());
        return names;
    }
    std::string summaryText() const {
        DisplayObject* row = pane->noticeColumn->getChildAt(0)->getChildByName("holder");
        auto* name = row ? dynamic_cast<TextField*>(row->getChildByName("nameTf")) : nullptr;
        return name ? name->getText() : std::string();
    }
    bool alerted(const std::string& text) const {
        return std::count(topLayer.calls.begin(), topLayer.calls.end(), "alert " + text) > 0;
    }

    test::TestGameState state;
    test::RecordingBattleHud hud;
    test::RecordingTopLayer topLayer;
    test::TopLayerScope topLayerScope{&topLayer};
    std::vector<std::unique_ptr<MapLandData>> lands;
    Profile* profile = nullptr;
    TravelApplication* travelApp = nullptr;
    UIMapSelect* pane = nullptr;
};

TEST_F(MapPanelTest, SelectingALandShowsThePanelAndBackHidesIt) {
    openPane();
    EXPECT_FALSE(panelShown());
    select(6003);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(pane->titleText->getText(), land(6003).name);
    stepper->run(0.3);
    EXPECT_FLOAT_EQ(pane->infoPanel->alpha, 1.0f);
    pane->backButton->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(pane->selectedLandId, -1);
    EXPECT_FALSE(panelShown());
    stepper->run(0.3);
    EXPECT_FLOAT_EQ(pane->infoPanel->alpha, 0.0f);
}

TEST_F(MapPanelTest, TheCurrentLandsTravelIsDimAndInert) {
    state.currentLand = &land(6003);
    openPane();
    select(6003);
    EXPECT_FLOAT_EQ(pane->travelButton->alpha, 0.5f);
    EXPECT_FALSE(pane->travelButton->isInputEnabled());
    // Pad A reaches the click through the binding: still nothing.
    pane->onTravel(nullptr);
    EXPECT_TRUE(travelApp->requested.empty());
    EXPECT_FALSE(travelFromMap());
}

TEST_F(MapPanelTest, TravelOnAnOutpostStartsItsBattleAndZoomsOut) {
    openPane();
    select(6003);
    ASSERT_TRUE(pane->travelButton->isInputEnabled());
    pane->travelButton->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(travelApp->requested, std::vector<int>{5980});
    EXPECT_EQ(GameLevel::currentLevelType(), Level::kLandBattle);
    // Set through the game state: the land current, the old one previous.
    EXPECT_EQ(state.currentLand, &land(6003));
    EXPECT_EQ(state.previousLand, nullptr);
    EXPECT_TRUE(travelFromMap());
    stepper->run(0.5);
    EXPECT_FLOAT_EQ(pane->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(pane->scaleY, 1.5f);
    EXPECT_FLOAT_EQ(pane->alpha, 0.0f);
}

TEST_F(MapPanelTest, TravelDismissesTheMapCueOnlyWhenTheRequestIsTaken) {
    auto* cue = new CountedCue(18);
    openPane();
    select(6003);
    travelApp->accept = false;
    pane->onTravel(nullptr);
    EXPECT_EQ(cue->dismissals, 0);
    travelApp->accept = true;
    pane->onTravel(nullptr);
    EXPECT_EQ(cue->dismissals, 1);
    cue->destroy();
}

TEST_F(MapPanelTest, ARewardBannerOnlyCentresTheMap) {
    state.freePurchase = true;
    land(6005).pendingCrystals = 2;
    openPane();
    auto* reward = dynamic_cast<Button*>(pane->noticeColumn->getChildAt(1));
    ASSERT_NE(reward, nullptr);
    ASSERT_EQ(reward->getName(), "crystal");
    auto* cue = new CountedCue(48);
    reward->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(pane->selectedLandId, -1);
    EXPECT_FALSE(panelShown());
    // A click (not a focus) dismisses the notices' cue.
    EXPECT_EQ(cue->dismissals, 1);
    cue->destroy();
}

TEST_F(MapPanelTest, ARefusedStateRequestLeavesTheMapAsItWas) {
    // From no current land, then from the castle.
    MapLandData* const starts[] = {nullptr, &castle()};
    openPane();
    select(6003);
    for (MapLandData* start : starts) {
        SCOPED_TRACE(start ? start->type : -1);
        state.currentLand = start;
        const int32_t levelBefore = GameLevel::currentLevelType();
        travelApp->accept = false;
        travelApp->requested.clear();
        pane->onTravel(nullptr);
        EXPECT_EQ(travelApp->requested, std::vector<int>{5980});
        EXPECT_FALSE(travelFromMap());
        EXPECT_EQ(state.currentLand, start);
        EXPECT_EQ(GameLevel::currentLevelType(), levelBefore);
    }
    stepper->run(0.5);
    EXPECT_FLOAT_EQ(pane->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(pane->alpha, 1.0f);
    EXPECT_TRUE(panelShown());
    // Pressed again once the request is taken.
    travelApp->accept = true;
    pane->onTravel(nullptr);
    EXPECT_TRUE(travelFromMap());
}

TEST_F(MapPanelTest, TheLevelEachLandPlays) {
    struct Case {
        int32_t land;
        int32_t mainMission;
        int32_t level;  // -1: no travel
    };
    // Mission 77 names no level: the castle has nowhere to go.
    const Case cases[] = {{6001, 3, Level::kEnemyKeep}, {6000, 3, 3}, {6000, 77, -1}, {6003, 3, Level::kLandBattle}};
    gameGlobals().numDestroyedObelisks = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.land);
        gameGlobals().mainMissionIndex = c.mainMission;
        state.profile["mainMissionIndex"] = c.mainMission;
        state.missionLevel = c.mainMission;
        travelApp->requested.clear();
        GameLevel::setCurrentLevel(-1);
        openPane();
        pane->selectedLandId = c.land;
        pane->onTravel(nullptr);
        EXPECT_EQ(travelApp->requested.size(), c.level < 0 ? 0u : 1u);
        if (c.level >= 0) EXPECT_EQ(GameLevel::currentLevelType(), c.level);
        layer->destroyChild(pane);
        pane = nullptr;
        setTravelFromMap(false);
    }
}

TEST_F(MapPanelTest, TheCastleInTestNameModeOpensTheLevelList) {
    gameGlobals().testNameMode = true;
    openPane();
    pane->selectedLandId = MapLandData::kCastleLand;
    pane->onTravel(nullptr);  // no hook: nothing
    EXPECT_TRUE(travelApp->requested.empty());
    std::vector<int32_t> handed;
    pane->setLevelSelectHook([&](MapLandData& l) { handed.push_back(l.type); });
    pane->onTravel(nullptr);
    EXPECT_EQ(handed, std::vector<int32_t>{MapLandData::kCastleLand});
    EXPECT_TRUE(travelApp->requested.empty());
}

TEST_F(MapPanelTest, WhileTheCastlesDefenceIsDueOnlyHeldLandsAtPeaceAreEntered) {
    state.castleAttackDue = true;
    openPane();
    pane->selectedLandId = 6003;  // enemy outpost
    pane->onTravel(nullptr);
    EXPECT_TRUE(alerted("We must defend our main castle!"));
    ASSERT_FALSE(sounds.calls.empty());
    const std::string& played = sounds.calls.back();
    EXPECT_TRUE(played.find("Notifications - 07") != std::string::npos) << played;
    EXPECT_TRUE(travelApp->requested.empty());

    topLayer.calls.clear();
    land(6002).daysHeld = 2;
    pane->selectedLandId = 6002;
    pane->onTravel(nullptr);
    EXPECT_FALSE(alerted("We must defend our main castle!"));
    EXPECT_EQ(travelApp->requested, std::vector<int>{5980});
}

TEST_F(MapPanelTest, ThePanelColoursTheAttackStatus) {
    land(6002).daysHeld = 2;
    land(6002).underAttack = 1;
    openPane();
    select(6002);
    const std::string text = pane->descriptionText->getText();
    EXPECT_NE(text.find("Status: Under Attack (1 Day to Defend)\n"), std::string::npos) << text;
}

TEST_F(MapPanelTest, NoLandUnderAttackTheSummaryOpensNothingButTakesTheFocus) {
    // Managers take part in the focus list only without global navigation.
    const bool global = FocusManager::globalNavigation();
    FocusManager::setGlobalNavigation(false);
    openPane();
    ASSERT_GE(pane->noticeColumn->getNumChildren(), 1);
    EXPECT_EQ(summaryText(), "0 Lands Under Attack!");
    const int32_t before = pane->noticeColumn->getNumChildren();
    pane->toggleAttackList(nullptr);
    EXPECT_EQ(pane->noticeColumn->getNumChildren(), before);
    EXPECT_TRUE(hud.hints.empty());
    EXPECT_TRUE(pane->noticeFocus->isActive());
    EXPECT_FALSE(pane->markerFocus->isActive());
    FocusManager::setGlobalNavigation(global);
}

TEST_F(MapPanelTest, TheSummaryOpensAndClosesTheAttackList) {
    for (int32_t id : {6002, 6004}) {
        land(id).daysHeld = 2;
        land(id).underAttack = 2;
    }
    land(6003).numTreasures = 1;
    openPane();
    const std::vector<std::string> built = noticeNames();
    pane->toggleAttackList(nullptr);
    std::vector<std::string> open = noticeNames();
    ASSERT_GE(open.size(), 3u);
    EXPECT_EQ(open[1], "underAttack");
    EXPECT_EQ(open[2], "underAttack");
    EXPECT_EQ(pane->noticeColumn->getChildAt(1)->getNumChildren() > 0, true);
    EXPECT_EQ(summaryText(), std::to_string(state.countLandsUnderAttack(true)) + " Lands Under Attack!");
    EXPECT_EQ(std::count(hud.hints.begin(), hud.hints.end(), 48), 1);
    // Closed: the attack banners go, the treasure stays.
    pane->toggleAttackList(nullptr);
    stepper->run(0.5);
    EXPECT_EQ(noticeNames(), built);
    // Opened again: no second hint.
    pane->toggleAttackList(nullptr);
    EXPECT_EQ(std::count(hud.hints.begin(), hud.hints.end(), 48), 1);
}

TEST_F(MapPanelTest, RewardBannersCreditTheirCrystalsAndLeave) {
    state.freePurchase = true;  // every land with a map position shown
    land(6002).pendingCrystals = 3;
    land(6005).pendingCrystals = 4;
    land(6007).numTreasures = 1;
    openPane();
    EXPECT_EQ(noticeNames(), (std::vector<std::string>{"btn", "crystal", "crystal", "treasure"}));
    // Weakly: the reward banners destroy themselves.
    TypedReference<DisplayObject> first(pane->noticeColumn->getChildAt(1));
    TypedReference<DisplayObject> treasure(pane->noticeColumn->getChildAt(3));
    EXPECT_FLOAT_EQ(first.get()->alpha, 0.0f);
    stepper->run(1.3);
    EXPECT_EQ(state.calls, std::vector<std::string>{"addCrystals 3"});
    EXPECT_EQ(land(6002).pendingCrystals, 0);
    EXPECT_EQ(land(6005).pendingCrystals, 4);
    stepper->run(0.8);  // 2.1 s
    EXPECT_EQ(state.calls, (std::vector<std::string>{"addCrystals 3", "addCrystals 4"}));
    stepper->run(1.0);  // 3.1 s: all shown
    ASSERT_NE(first.get(), nullptr);
    EXPECT_FLOAT_EQ(treasure.get()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(first.get()->alpha, 1.0f);
    stepper->run(0.6);  // 3.7 s: the first one fading out
    ASSERT_NE(first.get(), nullptr);
    EXPECT_LT(first.get()->alpha, 1.0f);
    stepper->run(1.4);  // 5.1 s: both reward banners gone
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(noticeNames(), (std::vector<std::string>{"btn", "treasure"}));
    EXPECT_FLOAT_EQ(treasure.get()->alpha, 1.0f);
}

TEST_F(MapPanelTest, ABannerClickCentresTheMapAndSelectsOnlyForAttacks) {
    land(6002).daysHeld = 2;
    land(6002).underAttack = 2;
    openPane();
    pane->toggleAttackList(nullptr);
    auto* attack = dynamic_cast<Button*>(pane->noticeColumn->getChildAt(1));
    ASSERT_NE(attack, nullptr);
    attack->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(pane->selectedLandId, 6002);
    EXPECT_TRUE(panelShown());
}

TEST_F(MapPanelTest, NothingOnThePanelOrTheNoticesDrawsFromTheSynchronisedStream) {
    test::SyncDraws draws(77);
    land(6002).daysHeld = 2;
    land(6002).underAttack = 2;
    land(6003).pendingCrystals = 2;
    openPane();
    const int32_t count = draws.count();
    select(6003);
    select(6002);
    pane->toggleAttackList(nullptr);
    pane->toggleAttackList(nullptr);
    stepper->run(3.0);
    state.castleAttackDue = true;
    pane->selectedLandId = 6004;
    pane->onTravel(nullptr);
    pane->clearSelection(nullptr);
    EXPECT_EQ(draws.count(), count);
    EXPECT_EQ(getRandomSeed(), 77);
}

TEST_F(MapPanelTest, TheShownPanelTakesThePadsBFromTheWindowsCloseButton) {
    auto* window = new SVWindow();
    layer->addChild(window);
    pane = new UIMapSelect(kPaneWidth, kPaneHeight);
    window->addChild(pane);
    pane->resize(kPaneWidth, kPaneHeight);
    Button* close = window->getCloseButton();
    ASSERT_NE(close, nullptr);
    const std::string b = legacyInputName(1), pause = legacyInputName(10);
    select(6003);
    EXPECT_FALSE(close->isBoundTo(b));
    EXPECT_FALSE(close->isBoundTo(pause));
    pane->clearSelection(nullptr);
    EXPECT_TRUE(close->isBoundTo(b));
    EXPECT_TRUE(close->isBoundTo(pause));
    // Off for a moment: the press that closed the panel keeps the window.
    EXPECT_FALSE(close->isInputEnabled());
    stepper->run(0.15);
    EXPECT_TRUE(close->isInputEnabled());

    // A credit pulses the window's crystal counter.
    land(6002).pendingCrystals = 5;
    Event credit(6002);
    pane->collectPendingCrystals(&credit);
    EXPECT_EQ(state.calls, std::vector<std::string>{"addCrystals 5"});
    EXPECT_EQ(land(6002).pendingCrystals, 0);
    EXPECT_TRUE(window->currencyPulsePending);
    // A land that no longer resolves credits nothing.
    Event lost(9999);
    pane->collectPendingCrystals(&lost);
    EXPECT_EQ(state.calls.size(), 1u);
    layer->destroyChild(window);
    pane = nullptr;
}

TEST_F(MapPanelTest, WithNothingSelectedTheMapCueShowsItsHint) {
    auto* cue = new GameTutorialCue(18, 0, 0.0f, 0.0f);
    openPane();
    const std::string hint =
        "message Choose a land and travel there. If you complete the mission, you will take the land and establish an "
        "outpost, earning bonus rewards as long as you own it. 103 999999.0";
    EXPECT_TRUE(std::count(topLayer.calls.begin(), topLayer.calls.end(), hint) > 0);
    topLayer.calls.clear();
    select(6003);
    EXPECT_TRUE(std::count(topLayer.calls.begin(), topLayer.calls.end(), "hideMessages") > 0);
    cue->destroy();
}

}  // namespace
}  // namespace keld::testing
