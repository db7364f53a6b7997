#include <gtest/gtest.h>

#include <vector>

#include "engine/data/DataCollection.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/interaction/Game3DReviveObject.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

struct ReviveWorldOwner {
    ReviveWorldOwner() : world(new Game3DEnvironment()) {}
    ~ReviveWorldOwner() { world->destroy(); }
    Game3DEnvironment* world;
};

Game3DReviveObject* reviveMarkerOf(Game3DEnvironment* w, int32_t unit) {
    const auto it = w->reviveMarkers.find(unit);
    return it == w->reviveMarkers.end() ? nullptr : dynamic_cast<Game3DReviveObject*>(it->second);
}

TEST(ReviveMarkers, OnePerPlayerCharacterInUnitOrderWithTheirTeammates) {
    test::FighterHarness h(5);
    ReviveWorldOwner own;
    Game3DEnvironment* w = own.world;
    Game3DModel* me = h.spawn(1, 0, 0);
    Game3DModel* friendOfMine = h.spawn(1, 20, 0);
    Game3DModel* rival = h.spawn(2, 40, 0);
    w->setControlledCharacter(me);
    w->addPlayerCharacter(rival, 3);
    w->addPlayerCharacter(friendOfMine, 2);
    const int32_t firstMarkerUnit = Game3DModel::nextUnitNumber();
    w->startBattle();

    ASSERT_EQ(w->reviveMarkers.size(), 3u);
    struct Expected {
        Game3DModel* character;
        bool ally;
    };
    int32_t unit = firstMarkerUnit;
    for (const Expected e : {Expected{me, false}, Expected{friendOfMine, true}, Expected{rival, false}}) {
        Game3DReviveObject* m = reviveMarkerOf(w, e.character->unitNumber);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->revivedFighter, e.character);
        EXPECT_EQ(m->ally, e.ally) << e.character->unitNumber;
        EXPECT_EQ(m->parent, w);
        // Made in unit-number order of their characters.
        EXPECT_EQ(m->unitNumber, unit++);
        // The living fighters of the character's team.
        ASSERT_NE(m->triggerCollection, nullptr);
        EXPECT_TRUE(m->triggerCollection->contains(e.character));
        for (Object* o : *m->triggerCollection) EXPECT_EQ(static_cast<Game3DModel*>(o)->team, e.character->team);
    }
    friendOfMine->removeAfterDeath = 0;
    friendOfMine->die();
    EXPECT_FALSE(reviveMarkerOf(w, me->unitNumber)->triggerCollection->contains(friendOfMine));
}

TEST(ReviveMarkers, NoneForOneCharacterOrWhenTurnedOff) {
    for (bool second : {false, true}) {
        test::FighterHarness h(5);
        ReviveWorldOwner own;
        Game3DEnvironment* w = own.world;
        w->setControlledCharacter(h.spawn(1, 0, 0));
        if (second) {
            w->addPlayerCharacter(h.spawn(1, 20, 0), 2);
            w->createReviveMarkers = false;
        }
        w->startBattle();
        EXPECT_TRUE(w->reviveMarkers.empty()) << second;
    }
}

TEST(ReviveMarkers, StartingAgainReplacesTheMarkers) {
    test::FighterHarness h(5);
    ReviveWorldOwner own;
    Game3DEnvironment* w = own.world;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    w->addPlayerCharacter(h.spawn(1, 20, 0), 2);
    w->startBattle();
    Game3DReviveObject* old = reviveMarkerOf(w, me->unitNumber);
    w->startBattle();
    Game3DReviveObject* now = reviveMarkerOf(w, me->unitNumber);
    EXPECT_NE(old, now);
    EXPECT_EQ(w->reviveMarkers.size(), 2u);
    int markers = 0;
    for (int i = 0; i < w->getNumChildren(); ++i) {
        auto* m = dynamic_cast<Game3DReviveObject*>(w->getChildAt(i));
        markers += m && !m->isReleased();
    }
    EXPECT_EQ(markers, 2);
}

TEST(ReviveMarkers, ARemovedCharacterIsForgottenByItsMarker) {
    test::FighterHarness h(5);
    ReviveWorldOwner own;
    Game3DEnvironment* w = own.world;
    Game3DModel* me = h.spawn(1, 0, 0);
    Game3DModel* a = h.spawn(1, 20, 0);
    Game3DModel* b = h.spawn(1, 40, 0);
    w->setControlledCharacter(me);
    w->addPlayerCharacter(a, 2);
    w->addPlayerCharacter(b, 3);
    w->startBattle();
    Game3DReviveObject* ma = reviveMarkerOf(w, a->unitNumber);
    w->removePlayerCharacter(a->unitNumber);
    EXPECT_EQ(ma->revivedFighter, nullptr);
    EXPECT_NE(a->dead, 0);
    // The controlled character keeps its marker's character.
    w->removePlayerCharacter(me->unitNumber);
    EXPECT_EQ(reviveMarkerOf(w, me->unitNumber)->revivedFighter, me);

    // A marker deleted elsewhere is never touched.
    const int32_t bUnit = b->unitNumber;
    reviveMarkerOf(w, bUnit)->destroy();
    w->removePlayerCharacter(bUnit);
    EXPECT_NE(b->dead, 0);
}

}  // namespace
}  // namespace keld
