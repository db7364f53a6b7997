// The build card only reads the simulation: on a co-op team of two players
// whose heroes stand at different levels, both players' unit cards and the
// research card opened, refreshed and timed every turn of a headless battle
// leave its turns, its synchronised draws and every record of the team as
// they were (a card whose look follows one player's hero never writes the
// record both devices simulate).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/combat/SVModel.h"
#include "game/data/TeamContentRecord.h"
#include "game/heroes/HeroData.h"
#include "game/panes/build/UIBuildData.h"
#include "game/units/UnitData.h"
#include "support/GameDoubles.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {
namespace buildcarddeterminism {

constexpr int kPerTeam = 6, kTurns = 60;

class HeroModel : public SVModel {
public:
    HeroModel() = default;
};

struct Run {
    std::vector<int32_t> checksums;
    int32_t syncDraws = 0;
    std::vector<int32_t> unlockStates;
};

Run runBattle(test::HeadlessBattle& b, test::TestGameState& state, bool withPanes) {
    b.begin({kPerTeam, kTurns});
    GameTeam side(1, false);
    side.addPlayer(1);
    side.addPlayer(2);
    // Units that need a dwarf hero of level 20, one unlocked, one locked.
    std::vector<UnitData*> units;
    for (int32_t id : {1055, 1081, 1057, 1062}) {
        auto* unit = new UnitData(id);
        unit->unlocked = id == 1081 ? 1 : 0;
        if (id == 1062) {
            unit->unlockHeroType = 1.0f;
            unit->unlockHeroLevel = 20.0f;
        }
        side.content[id] = new TeamContentRecord(unit);
        units.push_back(unit);
    }
    for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
        if (BattleTech::row(id)) side.techs[id] = new TeamTechRecord(new BattleTech(id));
    }
    state.teams[1] = &side;
    HeroData high(1, true), low(1, true);
    high.level = 25;
    low.level = 10;
    std::vector<std::unique_ptr<HeroModel>> heroes;
    for (HeroData* data : {&high, &low}) {
        heroes.push_back(std::make_unique<HeroModel>());
        heroes.back()->contentRecord.reset(data);
    }
    state.playerHeroes[{1, 1}] = heroes[0].get();
    state.playerHeroes[{1, 2}] = heroes[1].get();

    std::unique_ptr<DisplayObject> root;
    std::vector<UIBuildData*> panes;
    if (withPanes) {
        root = std::make_unique<DisplayObject>();
        for (int32_t category : {UIBuildData::kUnits, UIBuildData::kUnits, UIBuildData::kTechs}) {
            auto* pane = new UIBuildData(-1.0f, -1.0f);
            pane->setCategory(category);
            root->addChild(pane);
            panes.push_back(pane);
        }
    }
    for (int turn = 0; turn < kTurns; ++turn) {
        b.step(1);
        for (size_t i = 0; i < panes.size(); ++i) {
            // Each device opens its own player's card now and then.
            if (turn % 20 == 0) panes[i]->setTeam(1, i == 1 ? 2 : 1);
            panes[i]->refresh();
            panes[i]->updateTimers();
        }
    }
    Run run{b.checksums(), syncRandomDrawCount(), {}};
    for (UnitData* unit : units) run.unlockStates.push_back(unit->unlocked);
    root.reset();
    state.teams.clear();
    state.playerHeroes.clear();
    return run;
}

}  // namespace buildcarddeterminism

TEST(UIBuildDataDeterminism, TwoPlayersCardsLeaveTheTurnsAndTheRecordsAlone) {
    test::HeadlessBattle b;
    test::TestGameState state;
    state.inBattle = false;
    const buildcarddeterminism::Run plain = buildcarddeterminism::runBattle(b, state, false);
    const buildcarddeterminism::Run withPanes = buildcarddeterminism::runBattle(b, state, true);
    ASSERT_EQ(plain.checksums.size(), size_t(buildcarddeterminism::kTurns));
    EXPECT_EQ(withPanes.checksums, plain.checksums);
    EXPECT_EQ(withPanes.syncDraws, plain.syncDraws);
    EXPECT_EQ(withPanes.unlockStates, plain.unlockStates);
}

}  // namespace
}  // namespace keld
