// Shots share the copy of their weapon while the weapon stays the same: a
// change between two shots gives the second a new copy and leaves the first
// the values it was fired with; the copy lives until its weapon and its last
// shot are gone; a class with values of its own copies per shot as before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProjectileTestSupport.h"
#include "engine/core/object/Reference.h"

namespace keld {
namespace {

class ProjectileWeaponCopyTest : public ::testing::Test, public test::ProjectileFixture {
public:
    // Frees the projectile now, with what it gives back.
    static void drop(Game3DProjectile* p) {
        p->destroy(true);
        deleteDeferredObjects();
    }
};

TEST_F(ProjectileWeaponCopyTest, ShotsOfAnUnchangedWeaponShareOneCopyUntilTheLastGoes) {
    auto* w = new Game3DWeapon();
    w->projectileRef = 3;
    w->setOwner(archer);
    Game3DProjectile* first = shot(w);
    Game3DProjectile* second = shot(w);
    ASSERT_NE(first->weapon, w);
    EXPECT_EQ(first->weapon, second->weapon);
    EXPECT_TRUE(first->weapon->isSharedShotCopy());
    EXPECT_EQ(first->weapon->shotCopyHolders(), 2);
    EXPECT_EQ(first->weapon->getWielder(), archer);
    const TypedReference<GameWeapon> copy(first->weapon);

    drop(first);
    EXPECT_EQ(copy->shotCopyHolders(), 1);
    // The weapon goes while a shot flies: the shot keeps its copy.
    w->destroy(true);
    deleteDeferredObjects();
    ASSERT_TRUE(copy.get());
    EXPECT_EQ(second->weapon->projectileRef, 3);
    drop(second);
    EXPECT_FALSE(copy.get()) << "gone with its last shot";

    // Kept by its weapon with no shot flying, it goes with the weapon.
    auto* kept = new Game3DWeapon();
    drop(shot(kept));
    const TypedReference<GameWeapon> idle(kept->takeShotCopy());
    GameWeapon::releaseShotCopy(idle.get());
    deleteDeferredObjects();
    ASSERT_TRUE(idle.get()) << "kept while its weapon lives";
    EXPECT_EQ(idle->shotCopyHolders(), 0);
    EXPECT_EQ(kept->takeShotCopy(), idle.get()) << "and handed out again";
    GameWeapon::releaseShotCopy(idle.get());
    kept->destroy(true);
    deleteDeferredObjects();
    EXPECT_FALSE(idle.get());
}

// Each row changes the weapon between two shots in one way: values copied
// by the template step and by the stats step, direct writes and stat
// writes, the per-use critical draw, counted uses, lists and the wielder.
TEST_F(ProjectileWeaponCopyTest, AChangeBetweenShotsGivesTheNextANewCopyAndTheFlyingOneKeepsItsValues) {
    struct Row {
        const char* name;
        std::function<void(Game3DWeapon&)> change;
    };
    Game3DModel* other = h.spawn(1, 50.0f, 0.0f, "");
    const Row rows[] = {
        {"critical drawn", [](Game3DWeapon& w) { w.critical = !w.critical; }},
        {"projectile speed", [](Game3DWeapon& w) { w.projectileSpeed = 9.0f; }},
        {"damage stat", [](Game3DWeapon& w) { w.setDamage(4.0f, 8.0f); }},
        {"damage modification", [](Game3DWeapon& w) { w.addStatModification("buff", "maxDamage", false, -1, 5.0f, 0.0f); }},
        {"a use spent", [](Game3DWeapon& w) { w.setUseCount(w.getUseCount() - 1); }},
        {"group uses", [](Game3DWeapon& w) { w.groupUses = 2.0f; }},
        {"negative zero", [](Game3DWeapon& w) { w.force = -0.0f; }},
        {"not a number", [](Game3DWeapon& w) { w.aoe = std::nanf(""); }},
        {"hit sounds", [](Game3DWeapon& w) { w.hitSounds.push_back("thud.wav"); }},
        {"extra delays", [](Game3DWeapon& w) { w.extraValues.push_back(0.5f); }},
        {"shot colour", [](Game3DWeapon& w) { w.shotEffectColor[1] = 1.0f; }},
        {"name", [](Game3DWeapon& w) { w.setName("longbow"); }},
        {"type id", [](Game3DWeapon& w) { w.typeId = 44; }},
        {"status text", [](Game3DWeapon& w) { w.weaponText = "frost"; }},
        {"equip stat", [](Game3DWeapon& w) { w.equipStats.push_back({false, 1, "speed", 2.0f, -1}); }},
        {"wielder", [other](Game3DWeapon& w) { w.setOwner(other); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* w = new Game3DWeapon();
        w->projectileRef = 3;
        w->maxUses = 10.0f;
        w->setUseCount(10);
        w->setOwner(archer);
        weapons.push_back(w);
        Game3DProjectile* before = shot(w);
        GameWeapon* flying = before->weapon;
        // What the first shot was fired with.
        std::unique_ptr<GameWeapon, void (*)(GameWeapon*)> then(w->newWeapon(w), [](GameWeapon* c) { c->destroy(true); });
        row.change(*w);
        Game3DProjectile* after = shot(w);
        EXPECT_NE(after->weapon, flying);
        EXPECT_TRUE(then->sameValuesAsCopy(*flying)) << "the flying shot keeps what it was fired with";
        EXPECT_FALSE(w->sameValuesAsCopy(*flying));
        EXPECT_TRUE(w->sameValuesAsCopy(*after->weapon));
        EXPECT_EQ(flying->shotCopyHolders(), 1);
        EXPECT_EQ(shot(w)->weapon, after->weapon) << "the next shot of the changed weapon shares";
    }
}

TEST_F(ProjectileWeaponCopyTest, AWeaponChangedBackSharesTheCopyItKept) {
    Game3DWeapon* w = weapon();
    GameWeapon* plain = shot(w)->weapon;
    w->critical = true;
    GameWeapon* critical = shot(w)->weapon;
    w->critical = false;
    EXPECT_EQ(shot(w)->weapon, plain);
    w->critical = true;
    EXPECT_EQ(shot(w)->weapon, critical);
    EXPECT_EQ(plain->shotCopyHolders(), 2);
    EXPECT_EQ(critical->shotCopyHolders(), 2);
    EXPECT_TRUE(critical->critical);
    EXPECT_FALSE(plain->critical);
}

// A weapon class with values of its own: each shot gets a copy made by the
// class, owned by the shot.
class OwnValuesWeapon : public Game3DWeapon {
public:
    explicit OwnValuesWeapon(GameWeapon* templ = nullptr) : Game3DWeapon(templ) {
        if (auto* t = dynamic_cast<OwnValuesWeapon*>(templ)) heat = t->heat;
    }
    GameWeapon* newWeapon(GameWeapon* templ) override { return new OwnValuesWeapon(templ); }
    float heat = 0.0f;
};

TEST_F(ProjectileWeaponCopyTest, AClassWithValuesOfItsOwnGivesEachShotItsOwnCopy) {
    auto* w = new OwnValuesWeapon();
    w->heat = 3.0f;
    w->setOwner(archer);
    weapons.push_back(w);
    Game3DProjectile* first = shot(w);
    w->heat = 4.0f;
    Game3DProjectile* second = shot(w);
    ASSERT_NE(first->weapon, second->weapon);
    EXPECT_FALSE(first->weapon->isSharedShotCopy());
    EXPECT_EQ(dynamic_cast<OwnValuesWeapon*>(first->weapon)->heat, 3.0f);
    EXPECT_EQ(dynamic_cast<OwnValuesWeapon*>(second->weapon)->heat, 4.0f);
    const TypedReference<GameWeapon> owned(first->weapon);
    drop(first);
    EXPECT_FALSE(owned.get()) << "destroyed with its shot";
}

TEST_F(ProjectileWeaponCopyTest, AShotThatWritesIntoItsWeaponTakesACopyOfItsOwnFirst) {
    Game3DWeapon* w = weapon();
    w->minDamage = 2.0f;
    Game3DProjectile* writer = shot(w);
    Game3DProjectile* reader = shot(w);
    GameWeapon* shared = reader->weapon;
    GameWeapon* own = writer->ownWeapon();
    ASSERT_NE(own, shared);
    EXPECT_EQ(writer->weapon, own);
    EXPECT_FALSE(own->isSharedShotCopy());
    EXPECT_EQ(own->getWielder(), archer);
    EXPECT_EQ(writer->ownWeapon(), own) << "once";
    own->minDamage = 50.0f;
    EXPECT_EQ(shared->minDamage, 2.0f);
    EXPECT_EQ(shared->shotCopyHolders(), 1);
    EXPECT_EQ(shot(w)->weapon, shared);
}

}  // namespace
}  // namespace keld
