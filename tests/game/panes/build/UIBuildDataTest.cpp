// The build card's list on the kit's rig: units of the unit table and the
// battle techs on a team of two players (team 1, the good side; team 3 the
// evil one): what is listed, in which groups and order, how each card looks,
// the selection through rebuilds, the broadcast refresh and the refresh from
// below through the game's windows service.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/combat/SVModel.h"
#include "game/data/TeamContentRecord.h"
#include "game/heroes/HeroData.h"
#include "game/panes/build/UIBuildData.h"
#include "game/panes/build/UITechQueue.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVButton.h"
#include "game/windows/kit/SVSquareButton.h"
#include "game/windows/service/GameWindows.h"
#include "support/GameDoubles.h"
#include "support/TeamDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {
namespace buildcardtest {

// Team 3 is the evil side.
class SidesTeamGame : public test::TeamGameDouble {
public:
    bool isEvilTeam(int32_t team) override { return team == 3; }
};

// A player's hero in play: only its record matters here.
class HeroModel : public SVModel {
public:
    HeroModel() = default;
};

// A pane that counts its refreshes.
class CountingPane : public UIBuildData {
public:
    using UIBuildData::UIBuildData;
    void refresh() override {
        ++refreshes;
        sawJustChanged = justChanged;
        UIBuildData::refresh();
    }
    int refreshes = 0;
    bool sawJustChanged = false;
};

}  // namespace buildcardtest

using buildcardtest::CountingPane;

class UIBuildDataTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        for (const char* frame : {"underlay_bordered", "diamond_accent", "diamond_accent_gem", "lock_icon", "crystal",
                                  "arrow"})
            addTexture(frame, 16, 16);
        setTeamGame(&sides);
        state.local = 1;
        state.teams[1] = &side;
        side.addPlayer(1);
        side.addPlayer(2);
    }
    void TearDown() override {
        for (UIBuildData* pane : panes) pane->destroy(false);
        panes.clear();
        deleteDeferredObjects();
        for (SVModel* model : models) model->destroy(false);
        deleteDeferredObjects();
        state.teams.clear();
        state.playerHeroes.clear();
        state.heroes.clear();
        setTeamGame(nullptr);
        GameWindowRig::TearDown();
    }

    UnitData* addUnit(int32_t id, int32_t unlocked = 1) {
        auto* unit = new UnitData(id);
        unit->unlocked = unlocked;
        side.content[id] = new TeamContentRecord(unit);
        return unit;
    }
    BattleTech* addTech(int32_t id, int32_t tier = 1) {
        auto* tech = new BattleTech(id);
        tech->tier = tier;
        side.techs[id] = new TeamTechRecord(tech);
        return tech;
    }
    // The campaign's record of the id, unlocked or not.
    void registerData(int32_t id, bool unlocked) {
        auto& record = registered.emplace_back(std::make_unique<UnitData>(id));
        record->unlocked = unlocked ? 1 : 0;
        state.registry[id] = record.get();
    }
    // The player's hero in play, of the race and level.
    HeroData* playHero(int32_t race, int32_t level, int32_t player = 1) {
        auto& hero = heroes.emplace_back(std::make_unique<HeroData>(race, true));
        hero->level = level;
        auto* model = new buildcardtest::HeroModel();
        model->contentRecord.reset(hero.get());
        models.push_back(model);
        state.playerHeroes[{1, player}] = model;
        return hero.get();
    }
    template <class Pane = UIBuildData>
    Pane* makePane(int32_t category, bool bestiary = false, bool withTeam = true, float w = -1.0f, float h = -1.0f) {
        auto* pane = new Pane(w, h);
        pane->setCategory(category);
        pane->bestiaryMode = bestiary;
        controls->addChild(pane);
        panes.push_back(pane);
        if (withTeam) pane->setTeam(1, 1);
        return pane;
    }

    // The ids of the cards, in list order (queue cards left out).
    static std::vector<int32_t> listed(const UIBuildData& pane) {
        std::vector<int32_t> ids;
        for (DisplayObject* item : pane.itemList->getItems()) {
            if (auto* card = dynamic_cast<SVSquareButton*>(item)) {
                ids.push_back(card->buttonId);
                continue;
            }
            auto* grid = dynamic_cast<Layout*>(item);
            if (!grid) continue;
            for (int32_t i = 0; i < grid->getNumChildren(); ++i) {
                if (auto* card = dynamic_cast<SVSquareButton*>(grid->getChildAt(i))) ids.push_back(card->buttonId);
            }
        }
        return ids;
    }
    // Each group header's texts joined by "|".
    static std::vector<std::string> headers(const UIBuildData& pane) {
        std::vector<std::string> out;
        for (DisplayObject* item : pane.itemList->getItems()) {
            if (dynamic_cast<Layout*>(item) || dynamic_cast<SVSquareButton*>(item)) continue;
            std::string texts;
            for (int32_t i = 0; i < item->getNumChildren(); ++i) {
                if (auto* text = dynamic_cast<TextField*>(item->getChildAt(i)))
                    texts += (texts.empty() ? "" : "|") + text->getText();
            }
            if (!texts.empty()) out.push_back(texts);
        }
        return out;
    }
    static std::string label(const SVSquareButton* card) { return card->onLabel() ? card->onLabel()->getText() : ""; }

    buildcardtest::SidesTeamGame sides;
    GameTeam side{1, false};
    std::vector<UIBuildData*> panes;
    std::vector<SVModel*> models;
    std::vector<std::unique_ptr<HeroData>> heroes;
    std::vector<std::unique_ptr<UnitData>> registered;
};

TEST_F(UIBuildDataTest, ATeamOfZeroListsNothing) {
    addUnit(1055);
    UIBuildData* pane = makePane(UIBuildData::kUnits, false, false);
    EXPECT_TRUE(UIBuildData::livePanes.size() == 1 && UIBuildData::livePanes.front() == pane);
    EXPECT_EQ(pane->team, 0);
    EXPECT_TRUE(listed(*pane).empty());
    EXPECT_TRUE(pane->cardsById.empty());
    EXPECT_EQ(pane->selectedRecord, nullptr);
    pane->refresh();
    EXPECT_TRUE(listed(*pane).empty());
}

TEST_F(UIBuildDataTest, SetTeamRebuildsAndSelectsTheFirstEnabledCard) {
    addUnit(1055);
    addUnit(1059);
    UIBuildData* pane = makePane(UIBuildData::kUnits);
    ASSERT_EQ(listed(*pane), (std::vector<int32_t>{1055, 1059}));
    SVSquareButton* before = pane->cardOf(1055);
    // Outside battle the first card is selectable.
    ASSERT_NE(pane->selectedRecord, nullptr);
    EXPECT_EQ(pane->selectedRecord->type, 1055);
    EXPECT_EQ(pane->toggleGroup.getSelectedId(), 1055);

    // In battle a unit that may not be built here is dimmed and skipped.
    state.inBattle = true;
    state.blocked.insert({1055, 1});
    addUnit(1057);
    pane->setTeam(1, 1);
    EXPECT_EQ(listed(*pane), (std::vector<int32_t>{1055, 1059, 1057}));
    EXPECT_NE(pane->cardOf(1055), before) << "the cards are made again";
    EXPECT_FALSE(pane->cardOf(1055)->isInputEnabled());
    EXPECT_FLOAT_EQ(pane->cardOf(1055)->alpha, 0.5f);
    ASSERT_NE(pane->selectedRecord, nullptr);
    EXPECT_EQ(pane->selectedRecord->type, 1059);
    EXPECT_EQ(pane->toggleGroup.getSelectedId(), 1059);
}

TEST_F(UIBuildDataTest, EqualCostsBothListTheHigherIdJustAfter) {
    addUnit(1059);  // 45 gold
    addUnit(1072);  // 40 gold
    addUnit(1055);  // 40 gold
    UIBuildData* pane = makePane(UIBuildData::kUnits);
    EXPECT_EQ(listed(*pane), (std::vector<int32_t>{1055, 1072, 1059}));
}

TEST_F(UIBuildDataTest, TheBannermenComeFirstAndTheWarBannermanOnlyInVersus) {
    struct Case {
        const char* name;
        bool inBattle;
        int32_t mode;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"versus battle", true, 2, {1054, 1109, 1055, 1063}},
        {"co-op battle", true, 1, {1054, 1055, 1063}},
        {"outside battle", false, 2, {1054, 1055, 1063}},
    };
    addUnit(1063);
    addUnit(1109);
    addUnit(1055);
    addUnit(1054);
    for (const Case& c : cases) {
        state.inBattle = c.inBattle;
        state.mode = c.mode;
        UIBuildData* pane = makePane(UIBuildData::kUnits);
        EXPECT_EQ(listed(*pane), c.expected) << c.name;
    }
}

TEST_F(UIBuildDataTest, GroupHeadersInBattleAndTheResearchCount) {
    state.inBattle = true;
    addUnit(1055);  // ground
    addUnit(1057);  // wall
    addUnit(1065);  // support
    auto hero = std::make_unique<HeroData>(0, true);
    hero->name = "Aldric";
    state.heroes = {hero.get()};
    UIBuildData* units = makePane(UIBuildData::kUnits);
    EXPECT_EQ(headers(*units), (std::vector<std::string>{"Ground", "Ranged Specialists", "Support", "Heroes"}));
    EXPECT_EQ(listed(*units).back(), UIBuildData::kHeroIdBase);
    EXPECT_EQ(units->actionIdOf(hero.get()), UIBuildData::kHeroIdBase);

    // The hero in play is not offered again.
    auto* model = new buildcardtest::HeroModel();
    model->contentRecord.reset(hero.get());
    models.push_back(model);
    state.playerHeroes[{1, 1}] = model;
    units->setTeam(1, 1);
    EXPECT_EQ(headers(*units), (std::vector<std::string>{"Ground", "Ranged Specialists", "Support"}));

    side.researchLimit = 3;
    BattleTech* tnt = addTech(BattleTech::kTnt, 2);
    addTech(BattleTech::kLeadFoot, 2);
    tnt->unlocked = 1;
    tnt->level = 1;
    tnt->researchIndex = 0;
    side.completedResearch[2] = 1;
    UIBuildData* research = makePane(UIBuildData::kTechs);
    EXPECT_EQ(headers(*research), (std::vector<std::string>{"Research|1/3"}));
    state.heroes.clear();
}

TEST_F(UIBuildDataTest, TheBestiaryListsTheOtherSideOneCardARow) {
    addUnit(1055);               // own side: left out
    addUnit(1000, 0);            // Skeleton, locked
    addUnit(1016);               // Goblin
    addUnit(1013);               // Ghoul
    addUnit(1044);               // race 203, "Other"
    UnitData* free = addUnit(1069);
    free->ownerTeam = -1;        // no team: listed
    UIBuildData* pane = makePane(UIBuildData::kUnits, true);
    // One card a row, straight in the list; groups by race id.
    EXPECT_EQ(listed(*pane), (std::vector<int32_t>{1069, 1000, 1016, 1013, 1044}));
    for (DisplayObject* item : pane->itemList->getItems()) EXPECT_EQ(dynamic_cast<Layout*>(item), nullptr);
    EXPECT_EQ(headers(*pane), (std::vector<std::string>{"Humans", "Skeletons", "Goblins", "Ghouls", "Others"}));
    EXPECT_EQ(label(pane->cardOf(1000)), "???");
    EXPECT_EQ(label(pane->cardOf(1016)), "Goblin Warrior");
    EXPECT_EQ(pane->cardOf(1016)->onColor, UIBuildData::kBestiaryOnColor);
}

TEST_F(UIBuildDataTest, ARaceUnitFollowsThePlayersHeroWithoutChangingItsRecord) {
    struct Case {
        const char* name;
        int32_t heroRace;
        int32_t heroLevel;
        int32_t recordState;
        bool listedExpected;
        bool shownUnlocked;
    };
    const Case cases[] = {
        {"hero of another race", 0, 30, SVData::UnlockState::kUnlocked, false, false},
        {"below its level", 1, 19, SVData::UnlockState::kUnlocked, true, false},
        {"at its level", 1, 20, SVData::UnlockState::kLocked, true, true},
    };
    UnitData* forgeMaster = addUnit(1081);  // race 1, level 20
    addUnit(1055);
    for (const Case& c : cases) {
        forgeMaster->unlocked = c.recordState;
        playHero(c.heroRace, c.heroLevel);
        UIBuildData* pane = makePane(UIBuildData::kUnits);
        const std::vector<int32_t> ids = listed(*pane);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1081) == 1, c.listedExpected) << c.name;
        if (c.listedExpected) {
            EXPECT_EQ(pane->isShownUnlocked(forgeMaster), c.shownUnlocked) << c.name;
        }
        EXPECT_EQ(forgeMaster->unlocked, c.recordState) << c.name << ": the record keeps its state";
    }
}

TEST_F(UIBuildDataTest, AutoBuyColoursAUnitCard) {
    state.inBattle = true;
    addUnit(1055);
    addUnit(1059);
    state.autoBuy.insert({1, 1055, 1});
    UIBuildData* pane = makePane(UIBuildData::kUnits);
    EXPECT_EQ(pane->cardOf(1055)->onColor, UIBuildData::kAutoBuyOnColor);
    EXPECT_EQ(pane->cardOf(1055)->offColor, UIBuildData::kAutoBuyOffColor);
    EXPECT_EQ(pane->cardOf(1059)->onColor, 0xFFFFFF);
    EXPECT_EQ(pane->cardOf(1059)->offColor, 0x000000);
}

TEST_F(UIBuildDataTest, ResearchedAndResearchingTechCards) {
    state.inBattle = true;
    for (int32_t id : {BattleTech::kTnt, BattleTech::kLeadFoot, BattleTech::kHeavyBlows}) registerData(id, true);
    addTech(BattleTech::kTnt);
    addTech(BattleTech::kLeadFoot);
    addTech(BattleTech::kHeavyBlows);
    side.finishResearch(BattleTech::kTnt, 1);
    ASSERT_TRUE(side.startResearch(BattleTech::kLeadFoot, -1));
    side.researchQueue.back().player = 1;
    UIBuildData* pane = makePane(UIBuildData::kTechs);
    SVSquareButton* done = pane->cardOf(BattleTech::kTnt);
    SVSquareButton* running = pane->cardOf(BattleTech::kLeadFoot);
    SVSquareButton* idle = pane->cardOf(BattleTech::kHeavyBlows);
    ASSERT_TRUE(done && running && idle);
    EXPECT_EQ(done->onColor, UIBuildData::kResearchedColor);
    EXPECT_EQ(done->offColor, UIBuildData::kResearchedColor);
    ASSERT_NE(done->icon(), nullptr);
    EXPECT_EQ(done->icon()->getColor(), UIBuildData::kResearchedIconTint);
    EXPECT_EQ(running->onColor, 0xFFFFFF);
    EXPECT_EQ(running->offColor, 0xFFFFFF);
    EXPECT_EQ(idle->offColor, 0x000000);
    // A tech the campaign has not unlocked shows the lock and sorts last.
    registerData(BattleTech::kHeavyBlows, false);
    state.registry[BattleTech::kHeavyBlows] = registered.back().get();
    pane->setTeam(1, 1);
    EXPECT_EQ(listed(*pane).back(), BattleTech::kHeavyBlows);
    EXPECT_TRUE(label(pane->cardOf(BattleTech::kHeavyBlows)).empty());
}

TEST_F(UIBuildDataTest, TechCardsInBattleShowTimesAndDimOutOfReach) {
    state.inBattle = true;
    for (int32_t id : {BattleTech::kTnt, BattleTech::kLeadFoot, BattleTech::kHeavyBlows, BattleTech::kRegeneration})
        registerData(id, true);
    addTech(BattleTech::kTnt);
    addTech(BattleTech::kLeadFoot);
    addTech(BattleTech::kHeavyBlows, 2);
    addTech(BattleTech::kRegeneration);
    side.blockedTechs.insert(BattleTech::kRegeneration);
    ASSERT_TRUE(side.startResearch(BattleTech::kLeadFoot, -1));
    side.researchQueue.back().player = 1;
    side.researchQueue.back().secondsLeft = 9.6f;
    UIBuildData* pane = makePane(UIBuildData::kTechs);
    struct Case {
        int32_t id;
        const char* label;
        bool enabled;
    };
    const Case cases[] = {
        {BattleTech::kTnt, "20s", true},          // its research time
        {BattleTech::kLeadFoot, "10s", true},     // the time left
        {BattleTech::kHeavyBlows, "40s", false},  // a tier beyond the player's
        {BattleTech::kRegeneration, "", false},   // blocked here
    };
    for (const Case& c : cases) {
        SVSquareButton* card = pane->cardOf(c.id);
        ASSERT_NE(card, nullptr) << c.id;
        EXPECT_EQ(label(card), c.label) << c.id;
        EXPECT_EQ(card->isInputEnabled(), c.enabled) << c.id;
        EXPECT_FLOAT_EQ(card->alpha, c.enabled ? 1.0f : 0.5f) << c.id;
    }

    // The timers: the selected research's caption and its card.
    pane->toggleGroup.toggleById(BattleTech::kLeadFoot, true);
    ASSERT_EQ(pane->selectedRecord->type, BattleTech::kLeadFoot);
    for (const auto& [left, caption, card] : {std::tuple{12.4f, "12s Remaining", "12s"},
                                              std::tuple{12.6f, "13s Remaining", "13s"}}) {
        side.researchQueue.back().secondsLeft = left;
        pane->updateTimers();
        ASSERT_NE(pane->actionButton->caption.get(), nullptr);
        EXPECT_EQ(pane->actionButton->caption->getText(), caption);
        EXPECT_EQ(label(pane->cardOf(BattleTech::kLeadFoot)), card);
    }
}

TEST_F(UIBuildDataTest, RefreshAllReachesThePanesOfItsCategory) {
    addTech(BattleTech::kTnt);
    addUnit(1055);
    auto* research1 = makePane<CountingPane>(UIBuildData::kTechs);
    auto* research2 = makePane<CountingPane>(UIBuildData::kTechs);
    auto* units = makePane<CountingPane>(UIBuildData::kUnits);
    research1->refreshes = research2->refreshes = units->refreshes = 0;
    research1->justChanged = research2->justChanged = units->justChanged = false;
    UIBuildData::refreshAll(UIBuildData::kTechs);
    EXPECT_EQ(research1->refreshes, 1);
    EXPECT_EQ(research2->refreshes, 1);
    EXPECT_EQ(units->refreshes, 0);
    EXPECT_TRUE(research1->sawJustChanged);
    EXPECT_TRUE(research2->sawJustChanged);
    EXPECT_FALSE(units->justChanged);
    // A pane that is gone is not reached.
    research2->destroy(false);
    panes.erase(std::find(panes.begin(), panes.end(), research2));
    EXPECT_EQ(UIBuildData::livePanes.size(), 2u);
    UIBuildData::refreshAll(UIBuildData::kTechs);
    EXPECT_EQ(research1->refreshes, 2);
}

TEST_F(UIBuildDataTest, RefreshOpenPanesFromBelowColoursTheSwitchedUnit) {
    state.inBattle = true;
    addUnit(1054);
    addUnit(1055);
    auto* units = makePane<CountingPane>(UIBuildData::kUnits);
    auto* research = makePane<CountingPane>(UIBuildData::kTechs);
    units->refreshes = research->refreshes = 0;
    ASSERT_EQ(units->cardOf(1054)->onColor, 0xFFFFFF);
    state.autoBuy.insert({1, 1054, 1});
    GameWindows windows;
    IBattleHud& hud = windows;
    hud.refreshOpenPanes(UIBuildData::kUnits, 1054);
    EXPECT_EQ(units->refreshes, 1);
    EXPECT_EQ(research->refreshes, 0);
    EXPECT_EQ(units->cardOf(1054)->onColor, UIBuildData::kAutoBuyOnColor);
    EXPECT_EQ(units->cardOf(1054)->offColor, UIBuildData::kAutoBuyOffColor);
    EXPECT_EQ(UIBuildData::autoBuyChangedUnitId, -1);
}

TEST_F(UIBuildDataTest, ATierChangeRebuildsKeepingTheSelectionAndTheScroll) {
    state.inBattle = true;
    for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
        if (BattleTech::row(id)) addTech(id);
    }
    // Short enough to scroll.
    UIBuildData* pane = makePane(UIBuildData::kTechs, false, true, 400.0f, 120.0f);
    ASSERT_GE(listed(*pane).size(), 3u);
    const int32_t pick = listed(*pane)[2];
    pane->toggleGroup.toggleById(pick, true);
    ASSERT_EQ(pane->selectedRecord->type, pick);
    pane->itemList->scrollTo(0, 0.0f, 12.0f, 0.0f, 0.0f);
    const float scrolled = pane->itemList->getScrollY();
    ASSERT_NE(scrolled, 0.0f);
    SVSquareButton* before = pane->cardOf(pick);
    // What the action leaves for the next refresh; then the research lands.
    pane->researchTierCache = side.getResearchTier(1);
    pane->tierCountCache = side.countResearch(1, -1, true);
    ASSERT_TRUE(side.startResearch(BattleTech::kTnt, -1));
    side.researchQueue.back().player = 1;
    UIBuildData::refreshAll(UIBuildData::kTechs);
    EXPECT_NE(pane->cardOf(pick), before) << "rebuilt";
    ASSERT_NE(pane->selectedRecord, nullptr);
    EXPECT_EQ(pane->selectedRecord->type, pick);
    EXPECT_EQ(pane->toggleGroup.getSelectedId(), pick);
    EXPECT_FLOAT_EQ(pane->itemList->getScrollY(), scrolled);
    EXPECT_EQ(pane->researchTierCache, -1);
    EXPECT_EQ(pane->tierCountCache, -1);

    // A selected queue slot stays selected.
    ASSERT_NE(pane->techQueue, nullptr);
    SVSquareButton* slot = nullptr;
    for (SVSquareButton* card : pane->techQueue->slotCards) {
        if (card->buttonId == BattleTech::kTnt) slot = card;
    }
    ASSERT_NE(slot, nullptr);
    pane->toggleGroup.toggle(slot, true);
    pane->tierCountCache = side.countResearch(1, -1, true);
    ASSERT_TRUE(side.startResearch(BattleTech::kLeadFoot, -1));
    side.researchQueue.back().player = 1;
    pane->refresh();
    ToggleButton* selected = pane->toggleGroup.getSelectedToggle();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getName(), UIBuildData::kQueueCardName);
    EXPECT_EQ(selected, pane->techQueue->slotCards[0]);
    EXPECT_EQ(pane->selectedRecord->type, BattleTech::kTnt);
}

TEST_F(UIBuildDataTest, BuildingsNotYetBuiltAreThePanesOwn) {
    UIBuildData* pane = makePane(UIBuildData::kBuildings);
    EXPECT_EQ(pane->ownedIds.size(), 6u);
    for (int32_t id = UIBuildData::kFirstBuildingId; id <= UIBuildData::kLastBuildingId; ++id) {
        EXPECT_EQ(pane->ownedIds.count(id), 1u) << id;
        ASSERT_NE(pane->records[id], nullptr);
    }
    pane->releaseOwnedRecords();
    EXPECT_TRUE(pane->records.empty());
    EXPECT_TRUE(pane->ownedIds.empty());
    // Destroying the pane gives back the records it made (the sanitizer's
    // leak check catches the opposite).
    pane->setTeam(1, 1);
    EXPECT_EQ(pane->ownedIds.size(), 6u);
}

}  // namespace
}  // namespace keld::testing
