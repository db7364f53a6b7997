// A combatant's overhead display drawn on Mesa through the effect kit's 3D
// layer (128 x 128, mid grey, the camera above and in front of the origin):
// near the controlled hero a damaged unit's marker has faded in with its bar
// two fifths full in the bar's green, while a full-health unit beside it
// shows nothing. The picture is kept as an artifact.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "game/combat/SVModel.h"
#include "game/effects/gl/EffectMesaTest.h"
#include "support/GameDoubles.h"
#include "support/HeroOnlyWorld.h"

namespace keld::testing {
namespace {

// No body: only its overhead display is drawn.
class BarsMesaCombatant : public SVModel {
public:
    BarsMesaCombatant() : SVModel("", 0) {}
};

constexpr float kBarsMesaWidth = 80.0f;
constexpr float kBarsMesaApart = 45.0f;
constexpr float kBarsMesaCentre = 12.0f;

class CombatantBarsMesaTest : public EffectMesaTest {
protected:
    CombatantBarsMesaTest() : EffectMesaTest("combatant_bars") {}

    // At (x, 0, 0) on team 2 with max hp 100, its display in the layer as
    // spawn set-up leaves it (hidden) with a bar in the bar's own green.
    BarsMesaCombatant* place(float x, float hp) {
        auto* c = new BarsMesaCombatant();
        c->setTeam(2);
        c->setPosition(x, 0.0f, 0.0f);
        c->modelTypeId = 1;
        c->centerOffset[1] = kBarsMesaCentre;
        c->hpStat = 100.0f;
        c->syncStatProperties();
        c->changeFloat("hp", hp);
        auto* display = new Layout(0, 5.0f, 0.0f);
        display->alpha = 0.0f;
        display->alignCode = 9;
        display->setBillboardMode(2);
        display->setInputEnabled(false);
        kit->layer3D().addChild(display);
        auto* bar = new ProgressBar(0x00ff00, kBarsMesaWidth, 0.1f * kBarsMesaWidth, 0.0, 1.0, 1.0);
        display->addChild(bar);
        display->setPivotAlign(6, 6);
        c->healthBarHolder = display;
        c->healthBar = bar;
        return c;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, CombatantBarsMesaTest, ::testing::Values(30), versionName);

TEST_P(CombatantBarsMesaTest, ADamagedUnitNearTheHeroShowsItsBarAFullOneNothing) {
    makeKit();
    test::TestGameState state;
    state.inBattle = true;
    state.local = 1;
    test::HeroOnlyWorld world;
    auto* hero = new BarsMesaCombatant();
    hero->setTeam(1);
    hero->setPosition(0.0f, 0.0f, 60.0f);
    world.hero = hero;
    BarsMesaCombatant* hurt = place(-kBarsMesaApart, 40.0f);
    BarsMesaCombatant* whole = place(kBarsMesaApart, 100.0f);
    for (BarsMesaCombatant* c : {hurt, whole}) c->updateHealthBar();
    // The fade of 0.25 s has run.
    const Bytes pixels = frameAfter(15, "near_hero");
    for (BarsMesaCombatant* c : {hurt, whole}) c->updateHealthBar();

    const float y = 2.0f * kBarsMesaCentre;
    // The filled two fifths, left of the hurt unit's middle: green.
    const MeanColour filled = meanAt(pixels, -kBarsMesaApart - 0.3f * kBarsMesaWidth, y, 0.0f);
    EXPECT_GT(filled.g, filled.r + 60.0f) << "green";
    EXPECT_GT(filled.g, kEffectGrey * 255.0f + 40.0f) << "brighter than the grey";
    // Its empty right end is not green.
    const MeanColour empty = meanAt(pixels, -kBarsMesaApart + 0.3f * kBarsMesaWidth, y, 0.0f);
    EXPECT_LT(empty.g, filled.g - 40.0f);
    // Nothing over the full-health unit, nor above the bar.
    for (const MeanColour& bare : {meanAt(pixels, kBarsMesaApart + 0.3f * kBarsMesaWidth, y, 0.0f, 2), meanAt(pixels, -kBarsMesaApart, y + 25.0f, 0.0f)}) {
        EXPECT_NEAR(bare.sum(), kEffectBare, 6.0f);
    }
    for (BarsMesaCombatant* c : {hurt, whole, hero}) c->destroy();
}

}  // namespace
}  // namespace keld::testing
