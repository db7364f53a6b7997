// A unit's death: its team's live count given back once (not again on
// destruction), its side's heroes told (the blessing's event, then the
// bolster's), the plague taken back, and the local side's Bannerman's
// death notice and voice (this device's only).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/File.h"
#include "engine/sound/SoundManager.h"
#include "framework/teams/GameTeam.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

// A hero that records the skill events it is sent.
class DeathNewsHero : public StandInCombatant {
public:
    // Through the property, so the battle's filtered views hear it.
    DeathNewsHero() { setIntProperty("modelSubType", 2); }
    // The events of a unit's death; the base's own ones are left out.
    std::vector<std::string> events;
    bool applySkillToWeapon(int32_t skillId, Object* other, GameWeapon*, float, float, float) override {
        if (skillId != 629 && skillId != 615) return false;
        auto* from = dynamic_cast<Game3DModel*>(other);
        events.push_back(std::to_string(skillId) + (from ? " from " + std::to_string(from->typeId) : ""));
        return false;
    }
};

class UnitDeathTest : public ::testing::Test {
protected:
    test::UnitHarness h{4421};
    GameTeam side{3, true};
    test::KindsWithoutRecipes plain{{1000, Unit::kBannermanType, Unit::kPlagueType}};

    void SetUp() override {
        h.state.teams[3] = &side;
        h.asDevice(3, nullptr);
    }
    void TearDown() override { h.state.teams.erase(3); }
};

TEST_F(UnitDeathTest, ASpawnedUnitsDeathGivesItsCountBackOnceAndTellsItsHeroes) {
    auto* own = h.place(new DeathNewsHero, 3, -100.0f, 0.0f);
    auto* other = h.place(new DeathNewsHero, 1, 100.0f, 0.0f);
    Unit* u = h.place(h.build(1000, 3, 1, false), 3, 0.0f, 0.0f);
    ASSERT_EQ(side.unitCounts[1000], 1);
    own->events.clear();
    other->events.clear();
    u->die();
    EXPECT_EQ(side.unitCounts[1000], 0);
    EXPECT_EQ(own->events, (std::vector<std::string>{"629 from 1000", "615 from 1000"}));
    EXPECT_TRUE(other->events.empty());
    // A second death and the destruction change nothing more.
    u->die();
    u->destroy(true);
    deleteDeferredObjects();
    EXPECT_EQ(side.unitCounts[1000], 0);
    EXPECT_EQ(own->events.size(), 2u);

    // Destroyed alive, it gives its count back then.
    Unit* v = h.place(h.build(1000, 3, 1, false), 3, 0.0f, 0.0f);
    ASSERT_EQ(side.unitCounts[1000], 1);
    v->destroy(true);
    deleteDeferredObjects();
    EXPECT_EQ(side.unitCounts[1000], 0);
}

// Dead, the mummy takes its plague back from the heroes it linked.
TEST_F(UnitDeathTest, ADeadPlagueMummyLetsItsHeroesGo) {
    Unit* mummy = h.place(h.build(Unit::kPlagueType, 3, 1, false), 3, 0.0f, 0.0f);
    auto* blade = new SVWeapon;
    mummy->addWeapon(blade, true);
    auto* plague = new SVWeapon;
    plague->idText = "rot";
    plague->param2 = 0.1f;
    plague->param3 = 0.1f;
    plague->param4 = 0.1f;
    plague->param5 = 3.0f;
    mummy->addSpecialWeapon(plague, true);
    StandInCombatant* hero = h.spawn(StandIn::Melee, 1, 0.0f, 30.0f);
    hero->setIntProperty("modelSubType", 2);
    mummy->onWeaponHit(hero, blade, 5.0f);
    mummy->useAbility();
    ASSERT_TRUE(hero->hasStatModificationFrom("rot"));
    mummy->die();
    EXPECT_FALSE(hero->hasStatModificationFrom("rot"));
    EXPECT_TRUE(mummy->linkedUnits.empty());
}

TEST_F(UnitDeathTest, TheLocalSidesBannermanIsMournedHere) {
    const std::vector<std::string> voices = {"General Battle Info - 08a.wav", "General Battle Info - 08b.wav",
                                             "General Battle Info - 08c.wav"};
    const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
    for (const std::string& name : voices) {
        std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
        out.write(tone.data(), std::streamsize(tone.size()));
    }
    File::scanResourceRoot();
    test::RecordingTopLayer top;
    test::TopLayerScope scope(&top);
    for (int32_t team : {1, 3}) {
        SCOPED_TRACE(team);
        Unit* twin = h.place(h.build(1000, team, 1, false), team, 0.0f, 0.0f);
        Unit* bannerman = h.place(h.build(Unit::kBannermanType, team, 1, false), team, 0.0f, 0.0f);
        const int32_t base = test::CombatHarness::syncDraws([&] { twin->die(); });
        SoundManager::stopAll(-1, true, true);
        top.calls.clear();
        EXPECT_EQ(test::CombatHarness::syncDraws([&] { bannerman->die(); }), base);
        const bool local = team == 3;
        const std::vector<std::string> playing = h.playingSounds();
        if (!local) {
            EXPECT_TRUE(playing.empty());
            EXPECT_TRUE(top.calls.empty());
            continue;
        }
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_NE(std::find(voices.begin(), voices.end(), playing[0]), voices.end());
        EXPECT_EQ(top.calls, (std::vector<std::string>{"message A Bannerman has been killed! 101 4.0"}));
    }
    SoundManager::stopAll(-1, true, true);
}

}  // namespace
}  // namespace keld
