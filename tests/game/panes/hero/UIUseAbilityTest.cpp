// The use-ability pane on the UI rig: its buttons in mana order with their
// focus rows, when it rebuilds, the details of the focused or held ability,
// the sounds, the choice announced only for a usable ability, and its
// layout at 1280 x 720.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/lists/List.h"
#include "game/abilities/SVAbility.h"
#include "game/hud/SVAbilityButton.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "game/panes/hero/UIUseAbility.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {
namespace useabilitytest {

// An ability with a set mana cost that answers canUse as told.
class PickedAbility : public SVAbility {
public:
    PickedAbility(int32_t id, float cost) : SVAbility(id, 1) { setStat("manaCost", cost); }
    bool canUse() override {
        ++asked;
        return usable;
    }
    void updateCostModifiers(bool) override {}
    bool usable = true;
    int asked = 0;
};

// Counts the choices announced on the application's events.
struct ChoiceCounter : ReferenceObject {
    int count = 0;
    void hear(Event*) { ++count; }
};

}  // namespace useabilitytest

using useabilitytest::PickedAbility;

class UIUseAbilityTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addTexture("underlay", 200, 20);
        addTexture("double_sided_underlay", 64, 6);
        hero.addFloatProperty("hp", 50.0f);
        hero.addFloatProperty("maxHp", 100.0f);
        hero.addFloatProperty("mp", 30.0f);
        hero.addFloatProperty("maxMp", 60.0f);
        state.local = 1;
        state.playerHeroes[{1, 1}] = &hero;
        applicationEvents().addEventListener(ApplicationEventIds::ABILITY_CHOSEN,
                                             SpecificFunctor<useabilitytest::ChoiceCounter, Event*>(
                                                 &choices, &useabilitytest::ChoiceCounter::hear));
    }
    void TearDown() override {
        applicationEvents().removeEventListener(ApplicationEventIds::ABILITY_CHOSEN,
                                                SpecificFunctor<useabilitytest::ChoiceCounter, Event*>(
                                                    &choices, &useabilitytest::ChoiceCounter::hear));
        if (pane) pane->destroy();
        pane = nullptr;
        deleteDeferredObjects();
        abilities.clear();
        globalAnimator().endAll(true);
        UiTest::TearDown();
    }

    PickedAbility* learn(int32_t id, float cost) {
        abilities.push_back(std::make_unique<PickedAbility>(id, cost));
        hero.abilityEntries[id].reset(abilities.back().get());
        return abilities.back().get();
    }
    UIUseAbility* makePane() {
        pane = new UIUseAbility();
        layer->addChild(pane);
        return pane;
    }
    SVAbilityButton* buttonOf(int32_t id) const {
        auto it = pane->buttonsByAbility.find(id);
        return it == pane->buttonsByAbility.end() ? nullptr : it->second;
    }
    // The mana costs of the list's buttons, top row first.
    std::vector<float> rowCosts() const {
        std::vector<float> costs;
        for (DisplayObject* row : pane->abilityList->items) {
            auto* button = dynamic_cast<SVAbilityButton*>(row->getChildByName("btn"));
            costs.push_back(button ? button->ability()->manaCost : -1.0f);
        }
        return costs;
    }
    // The buttons of the focus column, row by row.
    std::vector<SVAbilityButton*> focusColumn() const {
        std::vector<SVAbilityButton*> column;
        for (FocusManagerItem* item = pane->focusManager.firstItem(); item; item = item->next) {
            EXPECT_EQ(item->column, 0);
            EXPECT_EQ(item->row, int32_t(column.size()));
            column.push_back(dynamic_cast<SVAbilityButton*>(item->object.get()));
        }
        return column;
    }
    static bool showsLabel(SVAbilityButton* b) {
        return b->nameLabel()->alpha == 1.0f && b->underlay()->alpha == 1.0f && b->background()->getColor() == 0x000000;
    }
    static bool showsSelected(SVAbilityButton* b) {
        return b->nameLabel()->alpha == 0.0f && b->underlay()->alpha == 0.0f && b->background()->getColor() == 0xFFFFFF;
    }

    test::TestGameState state;
    test::FakeCombatant hero;
    std::vector<std::unique_ptr<PickedAbility>> abilities;
    useabilitytest::ChoiceCounter choices;
    UIUseAbility* pane = nullptr;
};

TEST_F(UIUseAbilityTest, ButtonsAreListedCheapestFirstAndFocusRowsFollow) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, float>> learned;
        std::vector<float> costs;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"three costs", {{105, 20.0f}, {103, 40.0f}, {109, 30.0f}}, {20.0f, 30.0f, 40.0f}, {105, 109, 103}},
        {"a tie goes by id", {{107, 25.0f}, {104, 25.0f}}, {25.0f, 25.0f}, {104, 107}},
        {"three ties", {{108, 10.0f}, {102, 10.0f}, {106, 10.0f}}, {10.0f, 10.0f, 10.0f}, {102, 106, 108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero.abilityEntries.clear();
        for (const auto& [id, cost] : c.learned) learn(id, cost);
        if (!pane) makePane();
        pane->refresh();
        EXPECT_EQ(rowCosts(), c.costs);
        std::vector<int32_t> focusIds;
        for (SVAbilityButton* b : focusColumn()) focusIds.push_back(b ? b->ability()->abilityId() : -1);
        EXPECT_EQ(focusIds, c.ids);
        // Each button sits 15 from its row's right edge, in the row's middle.
        for (DisplayObject* row : pane->abilityList->items) {
            DisplayObject* b = row->getChildByName("btn");
            ASSERT_NE(b, nullptr);
            EXPECT_FLOAT_EQ(row->width, pane->abilityList->width);
            EXPECT_FLOAT_EQ(row->height, b->height);
            EXPECT_FLOAT_EQ(b->x, row->width - b->width - 15.0f);
            EXPECT_FLOAT_EQ(b->y, b->height * 0.5f);
        }
    }
}

TEST_F(UIUseAbilityTest, AHeroWithoutAbilitiesShowsTheHelpOnly) {
    makePane()->refresh();
    EXPECT_EQ(pane->abilityList->getItemCount(), 0);
    EXPECT_EQ(pane->focusManager.firstItem(), nullptr);
    EXPECT_FLOAT_EQ(pane->titleText->alpha, 0.0f);
    EXPECT_EQ(pane->titleText->getText(), "");
    EXPECT_FLOAT_EQ(pane->detailsLine->alpha, 0.0f);
    EXPECT_EQ(pane->descriptionText->getText(), UIUseAbility::kHelpText);
    EXPECT_EQ(pane->selectedAbility, nullptr);
    // The gauges follow the hero even so.
    EXPECT_EQ(pane->hpBar->target(), &hero);
    EXPECT_EQ(pane->mpBar->target(), &hero);
    EXPECT_FLOAT_EQ(pane->hpBar->lastRatio(), 0.5f);
    EXPECT_FLOAT_EQ(pane->mpBar->lastRatio(), 0.5f);
}

TEST_F(UIUseAbilityTest, AFocusedOrHeldButtonShowsItsAbilityWithItsSound) {
    PickedAbility* taunt = learn(104, 40.0f);
    PickedAbility* heal = learn(106, 50.0f);
    makePane()->refresh();
    SVAbilityButton* tauntButton = buttonOf(104);
    SVAbilityButton* healButton = buttonOf(106);
    ASSERT_TRUE(tauntButton && healButton);
    EXPECT_TRUE(showsLabel(tauntButton) && showsLabel(healButton));
    sounds.clear();

    pane->focusManager.focusItem(tauntButton, true);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{"play icon_select_alt.wav"});
    EXPECT_EQ(pane->titleText->getText(), taunt->getName());
    EXPECT_FLOAT_EQ(pane->titleText->alpha, 1.0f);
    EXPECT_FLOAT_EQ(pane->detailsLine->alpha, 1.0f);
    EXPECT_EQ(pane->descriptionText->getText(), taunt->extraText3);
    EXPECT_FALSE(taunt->extraText3.empty());
    EXPECT_TRUE(showsSelected(tauntButton));
    EXPECT_TRUE(showsLabel(healButton));
    EXPECT_EQ(pane->selectedAbility, nullptr);

    // A later refresh keeps showing the focused button's ability.
    pane->refresh();
    EXPECT_EQ(pane->titleText->getText(), taunt->getName());
    EXPECT_TRUE(showsSelected(tauntButton));

    // The held one wins over the focused one for the refresh it runs.
    sounds.clear();
    healButton->dispatchEvent(Button::HELD);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{"play window_open_subtle1.wav"});
    EXPECT_EQ(pane->titleText->getText(), heal->getName());
    EXPECT_TRUE(showsSelected(healButton));
    EXPECT_TRUE(showsLabel(tauntButton));

    // With no button focused, the help again.
    pane->focusManager.focusItem(tauntButton, false);
    pane->refresh();
    EXPECT_EQ(pane->descriptionText->getText(), UIUseAbility::kHelpText);
    EXPECT_FLOAT_EQ(pane->titleText->alpha, 0.0f);
    EXPECT_TRUE(showsLabel(tauntButton) && showsLabel(healButton));
}

TEST_F(UIUseAbilityTest, HoldingAButtonHalfASecondSelectsIt) {
    learn(104, 40.0f);
    makePane()->refresh();
    SVAbilityButton* button = buttonOf(104);
    ASSERT_NE(button, nullptr);
    const Vector2 middle = button->localToGlobal2D(true, false, button->width * 0.5f, button->height * 0.5f);
    sounds.clear();
    route(makePress(middle.x, middle.y, 0, kInputDeviceTouch));
    frames().run(0.4);
    EXPECT_EQ(pane->titleText->getText(), "");
    frames().run(0.2);
    EXPECT_NE(std::find(sounds.calls.begin(), sounds.calls.end(), "play window_open_subtle1.wav"), sounds.calls.end());
    EXPECT_EQ(pane->titleText->getText(), abilities[0]->getName());
    EXPECT_TRUE(showsSelected(button));
}

TEST_F(UIUseAbilityTest, ATapAnnouncesTheChoiceOnlyWhenTheAbilityCanBeUsed) {
    struct Case {
        bool usable;
        int announced;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.usable);
        choices.count = 0;
        hero.abilityEntries.clear();
        PickedAbility* ability = learn(104, 40.0f);
        ability->usable = c.usable;
        if (pane) pane->destroy();
        makePane()->refresh();
        SVAbilityButton* button = buttonOf(104);
        ASSERT_NE(button, nullptr);
        button->dispatchEvent(ToggleButton::TOGGLED_ON, button);
        EXPECT_EQ(ability->asked, 1);
        EXPECT_EQ(choices.count, c.announced);
    }
}

TEST_F(UIUseAbilityTest, ARefreshRebuildsOnlyForANewHeroOrANewAbility) {
    learn(104, 40.0f);
    learn(106, 50.0f);
    makePane()->refresh();
    SVAbilityButton* first = buttonOf(104);
    DisplayObject* firstRow = pane->abilityList->getItemAt(0);
    pane->focusManager.focusItem(first, true);

    pane->refresh();
    EXPECT_EQ(buttonOf(104), first);
    EXPECT_EQ(pane->abilityList->getItemAt(0), firstRow);
    EXPECT_TRUE(first->isFocused());

    // An entry whose ability has gone is no ability: nothing is rebuilt.
    hero.abilityEntries[130].reset(nullptr);
    pane->refresh();
    EXPECT_EQ(buttonOf(104), first);
    EXPECT_EQ(pane->buttonsByAbility.size(), 2u);
    hero.abilityEntries.erase(130);

    // A new ability: new buttons, rows and focus entries.
    learn(102, 25.0f);
    pane->refresh();
    ASSERT_EQ(pane->buttonsByAbility.size(), 3u);
    EXPECT_EQ(pane->abilityList->getItemCount(), 3);
    EXPECT_EQ(focusColumn().size(), 3u);
    EXPECT_EQ(rowCosts(), (std::vector<float>{25.0f, 40.0f, 50.0f}));

    // Another hero with as many abilities.
    test::FakeCombatant other;
    other.addFloatProperty("hp", 10.0f);
    other.addFloatProperty("maxHp", 100.0f);
    for (const auto& [id, entry] : hero.abilityEntries) other.abilityEntries[id] = entry;
    SVAbilityButton* before = buttonOf(102);
    state.playerHeroes[{1, 1}] = &other;
    pane->refresh();
    EXPECT_EQ(pane->hero.get(), &other);
    EXPECT_EQ(pane->hpBar->target(), &other);
    EXPECT_NE(buttonOf(102), nullptr);
    EXPECT_NE(buttonOf(102), before);
    state.playerHeroes[{1, 1}] = &hero;
    pane->refresh();
}

TEST_F(UIUseAbilityTest, ItsLookDocumentSetsTheBandTheListAndTheGauges) {
    useDataFile("panes_battle", R"(<scenes name="panes_battle"><objects name="useAbility" type="uicomponent">
        <band type="sprite" h="100" a="0.25"/>
        <list type="list" share="0.5" buttonRight="25"/>
        <hp type="progressbar" color="255,0,0"/>
      </objects></scenes>)");
    learn(104, 40.0f);
    makePane()->refresh();
    EXPECT_FLOAT_EQ(pane->detailsBand->height, 100.0f);
    EXPECT_FLOAT_EQ(pane->detailsBand->alpha, 0.25f);
    EXPECT_FLOAT_EQ(pane->abilityList->height, pane->height * 0.5f);
    SVAbilityButton* button = buttonOf(104);
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->x, pane->abilityList->width - button->width - 25.0f);
    EXPECT_EQ(pane->hpBar->fill()->getColor(), 0xFF0000);
    // What the document leaves out keeps the built-in look.
    EXPECT_EQ(pane->mpBar->fill()->getColor(), 0x60757A);
    EXPECT_FLOAT_EQ(pane->detailsLine->height, 6.0f);
    EXPECT_FLOAT_EQ(pane->abilityList->spacing, 4.0f);
}

class UIUseAbilityLayoutTest : public UIUseAbilityTest {
protected:
    UIUseAbilityLayoutTest() {
        screenWidth = 1280;
        screenHeight = 720;
    }
    void SetUp() override {
        UIUseAbilityTest::SetUp();
        scaleBefore_ = safeAreaBounds().scale();
        stageBefore_ = {stageWidth(), stageHeight()};
        setStageSize(1280.0f, 720.0f);
        safeAreaBounds().setUIScale(2.25f);
        safeAreaBounds().applySafeArea();
    }
    void TearDown() override {
        UIUseAbilityTest::TearDown();
        setStageSize(stageBefore_.x, stageBefore_.y);
        safeAreaBounds().setUIScale(scaleBefore_);
        safeAreaBounds().applySafeArea();
    }
    float scaleBefore_ = 1.0f;
    Vector2 stageBefore_{0.0f, 0.0f};
};

TEST_F(UIUseAbilityLayoutTest, ThePaneIsLaidOutFromItsSize) {
    learn(104, 40.0f);
    makePane()->refresh();
    const float w = pane->width, h = pane->height;
    EXPECT_NEAR(w, 568.9f, 0.1f);
    EXPECT_FLOAT_EQ(h, 320.0f);
    EXPECT_FLOAT_EQ(pane->abilityList->x, 0.0f);
    EXPECT_FLOAT_EQ(pane->abilityList->y, 10.0f);
    EXPECT_FLOAT_EQ(pane->abilityList->width, w);
    EXPECT_FLOAT_EQ(pane->abilityList->height, 192.0f);
    EXPECT_FLOAT_EQ(pane->hpBar->x, 20.0f);
    EXPECT_FLOAT_EQ(pane->hpBar->y, 300.0f);
    EXPECT_FLOAT_EQ(pane->mpBar->x, 55.0f);
    EXPECT_FLOAT_EQ(pane->mpBar->y, 300.0f);
    EXPECT_FLOAT_EQ(pane->topStrip->x, 0.0f);
    EXPECT_FLOAT_EQ(pane->topStrip->y, h - pane->topStrip->height - 2.0f);
    EXPECT_FLOAT_EQ(pane->detailsBand->width, 999999.0f);
    EXPECT_FLOAT_EQ(pane->detailsBand->x, (w - 999999.0f) * 0.5f);
    EXPECT_FLOAT_EQ(pane->detailsBand->y, pane->topStrip->y - 130.0f - 30.0f);
    const float bandTop = pane->detailsBand->y + 130.0f;
    EXPECT_FLOAT_EQ(pane->titleText->x, 20.0f);
    EXPECT_FLOAT_EQ(pane->titleText->y, bandTop - pane->titleText->getTextHeight(false) * 0.5f + 2.0f);
    EXPECT_FLOAT_EQ(pane->detailsLine->x, -40.0f);
    EXPECT_FLOAT_EQ(pane->detailsLine->width, w * 0.6f + 60.0f);
    EXPECT_FLOAT_EQ(pane->detailsLine->y, pane->titleText->y - 6.0f - 4.0f);
    EXPECT_FLOAT_EQ(pane->descriptionText->x, 20.0f);
    EXPECT_FLOAT_EQ(pane->descriptionText->width, w - 200.0f);
    EXPECT_FLOAT_EQ(pane->descriptionText->y,
                    pane->detailsLine->y - pane->descriptionText->getTextHeight(false) - 8.0f);
    // The children in their drawing order.
    const std::vector<DisplayObject*> order{pane->topStrip,    pane->hpBar,       pane->mpBar,
                                            pane->detailsBand, pane->detailsLine, pane->titleText,
                                            pane->descriptionText, pane->abilityList};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(pane->getChildIndex(order[i]), int32_t(i)) << i;
    EXPECT_EQ(pane->getClassName(), "UIUseAbility");
}

}  // namespace
}  // namespace keld::testing
