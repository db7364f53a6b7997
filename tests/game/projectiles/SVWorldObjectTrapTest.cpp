// The traps: the TNT's fuse (its countdown shown once per whole second, 0
// never, one explosion when it burns down, enemies on it ignored), the
// mine's trigger on the check grid and its blast by the weapon's area, the
// mine that ends up in a walled castle, and the snare trap's blast and
// brambles on the enemy that set it off.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/display/text/TextField.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/projectiles/SVWorldObjectTestKit.h"

namespace keld {
namespace {

using test::StandInCombatant;
using test::WorldObjectTest;

class SVWorldObjectTrapTest : public WorldObjectTest {
protected:
    // Damage 30 in an area of `aoe`, the trigger radius "param1".
    SVWeapon* trapWeapon(float aoe, float param1, float duration = 0.0f) {
        SVWeapon* w = weaponFor(creator);
        w->setDamage(30.0f, 30.0f);
        w->setStat("aoe", aoe);
        w->setStat("duration", duration);
        w->param1 = param1;
        return w;
    }
    // Explosions in the 3D layer.
    static int explosions() {
        int n = 0;
        if (Layer3D* layer = effectsLayer3D()) {
            for (int32_t i = 0; i < layer->getNumChildren(); ++i) {
                n += dynamic_cast<ExplosionEffect*>(layer->getChildAt(i)) != nullptr;
            }
        }
        return n;
    }
    // The stand-alone bramble meshes in the 3D layer (not the trap's body).
    static int brambles() {
        int n = 0;
        if (Layer3D* layer = effectsLayer3D()) {
            for (int32_t i = 0; i < layer->getNumChildren(); ++i) {
                auto* m = dynamic_cast<Model*>(layer->getChildAt(i));
                n += m && !dynamic_cast<Game3DModel*>(m) && m->modelName == "bramble.rkm2";
            }
        }
        return n;
    }
    // The floating texts new in the world since the last call.
    std::vector<std::string> newTexts() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < h.world().getNumChildren(); ++i) {
            auto* t = dynamic_cast<TextField*>(h.world().getChildAt(i));
            if (t && seen_.insert(t).second) out.push_back(t->getText());
        }
        return out;
    }

private:
    std::set<const void*> seen_;
};

TEST_F(SVWorldObjectTrapTest, TntCountsItsFuseDownOncePerSecondAndExplodesOnceIgnoringEnemiesOnIt) {
    SVWorldObject* tnt = make(SVWorldObject::kTnt, trapWeapon(100.0f, 40.0f, 10.0f), 300.0f, 0.0f);
    StandInCombatant* onIt = standIn(2, 300.0f, 0.0f);
    StandInCombatant* inArea = standIn(3, 360.0f, 0.0f);
    StandInCombatant* outside = standIn(2, 300.0f, 150.0f);
    StandInCombatant* ally = standIn(1, 280.0f, 0.0f);
    const Reference alive(tnt);
    const int before = explosions();
    std::vector<std::string> shown;
    int frames = 0;
    while (alive.get() && frames < 700) {
        h.step(1);
        ++frames;
        // The blast's damage numbers come with the last frame.
        const std::vector<std::string> texts = newTexts();
        if (alive.get()) shown.insert(shown.end(), texts.begin(), texts.end());
        if (frames == 300) {
            EXPECT_FLOAT_EQ(onIt->hp, 100.0f) << "an enemy on it sets nothing off";
        }
    }
    EXPECT_FALSE(alive.get());
    EXPECT_NEAR(frames, 600, 2) << "the fuse burns its duration";
    EXPECT_EQ(shown, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(explosions() - before, 1);
    EXPECT_NEAR(onIt->hp, 70.0f, 1e-3f);
    EXPECT_NEAR(inArea->hp, 70.0f, 1e-3f) << "any enemy within the area";
    EXPECT_FLOAT_EQ(outside->hp, 100.0f);
    EXPECT_FLOAT_EQ(ally->hp, 100.0f);
}

TEST_F(SVWorldObjectTrapTest, AnExpiryAskedForTwiceExplodesOnce) {
    SVWorldObject* tnt = make(SVWorldObject::kTnt, trapWeapon(100.0f, 40.0f, 10.0f), 300.0f, 0.0f);
    StandInCombatant* enemy = standIn(2, 330.0f, 0.0f);
    const int before = explosions();
    tnt->expire();
    tnt->expire();
    h.step(2);
    EXPECT_EQ(explosions() - before, 1);
    EXPECT_NEAR(enemy->hp, 70.0f, 1e-3f);
}

TEST_F(SVWorldObjectTrapTest, AMineGoesOffAtTheFirstCheckWithAnEnemyInRangeAndItsBlastHitsByTheArea) {
    SVWorldObject* mine = make(SVWorldObject::kMine, trapWeapon(150.0f, 40.0f), 300.0f, 0.0f);
    StandInCombatant* walker = standIn(2, 600.0f, 0.0f);
    StandInCombatant* nearby = standIn(3, 420.0f, 0.0f);
    StandInCombatant* far = standIn(2, 300.0f, 200.0f);
    const Reference alive(mine);
    const int before = explosions();
    h.step(2);  // the first check: nobody in range
    ASSERT_TRUE(alive.get());
    walker->setPosition(340.0f, walker->y, 0.0f);
    h.step(14);
    EXPECT_TRUE(alive.get()) << "between the checks of a quarter second";
    EXPECT_FLOAT_EQ(walker->hp, 100.0f);
    h.step(1);
    EXPECT_FALSE(alive.get());
    EXPECT_EQ(explosions() - before, 1);
    EXPECT_NEAR(walker->hp, 70.0f, 1e-3f);
    EXPECT_NEAR(nearby->hp, 70.0f, 1e-3f) << "outside the trigger, inside the area";
    EXPECT_FLOAT_EQ(far->hp, 100.0f);
}

TEST_F(SVWorldObjectTrapTest, AMineInsideACastleWhoseWallsAreAtTheirLimitGoesOffAtOnce) {
    // Team 2's castle: its gate at the origin, facing -z; behind it is +z.
    h.battle.castles[2] = {};
    GameTeam* castle = side(2, true);
    castle->wallLimit = 3;
    castle->wallCount = 2;
    const Reference inside(make(SVWorldObject::kMine, trapWeapon(100.0f, 40.0f), 300.0f, 100.0f));
    const Reference outside(make(SVWorldObject::kMine, trapWeapon(100.0f, 40.0f), 300.0f, -100.0f));
    h.step(3);
    EXPECT_TRUE(inside.get()) << "below the limit it stays";
    castle->wallCount = 3;
    const int before = explosions();
    h.step(1);
    EXPECT_FALSE(inside.get());
    EXPECT_TRUE(outside.get());
    EXPECT_EQ(explosions() - before, 1);
}

TEST_F(SVWorldObjectTrapTest, ASnareTrapGrowsGoesOffOnTheFirstEnemyAndBindsItInBrambles) {
    SVWeapon* w = trapWeapon(100.0f, 0.0f);
    SVWorldObject* snare = make(SVWorldObject::kSnareTrap, w, 300.0f, 0.0f);
    EXPECT_FLOAT_EQ(snare->scaleX, 0.0f);
    h.step(31);
    EXPECT_FLOAT_EQ(snare->scaleX, 1.0f) << "grown in half a second";
    EXPECT_FLOAT_EQ(snare->scaleY, 1.0f);
    StandInCombatant* caught = standIn(2, 330.0f, 0.0f);
    StandInCombatant* beside = standIn(2, 300.0f, 90.0f);
    const Reference alive(snare);
    const int explosionsBefore = explosions(), bramblesBefore = brambles();
    h.step(15);
    EXPECT_FALSE(alive.get());
    EXPECT_NEAR(caught->hp, 70.0f, 1e-3f);
    EXPECT_NEAR(beside->hp, 70.0f, 1e-3f) << "the blast's area is the weapon's";
    EXPECT_EQ(explosions(), explosionsBefore) << "no fire";
    EXPECT_GT(brambles(), bramblesBefore);
}

}  // namespace
}  // namespace keld
