// The build card's details column for one selected record, on the kit's
// rig with a team of two players: the stat texts by kind (New Game+,
// armour cap, population, melee), the unlock conditions, the action
// button's label, price and research timer, the level marks, the next
// level's rows and the bestiary's turning unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/data/SVData.h"
#include "game/data/TeamContentRecord.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/build/LevelMarks.h"
#include "game/panes/build/UIBuildData.h"
#include "game/panes/hero/UIHeroViewer.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVButton.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

// The details on their own: the list part of the refresh is not run.
class DetailsPane : public UIBuildData {
public:
    using UIBuildData::refreshDetails;
};

// A unit record whose price check (as a unit's does) leaves a chosen
// refusal code.
class RefusingUnit : public SVData {
public:
    explicit RefusingUnit(int32_t code) : SVData(1001), code_(code) {
        type = 1001;
        recordKind = RecordKind::kUnitOrHero;
        name = "Refused";
        unlocked = 1;
        maxLevel = 5;
        cost.setAmount("gold", 25);
    }
    bool canBuild(int32_t, int32_t) override {
        refusalCode = code_;
        return code_ == 0;
    }
    GameCurrencyAmount getCost(int32_t team, int32_t player) override {
        canBuild(team, player);
        return cost;
    }

private:
    int32_t code_;
};

class UIBuildDataDetailsTest : public GameWindowRig {
protected:
    static constexpr int32_t kTeam = 1;
    static constexpr int32_t kEnemyTeam = 3;

    void SetUp() override {
        GameWindowRig::SetUp();
        for (const char* frame : {"underlay_bordered", "diamond_accent", "diamond_accent_gem", "crystal", "arrow",
                                  "lock_icon", "button_green"}) {
            addTexture(frame, 16, 16);
        }
        ScreenLook::registerTextStyles("panes_build", "build_details");
        side = std::make_unique<GameTeam>(kTeam, false);
        side->addPlayer(1);
        side->addPlayer(2);
        state.teams[kTeam] = side.get();
        state.local = kTeam;
        pane = new DetailsPane();
        controls->addChild(pane);
        pane->team = kTeam;
        pane->playerNumber = 1;
    }
    void TearDown() override {
        pane->selectedRecord = nullptr;
        pane->destroy(false);
        deleteDeferredObjects();
        owned.clear();
        state.teams.clear();
        side.reset();
        GameWindowRig::TearDown();
    }

    template <class T, class... A>
    T* make(A&&... a) {
        auto* record = new T(std::forward<A>(a)...);
        owned.emplace_back(record);
        return record;
    }
    UnitData* unit(int32_t id, int32_t level = 1) {
        auto* record = make<UnitData>(id);
        record->unlocked = 1;
        record->level = level;
        record->setUpData();
        record->ownerTeam = kTeam;
        return record;
    }
    BattleTech* tech(int32_t id) {
        auto* record = new BattleTech(id);
        ITeamRecord*& entry = side->techs[id];
        delete entry;
        entry = new TeamTechRecord(record);
        return record;
    }
    void show(SVData* record) {
        pane->selectedRecord = record;
        pane->refreshDetails();
    }
    std::string text() const { return pane->description->getText(); }
    std::string label() const {
        TextField* field = pane->actionButton->label();
        return field ? field->getText() : std::string();
    }
    std::string caption() const {
        TextField* field = pane->actionButton->caption.get();
        return field ? field->getText() : std::string();
    }
    int gainedMarks() const {
        int n = 0;
        for (DisplayObject* child : pane->levelMarks->children()) n += child->textureName == LevelMarks::kGainedFrame;
        return n;
    }
    std::vector<std::string> previewValues() const {
        std::vector<std::string> values;
        for (DisplayObject* row : pane->previewRows->children()) {
            if (row->children().size() == 2) {
                if (auto* field = dynamic_cast<TextField*>(row->children()[1])) values.push_back(field->getText());
            }
        }
        return values;
    }

    struct Deleter {
        void operator()(SVData* record) const { record->destroy(false); }
    };
    std::vector<std::unique_ptr<SVData, Deleter>> owned;
    std::unique_ptr<GameTeam> side;
    DetailsPane* pane = nullptr;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(UIBuildDataDetailsTest, NoRecordHidesTheButtonAndEmptiesTheTexts) {
    show(nullptr);
    EXPECT_FLOAT_EQ(pane->actionButton->alpha, 0.0f);
    EXPECT_EQ(pane->title->getText(), "");
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(pane->levelMarks->children().empty());
    EXPECT_FLOAT_EQ(pane->accentHolder->alpha, 0.0f);
}

TEST_F(UIBuildDataDetailsTest, NewGamePlusMultipliesOnlyTheBuffedSide) {
    struct Case {
        const char* what;
        bool bestiary, network;
        int32_t owner;
        const char* health;
        const char* damage;
    };
    const Case cases[] = {
        {"own unit", false, false, kTeam, "Health: 200\n", "Damage: 15\n"},
        {"enemy unit in the bestiary", true, false, kEnemyTeam, "Health: 100\n", "Damage: 10\n"},
        {"network battle", false, true, kTeam, "Health: 100\n", "Damage: 10\n"},
    };
    state.profile["newGamePlusCount"] = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitData* record = unit(1055);
        record->hpStat = 100.0f;
        record->damageStat = 10.0f;
        record->ownerTeam = c.owner;
        pane->bestiaryMode = c.bestiary;
        state.networkBattle = c.network;
        state.inBattle = c.network;
        show(record);
        EXPECT_TRUE(contains(text(), c.health)) << text();
        EXPECT_TRUE(contains(text(), c.damage)) << text();
        EXPECT_EQ(pane->title->getText(), record->name);
    }
}

TEST_F(UIBuildDataDetailsTest, UnitStatLinesInOrderWithMeleeRange) {
    struct Case {
        float range;
        const char* line;
    };
    for (const Case& c : {Case{99.0f, "Range: Melee\n"}, Case{100.0f, "Range: 100\n"}}) {
        UnitData* record = unit(1055);
        record->rangeStat = c.range;
        record->armorPiercingStat = 3.7f;
        show(record);
        const std::string t = text();
        EXPECT_TRUE(contains(t, c.line)) << t;
        EXPECT_TRUE(contains(t, "Armor Piercing: 3\n")) << t;
        const size_t health = t.find("Health: "), damage = t.find("Damage: "), defense = t.find("Defense: "),
                     armor = t.find("\nArmor: "), range = t.find("Range: ");
        EXPECT_LT(health, damage);
        EXPECT_LT(damage, defense);
        EXPECT_LT(defense, armor);
        EXPECT_LT(armor, range);
        EXPECT_EQ(pane->statNames, (std::vector<std::string>{"squad", "hpStat", "damageStat", "armorPiercingStat",
                                                             "defenseStat", "armorStat", "rangeStat"}));
    }
}

TEST_F(UIBuildDataDetailsTest, PopulationLineByGroundAndWall) {
    struct Case {
        int32_t ground, wall, wallCap;
        float squad;
        const char* line;
    };
    const Case cases[] = {
        {1, 0, 50, 3.0f, "Ground Pop: 1 (x3)\n"},
        {0, 2, 50, 1.0f, "Wall Pop: 2 (x1)\n"},
        {0, 2, 0, 1.0f, "Ground Pop: 2 (x1)\n"},
        {0, 0, 50, 4.9f, "Squad: 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UnitData* record = unit(1055);
        record->groundPopulation = c.ground;
        record->wallPopulation = c.wall;
        record->squadMembers = c.squad;
        side->wallPopulationCap = c.wallCap;
        show(record);
        EXPECT_EQ(text().rfind(c.line, 0), 0u) << text();
    }
}

TEST_F(UIBuildDataDetailsTest, BuildingArmourCappedAt75) {
    auto* record = make<BuildingData>(2001);
    record->hpStat = 500.0f;
    record->defenseStat = 12.0f;
    record->armorStat = 90.0f;
    pane->category = UIBuildData::kBuildings;
    show(record);
    EXPECT_EQ(text().rfind("Health: 500\nDefense: 12\nArmor: 75\n\n", 0), 0u) << text();
    EXPECT_EQ(pane->statNames, (std::vector<std::string>{"hpStat", "defenseStat", "armorStat"}));
}

TEST_F(UIBuildDataDetailsTest, LockedUnitShowsOnlyItsUnlockCondition) {
    auto* land = make<SVData>(4005);
    land->name = "Frostmarch";
    state.registry[4005] = land;
    struct Case {
        const char* what;
        int32_t landId, wave;
        float heroRace, heroLevel;
        const char* expected;
    };
    const Case cases[] = {
        {"land", 4005, -1, -1.0f, -1.0f, "Unlocked after\nconquering Frostmarch.\n"},
        {"wave", -1, 3, -1.0f, -1.0f, "Unlocked after\ncompleting Wave 4.\n"},
        {"hero", -1, -1, 200.0f, 5.0f, "Unlocked while\nusing a Level 5 Orc Hero.\n"},
        {"none", -1, -1, -1.0f, -1.0f, "Unlocked after...?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitData* record = unit(1055);
        record->unlocked = 0;
        record->requiredLandId = c.landId;
        record->requiredMissionIndex = c.wave;
        record->requiredBuildingId = -1.0f;
        record->unlockHeroType = c.heroRace;
        record->unlockHeroLevel = c.heroLevel;
        show(record);
        EXPECT_EQ(text(), c.expected);
    }
    state.registry.clear();
}

TEST_F(UIBuildDataDetailsTest, LockedUnitInTheBestiaryIsUnknown) {
    UnitData* record = unit(1055);
    record->unlocked = 0;
    pane->bestiaryMode = true;
    show(record);
    EXPECT_EQ(pane->title->getText(), "???");
    EXPECT_EQ(text(), "???");
    EXPECT_FLOAT_EQ(pane->actionButton->alpha, 0.0f);
}

TEST_F(UIBuildDataDetailsTest, TechButtonLabels) {
    pane->category = UIBuildData::kTechs;
    GameTeam::Player* player = side->getPlayer(1);
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* what;
        bool blocked, complete;
        int32_t tier, researchTier, limit;
        const char* label;
    };
    const Case cases[] = {
        {"blocked", true, false, 1, 0, 1, "Disabled"},
        {"complete", false, true, 1, 0, 1, "Complete"},
        {"tier 3 with research tier 2", false, false, 3, 1, 1, "Tier 3"},
        {"no free slot", false, false, 1, 0, 0, "N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleTech* record = tech(BattleTech::kTnt);
        record->tier = c.tier;
        if (c.complete) {
            record->unlocked = 1;
            record->level = record->maxLevel;
        }
        state.blockedTechs.clear();
        if (c.blocked) state.blockedTechs.insert({BattleTech::kTnt, kTeam});
        player->researchTier = c.researchTier;
        player->researchLimit = c.limit;
        show(record);
        EXPECT_EQ(label(), c.label);
        EXPECT_TRUE(pane->levelMarks->children().empty());
    }
}

TEST_F(UIBuildDataDetailsTest, TechBeingResearchedShowsCancelAndTimeLeft) {
    pane->category = UIBuildData::kTechs;
    side->getPlayer(1)->researchLimit = 1;
    struct Case {
        float left;
        const char* caption;
    };
    for (const Case& c : {Case{12.4f, "12s Remaining"}, Case{12.6f, "13s Remaining"}}) {
        SCOPED_TRACE(c.caption);
        BattleTech* record = tech(BattleTech::kTnt);
        ASSERT_GT(record->getStat("buildTime"), 0.0f);
        side->researchQueue = {{BattleTech::kTnt, 1, c.left}};
        show(record);
        EXPECT_EQ(label(), "Cancel");
        EXPECT_EQ(caption(), c.caption);
        EXPECT_EQ(pane->actionButton->colorStyle, SVButton::kBlue);
    }
    // Researched elsewhere: a fresh refresh turns the button green again.
    side->researchQueue.clear();
    show(pane->selectedRecord);
    EXPECT_EQ(pane->actionButton->colorStyle, SVButton::kGreen);
    EXPECT_EQ(caption(), "");
    EXPECT_EQ(label(), "");
}

TEST_F(UIBuildDataDetailsTest, UnitInBattleLabelByRefusal) {
    state.inBattle = true;
    struct Case {
        int32_t code;
        const char* label;
    };
    for (const Case& c : {Case{1, "Disabled"}, Case{2, "Maxed"}, Case{3, ""}, Case{4, "In Battle"}, Case{0, ""}}) {
        SCOPED_TRACE(c.code);
        auto* record = make<RefusingUnit>(c.code);
        show(record);
        EXPECT_EQ(label(), c.label);
        EXPECT_FLOAT_EQ(pane->actionButton->alpha, 1.0f);
    }
}

TEST_F(UIBuildDataDetailsTest, UnitAtItsCapOutsideBattleIsMaxedWithoutPreviewRows) {
    UnitData* record = unit(1055);
    record->level = record->maxLevel;
    show(record);
    EXPECT_EQ(label(), "Maxed");
    EXPECT_TRUE(pane->previewRows->children().empty());
}

TEST_F(UIBuildDataDetailsTest, HeroRecordMarksPerTwentyLevels) {
    auto* record = make<SVData>(1101);
    record->type = 1101;
    record->recordKind = SVData::RecordKind::kUnitOrHero;
    record->category = UIBuildData::kHeroCategory;
    record->name = "Aldric";
    record->unlocked = 1;
    record->level = 45;
    record->maxLevel = 100;
    show(record);
    EXPECT_EQ(pane->levelMarks->children().size(), 5u);
    EXPECT_EQ(gainedMarks(), 3);
    EXPECT_FALSE(contains(text(), "Pop: "));
    EXPECT_EQ(pane->statNames.front(), "hpStat");
}

TEST_F(UIBuildDataDetailsTest, HeroValuesComeFromItsDressedCombatant) {
    HeroData record(0, false);
    record.recordKind = SVData::RecordKind::kUnitOrHero;
    record.category = UIBuildData::kHeroCategory;
    record.unlocked = 1;
    record.level = 12;
    record.name = "Aldric";
    state.makeHero = [](HeroData* r, bool, bool) -> SVModel* {
        auto* made = new Hero(r->type, true);
        made->setUpFromData(r);
        return made;
    };
    std::unique_ptr<Hero> twin(new Hero(0, true));
    twin->setUpFromData(&record);
    const float hp = twin->getStat("hpStat");
    twin.reset();
    show(&record);
    ASSERT_EQ(state.heroModelCalls.size(), 1u);
    EXPECT_TRUE(state.heroModelCalls[0].equip);
    EXPECT_EQ(text().rfind("Health: " + std::to_string(static_cast<long long>(hp)) + "\n", 0), 0u) << text();
    EXPECT_FALSE(contains(text(), "Pop: "));
    EXPECT_FALSE(contains(text(), "Squad: "));
    pane->selectedRecord = nullptr;
    state.makeHero = nullptr;
}

TEST_F(UIBuildDataDetailsTest, BuildingNotYetBuiltHasEveryMarkDark) {
    pane->category = UIBuildData::kBuildings;
    auto* record = make<BuildingData>(2001);
    record->unlocked = 1;
    record->level = 3;
    record->maxLevel = 5;
    pane->ownedIds.insert(2001);
    show(record);
    EXPECT_EQ(pane->levelMarks->children().size(), 5u);
    EXPECT_EQ(gainedMarks(), 0);
    pane->ownedIds.clear();
    show(record);
    EXPECT_EQ(gainedMarks(), 3);
}

TEST_F(UIBuildDataDetailsTest, JustUpgradedPopsTheNewestMarkOnce) {
    UnitData* record = unit(1055, 2);
    pane->justChanged = true;
    show(record);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{std::string("play ") + LevelMarks::kPopSound});
    EXPECT_FALSE(pane->justChanged);
    sounds.clear();
    show(record);
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(UIBuildDataDetailsTest, NextLevelRowsRightOfTheLinesThatChange) {
    UnitData* record = unit(1055, 2);
    ASSERT_LT(record->level, record->maxLevel);
    auto* next = make<UnitData>(1055);
    next->unlocked = 1;
    next->level = 3;
    next->setUpData();
    ASSERT_NE(next->hpStat, record->hpStat);
    show(record);
    const std::vector<std::string> values = previewValues();
    const std::string nextHp = std::to_string(static_cast<long long>(next->hpStat));
    EXPECT_NE(std::find(values.begin(), values.end(), nextHp), values.end()) << text();
    // The health row stands beside the second line (the population line first).
    TextField* d = pane->description;
    const int32_t lines = d->textLayout.lineCount();
    ASSERT_GT(lines, 2);
    for (DisplayObject* row : pane->previewRows->children()) {
        auto* field = dynamic_cast<TextField*>(row->children().back());
        if (!field || field->getText() != nextHp) continue;
        EXPECT_FLOAT_EQ(row->y, d->y + d->getLineAdvance() * static_cast<float>(lines - 2));
        EXPECT_FLOAT_EQ(row->x, d->x + d->width * 0.5f + static_cast<float>(d->getLineWidth(1)) * 0.5f + 5.0f);
    }
    for (DisplayObject* row : pane->previewRows->children()) {
        ASSERT_EQ(row->children().size(), 2u);
        EXPECT_EQ(row->children()[0]->textureName, LevelMarks::kArrowFrame);
        EXPECT_EQ(row->children()[1]->getColor(), LevelMarks::kNextLevelColor);
        EXPECT_GT(row->x, pane->description->x);
    }

    // In battle, at the cap or in the bestiary: none.
    state.inBattle = true;
    show(record);
    EXPECT_TRUE(pane->previewRows->children().empty());
    state.inBattle = false;
    pane->bestiaryMode = true;
    show(record);
    EXPECT_TRUE(pane->previewRows->children().empty());
}

TEST_F(UIBuildDataDetailsTest, ATechHasAShorterDetailsColumn) {
    pane->category = UIBuildData::kTechs;
    side->getPlayer(1)->researchLimit = 1;
    BattleTech* record = tech(BattleTech::kTnt);
    show(record);
    const float techHeight = pane->descriptionScroller->height;
    UnitData* soldier = unit(1055);
    pane->category = UIBuildData::kUnits;
    show(soldier);
    EXPECT_LT(techHeight, pane->descriptionScroller->height);
    EXPECT_TRUE(pane->actionButton->isInputEnabled());
}

// The battle's unit factory: a stand-in fighter for each unit asked for.
class UnitFactory : public test::TestBattleServices {
public:
    Game3DModel* createUnit(int32_t type, int32_t team, int32_t owner) override {
        asked.push_back({type, team, owner});
        auto* unit = new test::FakeCombatant();
        unit->team = team;
        made.push_back(unit);
        return unit;
    }
    struct Ask {
        int32_t type, team, owner;
    };
    std::vector<Ask> asked;
    std::vector<Game3DModel*> made;
};

TEST_F(UIBuildDataDetailsTest, BestiaryShowsTheUnlockedUnitTurnedWithoutATeam) {
    UnitFactory factory;
    pane->bestiaryMode = true;
    pane->preview = new UIHeroViewer(120.0f, 160.0f);
    pane->addChild(pane->preview);
    UnitData* record = unit(1055);
    record->ownerTeam = kEnemyTeam;
    show(record);
    ASSERT_EQ(factory.asked.size(), 1u);
    EXPECT_EQ(factory.asked[0].type, 1055);
    EXPECT_EQ(factory.asked[0].team, kTeam);
    EXPECT_EQ(factory.asked[0].owner, 0);
    ASSERT_EQ(pane->preview->getModel(), factory.made[0]);
    EXPECT_EQ(factory.made[0]->team, IGameState::kNoBuffTeam);
    EXPECT_NEAR(pane->preview->getRotationY(), UIHeroViewer::kFacing, 1e-3f);
    EXPECT_FLOAT_EQ(pane->preview->zoom, 1.9f);
    // The same record again keeps the unit; a locked one clears it.
    show(record);
    EXPECT_EQ(factory.asked.size(), 1u);
    UnitData* locked = unit(1056);
    locked->unlocked = 0;
    show(locked);
    EXPECT_EQ(pane->preview->getModel(), nullptr);
    EXPECT_EQ(factory.asked.size(), 1u);
}

TEST_F(UIBuildDataDetailsTest, ALockedRecordShownUnlockedForTheHeroKeepsItsOwnState) {
    UnitData* record = unit(1055);
    record->unlocked = SVData::UnlockState::kLocked;
    pane->heroUnlockView[1055] = true;
    show(record);
    EXPECT_TRUE(contains(text(), "Health: ")) << text();
    EXPECT_EQ(gainedMarks(), record->level);
    EXPECT_EQ(record->unlocked, SVData::UnlockState::kLocked);
    pane->heroUnlockView.clear();
}

TEST_F(UIBuildDataDetailsTest, ANewSelectionScrollsToTheTopATimerRefreshKeepsTheScroll) {
    UnitData* record = unit(1055);
    record->description = std::string(40, 'x') + std::string(60, '\n') + "end";
    show(record);
    ASSERT_GT(pane->descriptionScroller->getMaxScrollY(), pane->descriptionScroller->getMinScrollY());
    const float top = pane->descriptionScroller->getScrollY();
    const float down = top == pane->descriptionScroller->getMinScrollY() ? pane->descriptionScroller->getMaxScrollY()
                                                                          : pane->descriptionScroller->getMinScrollY();
    pane->descriptionScroller->scrollToY(-1, down, 0.0f, 0.0f);
    show(record);
    EXPECT_FLOAT_EQ(pane->descriptionScroller->getScrollY(), down);
    pane->resetDescriptionScroll = true;
    show(record);
    EXPECT_FALSE(pane->resetDescriptionScroll);
    globalAnimator().advanceBy(0.6f);
    EXPECT_FLOAT_EQ(pane->descriptionScroller->getScrollY(), top);
}

}  // namespace
}  // namespace keld::testing
