// The diamond gauge on the UI rig: its fill from the bound object's two
// properties or a team's walls, its text, its swell on a drop, what it does
// with a dead or incomplete target, and the battle HUD's overhead bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "game/windows/service/GameWindows.h"
#include "support/GameDoubles.h"
#include "support/TeamDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr float kGaugeSide = 24.0f;
const float kGaugeDiagonal = kGaugeSide * std::sqrt(2.0f);
constexpr float kGaugeNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kGaugeInf = std::numeric_limits<float>::infinity();

class UIDiamondProgressBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        stencilBefore = graphicsCapabilities.hasStencilBuffer;
        graphicsCapabilities.hasStencilBuffer = true;
    }
    void TearDown() override {
        globalAnimator().endAll(true);
        graphicsCapabilities.hasStencilBuffer = stencilBefore;
        UiTest::TearDown();
    }

    // A gauge of the game's stat size in the rig's layer.
    UIDiamondProgressBar* makeBar(Object* target, bool percent = false, const std::string& icon = "") {
        auto* bar = new UIDiamondProgressBar(target, "hp", "maxHp", 0x795756, icon, percent, kGaugeSide, 0.0f, 1.0f);
        layer->addChild(bar);
        return bar;
    }
    static void setStats(Object& object, float hp, float maxHp) {
        object.addFloatProperty("hp", hp);
        object.addFloatProperty("maxHp", maxHp);
    }
    static std::string text(UIDiamondProgressBar& bar) { return bar.text()->getText(); }

    bool stencilBefore = false;
    test::TestGameState state;
};

TEST_F(UIDiamondProgressBarTest, TheFirstUpdateFillsByTheRatioAndNeverSwells) {
    Object hero;
    setStats(hero, 50.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(&hero);
    ASSERT_NE(bar->mask(), nullptr);
    EXPECT_FLOAT_EQ(bar->mask()->height, kGaugeDiagonal * 0.5f);
    EXPECT_FLOAT_EQ(bar->mask()->width, kGaugeDiagonal);
    EXPECT_FLOAT_EQ(bar->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(bar->scaleY, 1.0f);
    EXPECT_FLOAT_EQ(bar->lastRatio(), 0.5f);
    EXPECT_FLOAT_EQ(bar->back()->rotationZ, 45.0f);
    EXPECT_FLOAT_EQ(bar->fill()->rotationZ, 45.0f);
}

TEST_F(UIDiamondProgressBarTest, TheMaskFollowsTheRatioAndUnusableValuesCountAsEmpty) {
    struct Case {
        float hp, maxHp, mask;
        const char* percent;
    };
    const Case cases[] = {
        {150.0f, 100.0f, kGaugeDiagonal * 1.5f, "150%"},  // above the maximum: the whole diamond
        {0.0f, 100.0f, 0.01f, "0%"},                 // a sliver
        {25.0f, 0.0f, 0.01f, "0%"},                  // a hero without mana: no division by 0
        {25.0f, -10.0f, 0.01f, "0%"},
        {kGaugeNaN, 100.0f, 0.01f, "0%"},
        {kGaugeInf, 100.0f, 0.01f, "0%"},
        {50.0f, kGaugeInf, 0.01f, "0%"},
        {-20.0f, 100.0f, 0.01f, "-20%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + " of " + std::to_string(c.maxHp));
        Object hero;
        setStats(hero, c.hp, c.maxHp);
        UIDiamondProgressBar* bar = makeBar(&hero, true);
        EXPECT_FLOAT_EQ(bar->mask()->height, c.mask);
        EXPECT_EQ(text(*bar), c.percent);
        bar->destroy();
    }
}

TEST_F(UIDiamondProgressBarTest, TheTextShowsThePercentageOrTheValueRoundedUp) {
    struct Case {
        bool percent;
        float hp;
        const char* shown;
    };
    const Case cases[] = {{true, 33.2f, "34%"}, {false, 12.2f, "13"}, {false, 40.0f, "40"}, {true, 100.0f, "100%"}};
    for (const Case& c : cases) {
        Object hero;
        setStats(hero, c.hp, 100.0f);
        UIDiamondProgressBar* bar = makeBar(&hero, c.percent);
        EXPECT_EQ(text(*bar), c.shown) << c.hp;
        bar->destroy();
    }
}

TEST_F(UIDiamondProgressBarTest, ADropSwellsTheBarForHalfASecondAndARiseDoesNot) {
    Object hero;
    setStats(hero, 50.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(&hero);
    hero.setFloatProperty("hp", 40.0f);
    stepper->step();
    EXPECT_NEAR(bar->scaleX, 1.1f, 0.01f);
    EXPECT_NEAR(bar->scaleY, 1.1f, 0.01f);
    EXPECT_FLOAT_EQ(bar->mask()->height, kGaugeDiagonal * 0.4f);
    stepper->run(0.6);
    EXPECT_FLOAT_EQ(bar->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(bar->scaleY, 1.0f);

    hero.setFloatProperty("hp", 60.0f);
    stepper->step();
    EXPECT_FLOAT_EQ(bar->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(bar->mask()->height, kGaugeDiagonal * 0.6f);
}

TEST_F(UIDiamondProgressBarTest, AnIconHidesTheTextWhichStillFollowsTheValue) {
    addTexture("crystal_icon", 10, 10);
    Object hero;
    setStats(hero, 30.0f, 60.0f);
    UIDiamondProgressBar* bar = makeBar(&hero, true, "crystal_icon");
    EXPECT_FLOAT_EQ(bar->text()->alpha, 0.0f);
    EXPECT_EQ(text(*bar), "50%");
    hero.setFloatProperty("hp", 15.0f);
    stepper->step();
    EXPECT_EQ(text(*bar), "25%");
    EXPECT_FLOAT_EQ(bar->text()->alpha, 0.0f);
}

TEST_F(UIDiamondProgressBarTest, BindingTheSameObjectAgainDoesNothing) {
    Object hero;
    setStats(hero, 50.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(&hero);
    hero.setFloatProperty("hp", 20.0f);
    bar->setTarget(&hero);
    EXPECT_FLOAT_EQ(bar->mask()->height, kGaugeDiagonal * 0.5f);
    Object other;
    setStats(other, 20.0f, 100.0f);
    bar->setTarget(&other);
    EXPECT_FLOAT_EQ(bar->mask()->height, kGaugeDiagonal * 0.2f);
}

TEST_F(UIDiamondProgressBarTest, ADeadOrIncompleteTargetIsReadAsNoTargetAndTheTextStays) {
    auto* hero = new Object();
    setStats(*hero, 50.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(hero, true);
    EXPECT_EQ(text(*bar), "50%");
    // Its properties go with it: the bar must not read them again.
    hero->destroy();
    stepper->step();
    EXPECT_EQ(bar->target(), nullptr);
    EXPECT_EQ(text(*bar), "50%");
    EXPECT_FLOAT_EQ(bar->mask()->height, 0.01f);

    Object noMaximum;
    noMaximum.addFloatProperty("hp", 10.0f);
    bar->setTarget(&noMaximum);
    EXPECT_EQ(text(*bar), "50%");
    EXPECT_FLOAT_EQ(bar->mask()->height, 0.01f);
}

TEST_F(UIDiamondProgressBarTest, AWallTeamReplacesTheTargetAndShowsTheWallsHealth) {
    GameTeam team(2, false);
    team.wallLimit = 4;
    test::TeamModelDouble first(2001, 2), second(2001, 2), gate(2000, 2);
    for (test::TeamModelDouble* wall : {&first, &second}) {
        wall->health->hp = 50.0f;
        wall->health->maxHp = 100.0f;
    }
    gate.health->hp = 0.0f;
    gate.health->maxHp = 900.0f;
    team.models = {&first, &gate, &second};
    state.teams[2] = &team;

    for (const bool percent : {true, false}) {
        Object hero;
        setStats(hero, 90.0f, 100.0f);
        UIDiamondProgressBar* bar = makeBar(&hero, percent);
        bar->setWallTeam(2);
        EXPECT_EQ(bar->target(), nullptr);
        EXPECT_EQ(bar->wallTeam(), 2);
        stepper->step();
        EXPECT_FLOAT_EQ(bar->lastRatio(), 0.25f);
        EXPECT_FLOAT_EQ(bar->mask()->height, kGaugeDiagonal * 0.25f);
        EXPECT_EQ(text(*bar), percent ? "25%" : "");
        bar->destroy();
    }
    team.models.clear();
    state.teams.clear();
}

TEST_F(UIDiamondProgressBarTest, WithoutStencilTheDiamondsStayUnrotatedAndTheFillShrinksFromItsBottom) {
    graphicsCapabilities.hasStencilBuffer = false;
    Object hero;
    setStats(hero, 25.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(&hero);
    EXPECT_EQ(bar->mask(), nullptr);
    EXPECT_FLOAT_EQ(bar->back()->rotationZ, 0.0f);
    EXPECT_FLOAT_EQ(bar->fill()->rotationZ, 0.0f);
    EXPECT_FLOAT_EQ(bar->fill()->height, kGaugeSide * 0.25f);
    // Centred pivot: the fill's middle sits half its height above the square's bottom.
    EXPECT_FLOAT_EQ(bar->fill()->y, kGaugeSide * 0.25f * 0.5f);
    // Its drawn bottom edge is the square's, whatever the ratio.
    EXPECT_FLOAT_EQ(bar->fill()->getTop(), 0.0f);
    EXPECT_FLOAT_EQ(bar->fill()->pivotY, kGaugeSide * 0.25f * 0.5f);
    hero.setFloatProperty("hp", 0.0f);
    stepper->step();
    EXPECT_FLOAT_EQ(bar->fill()->height, 0.01f);
    EXPECT_NEAR(bar->fill()->getTop(), 0.0f, 1e-5f);
}

TEST_F(UIDiamondProgressBarTest, ItsLookDocumentSetsTheBack) {
    useDataFile("panes_battle", R"(<scenes name="panes_battle"><objects name="diamondBar" type="uicomponent">
        <back type="sprite" color="255,0,0" a="0.25"/>
      </objects></scenes>)");
    Object hero;
    setStats(hero, 50.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(&hero);
    EXPECT_EQ(bar->back()->getColor(), 0xFF0000);
    EXPECT_FLOAT_EQ(bar->back()->alpha, 0.25f);
}

TEST_F(UIDiamondProgressBarTest, ADestroyedBarNoLongerListensToFrames) {
    Object hero;
    setStats(hero, 50.0f, 100.0f);
    UIDiamondProgressBar* bar = makeBar(&hero);
    bar->destroy();
    deleteDeferredObjects();
    // A listener left behind would run on the freed bar.
    stepper->step(2);
    SUCCEED();
}

TEST_F(UIDiamondProgressBarTest, TheHudsOverheadBarIsAGaugeBoundToTheModelsHealth) {
    struct Case {
        int32_t colour;
        std::string label;
        bool showAlways;
        int32_t fill;
        float textAlpha;
        const char* shown;
    };
    addTexture("castle_icon", 10, 10);
    const Case cases[] = {{-1, "", true, 0xFFFFFF, 1.0f, "40%"},
                          {0x8d7e6a, "castle_icon", false, 0x8d7e6a, 0.0f, "40"}};
    GameWindows windows;
    for (const Case& c : cases) {
        Game3DModel model;
        model.hp = 40.0f;
        model.maxHp = 100.0f;
        ProgressBar* made = windows.makeHealthBar(&model, c.colour, c.label, c.showAlways, 20.0f, 2.0f, 1.5f);
        auto* bar = dynamic_cast<UIDiamondProgressBar*>(made);
        ASSERT_NE(bar, nullptr);
        layer->addChild(bar);
        EXPECT_EQ(bar->target(), &model);
        EXPECT_EQ(bar->fill()->getColor(), c.fill);
        EXPECT_FLOAT_EQ(bar->fill()->width, 20.0f);
        EXPECT_FLOAT_EQ(bar->width, 24.0f);
        EXPECT_FLOAT_EQ(bar->icon()->scaleX, 1.5f);
        EXPECT_FLOAT_EQ(bar->text()->alpha, c.textAlpha);
        EXPECT_EQ(text(*bar), c.shown);
        // The fighter pushes its values in: they are kept, never drawn over the diamond.
        bar->setMaximum(100.0);
        bar->setValue(false, 40.0);
        EXPECT_DOUBLE_EQ(bar->getMaximum(), 100.0);
        EXPECT_TRUE(bar->segments.empty());
        bar->destroy();
    }
}

}  // namespace
}  // namespace keld::testing
