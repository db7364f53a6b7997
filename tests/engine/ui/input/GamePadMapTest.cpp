// The game-pad map: shown while the pad is connected, its rows naming the
// top stacked layer's action on each button, hidden rows and excluded
// actions, the row positions with the previous pass's width, settling, and
// its listeners gone with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/input/GamePadMap.h"
#include "engine/ui/layout/Layout.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// A pad service whose pad 0 is attached on demand.
class PadMapTestPad : public IGamePad {
public:
    bool isConnected(int pad) override { return pad == 0 && connected; }
    void attach(bool on) {
        connected = on;
        queueNotification(on ? GAME_PAD_CONNECTED : GAME_PAD_DISCONNECTED);
        flush();
    }
    bool connected = false;
};

class GamePadMapTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* base = new ActionLayer(8);
        base->addAction("Jump", -1, kPadA, 1);
        base->addAction("Back", -1, kPadB, 1);
        base->addAction("Use", -1, kPadX, 1);
        base->addAction("Map", -1, kPadY, 1);
        base->addAction("PreviousTarget", -1, kPadLeftShoulder, 1);
        base->addAction("Block", -1, kPadLeftTrigger, 1);
        base->addAction("NextTarget", -1, kPadRightShoulder, 1);
        base->addAction("Attack", -1, kPadRightTrigger, 1);
        registerActionLayer(8, base);
        auto* upper = new ActionLayer(9);
        upper->addAction("Confirm", -1, kPadA, 1);
        registerActionLayer(9, upper);
        postProcessInputActions();
        InputActionController::instance()->setBaseLayer(8);
        pad = new PadMapTestPad();
        IGamePad::setCurrent(pad);
    }
    void TearDown() override {
        InputActionController::instance()->reset();
        resetInputActions();
        UiTest::TearDown();
    }
    GamePadMap* makeMap() { return addToLayer<GamePadMap>("Arial.ttf"); }
    static std::string labelOf(const GamePadMap& map, int button) { return map.labels[button]->getText(); }
    // An action without a label shows its name.
    static void renameAction(const char* name, const char* shown) { findActionLayer(8)->findAction(name)->name = shown; }
    static void notifyBindings() { inputBindingsDispatcher().dispatchEvent(INPUT_BINDINGS_CHANGED); }

    PadMapTestPad* pad = nullptr;
};

TEST_F(GamePadMapTest, ShownWhileThePadIsAttached) {
    GamePadMap* map = makeMap();
    EXPECT_EQ(map->getClassName(), "GamePadMap");
    EXPECT_EQ(map->container->parent, map);
    EXPECT_FLOAT_EQ(map->container->alpha, 0.0f);
    // The first pass runs without a pad and already names the rows.
    EXPECT_EQ(labelOf(*map, kPadA), "Jump");

    map->width = 500.0f;
    pad->attach(true);
    EXPECT_FLOAT_EQ(map->container->alpha, 1.0f);
    EXPECT_NE(map->width, 500.0f);  // relaid out
    const char* const names[] = {"Jump", "Back", "Use", "Map", "PreviousTarget", "Block", "NextTarget", "Attack"};
    for (int b = 0; b < GamePadMap::kRowCount; ++b) EXPECT_EQ(labelOf(*map, b), names[b]) << b;

    pad->attach(false);
    EXPECT_FLOAT_EQ(map->container->alpha, 0.0f);
}

TEST_F(GamePadMapTest, RowsAreBuiltInTheirOrder) {
    GamePadMap* map = makeMap();
    for (int b = 0; b < GamePadMap::kRowCount; ++b) {
        SCOPED_TRACE(b);
        Layout* row = map->rows[b];
        EXPECT_EQ(row->parent, map->container);
        EXPECT_EQ(row->direction, 1);
        EXPECT_FLOAT_EQ(row->margin, 5.0f);
        EXPECT_FLOAT_EQ(row->spacing, 0.0f);
        EXPECT_EQ(row->alignment, Layout::kAlignCentre);
        ASSERT_EQ(row->getNumChildren(), 2);
        const bool labelFirst = b >= kPadX && b <= kPadLeftTrigger;
        ASSERT_EQ(row->getChildAt(labelFirst ? 0 : 1), static_cast<DisplayObject*>(map->labels[b]));
        auto* glyph = static_cast<Button*>(row->getChildAt(labelFirst ? 1 : 0));
        EXPECT_TRUE(glyph->isBoundTo(legacyInputName(b)));
        EXPECT_FLOAT_EQ(glyph->width, 40.0f);
        EXPECT_FLOAT_EQ(glyph->height, 40.0f);
    }
}

TEST_F(GamePadMapTest, RowAFollowsTheLayerStack) {
    GamePadMap* map = makeMap();
    auto* controller = InputActionController::instance();
    ASSERT_TRUE(controller->acquireLayer(9, this, -1));
    notifyBindings();
    EXPECT_EQ(labelOf(*map, kPadA), "Confirm");
    EXPECT_EQ(labelOf(*map, kPadB), "Back");
    ASSERT_TRUE(controller->releaseLayer(9, this));
    notifyBindings();
    EXPECT_EQ(labelOf(*map, kPadA), "Jump");
}

TEST_F(GamePadMapTest, RowsFollowRebindingsAndANewRegistryWithTheStackUnchanged) {
    GamePadMap* map = makeMap();
    EXPECT_EQ(labelOf(*map, kPadRightShoulder), "NextTarget");
    // "Use" comes before "NextTarget" in the base layer.
    findActionLayer(8)->findAction("Use")->padButton = kPadRightShoulder;
    notifyBindings();
    EXPECT_EQ(labelOf(*map, kPadRightShoulder), "Use");

    // The actions the map saw are deleted; the stack still names layer 8.
    resetInputActions();
    auto* fresh = new ActionLayer(8);
    fresh->addAction("Fresh", -1, kPadA, 1);
    registerActionLayer(8, fresh);
    postProcessInputActions();
    notifyBindings();
    EXPECT_EQ(labelOf(*map, kPadA), "Fresh");
}

TEST_F(GamePadMapTest, ExcludedActionHidesItsRowButKeepsItsAlpha) {
    GamePadMap* map = makeMap();
    Layout* rb = map->rows[kPadRightShoulder];
    EXPECT_EQ(rb->visibilityCounter, 1);
    map->excludeAction("NextTarget");
    EXPECT_EQ(rb->visibilityCounter, 0);
    EXPECT_FLOAT_EQ(rb->alpha, 1.0f);
    EXPECT_EQ(map->rows[kPadLeftShoulder]->visibilityCounter, 1);
}

TEST_F(GamePadMapTest, HiddenRowsAreNeitherPlacedNorCounted) {
    GamePadMap* map = makeMap();
    // A long name on LB makes it the widest row on the left.
    renameAction("PreviousTarget", "A very long shoulder action name");
    map->relayout();
    map->relayout();
    const float wideWidth = map->width;

    for (int b : {kPadLeftShoulder, kPadRightShoulder}) map->rows[b]->setPosition(999, 999, 0);
    map->hideShoulderButtons();
    map->relayout();
    for (int b : {kPadLeftShoulder, kPadRightShoulder}) {
        EXPECT_FLOAT_EQ(map->rows[b]->alpha, 0.0f) << b;
        EXPECT_FLOAT_EQ(map->rows[b]->x, 999.0f) << b;
        EXPECT_FLOAT_EQ(map->rows[b]->y, 999.0f) << b;
    }
    EXPECT_LT(map->width, wideWidth);
    // The size spans exactly the rows still shown.
    float minX = 0, maxX = 0, maxY = 0;
    for (int b = 0; b < GamePadMap::kRowCount; ++b) {
        if (b == kPadLeftShoulder || b == kPadRightShoulder) continue;
        const Layout* row = map->rows[b];
        minX = std::min(minX, row->x);
        maxX = std::max(maxX, row->x + row->width);
        maxY = std::max(maxY, row->y + row->height);
    }
    EXPECT_FLOAT_EQ(map->width, maxX - minX);
    EXPECT_FLOAT_EQ(map->height, maxY);

    // Hidden rows stay hidden; no other row is touched by a button without one.
    map->hideTriggers();
    EXPECT_FLOAT_EQ(map->rows[kPadLeftTrigger]->alpha, 0.0f);
    const float width = map->width, height = map->height;
    for (int b : {9, -1, 8}) map->hideButtonRow(b);
    EXPECT_FLOAT_EQ(map->width, width);
    EXPECT_FLOAT_EQ(map->height, height);
    for (int b : {kPadA, kPadB, kPadX, kPadY}) EXPECT_FLOAT_EQ(map->rows[b]->alpha, 1.0f) << b;
    map->hideButtonRow(kPadX);
    EXPECT_FLOAT_EQ(map->rows[kPadX]->alpha, 0.0f);
}

TEST_F(GamePadMapTest, RowPositionsUseThePreviousWidth) {
    GamePadMap* map = makeMap();
    map->relayout();
    const float w = map->width;
    map->relayout();
    ASSERT_FLOAT_EQ(map->width, w);  // settled
    struct Row {
        int button;
        bool minusRowWidth;
        float dx, y;
    };
    const Row table[] = {
        {kPadA, false, -20, 0},           {kPadB, false, 15, 36},           {kPadX, true, -15, 36},
        {kPadY, true, 20, 72},            {kPadLeftShoulder, true, -5, 117}, {kPadLeftTrigger, true, -5, 162},
        {kPadRightShoulder, false, 5, 117}, {kPadRightTrigger, false, 5, 162},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.button);
        const Layout* row = map->rows[r.button];
        const float rw = r.minusRowWidth ? row->width : 0.0f;
        EXPECT_FLOAT_EQ(row->x, w / 2 - rw + r.dx);
        EXPECT_FLOAT_EQ(row->y, r.y);
    }
}

TEST_F(GamePadMapTest, SecondRelayoutSettles) {
    GamePadMap* map = makeMap();
    map->relayout();
    renameAction("Use", "Use the thing in front of you");
    map->relayout();
    const float firstWidth = map->width;
    const float firstX = map->rows[kPadA]->x;
    map->relayout();
    const float settledX = map->rows[kPadA]->x;
    EXPECT_NE(settledX, firstX);
    EXPECT_FLOAT_EQ(map->width, firstWidth);
    map->relayout();
    EXPECT_FLOAT_EQ(map->rows[kPadA]->x, settledX);
}

TEST_F(GamePadMapTest, DestroyedMapHearsNothing) {
    GamePadMap* map = makeMap();
    EXPECT_TRUE(pad->events.hasEventListener(GAME_PAD_CONNECTED));
    EXPECT_TRUE(pad->events.hasEventListener(GAME_PAD_DISCONNECTED));
    map->destroy();
    deleteDeferredObjects();
    EXPECT_FALSE(inputBindingsDispatcher().hasEventListener(INPUT_BINDINGS_CHANGED));
    EXPECT_FALSE(pad->events.hasEventListener(GAME_PAD_CONNECTED));
    EXPECT_FALSE(pad->events.hasEventListener(GAME_PAD_DISCONNECTED));
    notifyBindings();
    pad->attach(true);
}

TEST_F(GamePadMapTest, PadServiceReplacedBeforeTheMap) {
    GamePadMap* map = makeMap();
    IGamePad::setCurrent(new PadMapTestPad());  // deletes the pad the map hears
    pad = nullptr;
    map->destroy();
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld::testing
