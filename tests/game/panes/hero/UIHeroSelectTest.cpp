// The hero selection pane on stand-in bodies: the strip's cards and page
// dots between battles, in a battle and in replace mode; the Select button's
// label by situation; selecting, recruiting and replacing with their prices,
// confirmations and refusals; renaming; the Skills button's colour; the
// saved index out of the roster; paging.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/files/PngCodec.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/currency/GameCurrency.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/state/BattleRewards.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/PendingRecruit.h"
#include "game/panes/common/UIScrollButtons.h"
#include "game/panes/hero/UIHeroSelect.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVXpBar.h"
#include "support/GameDoubles.h"
#include "support/PlayerScope.h"
#include "support/ApplicationEventCounter.h"
#include "support/ServiceDoubles.h"
#include "support/UiTestSupport.h"
#include "tests/support/CombatHarness.h"

namespace keld {
namespace {
namespace hero_select_cases {

int64_t paneClock() { return 9000; }

class UIHeroSelectTest : public ::testing::Test {
protected:
    UIHeroSelectTest() {
        setEquipmentClock(&paneClock);
        seedLocalRandom(43);
        for (const char* style : {"bigHeader", "subHeader", "description", "bigButton", "bigButtonDim", "button",
                                  "crystalCurrencyBig", "bigDescription", "statPaneHeader", "smallDescription"}) {
            registerTextStyle(style, "Arial.ttf", 8, 0xFFFFFF, 2, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        for (const char* frame : {"dot", "dot3"}) addTexture(frame);
        // The player's side is good unless a test says otherwise.
        h.state.local = 2;
        h.state.inBattle = false;
        setPaneServices(&services);
        pendingRecruitType() = kNoPendingRecruit;
        // The new profile's first hero and gear: each test sets its own roster.
        clearRoster();
    }
    ~UIHeroSelectTest() override {
        if (pane) pane->destroy();
        deleteDeferredObjects();
        clearRoster();
        pendingRecruitType() = kNoPendingRecruit;
        setPaneServices(nullptr);
        setEquipmentClock(nullptr);
        for (const std::string& name : textures) TextureData::dropPersistence(name);
    }
    // A 2 x 2 texture of the name, so that sprites keep the name.
    void addTexture(const std::string& name) {
        const uint8_t pixels[12] = {};
        pictures.push_back(encodePng(pixels, 2, 2, false));
        TextureData::loadWithOptions(name, pictures.back().data(), int64_t(pictures.back().size()), 0, 0, 0);
        textures.push_back(name);
    }
    static void clearRoster() {
        for (Equipment* item : gameGlobals().inventory) {
            if (item) item->destroy();
        }
        gameGlobals().inventory.clear();
        for (HeroData* r : gameGlobals().heroList) r->destroy();
        gameGlobals().heroList.clear();
        deleteDeferredObjects();
    }
    void closePane() {
        pane->destroy();
        pane = nullptr;
        deleteDeferredObjects();
    }
    // Light heroes of type 0, numbered as the roster numbers them.
    void addHeroes(int count) {
        for (int i = 0; i < count; ++i) {
            auto* hero = new HeroData(0, true);
            hero->name = "Hero" + std::to_string(i);
            gameGlobals().heroList.push_back(hero);
            hero->heroId = int32_t(gameGlobals().heroList.size());
        }
    }
    HeroData* heroAt(int i) { return gameGlobals().heroList[size_t(i)]; }
    UIHeroSelect* open() {
        pane = new UIHeroSelect(480.0f, 320.0f);
        return pane;
    }
    void page(int32_t index) {
        DataEvent paged(List::PAGED);
        paged.setInt("index", index);
        pane->onListSnapped(&paged);
    }
    void pressSelect() {
        Event click(Button::CLICKED, pane->selectButton, nullptr);
        pane->onSelectClicked(&click);
    }
    void answerYes() {
        ASSERT_TRUE(top.confirmed);
        auto answer = std::move(top.confirmed);
        // The window's confirmation event.
        Event confirmed(5600, nullptr, nullptr);
        answer->call(&confirmed);
    }
    void rename(const std::string& typed) {
        DataEvent entered(InputTextFieldWindow::TEXT_ACCEPTED);
        entered.setString("text", typed);
        pane->onRenameEntered(&entered);
    }
    std::string selectLabel() const {
        TextField* label = pane->selectButton->label();
        return label ? label->getText() : std::string();
    }
    std::string selectStyle() const {
        TextField* label = pane->selectButton->label();
        return label ? label->styleName : std::string();
    }
    std::vector<std::string> dotFrames() const {
        std::vector<std::string> frames;
        for (int32_t i = 0; i < pane->dotRow->getNumChildren(); ++i) {
            DisplayObject* face = pane->dotRow->getChildAt(i)->getChildById(Button::kBackgroundId);
            frames.push_back(face ? face->getTextureName() : std::string());
        }
        return frames;
    }
    std::vector<int32_t> litDots() {
        std::vector<int32_t> lit;
        for (int32_t i = 0; i < pane->dotGroup.getToggleCount(); ++i) {
            if (pane->dotGroup.getToggleAt(i)->isOn()) lit.push_back(i);
        }
        return lit;
    }
    int plays(const std::string& name) const {
        int n = 0;
        for (const std::string& call : sounds.calls) n += call == "play " + name ? 1 : 0;
        return n;
    }
    static InputTextFieldWindow* findPrompt(DisplayObject* root) {
        if (auto* found = dynamic_cast<InputTextFieldWindow*>(root)) return found;
        for (int32_t i = 0; i < root->getNumChildren(); ++i) {
            if (InputTextFieldWindow* found = findPrompt(root->getChildAt(i))) return found;
        }
        return nullptr;
    }
    static int64_t crystals() { return GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET); }
    static void setCrystals(int64_t amount) {
        GameCurrency::setAmount("crystals", amount, GameCurrency::CURRENT_WALLET);
    }

    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> textures;
    test::CombatHarness h{2380};
    int writes = 0;
    test::PlayerScope scope{"ann", std::make_unique<test::CountingSaveIO>(&writes)};
    testing::UiSoundRecorder sounds;
    test::AnsweringTopLayer top;
    test::PaneServicesDouble services;
    UIHeroSelect* pane = nullptr;
};

TEST_F(UIHeroSelectTest, TheStripHoldsTheHeroesAndThreeRecruitsUpToTenHeroes) {
    struct Case {
        int heroes;
        bool builtInBattle;
        int cards;
        int recruitDots;
    };
    for (const Case& c : {Case{9, false, 12, 3}, Case{11, false, 11, 0}, Case{4, true, 4, 0}}) {
        SCOPED_TRACE(c.heroes);
        addHeroes(c.heroes);
        h.state.inBattle = c.builtInBattle;
        open();
        EXPECT_EQ(pane->cardList->getItemCount(), c.cards);
        EXPECT_EQ(int(pane->cardViewers.size()), c.cards);
        const std::vector<std::string> frames = dotFrames();
        ASSERT_EQ(int(frames.size()), c.cards);
        for (int i = 0; i < c.cards; ++i) {
            EXPECT_EQ(frames[size_t(i)], i >= c.cards - c.recruitDots ? "dot3" : "dot") << i;
        }
        // A pane built in a battle offers no recruits after it either.
        h.state.inBattle = false;
        pane->refresh();
        EXPECT_EQ(pane->cardList->getItemCount(), c.cards);
        closePane();
        clearRoster();
    }
}

TEST_F(UIHeroSelectTest, TheRecruitCardsFollowTheSide) {
    struct Case {
        int32_t team;
        std::vector<std::string> names;
        int32_t firstType;
    };
    for (const Case& c : {Case{2, {"Human", "Dwarf", "Elf"}, 0}, Case{1, {"Skeleton", "Goblin", "Mummy"}, 100}}) {
        SCOPED_TRACE(c.team);
        h.state.local = c.team;
        addHeroes(1);
        open();
        for (int i = 0; i < 3; ++i) {
            page(1 + i);
            EXPECT_EQ(pane->nameHeader->getText(), c.names[size_t(i)]);
            EXPECT_EQ(pane->getCurrentHeroData()->type, c.firstType + i);
            EXPECT_EQ(pane->subHeader->getText(), "");
            EXPECT_FLOAT_EQ(pane->xpBar->alpha, 0.0f);
            EXPECT_FLOAT_EQ(pane->skillsButton->alpha, 0.0f);
        }
        closePane();
        clearRoster();
    }
}

TEST_F(UIHeroSelectTest, TheSelectButtonSaysWhatItWouldDo) {
    struct Case {
        const char* what;
        bool inBattle;
        int index;
        int selected;
        bool killed;
        float battleTime;
        int recovery;
        const char* label;
        const char* style;
        bool input;
        bool red;
    };
    const Case cases[] = {
        {"selected, no battle", false, 1, 1, false, 0.0f, 0, "Selected", "bigButtonDim", false, false},
        {"other, no battle", false, 0, 1, false, 0.0f, 0, "Select", "bigButton", true, false},
        {"killed", true, 0, 1, true, 0.0f, 0, "Dead", "bigButtonDim", false, true},
        {"fighting", true, 0, 1, false, 3.0f, 0, "In Battle", "bigButtonDim", false, true},
        {"recovering", true, 0, 1, false, 0.0f, 2, "Recovering", "bigButtonDim", false, true},
        {"selected, battle", true, 1, 1, false, 0.0f, 0, "Selected", "bigButtonDim", false, false},
        {"other, battle", true, 0, 1, false, 0.0f, 0, "Continue", "bigButton", true, false},
    };
    addHeroes(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.state.inBattle = c.inBattle;
        gameGlobals().selectedHeroIndex = c.selected;
        HeroData* hero = heroAt(c.index);
        h.battle.fallenHeroes.clear();
        if (c.killed) h.battle.fallenHeroes.insert(hero->heroId);
        hero->battleTime = c.battleTime;
        hero->recoveryTime = 0;
        if (c.recovery > 0) hero->startRecovery();
        open();
        page(c.index);
        EXPECT_EQ(selectLabel(), c.label);
        EXPECT_EQ(selectStyle(), c.style);
        EXPECT_EQ(pane->selectButton->isInputEnabled(), c.input);
        EXPECT_EQ(pane->selectButton->colorStyle, c.red ? SVButton::kRed : SVButton::kGreen);
        EXPECT_FLOAT_EQ(pane->recoveryRow->alpha, c.recovery > 0 ? 1.0f : 0.0f);
        // In a battle Skills and Equipment are hidden.
        EXPECT_FLOAT_EQ(pane->skillsButton->alpha, c.inBattle ? 0.0f : 1.0f);
        closePane();
    }
}

TEST_F(UIHeroSelectTest, SelectingAnotherHeroStoresItsIndexAndTellsTheGame) {
    addHeroes(3);
    heroAt(2)->selectVoices = {"voice_a.wav", "voice_b.wav"};
    gameGlobals().selectedHeroIndex = 0;
    test::ApplicationEventCounter selected(ApplicationEventIds::HERO_SELECTED);
    open();
    page(2);
    EXPECT_EQ(selectLabel(), "Select");
    pressSelect();
    EXPECT_EQ(gameGlobals().selectedHeroIndex, 2);
    EXPECT_EQ(selected.count, 1);
    EXPECT_EQ(plays("voice_a.wav") + plays("voice_b.wav"), 1);
    EXPECT_EQ(selectLabel(), "Selected");
}

TEST_F(UIHeroSelectTest, RecruitingTheTenthHeroSpendsTenCrystalsAndAsksForAName) {
    addHeroes(9);
    setCrystals(10);
    auto* layer = new UILayer2D();
    KeldApplication::current()->setTopLayer(layer);
    test::ApplicationEventCounter changed(ApplicationEventIds::RAZURE_CHANGED);
    open();
    page(11);
    EXPECT_EQ(pane->nameHeader->getText(), "Elf");
    HeroData* recruit = pane->getCurrentHeroData();
    ASSERT_NE(recruit, nullptr);
    EXPECT_EQ(recruit->type, 2);
    pressSelect();
    EXPECT_TRUE(top.saw("confirm Are you sure you want to recruit Elf hero?"));
    answerYes();
    EXPECT_EQ(crystals(), 0);
    ASSERT_EQ(gameGlobals().heroList.size(), 10u);
    EXPECT_EQ(gameGlobals().heroList.back(), recruit);
    EXPECT_EQ(pane->currentIndex, 9);
    EXPECT_EQ(pane->getCurrentHeroData(), recruit);
    // The roster owns the recruit; the next rebuild made a fresh one.
    EXPECT_NE(pane->recruitTemplates.at(2), recruit);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(plays(UIHeroSelect::kRecruitSound), 1);
    // Ten heroes: the recruit cards stay, so the strip is 13 long.
    EXPECT_EQ(pane->cardList->getItemCount(), 13);
    // The name prompt, at most 12 characters, starting from the given name.
    InputTextFieldWindow* prompt = findPrompt(layer);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->getTitleField(), nullptr);
    EXPECT_EQ(prompt->getTitleField()->getText(), "Rename " + recruit->name + " to...");
    EXPECT_EQ(prompt->maxLength, 12);
    EXPECT_EQ(prompt->initialText, recruit->name);
    KeldApplication::current()->setTopLayer(nullptr);
    layer->destroy();
}

TEST_F(UIHeroSelectTest, ARecruitWithoutTheCrystalsChangesNothing) {
    addHeroes(9);
    // Too poor to be asked.
    setCrystals(9);
    open();
    page(10);
    pressSelect();
    EXPECT_EQ(h.state.cantAfford.size(), 1u);
    EXPECT_FALSE(top.confirmed);
    // The wallet emptied while the question was up.
    setCrystals(10);
    pressSelect();
    setCrystals(5);
    answerYes();
    EXPECT_EQ(h.state.cantAfford.size(), 2u);
    EXPECT_EQ(gameGlobals().heroList.size(), 9u);
    EXPECT_EQ(crystals(), 5);
    EXPECT_EQ(pane->currentIndex, 10);
    EXPECT_EQ(pane->recruitTemplates.count(1), 1u);
}

TEST_F(UIHeroSelectTest, AFullRosterTurnsARecruitIntoAReplacement) {
    addHeroes(10);
    heroAt(9)->name = "Bo";
    const int32_t oldId = heroAt(9)->heroId;
    setCrystals(25);
    open();
    EXPECT_EQ(pane->cardList->getItemCount(), 13);
    page(11);
    pressSelect();
    EXPECT_EQ(plays(UIHeroSelect::kRecruitSound), 1);
    EXPECT_TRUE(top.saw(std::string("alert ") + UIHeroSelect::kFullRosterText));
    EXPECT_EQ(pendingRecruitType(), 1);
    EXPECT_EQ(pane->cardList->getItemCount(), 10);
    EXPECT_EQ(pane->currentIndex, 9);
    EXPECT_EQ(selectLabel(), "Delete");
    EXPECT_EQ(pane->selectButton->colorStyle, SVButton::kRed);
    HeroData* recruit = pane->recruitTemplates.at(1);
    pressSelect();
    EXPECT_TRUE(top.saw("confirm Are you sure you want to replace Bo with a new Dwarf hero?"));
    answerYes();
    EXPECT_EQ(crystals(), 15);
    EXPECT_EQ(pendingRecruitType(), kNoPendingRecruit);
    ASSERT_EQ(gameGlobals().heroList.size(), 10u);
    EXPECT_EQ(heroAt(9), recruit);
    EXPECT_EQ(recruit->heroId, oldId);
    EXPECT_EQ(pane->currentIndex, 9);
    EXPECT_EQ(pane->getCurrentHeroData(), recruit);
    EXPECT_EQ(pane->cardList->getItemCount(), 13);
}

TEST_F(UIHeroSelectTest, AReplacementTheWalletNoLongerCoversKeepsTheRoster) {
    addHeroes(10);
    setCrystals(10);
    open();
    page(12);
    pressSelect();
    pressSelect();
    setCrystals(3);
    HeroData* old = heroAt(9);
    answerYes();
    EXPECT_EQ(h.state.cantAfford.size(), 1u);
    EXPECT_EQ(heroAt(9), old);
    EXPECT_EQ(pendingRecruitType(), 2);
    EXPECT_EQ(crystals(), 3);
}

TEST_F(UIHeroSelectTest, TheSkillsButtonPulsesOnlyWithPointsToSpend) {
    addHeroes(2);
    heroAt(0)->skillPoints = 1;
    heroAt(1)->skillPoints = 0;
    open();
    EXPECT_EQ(pane->skillsButton->colorStyle, SVButton::kGreen);
    EXPECT_TRUE(pane->skillsButton->pulsing);
    page(1);
    EXPECT_EQ(pane->skillsButton->colorStyle, SVButton::kBlue);
    EXPECT_FALSE(pane->skillsButton->pulsing);
    // A pulse started by hand stays while the colour does not change.
    pane->skillsButton->setPulsing(true);
    pane->refresh();
    EXPECT_TRUE(pane->skillsButton->pulsing);
}

TEST_F(UIHeroSelectTest, AHeroAtTheLevelCapShowsNoExperienceBar) {
    addHeroes(2);
    heroAt(1)->level = heroAt(1)->maxLevel;
    open();
    EXPECT_FLOAT_EQ(pane->xpBar->alpha, 1.0f);
    page(1);
    EXPECT_FLOAT_EQ(pane->xpBar->alpha, 0.0f);
}

TEST_F(UIHeroSelectTest, AnEnteredNameIsMadeSafeAndCutToTwelveCharacters) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    std::string asa;
    for (int i = 0; i < 5; ++i) asa += "\xC3\x85sa";
    const Case cases[] = {
        {"[{gem}]Bo", "({gem})Bo"},
        // The brackets' replacements count: still 12 characters.
        {"[{crystal}]Bo", "({crystal})B"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKL"},
        {asa, "\xC3\x85sa\xC3\x85sa\xC3\x85sa\xC3\x85sa"},
        {"Bo", "Bo"},
    };
    addHeroes(1);
    open();
    for (const Case& c : cases) {
        rename(c.typed);
        EXPECT_EQ(heroAt(0)->name, c.stored);
        EXPECT_EQ(pane->nameHeader->getText(), c.stored);
    }
}

TEST_F(UIHeroSelectTest, RenamingAHeroButTheFirstPointsAtSelectOnce) {
    addHeroes(3);
    open();
    rename("Ann");
    EXPECT_TRUE(h.hud.hints.empty());
    page(2);
    rename("Bea");
    EXPECT_EQ(h.hud.hints, std::vector<int32_t>{UIHeroSelect::kSelectHintStep});
    rename("Cid");
    EXPECT_EQ(h.hud.hints.size(), 1u);
}

TEST_F(UIHeroSelectTest, ASavedIndexOffTheRosterShowsTheLastHero) {
    struct Case {
        int32_t saved;
        int32_t shown;
    };
    addHeroes(3);
    for (const Case& c : {Case{14, 2}, Case{-4, 0}, Case{1, 1}}) {
        gameGlobals().selectedHeroIndex = c.saved;
        open();
        EXPECT_EQ(pane->currentIndex, c.shown) << c.saved;
        EXPECT_EQ(pane->getCurrentHeroData(), heroAt(c.shown));
        closePane();
    }
}

TEST_F(UIHeroSelectTest, PagingMovesTheIndexAndLightsOnlyItsDot) {
    addHeroes(3);
    open();
    EXPECT_EQ(litDots(), std::vector<int32_t>{0});
    page(2);
    EXPECT_EQ(pane->currentIndex, 2);
    EXPECT_EQ(litDots(), std::vector<int32_t>{2});
    // The pad's RB pages through the same event.
    pane->cardList->pagingEnabled = true;
    pane->scrollButtons->scrollNext(nullptr);
    EXPECT_EQ(pane->currentIndex, 3);
    EXPECT_EQ(litDots(), std::vector<int32_t>{3});
    // An index off the strip is ignored.
    page(40);
    EXPECT_EQ(pane->currentIndex, 3);
}

TEST_F(UIHeroSelectTest, SkillsAndEquipmentOpenTheCardsHero) {
    addHeroes(2);
    open();
    page(1);
    pane->onSkillsClicked(nullptr);
    pane->onEquipmentClicked(nullptr);
    EXPECT_EQ(services.skillWindows, std::vector<HeroData*>{heroAt(1)});
    ASSERT_EQ(services.equipWindows.size(), 1u);
    EXPECT_EQ(services.equipWindows[0], pane->cardModels.at(1));
    // The window's close rebuilds the strip on the same card.
    applicationEvents().dispatchEvent(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED);
    EXPECT_FALSE(pane->listeningForEditWindow);
    EXPECT_EQ(pane->currentIndex, 1);
    EXPECT_EQ(pane->cardList->getItemCount(), 5);
}

TEST_F(UIHeroSelectTest, AHeroThatMustBeEquippedGetsItsEquipmentWindow) {
    addHeroes(3);
    gameGlobals().heroPreselection = heroAt(2);
    open();
    pane->equipRequiredHero();
    ASSERT_EQ(services.equipWindows.size(), 1u);
    EXPECT_EQ(services.equipWindows[0], pane->cardModels.at(2));
    applicationEvents().dispatchEvent(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED);
    EXPECT_EQ(gameGlobals().heroPreselection, nullptr);
    // Nothing without a hero to equip.
    pane->equipRequiredHero();
    EXPECT_EQ(services.equipWindows.size(), 1u);
}

TEST_F(UIHeroSelectTest, ThirteenPreviewsDrawNothingSynchronisedAndJoinNoTeam) {
    addHeroes(10);
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { open(); }), 0);
    ASSERT_EQ(pane->cardModels.size(), 13u);
    for (const auto& [index, model] : pane->cardModels) {
        ASSERT_NE(model, nullptr) << index;
        EXPECT_EQ(model->team, Game3DModel::NO_TEAM) << index;
    }
}

TEST_F(UIHeroSelectTest, ARecoveringHeroInABattlePointsAtTheDaysOnce) {
    addHeroes(2);
    h.state.inBattle = true;
    heroAt(1)->startRecovery();
    const int32_t days = heroAt(1)->getRecoveryDaysLeft();
    ASSERT_GT(days, 0);
    open();
    page(1);
    EXPECT_EQ(pane->recoveryText->getText(), std::to_string(days));
    page(0);
    page(1);
    EXPECT_EQ(h.hud.hints, std::vector<int32_t>{UIHeroSelect::kRecoveryStep});
}

TEST_F(UIHeroSelectTest, TheThirdRaceTellsOfTheRacesWhenItsPointerWasUp) {
    addHeroes(1);
    open();
    const std::string notice = "message Each race has their own unique attributes, classes, and skills to discover. "
                               "More importantly, new heroes can aid in battle. If your selected hero is killed, you "
                               "can continue where you left off with other available heroes! 107 15.0";
    // No pointer: no notice.
    page(3);
    EXPECT_FALSE(top.saw(notice));
    page(0);
    auto* pointer = new GameTutorialCue(pane->getId() + 1, GameTutorialCue::kArrow, 0.0f, 0.0f);
    auto* races = new GameTutorialCue(UIHeroSelect::kRacesCue, GameTutorialCue::kArrow, 0.0f, 0.0f);
    page(2);
    EXPECT_FALSE(top.saw(notice));
    EXPECT_TRUE(GameTutorialCue::isCueActive(pane->getId() + 1));
    page(3);
    EXPECT_TRUE(top.saw(notice));
    EXPECT_FALSE(GameTutorialCue::isCueActive(pane->getId() + 1));
    EXPECT_FALSE(GameTutorialCue::isCueActive(UIHeroSelect::kRacesCue));
    pointer->destroy();
    races->destroy();
}

TEST_F(UIHeroSelectTest, AnEvilRecruitLandsOnTheNewHerosCard) {
    h.state.local = 1;
    addHeroes(2);
    setCrystals(30);
    open();
    page(4);
    HeroData* recruit = pane->getCurrentHeroData();
    ASSERT_NE(recruit, nullptr);
    EXPECT_EQ(recruit->type, 102);
    pressSelect();
    EXPECT_TRUE(top.saw("confirm Are you sure you want to recruit Mummy hero?"));
    answerYes();
    EXPECT_EQ(pane->currentIndex, 2);
    EXPECT_EQ(pane->getCurrentHeroData(), recruit);
    EXPECT_EQ(crystals(), 20);
}

// Counts the close button's use on a window.
struct CloseCounter : EventDispatcher {
    void on(Event*) { ++count; }
    int count = 0;
};

TEST_F(UIHeroSelectTest, InsideAWindowTheBackgroundTintsAndAForcedEquipClosesIt) {
    addHeroes(2);
    h.state.inBattle = true;
    heroAt(1)->battleTime = 5.0f;
    gameGlobals().selectedHeroIndex = 0;
    auto* window = new Window();
    window->setChildColorAlpha(UIComponent::kBackgroundId, 0x000000, 1.0f, 480.0f, 320.0f);
    CloseCounter closes;
    window->addEventListener(Window::CLOSE_BUTTON_USED,
                             SpecificFunctor<CloseCounter, Event*>(&closes, &CloseCounter::on));
    open();
    window->addChild(pane);
    pane->refresh();
    DisplayObject* back = window->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getColor(), UIHeroSelect::kWindowTint);
    page(1);
    EXPECT_EQ(selectLabel(), "In Battle");
    EXPECT_EQ(back->getColor(), UIHeroSelect::kRefusedTint);
    // Equipping a hero the battle needs dressed closes the window afterwards.
    gameGlobals().heroPreselection = heroAt(1);
    pane->equipRequiredHero();
    EXPECT_EQ(closes.count, 0);
    applicationEvents().dispatchEvent(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED);
    EXPECT_EQ(closes.count, 1);
    EXPECT_EQ(gameGlobals().heroPreselection, nullptr);
    // A later close of an edit window the pane did not open leaves it alone.
    applicationEvents().dispatchEvent(ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED);
    EXPECT_EQ(closes.count, 1);
    window->removeEventListenersOf(&closes);
    window->destroy();
    pane = nullptr;
    deleteDeferredObjects();
}

}  // namespace hero_select_cases
}  // namespace
}  // namespace keld
