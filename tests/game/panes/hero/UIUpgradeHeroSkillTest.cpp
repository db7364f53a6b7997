// The skill upgrade pane over a hero of type 0 and its 60 skills in three
// disciplines, on the kit's rig at 1280 x 720: tabs and counts, locked
// tiers, learning, the details lines, the reset with its confirmation
// answered here, the tutorial's gate, the list limits, free purchases, the
// network battle's refusal and a hero without skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIUpgradeHeroSkill.h"
#include "game/skills/SkillData.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVConfirmWindow.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

// The top layer's confirmation as the game opens it: an SVConfirmWindow on
// the controls whose "Yes" calls the answer.
class ConfirmingTopLayer : public test::RecordingTopLayer {
public:
    explicit ConfirmingTopLayer(UILayer2D* layer) : layer_(layer) {}
    Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) override {
        RecordingTopLayer::showConfirm(text, onConfirm, mode);
        auto* window = new SVConfirmWindow();
        layer_->addWindow(window);
        window->open(false, -1);
        window->setMessage(text);
        window->addEventListener(ConfirmWindow::CONFIRMED, onConfirm);
        last = window;
        return window;
    }
    SVConfirmWindow* last = nullptr;

private:
    UILayer2D* layer_;
};

class UIUpgradeHeroSkillTest : public GameWindowRig {
protected:
    static constexpr int kTutorialSteps = 64;

    void SetUp() override {
        GameWindowRig::SetUp();
        for (const char* frame : {"lock_icon", "arrow", "diamond_accent"}) addTexture(frame, 16, 16);
        setPaneServices(&services);
        top = std::make_unique<ConfirmingTopLayer>(controls);
        setTopLayerInterface(top.get());
        profile = new Profile;
        profile->bindTutorialFlags(kTutorialSteps);
        Profile::setSingleton(profile);
        completeTutorialStep(UIUpgradeHeroSkill::kResetTutorialStep, true);
        hero = std::make_unique<HeroData>(0, false);
        hero->skillPoints = 10;
        hero->level = 12;
        pane = new UIUpgradeHeroSkill();
        controls->addChild(pane);
        pane->setHero(hero.get());
    }
    void TearDown() override {
        pane->destroy(false);
        deleteDeferredObjects();
        hero.reset();
        Profile::setSingleton(nullptr);
        setTopLayerInterface(nullptr);
        setPaneServices(nullptr);
        GameWindowRig::TearDown();
    }

    std::vector<SkillData*> skillsOf(int32_t discipline, int32_t tier) {
        std::vector<SkillData*> found;
        for (SkillData* s : hero->skills) {
            if (s->discipline == discipline && s->tier == tier) found.push_back(s);
        }
        return found;
    }
    // The button of the skill in the shown discipline.
    ToggleButton* buttonOf(const SkillData* skill) {
        const auto& list = pane->skillsByClass.at(pane->selectedClass);
        const auto at = std::find(list.begin(), list.end(), skill);
        for (int32_t i = 0; i < pane->skillToggles.getToggleCount(); ++i) {
            ToggleButton* b = pane->skillToggles.getToggleAt(i);
            if (b->buttonId == int32_t(at - list.begin())) return b;
        }
        return nullptr;
    }
    void select(SkillData* skill) {
        ToggleButton* b = buttonOf(skill);
        ASSERT_NE(b, nullptr);
        pane->skillToggles.toggle(b, true);
        ASSERT_EQ(pane->selectedSkill, skill);
    }
    // The row (a Layout item of the skill list) holding the button.
    static Layout* rowOf(DisplayObject* button) { return dynamic_cast<Layout*>(button->parent); }
    // The row's "Requires …" text, or empty without one.
    static std::string lockText(Layout* row) {
        for (int32_t i = 0; i < row->getNumChildren(); ++i) {
            if (auto* text = dynamic_cast<TextField*>(row->getChildAt(i))) return text->getText();
        }
        return {};
    }
    static int countSprites(Layout* row) {
        int n = 0;
        for (int32_t i = 0; i < row->getNumChildren(); ++i) {
            auto* sprite = row->getChildAt(i);
            n += dynamic_cast<Sprite*>(sprite) && !dynamic_cast<ToggleButton*>(sprite) ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> found;
        for (const std::string& call : top->calls) {
            if (call.rfind("alert ", 0) == 0) found.push_back(call.substr(6));
        }
        return found;
    }
    std::vector<int32_t> skillLevels() const {
        std::vector<int32_t> levels;
        for (const SkillData* s : hero->skills) levels.push_back(s->level * 10 + s->unlocked);
        return levels;
    }
    // The bar's x in the details' content.
    static float barX(DisplayObject* line, DisplayObject* bar) { return line->x + bar->x; }

    test::TestCampaign campaignDouble;
    test::PaneServicesDouble services;
    std::unique_ptr<ConfirmingTopLayer> top;
    Profile* profile = nullptr;
    std::unique_ptr<HeroData> hero;
    UIUpgradeHeroSkill* pane = nullptr;
};

TEST_F(UIUpgradeHeroSkillTest, SetHeroMakesOneTabPerDisciplineTheLowestSelected) {
    ASSERT_EQ(pane->classTabs.getToggleCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(pane->classTabs.getToggleAt(i)->buttonId, i);
    EXPECT_EQ(pane->selectedClass, 0);
    EXPECT_EQ(pane->classTabs.getSelectedId(), 0);
    EXPECT_EQ(pane->skillsByClass.at(0).size(), 20u);
    // The counts show the points spent.
    ASSERT_EQ(pane->countLabels.size(), 3u);
    EXPECT_EQ(pane->countLabels.at(0)->getText(), "0");
    hero->disciplinePoints[1] = 7;
    pane->refresh();
    EXPECT_EQ(pane->countLabels.at(1)->getText(), "7");
    // The same hero again keeps the selection; the window's own class tab.
    pane->selectClass(2);
    pane->setHero(hero.get());
    EXPECT_EQ(pane->selectedClass, 2);
    pane->selectClass(7);
    EXPECT_EQ(pane->selectedClass, 2) << "no tab of that discipline";
}

TEST_F(UIUpgradeHeroSkillTest, RowsAboveTheTierAreLockedAndNameTheirRequirement) {
    hero->disciplinePoints[0] = 4;
    hero->addSkill(760, 0, 5);
    pane->setHero(nullptr);
    pane->setHero(hero.get());
    struct Case {
        int32_t tier;
        const char* text;
    };
    const Case cases[] = {{1, ""},
                          {2, "Requires 5+ skill points in this Discipline"},
                          {3, "Requires 15+ skill points in this Discipline"},
                          {4, "Requires 35+ skill points in this Discipline"},
                          {5, "Requires 50+ skill points in this Discipline"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        const auto skills = skillsOf(0, c.tier);
        ASSERT_FALSE(skills.empty());
        ToggleButton* b = buttonOf(skills.front());
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->alpha, c.tier == 1 ? 1.0f : 0.4f);
        Layout* row = rowOf(b);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(lockText(row), c.text);
        // The lock and the overlay.
        EXPECT_EQ(countSprites(row), c.tier == 1 ? 0 : 2);
    }
    EXPECT_EQ(pane->selectedSkill, skillsOf(0, 1).front()) << "the first open skill";
    EXPECT_GT(pane->lockOffset, 0.0f);
}

TEST_F(UIUpgradeHeroSkillTest, LearningIntoTheNextTierOpensItsRowAndKeepsTheSelection) {
    hero->disciplinePoints[0] = 4;
    pane->setHero(nullptr);
    pane->setHero(hero.get());
    SkillData* s = skillsOf(0, 1).back();
    ASSERT_EQ(s->getSkillPointCost(), 1);
    select(s);
    pane->upgradeSkill(nullptr);
    EXPECT_EQ(hero->getDisciplineTier(0), 2);
    EXPECT_EQ(hero->skillPoints, 9);
    EXPECT_EQ(pane->selectedSkill, s);
    EXPECT_EQ(pane->skillToggles.getSelectedToggle(), buttonOf(s));
    Layout* tier2 = rowOf(buttonOf(skillsOf(0, 2).front()));
    EXPECT_EQ(lockText(tier2), "");
    EXPECT_EQ(countSprites(tier2), 0);
    EXPECT_FLOAT_EQ(buttonOf(skillsOf(0, 2).front())->alpha, 1.0f);
    EXPECT_NE(std::find(sounds.calls.begin(), sounds.calls.end(), "play upgrade_skills.wav"), sounds.calls.end());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(UIUpgradeHeroSkillTest, RefusedLearningsAlertAndChangeNothing) {
    SkillData* s = skillsOf(0, 1).front();
    select(s);
    struct Case {
        const char* name;
        int32_t points;
        int32_t level;
        int32_t unlocked;
        const char* alert;
    };
    const Case cases[] = {{"no points", 0, 1, 0, "Not enough skill points!"},
                          {"at its cap", 10, s->maxLevel, 1, "This skill can't be upgraded anymore!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        top->calls.clear();
        hero->skillPoints = c.points;
        s->level = c.level;
        s->unlocked = c.unlocked;
        const auto levels = skillLevels();
        const auto spent = hero->disciplinePoints;
        pane->upgradeSkill(nullptr);
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
        EXPECT_EQ(skillLevels(), levels);
        EXPECT_EQ(hero->disciplinePoints, spent);
        EXPECT_EQ(hero->skillPoints, c.points);
    }
}

TEST_F(UIUpgradeHeroSkillTest, ASkillOneBelowItsCapReadsMaxedOnceLearned) {
    SkillData* s = nullptr;
    for (SkillData* candidate : skillsOf(0, 1)) {
        if (candidate->maxLevel >= 2) s = candidate;
    }
    ASSERT_NE(s, nullptr);
    s->unlocked = 1;
    s->level = s->maxLevel - 1;
    s->setUpData();
    select(s);
    EXPECT_NE(pane->nextLevelText->getText(), "");
    pane->upgradeSkill(nullptr);
    EXPECT_EQ(s->level, s->maxLevel);
    EXPECT_EQ(pane->nextLevelText->getText(), "");
    EXPECT_EQ(pane->nextDescriptionText->getText(), "");
    EXPECT_FLOAT_EQ(pane->arrow->alpha, 0.0f);
    EXPECT_EQ(pane->upgradeButton->getText(), "Maxed");
    EXPECT_FLOAT_EQ(pane->upgradeButton->alpha, 0.5f);
    EXPECT_FALSE(pane->upgradeButton->isInputEnabled());
}

TEST_F(UIUpgradeHeroSkillTest, TheDetailsShowBothLevelsWithTheBarsAtOneX) {
    SkillData* s = nullptr;
    for (SkillData* candidate : skillsOf(0, 1)) {
        if (candidate->maxLevel >= 3) s = candidate;
    }
    ASSERT_NE(s, nullptr);
    s->unlocked = 1;
    s->level = 2;
    s->setUpData();
    select(s);
    EXPECT_EQ(pane->title->getText(), s->name);
    EXPECT_EQ(pane->levelText->getText(), "Level 2");
    EXPECT_EQ(pane->separator->getText(), "|");
    EXPECT_EQ(pane->descriptionText->getText(), s->description);
    EXPECT_EQ(pane->nextLevelText->getText(), "Level 3");
    EXPECT_EQ(pane->nextDescriptionText->getText(), s->getDescription());
    EXPECT_EQ(pane->nextDescriptionText->getColor(), 0x7FA67C);
    EXPECT_FLOAT_EQ(pane->lockIcon->alpha, 0.0f);
    EXPECT_FLOAT_EQ(pane->arrow->alpha, 1.0f);
    EXPECT_NEAR(barX(pane->currentLine, pane->separator), barX(pane->nextLine, pane->nextSeparator), 0.01f);
    EXPECT_FLOAT_EQ(pane->upgradeButton->alpha, 1.0f);
    EXPECT_TRUE(pane->upgradeButton->isInputEnabled());
    EXPECT_FLOAT_EQ(pane->accents->alpha, 1.0f);
}

TEST_F(UIUpgradeHeroSkillTest, TheBarsLineUpWhenTheNextLevelIsWider) {
    // Past the table's levels: only the numbers' widths matter here.
    SkillData* s = skillsOf(0, 1).front();
    s->unlocked = 1;
    s->level = 9;
    s->maxLevel = 20;
    select(s);
    pane->refresh();
    ASSERT_EQ(pane->nextLevelText->getText(), "Level 10");
    const float wider = pane->nextLevelText->getTextWidth(false) - pane->levelText->getTextWidth(false);
    ASSERT_GT(wider, 0.0f);
    EXPECT_NEAR(pane->alignmentOffset, pane->arrow->width + 3.0f + wider, 0.01f);
    EXPECT_NEAR(barX(pane->currentLine, pane->separator), barX(pane->nextLine, pane->nextSeparator), 0.01f);
    // At the cap there is no second line to line up with.
    s->level = 20;
    pane->refresh();
    EXPECT_FLOAT_EQ(pane->alignmentOffset, 0.0f);
}

TEST_F(UIUpgradeHeroSkillTest, SkillButtonsAreTintedByTheirLearnedState) {
    SkillData* learned = skillsOf(0, 1).front();
    SkillData* unlearned = skillsOf(0, 1).back();
    learned->unlocked = 1;
    pane->selectClass(1);
    pane->selectClass(0);
    struct Case {
        SkillData* skill;
        int32_t off;
    };
    for (const Case c : {Case{learned, 0xCCCCCC}, Case{unlearned, 0x000000}}) {
        SCOPED_TRACE(c.skill->name);
        ToggleButton* b = buttonOf(c.skill);
        EXPECT_EQ(b->onColor, 0xFFFFFF);
        EXPECT_EQ(b->offColor, c.off);
        DisplayObject* icon = b->getChildById(Button::kIconId);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getColor(), c.skill->color);
    }
}

TEST_F(UIUpgradeHeroSkillTest, ASkillNotLearnedShowsTheLockAndAboveTheTierNoUpgrade) {
    struct Case {
        int32_t tier;
        float upgradeAlpha;
    };
    for (const Case c : {Case{1, 1.0f}, Case{2, 0.0f}}) {
        SCOPED_TRACE(c.tier);
        select(skillsOf(0, c.tier).front());
        EXPECT_FLOAT_EQ(pane->lockIcon->alpha, 1.0f);
        EXPECT_EQ(pane->levelText->getText(), "");
        EXPECT_FLOAT_EQ(pane->upgradeButton->alpha, c.upgradeAlpha);
        EXPECT_EQ(pane->upgradeButton->isInputEnabled(), c.upgradeAlpha >= 1.0f);
        EXPECT_FLOAT_EQ(pane->accents->alpha, c.upgradeAlpha > 0.0f ? 1.0f : 0.0f);
    }
}

TEST_F(UIUpgradeHeroSkillTest, TheResetIsPricedByLevelOrFreeAndConfirmedOnYes) {
    struct Case {
        int32_t level;
        int32_t freeResets;
        int64_t price;
    };
    for (const Case c : {Case{12, 0, 12}, Case{45, 0, 30}, Case{12, 1, 0}}) {
        SCOPED_TRACE(c.level * 10 + c.freeResets);
        hero->level = c.level;
        hero->numFreeStatResets = c.freeResets;
        setCrystals(100);
        SkillData* s = skillsOf(0, 1).front();
        select(s);
        pane->upgradeSkill(nullptr);
        ASSERT_EQ(s->unlocked, 1);
        pane->requestReset(nullptr);
        ASSERT_NE(top->last, nullptr);
        auto* yes = dynamic_cast<SVButton*>(top->last->getConfirmButton());
        ASSERT_NE(yes, nullptr);
        if (c.freeResets > 0) {
            EXPECT_EQ(yes->getText(), "FREE");
        } else {
            EXPECT_EQ(pane->price.getAmount("crystals"), c.price);
        }
        top->last->confirm();
        EXPECT_EQ(GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET), 100 - c.price);
        EXPECT_EQ(hero->numFreeStatResets, 0);
        EXPECT_EQ(s->unlocked, 0);
        EXPECT_EQ(hero->skillPoints, 10);
        EXPECT_TRUE(hero->disciplinePoints.empty() || hero->disciplinePoints[0] == 0);
        EXPECT_EQ(pane->skillToggles.getToggleCount(), 20) << "the rows rebuilt";
    }
}

TEST_F(UIUpgradeHeroSkillTest, AResetOutOfReachTellsThePriceAndKeepsTheSkills) {
    setCrystals(5);
    SkillData* s = skillsOf(0, 1).front();
    select(s);
    pane->upgradeSkill(nullptr);
    const auto levels = skillLevels();
    pane->requestReset(nullptr);
    pane->confirmReset(nullptr);
    ASSERT_EQ(state.cantAfford.size(), 1u);
    EXPECT_EQ(state.cantAfford[0], &pane->price);
    EXPECT_EQ(state.cantAfford[0]->getAmount("crystals"), 12);
    EXPECT_EQ(skillLevels(), levels);
    EXPECT_EQ(GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET), 5);
}

TEST_F(UIUpgradeHeroSkillTest, ResetHidesUntilItsTutorialStep) {
    EXPECT_FLOAT_EQ(pane->resetButton->alpha, 1.0f);
    Profile::setSingleton(nullptr);
    profile = new Profile;
    profile->bindTutorialFlags(kTutorialSteps);
    Profile::setSingleton(profile);
    pane->refresh();
    EXPECT_FLOAT_EQ(pane->resetButton->alpha, 0.0f);
}

TEST_F(UIUpgradeHeroSkillTest, TheListsStopAtTheirHeights) {
    // Six disciplines of tabs, and a discipline of six tiers.
    for (int32_t d = 3; d < 6; ++d) hero->addSkill(760, d, 1);
    hero->addSkill(761, 0, 5);
    hero->addSkill(762, 0, 6);
    pane->setHero(nullptr);
    pane->setHero(hero.get());
    EXPECT_FLOAT_EQ(pane->classList->height, UIUpgradeHeroSkill::kMaxClassListHeight);
    EXPECT_FLOAT_EQ(pane->skillList->height, UIUpgradeHeroSkill::kMaxSkillListHeight);
    // Three tabs and four rows fit.
    HeroData small(0, false);
    pane->setHero(&small);
    EXPECT_LT(pane->classList->height, UIUpgradeHeroSkill::kMaxClassListHeight);
    EXPECT_LT(pane->skillList->height, UIUpgradeHeroSkill::kMaxSkillListHeight);
    pane->setHero(nullptr);
}

TEST_F(UIUpgradeHeroSkillTest, FreePurchasesOpenEveryRowAndKeepThePoints) {
    state.freePurchase = true;
    pane->setHero(nullptr);
    pane->setHero(hero.get());
    for (int32_t t = 1; t <= 4; ++t) {
        SCOPED_TRACE(t);
        ToggleButton* b = buttonOf(skillsOf(0, t).front());
        EXPECT_FLOAT_EQ(b->alpha, 1.0f);
        EXPECT_EQ(lockText(rowOf(b)), "");
    }
    hero->skillPoints = 0;
    SkillData* s = skillsOf(0, 4).front();
    select(s);
    pane->upgradeSkill(nullptr);
    EXPECT_EQ(s->unlocked, 1);
    EXPECT_EQ(hero->skillPoints, 0);
}

TEST_F(UIUpgradeHeroSkillTest, ANetworkBattleRefusesLearningAndResetting) {
    setCrystals(100);
    select(skillsOf(0, 1).front());
    state.networkBattle = true;
    const auto levels = skillLevels();
    using Step = void (UIUpgradeHeroSkill::*)(Event*);
    for (Step step : {Step(&UIUpgradeHeroSkill::upgradeSkill), Step(&UIUpgradeHeroSkill::requestReset),
                      Step(&UIUpgradeHeroSkill::confirmReset)}) {
        top->calls.clear();
        (pane->*step)(nullptr);
        EXPECT_EQ(alerts(), std::vector<std::string>{"This can't be changed during an online battle!"});
    }
    EXPECT_EQ(top->last, nullptr) << "no confirmation opened";
    EXPECT_EQ(skillLevels(), levels);
    EXPECT_EQ(hero->skillPoints, 10);
    EXPECT_TRUE(hero->disciplinePoints.empty());
    EXPECT_EQ(GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET), 100);
}

TEST_F(UIUpgradeHeroSkillTest, AtTheWideScreenTheButtonIsCentredAndTheRowsScaled) {
    EXPECT_NEAR(pane->width, 568.9f, 0.05f);
    EXPECT_NEAR(pane->upgradeButton->x, 284.4f, 0.05f);
    EXPECT_NEAR(pane->skillList->scaleX, 0.9697f, 0.0001f);
    EXPECT_NEAR(pane->upgradeButton->y, pane->upgradeButton->height * 0.5f - 1.0f, 0.001f);
    EXPECT_FLOAT_EQ(pane->band->y, pane->upgradeButton->y);
    EXPECT_FLOAT_EQ(pane->classList->x, pane->skillList->x - pane->classList->width - 5.0f);
    EXPECT_EQ(services.rowWidthAsked, 1) << "the details' background spans the HUD row";
}

TEST_F(UIUpgradeHeroSkillTest, AHeroWithoutSkillsGivesNoTabsAndNoRows) {
    HeroData none(50, false);
    ASSERT_TRUE(none.skills.empty());
    pane->setHero(&none);
    EXPECT_EQ(pane->classTabs.getToggleCount(), 0);
    EXPECT_EQ(pane->skillToggles.getToggleCount(), 0);
    EXPECT_EQ(pane->skillList->getItemCount(), 0);
    EXPECT_EQ(pane->selectedSkill, nullptr);
    EXPECT_FLOAT_EQ(pane->upgradeButton->alpha, 0.5f);
    pane->upgradeSkill(nullptr);
    EXPECT_TRUE(alerts().empty());
    pane->setHero(nullptr);
}

}  // namespace
}  // namespace keld::testing
