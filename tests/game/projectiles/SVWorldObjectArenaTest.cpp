// World objects in the arena (battle mode 5): a new round ends every object
// of the last one on its first frame, and an object whose creator is gone
// ends at once unless a player controls its team; which device runs the
// battle changes nothing. Outside the arena both stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/projectiles/SVWorldObjectTestKit.h"

namespace keld {
namespace {

using test::StandInCombatant;
using test::WorldObjectTest;

class SVWorldObjectArenaTest : public WorldObjectTest {
protected:
    // One object of every kind by the creator, lasting a minute, in a row along z
    // away from the harness's creator at the origin.
    std::vector<Reference> everyKind(Game3DModel* by, float x) {
        std::vector<Reference> made;
        for (int32_t kind = SVWorldObject::kFireField; kind <= SVWorldObject::kCircleOfProtection; ++kind) {
            SVWeapon* w = weaponFor(by);
            w->setStat("aoe", 40.0f);
            w->setStat("range", 40.0f);
            w->setStat("duration", 60.0f);
            w->param1 = 60.0f;
            w->param4 = 60.0f;
            made.emplace_back(make(kind, w, x, float(kind - SVWorldObject::kFireField) * 100.0f + 500.0f));
        }
        return made;
    }
    static int alive(const std::vector<Reference>& objects) {
        int n = 0;
        for (const Reference& r : objects) n += r.get() != nullptr;
        return n;
    }
};

TEST_F(SVWorldObjectArenaTest, ANewRoundEndsEveryObjectOfTheLastOnItsFirstFrame) {
    h.state.gameMode = 5;
    side(1, false);
    h.state.arenaRoundCounter = 2;
    const std::vector<Reference> objects = everyKind(creator, 300.0f);
    h.step(3);
    EXPECT_EQ(alive(objects), 7);
    h.state.arenaRoundCounter = 3;
    h.step(1);
    EXPECT_EQ(alive(objects), 0);
    // Made in the new round, it stays.
    const std::vector<Reference> next = everyKind(creator, -300.0f);
    h.step(3);
    EXPECT_EQ(alive(next), 7);
}

TEST_F(SVWorldObjectArenaTest, WithItsCreatorGoneAnObjectEndsUnlessAPlayerControlsItsTeamOnEveryDevice) {
    for (int32_t device : {1, 3}) {
        SCOPED_TRACE(device);
        h.state.gameMode = 5;
        side(1, false);
        side(3, true);
        StandInCombatant* player = standIn(1, 300.0f, 1300.0f);
        StandInCombatant* computer = standIn(3, -300.0f, 1300.0f);
        StandInCombatant* unrecorded = standIn(4, 0.0f, 1300.0f);
        h.asDevice(device, device == 1 ? player : computer);
        const std::vector<Reference> players = everyKind(player, 300.0f);
        const std::vector<Reference> computers = everyKind(computer, -300.0f);
        const std::vector<Reference> strays = everyKind(unrecorded, 0.0f);
        h.step(3);
        EXPECT_EQ(alive(players) + alive(computers) + alive(strays), 21) << "creators alive: all stay";
        for (StandInCombatant* c : {player, computer, unrecorded}) c->destroy(true);
        h.step(1);
        h.step(1);
        EXPECT_EQ(alive(players), 7) << "a player's team keeps its objects";
        EXPECT_EQ(alive(computers), 0);
        EXPECT_EQ(alive(strays), 0) << "a team without a record is no player's";
        for (const Reference& r : players) {
            if (auto* o = r.as<SVWorldObject>()) o->expire();
        }
        h.step(1);
    }
}

TEST_F(SVWorldObjectArenaTest, OutsideTheArenaNeitherRuleApplies) {
    side(3, true);
    StandInCombatant* computer = standIn(3, -300.0f, 1300.0f);
    const std::vector<Reference> objects = everyKind(computer, -300.0f);
    computer->destroy(true);
    h.state.arenaRoundCounter = 5;
    h.step(3);
    EXPECT_EQ(alive(objects), 7);
}

}  // namespace
}  // namespace keld
