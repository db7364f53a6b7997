// The world map pane with the campaign's land records: which lands get a
// marker, how each marker looks and what it carries, the scroll it opens
// with, selection by tap, the conquest text, resizing, the safe-area
// extension and the game-wide pointer with its refresh hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/math/Random.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/focus/FocusManagerItem.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "game/panes/map/MapAmbience.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameWindows.h"
#include "tests/game/panes/map/UIMapSelectFixture.h"

namespace keld::testing {
namespace {

using UIMapSelectTest = UIMapSelectFixture;

// Hints the battle controls were asked to show.
struct HintRecorder : IBattleHud {
    HintRecorder() { setBattleHud(this); }
    ~HintRecorder() override { setBattleHud(nullptr); }
    void showTutorialHint(int32_t id, DisplayObject*) override { hints.push_back(id); }
    std::vector<int32_t> hints;
};

// The children of a marker that are text fields (the countdown) or named "outpost".
TextField* countdownOf(DisplayObject& marker) {
    for (DisplayObject* child : marker.children()) {
        if (auto* field = dynamic_cast<TextField*>(child)) return field;
    }
    return nullptr;
}

Sprite* signOf(DisplayObject& marker) {
    for (DisplayObject* child : marker.children()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getName() == "outpost" && sprite->getTextureName() == "map_enemy_attack") return sprite;
    }
    return nullptr;
}

// The glows: sprites of the marker textured with a hero glow, bottom first.
std::vector<Sprite*> glowsOf(DisplayObject& marker) {
    std::vector<Sprite*> out;
    for (DisplayObject* child : marker.children()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getTextureName().rfind("hero_glow", 0) == 0) out.push_back(sprite);
    }
    return out;
}

struct VisibleCase {
    const char* name;
    int32_t heldLand;  // 0 none
    int32_t missionIndex;
    bool testMode;
    std::vector<int32_t> expected;  // empty: every land with a position
};

TEST_F(UIMapSelectTest, OnlyTheCastleItsHeldLandsAndTheirNeighboursGetMarkersInIdOrder) {
    const VisibleCase cases[] = {
        {"new campaign", 0, 0, false, {6000}},
        {"castle held", 6000, 0, false, {6000, 6002, 6003, 6004}},
        {"mission index 1", 0, 1, false, {6000, 6002, 6003, 6004}},
        {"outpost 6002 held", 6002, 0, false, {6000, 6002, 6003, 6009}},
        {"test mode", 0, 0, true, {}},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& l : lands) l->daysHeld = 0;
        if (c.heldLand) land(c.heldLand).daysHeld = 3;
        state.profile["mainMissionIndex"] = c.missionIndex;
        state.freePurchase = c.testMode;
        openPane();
        std::vector<int32_t> expected = c.expected;
        if (expected.empty()) {
            for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
                if (land(id).mapX != 0.0f || land(id).mapY != 0.0f) expected.push_back(id);
            }
            EXPECT_EQ(expected.size(), 32u);
        }
        EXPECT_EQ(markerIds(), expected);
        // Markers sit in the layer in the order they were built, villages below them.
        std::vector<int32_t> layered;
        for (DisplayObject* child : pane->markerLayer->children()) {
            if (auto* marker = dynamic_cast<ToggleButton*>(child)) layered.push_back(marker->buttonId);
        }
        EXPECT_EQ(layered, expected);
        EXPECT_EQ(pane->landGroup.getToggleCount(), int32_t(expected.size()));
        destroyPane();
    }
}

TEST_F(UIMapSelectTest, AMarkerSitsAtItsMapPositionAndInTheFocusGridByGeography) {
    land(6000).daysHeld = 1;
    // 6003 is at (0.67, 0.2); a land at (0.52, 0.31) is in column 10, row -6.
    land(6003).mapX = 0.52f;
    land(6003).mapY = 0.31f;
    openPane();
    ToggleButton* marker = pane->markerOf(6003);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->buttonId, 6003);
    EXPECT_FLOAT_EQ(marker->x, kMapWidth * 0.52f);
    EXPECT_FLOAT_EQ(marker->y, kMapHeight * 0.31f);
    FocusManagerItem* item = pane->markerFocus->findItem(marker);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->column, 10);
    EXPECT_EQ(item->row, -6);
}

struct LookCase {
    const char* name;
    int32_t id;
    int32_t daysHeld;
    int32_t missionType;
    const char* icon;
    const char* glow;
    int32_t iconTint;
    int32_t glowTint;
    bool turns;
    bool flag;
};

TEST_F(UIMapSelectTest, EachKindOfLandHasItsIconGlowTintAndFlag) {
    const LookCase cases[] = {
        {"castle", 6000, 1, -1, "map_keep", "hero_glow2", 0xFFFFFF, 0xFFFFFF, true, false},
        {"held outpost", 6003, 2, -1, "ally_land", "hero_glow1", 0xFFFFFF, 0xFFFFFF, false, false},
        {"enemy outpost", 6004, 0, -1, "enemy_land", "hero_glow1", 0xB9A9A9, 0x000000, false, true},
        {"obelisk battle", 6002, 0, 4, "obelisk_icon", "hero_glow1", 0xB9A9A9, 0x000000, false, true},
    };
    land(6000).daysHeld = 1;
    for (const LookCase& c : cases) {
        land(c.id).daysHeld = c.id == 6000 ? 1 : c.daysHeld;
        land(c.id).missionType = c.missionType;
    }
    openPane();
    frames().step(3);
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToggleButton* marker = pane->markerOf(c.id);
        ASSERT_NE(marker, nullptr);
        auto* icon = dynamic_cast<Sprite*>(marker->background());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getTextureName(), c.icon);
        EXPECT_EQ(icon->getColor(), c.iconTint);
        // The marker takes the icon's size; the icon sits at its centre.
        EXPECT_FLOAT_EQ(marker->width, 24.0f);
        EXPECT_FLOAT_EQ(icon->x, 12.0f);
        const std::vector<Sprite*> glows = glowsOf(*marker);
        ASSERT_EQ(glows.size(), 1u);
        EXPECT_EQ(glows[0]->getTextureName(), c.glow);
        EXPECT_EQ(glows[0]->getColor(), c.glowTint);
        EXPECT_FLOAT_EQ(glows[0]->alpha, 0.7f);
        EXPECT_FLOAT_EQ(glows[0]->scaleX, 0.75f);
        EXPECT_LT(marker->getChildIndex(glows[0]), marker->getChildIndex(icon));
        // The castle's glow has turned 0.4-0.7 degrees a thirtieth.
        if (c.turns) {
            EXPECT_GT(std::fabs(glows[0]->rotationZ), 0.4f * 3.0f - 0.01f);
            EXPECT_LT(std::fabs(glows[0]->rotationZ), 0.7f * 5.0f);
        } else {
            EXPECT_FLOAT_EQ(glows[0]->rotationZ, 0.0f);
        }
        DisplayObject* flag = marker->icon();
        if (c.flag) {
            ASSERT_NE(flag, nullptr);
            EXPECT_EQ(dynamic_cast<Sprite*>(flag)->getTextureName(), "map_enemy_flag");
            EXPECT_EQ(flag->getColor(), 0x000000);
            EXPECT_LT(marker->getChildIndex(flag), marker->getChildIndex(icon));
            EXPECT_LE(std::fabs(flag->rotationZ), 3.0f);
        } else {
            EXPECT_EQ(flag, nullptr);
        }
    }
}

TEST_F(UIMapSelectTest, TheMapOpensCentredOnTheCurrentLand) {
    land(6000).daysHeld = 1;
    land(6003).daysHeld = 1;
    // 6013 at (0.42, 0.44): inside the scroll range either way.
    land(6008).daysHeld = 1;
    MapLandData& current = land(6013);
    state.currentLand = &current;
    openPane();
    frames().run(2.5);
    EXPECT_NEAR(pane->mapScrollPane->getScrollX(), kMapWidth * current.mapX - 284.45f, 0.05f);
    EXPECT_NEAR(pane->mapScrollPane->getScrollY(), kMapHeight * (1.0f - current.mapY) - 160.0f, 0.05f);
}

TEST_F(UIMapSelectTest, AHeldLandUnderAttackShowsItsDaysAndADueAttackPulses) {
    land(6000).daysHeld = 1;
    land(6000).underAttack = -1;
    land(6003).daysHeld = 4;
    land(6003).underAttack = 2;
    land(6004).daysHeld = 4;
    land(6004).underAttack = 0;
    land(6002).daysHeld = 4;
    openPane();
    TextField* two = countdownOf(*pane->markerOf(6003));
    TextField* zero = countdownOf(*pane->markerOf(6004));
    ASSERT_NE(two, nullptr);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(two->getText(), "2");
    EXPECT_EQ(zero->getText(), "0");
    EXPECT_EQ(countdownOf(*pane->markerOf(6002)), nullptr);
    EXPECT_EQ(countdownOf(*pane->markerOf(6000)), nullptr);
    ASSERT_NE(signOf(*pane->markerOf(6003)), nullptr);
    EXPECT_EQ(signOf(*pane->markerOf(6003))->getColor(), 0x532525);
    // The due one swells to 1.1 in a second and back, again and again.
    frames().run(1.0);
    EXPECT_NEAR(zero->scaleX, 1.1f, 0.01f);
    EXPECT_FLOAT_EQ(two->scaleX, 1.0f);
    frames().run(1.0);
    EXPECT_NEAR(zero->scaleX, 1.0f, 0.01f);
    frames().run(1.0);
    EXPECT_NEAR(zero->scaleX, 1.1f, 0.01f);
}

TEST_F(UIMapSelectTest, AnAttackBeyondTheIntRangeShowsItsNumber) {
    land(6000).daysHeld = 1;
    land(6003).daysHeld = 1;
    land(6003).underAttack = 2147483647;
    openPane();
    TextField* countdown = countdownOf(*pane->markerOf(6003));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->getText(), "2147483647");
}

TEST_F(UIMapSelectTest, ANewAttackDropsInOnceAndClearsItsFlag) {
    land(6000).daysHeld = 1;
    land(6003).daysHeld = 1;
    land(6003).underAttack = 3;
    land(6003).newMission = 1;
    openPane();
    EXPECT_EQ(land(6003).newMission, 0);
    Sprite* sign = signOf(*pane->markerOf(6003));
    TextField* countdown = countdownOf(*pane->markerOf(6003));
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(countdown, nullptr);
    EXPECT_FLOAT_EQ(sign->alpha, 0.0f);
    EXPECT_FLOAT_EQ(countdown->alpha, 0.0f);
    EXPECT_FLOAT_EQ(sign->scaleX, 2.0f);
    frames().run(0.75);
    EXPECT_FLOAT_EQ(sign->alpha, 0.0f);
    frames().run(0.9);
    EXPECT_FLOAT_EQ(sign->alpha, 1.0f);
    EXPECT_FLOAT_EQ(countdown->alpha, 1.0f);
    EXPECT_FLOAT_EQ(sign->scaleX, 1.0f);
    // The next build shows them at once.
    pane->clearLands();
    pane->refreshLands();
    sign = signOf(*pane->markerOf(6003));
    ASSERT_NE(sign, nullptr);
    EXPECT_FLOAT_EQ(sign->alpha, 1.0f);
    EXPECT_FLOAT_EQ(countdownOf(*pane->markerOf(6003))->alpha, 1.0f);
}

TEST_F(UIMapSelectTest, TheFirstLandUnderAttackEverShowsTheTutorialStepOnce) {
    HintRecorder hud;
    land(6000).daysHeld = 1;
    land(6003).daysHeld = 1;
    land(6003).underAttack = 1;
    land(6004).daysHeld = 1;
    land(6004).underAttack = 2;
    openPane();
    EXPECT_EQ(hud.hints, (std::vector<int32_t>{33}));
    pane->clearLands();
    pane->refreshLands();
    EXPECT_EQ(hud.hints, (std::vector<int32_t>{33}));
}

TEST_F(UIMapSelectTest, TreasureAddsAYellowGlowAndNegativeCountsAddNothing) {
    land(6000).daysHeld = 1;
    land(6003).numTreasures = 1;
    land(6004).numTreasures = -3;
    land(6002).pendingCrystals = -5;
    openPane();
    const std::vector<Sprite*> glows = glowsOf(*pane->markerOf(6003));
    ASSERT_EQ(glows.size(), 2u);
    const Sprite* treasure = glows[0]->scaleX > 1.0f ? glows[0] : glows[1];
    EXPECT_EQ(treasure->getTextureName(), "hero_glow2");
    EXPECT_EQ(treasure->getColor(), 0xFDF44B);
    EXPECT_FLOAT_EQ(treasure->scaleX, 1.1f);
    EXPECT_EQ(glowsOf(*pane->markerOf(6004)).size(), 1u);
}

TEST_F(UIMapSelectTest, AHiddenIconEnemyLandKeepsOnlyItsFlag) {
    land(6000).daysHeld = 1;
    land(6003).isHidden = true;
    openPane();
    ToggleButton* marker = pane->markerOf(6003);
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->background()->alpha, 0.0f);
    ASSERT_NE(marker->icon(), nullptr);
    EXPECT_GT(marker->icon()->alpha, 0.0f);
}

TEST_F(UIMapSelectTest, ATapSelectsAMarkerAgainOrOnTheMapClears) {
    land(6000).daysHeld = 1;
    openPane();
    frames().step(1);
    tapMarker(6003);
    EXPECT_EQ(pane->selectedLandId, 6003);
    frames().run(0.5);
    EXPECT_NEAR(pane->markerOf(6003)->background()->scaleX, 1.05f, 1e-4f);
    EXPECT_FLOAT_EQ(pane->markerOf(6004)->background()->scaleX, 1.0f);
    // While the panel is up its dim takes the touches meant for the map, so
    // the next taps reach the marker and the map as clicks of their own.
    pane->markerOf(6003)->activateByNavigation();
    EXPECT_EQ(pane->selectedLandId, -1);
    frames().run(0.5);
    EXPECT_NEAR(pane->markerOf(6003)->background()->scaleX, 1.0f, 1e-4f);
    tapMarker(6004);
    EXPECT_EQ(pane->selectedLandId, 6004);
    pane->touchCatcher->activateByNavigation();
    EXPECT_EQ(pane->selectedLandId, -1);
    EXPECT_FALSE(pane->markerOf(6004)->isOn());
}

TEST_F(UIMapSelectTest, TheConquestTextReadsTheHeldShareAtTheTopRight) {
    // The share is the game state's; the pane writes it in whole percents.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0% Conquered\n"}, {0.25f, "25% Conquered\n"}, {0.666f, "67% Conquered\n"}, {1.0f, "100% Conquered\n"}};
    for (const auto& [ratio, expected] : cases) {
        state.conquestRatio = ratio;
        openPane();
        EXPECT_EQ(pane->conquestText->getText(), expected) << ratio;
        destroyPane();
    }
    state.conquestRatio = 0.25f;
    pane = new UIMapSelect(kPaneWidth, kPaneHeight);
    pane->statusOffsetY = -35.0f;
    layer->addChild(pane);
    pane->resize(kPaneWidth, kPaneHeight);
    // The block moved into the parent, at the top right, 35 lower.
    EXPECT_EQ(pane->conquestBlock->parent, layer);
    EXPECT_EQ(pane->conquestUnderlay->parent, layer);
    EXPECT_LT(layer->getChildIndex(pane), layer->getChildIndex(pane->conquestUnderlay));
    EXPECT_LT(layer->getChildIndex(pane->conquestUnderlay), layer->getChildIndex(pane->conquestBlock));
    const Layout& block = *pane->conquestBlock;
    EXPECT_FLOAT_EQ(block.x, kPaneWidth - block.width - 5.0f);
    EXPECT_FLOAT_EQ(block.y, kPaneHeight - block.height - 10.0f - 35.0f);
    EXPECT_FLOAT_EQ(pane->conquestUnderlay->width, 2.0f * block.width);
    EXPECT_FLOAT_EQ(pane->conquestUnderlay->x, block.x - 20.0f);
}

TEST_F(UIMapSelectTest, ResizingToTheSameSizeRebuildsNothingAndANewSizeRebuildsAndKeepsTheSelection) {
    land(6000).daysHeld = 1;
    openPane();
    frames().step(1);
    tapMarker(6003);
    ASSERT_EQ(pane->selectedLandId, 6003);
    ToggleButton* before = pane->markerOf(6003);
    pane->resize(kPaneWidth, kPaneHeight);
    EXPECT_EQ(pane->markerOf(6003), before);
    EXPECT_EQ(pane->selectedLandId, 6003);

    const int32_t flocks = pane->ambience().flocksStarted();
    pane->resize(480.0f, 360.0f);
    // Eight clouds and the border again, and one more flock.
    EXPECT_EQ(pane->ambience().clouds().size(), 9u);
    EXPECT_EQ(pane->ambience().flocksStarted(), flocks + 1);
    EXPECT_NE(pane->markerOf(6003), nullptr);
    EXPECT_EQ(markerIds(), (std::vector<int32_t>{6000, 6002, 6003, 6004}));
    EXPECT_EQ(pane->selectedLandId, 6003);
    EXPECT_TRUE(pane->markerOf(6003)->isOn());
    EXPECT_FLOAT_EQ(pane->mapScrollPane->width, 480.0f);
    EXPECT_FLOAT_EQ(pane->noticeColumn->minHeight, 360.0f);
}

TEST_F(UIMapSelectTest, AScreenWiderThanTheSafeAreaGetsASecondMapAndEdgeLines) {
    // 20 units on the left of the rig's 480-unit screen.
    safeAreaBounds().setInsets(20.0f / 480.0f, 0.0f, 0.0f, 0.0f);
    safeAreaBounds().applySafeArea();
    struct Restore {
        ~Restore() {
            safeAreaBounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
            safeAreaBounds().applySafeArea();
        }
    } restore;
    const float left = safeAreaBounds().getX(), bottom = safeAreaBounds().getY();
    ASSERT_NEAR(left, 20.0f, 0.01f);
    ASSERT_GT(safeAreaBounds().getScreenWidth(), safeAreaBounds().getWidth());
    openPane();
    ASSERT_NE(pane->extensionImage, nullptr);
    EXPECT_FLOAT_EQ(pane->extensionImage->scaleX, 1.1f);
    EXPECT_FLOAT_EQ(pane->extensionImage->scaleY, 1.05f);
    EXPECT_FLOAT_EQ(pane->extensionImage->x, kMapWidth * 0.5f);
    EXPECT_LT(pane->mapContent->getChildIndex(pane->extensionImage), pane->mapContent->getChildIndex(pane->mapImage));
    Sprite* line = pane->edgeLines[2];
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->width, 200.0f, 0.1f);
    EXPECT_FLOAT_EQ(line->height, 9999990.0f);
    EXPECT_FLOAT_EQ(line->x, -left);
    EXPECT_FLOAT_EQ(line->y, -bottom);
    EXPECT_EQ(line->getColor(), 0x000000);
    // No other inset, no other line.
    EXPECT_EQ(pane->edgeLines[0], nullptr);
    EXPECT_EQ(pane->edgeLines[1], nullptr);
    EXPECT_EQ(pane->edgeLines[3], nullptr);
}

TEST_F(UIMapSelectTest, NoInsetMeansOneMap) {
    openPane();
    EXPECT_EQ(pane->extensionImage, nullptr);
    for (Sprite* line : pane->edgeLines) EXPECT_EQ(line, nullptr);
    // Inside the content: the touch catcher, the map, the markers.
    EXPECT_EQ(pane->mapContent->getChildAt(0), pane->touchCatcher);
    EXPECT_LT(pane->mapContent->getChildIndex(pane->mapImage), pane->mapContent->getChildIndex(pane->markerLayer));
}

struct FocusCase {
    const char* name;
    int32_t landId;
    int32_t eventType;
    int32_t kindCode;
    bool fromMarker;
    int32_t selectedAfter;
};

TEST_F(UIMapSelectTest, AFocusedMarkerOrClickedNoticeCentresTheMapAndANoticeOfKind1Selects) {
    const FocusCase cases[] = {
        {"marker focused", 6003, DisplayObject::FOCUS_GAINED, 0, true, -1},
        {"notice that selects", 6004, Button::CLICKED, UIMapSelect::kNoticeSelects, false, 6004},
        {"notice that only shows", 6002, Button::CLICKED, UIMapSelect::kNoticeShowsOnly, false, -1},
    };
    land(6000).daysHeld = 1;
    openPane();
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        pane->clearSelection(nullptr);
        Button* target = pane->markerOf(c.landId);
        if (!c.fromMarker) {
            target = make<Button>();
            target->buttonId = c.landId;
            target->actionId = c.kindCode;
        }
        Event event(c.eventType, target, nullptr);
        pane->onLandFocused(&event);
        EXPECT_EQ(pane->selectedLandId, c.selectedAfter);
        frames().run(0.3);
        const MapLandData& l = land(c.landId);
        const float x = std::clamp(kMapWidth * l.mapX - kPaneWidth * 0.5f, 0.0f, kMapWidth - kPaneWidth);
        const float y = std::clamp(kMapHeight * (1.0f - l.mapY) - kPaneHeight * 0.5f, 0.0f, kMapHeight - kPaneHeight);
        EXPECT_NEAR(pane->mapScrollPane->getScrollX(), x, 0.05f);
        EXPECT_NEAR(pane->mapScrollPane->getScrollY(), y, 0.05f);
    }
    // A land that does not resolve changes nothing.
    const float x = pane->mapScrollPane->getScrollX();
    auto* stray = make<Button>();
    stray->buttonId = 5999;
    stray->actionId = UIMapSelect::kNoticeSelects;
    Event event(Button::CLICKED, stray, nullptr);
    pane->onLandFocused(&event);
    frames().run(0.3);
    EXPECT_EQ(pane->selectedLandId, -1);
    EXPECT_FLOAT_EQ(pane->mapScrollPane->getScrollX(), x);
}

// Counts the ambience frames instead of running them.
class CountingMapPane : public UIMapSelect {
public:
    using UIMapSelect::UIMapSelect;
    void updateAmbience() override { ++frames; }
    int frames = 0;
};

TEST_F(UIMapSelectTest, TheAmbienceRunsEveryFrameOnlyWhileThePaneIsDrawn) {
    auto* counting = new CountingMapPane(kPaneWidth, kPaneHeight);
    pane = counting;
    frames().step(3);
    EXPECT_EQ(counting->frames, 0);
    layer->addChild(pane);
    pane->resize(kPaneWidth, kPaneHeight);
    frames().step(3);
    EXPECT_EQ(counting->frames, 3);
    pane->hide();
    frames().step(3);
    EXPECT_EQ(counting->frames, 3);
    pane->show();
    frames().step(2);
    EXPECT_EQ(counting->frames, 5);
}

TEST_F(UIMapSelectTest, TheLookDocumentNamesTheMarkersValues) {
    const ScreenLook glow("panes_map", "panes_map", "mapMarker", "glow");
    ASSERT_TRUE(glow.found());
    EXPECT_FLOAT_EQ(glow.number("a", 0.0f), 0.7f);
    EXPECT_FLOAT_EQ(glow.number("scale", 0.0f), 0.75f);
    const ScreenLook treasure("panes_map", "panes_map", "mapMarker", "treasureGlow");
    EXPECT_EQ(treasure.rgb("color", 0), 0xFDF44B);
    const ScreenLook attack("panes_map", "panes_map", "mapMarker", "attack");
    EXPECT_EQ(attack.rgb("color", 0), 0x532525);
    EXPECT_EQ(ScreenLook("panes_map", "panes_map", "mapMarker", "icon").rgb("enemyColor", 0), 0xB9A9A9);
    EXPECT_EQ(ScreenLook("panes_map", "panes_map", "mapStatus", "text").text("style", ""), "description");
}

struct CountingWindows : IGameWindows {
    void refreshMapPane() override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(UIMapSelectTest, TheRefreshHookReachesTheCurrentPaneUntilItIsDestroyed) {
    CountingWindows windows;
    setGameWindows(&windows);
    UIMapSelect::installRefreshHook();
    land(6000).daysHeld = 1;
    openPane();
    EXPECT_EQ(currentMapPane(), pane);
    land(6003).daysHeld = 1;
    land(6003).underAttack = 1;
    // Markers stand: the refresh only updates their look.
    gameWindows().refreshMapPane();
    EXPECT_EQ(windows.refreshes, 1);
    EXPECT_EQ(countdownOf(*pane->markerOf(6003)), nullptr);
    pane->clearLands();
    gameWindows().refreshMapPane();
    EXPECT_NE(countdownOf(*pane->markerOf(6003)), nullptr);
    ASSERT_EQ(pane->conquestBlock->parent, layer);
    destroyPane();
    EXPECT_EQ(currentMapPane(), nullptr);
    // The status block it moved into the layer went with it.
    EXPECT_EQ(layer->getNumChildren(), 0);
    gameWindows().refreshMapPane();
    EXPECT_EQ(windows.refreshes, 3);
    UIMapSelect::removeRefreshHook();
    EXPECT_EQ(&gameWindows(), &windows);
    setGameWindows(nullptr);
}

TEST_F(UIMapSelectTest, BuildingAndResizingDrawNothingFromTheSynchronisedStream) {
    land(6000).daysHeld = 1;
    land(6003).underAttack = 0;
    land(6003).daysHeld = 2;
    land(6003).newMission = 1;
    land(6004).missionType = 1;
    land(6006).isVillage = true;
    const int32_t before = syncRandomDrawCount();
    openPane();
    pane->resize(480.0f, 360.0f);
    frames().run(1.0);
    EXPECT_EQ(syncRandomDrawCount(), before);
}

}  // namespace
}  // namespace keld::testing
