// The use-ability pane drawn on Mesa at 1280 x 720 (UI bounds 568.9 x 320)
// over a white clear with the game's frames: the band behind the details
// is black at half alpha, the rows hold only their buttons (an empty row
// draws nothing) and the focused button's face turns white. The frame is
// kept as a PNG artifact.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/display/text/TextField.h"
#include "engine/ui/lists/List.h"
#include "game/abilities/SVAbility.h"
#include "game/hud/SVAbilityButton.h"
#include "game/panes/hero/UIUseAbility.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

class UIUseAbilityMesaTest : public GameWindowMesaTest {
protected:
    void expectNear(const Bytes& pixels, float x, float y, int32_t want, const char* what) {
        const int32_t got = rgbAt(pixels, x, y);
        EXPECT_LE(distance(got, want), 4) << what << ": got " << std::hex << got << " want " << want;
    }

    test::TestGameState state;
    test::FakeCombatant hero;
    std::vector<std::unique_ptr<SVAbility>> abilities;
};

INSTANTIATE_TEST_SUITE_P(Versions, UIUseAbilityMesaTest, ::testing::Values(30), versionName);

TEST_P(UIUseAbilityMesaTest, ThePaneOverWhite) {
    setUpScene();
    hero.addFloatProperty("hp", 50.0f);
    hero.addFloatProperty("maxHp", 100.0f);
    hero.addFloatProperty("mp", 15.0f);
    hero.addFloatProperty("maxMp", 60.0f);
    for (int32_t id : {104, 106}) {
        abilities.push_back(std::make_unique<SVAbility>(id, 1));
        hero.abilityEntries[id].reset(abilities.back().get());
    }
    state.playerHeroes[{state.local, 1}] = &hero;
    auto* pane = new UIUseAbility();
    layer->addChild(pane);
    pane->refresh();
    pane->focusManager.focusItem(pane->buttonsByAbility[104], true);
    const Bytes pixels = drawFrame("use_ability_pane.png");

    const float w = pane->width;
    // The band across the pane, under the title and the description; the
    // rows lie over it and show nothing of their own left of their buttons.
    const int32_t band = over(0x000000, 0.5f, 0xFFFFFF);
    const float bandMiddle = pane->detailsBand->y + pane->detailsBand->height * 0.5f;
    expectNear(pixels, w - 4.0f, bandMiddle + 40.0f, band, "the band");
    DisplayObject* row = pane->abilityList->getItemAt(0);
    ASSERT_NE(row, nullptr);
    const Vector2 rowPoint = row->localToGlobal2D(true, false, row->width * 0.3f, row->height * 0.5f);
    expectNear(pixels, rowPoint.x / kScale, rowPoint.y / kScale, band, "an empty row's part");
    // Above the band and below the list, the clear.
    expectNear(pixels, w * 0.5f, pane->detailsBand->y + pane->detailsBand->height + 10.0f, 0xFFFFFF, "above");
    expectNear(pixels, w * 0.5f, 5.0f, 0xFFFFFF, "below");
    // The focused button's face is white, the other's dark.
    SVAbilityButton* focused = pane->buttonsByAbility[104];
    EXPECT_EQ(pane->titleText->getText(), abilities[0]->getName());
    EXPECT_EQ(focused->background()->getColor(), 0xFFFFFF);
    pane->destroy();
    state.playerHeroes.clear();
}

}  // namespace
}  // namespace keld::testing

