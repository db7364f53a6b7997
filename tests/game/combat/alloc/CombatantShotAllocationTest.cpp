// A warm shot allocates nothing beyond its projectile, which the battle's
// services pool: archers and towers fire every few frames all battle long.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/fighters/FighterProjectile.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

// One projectile handed out again and again, as a pool would.
class PooledShot : public IFighterProjectile {
public:
    GameWeapon* weapon = nullptr;
    Game3DModel* shooter = nullptr;
    int launches = 0;
    GameWeapon* projectileWeapon() const override { return weapon; }
    Game3DModel* projectileShooter() const override { return shooter; }
    void projectilePosition(float& x, float& y, float& z) const override { x = y = z = 0.0f; }
    void fireInDirection(float, float, float, float) override { ++launches; }
    void seekTargets(DataCollection*, float, int32_t) override { ++launches; }
    void fireAtTarget(Game3DModel*, float, float, float, float) override { ++launches; }
    void flyArc(float, const Vector3&, float) override { ++launches; }
};

TEST(CombatantShotAllocation, AWarmLaunchOfEveryFlightAllocatesNothing) {
    test::CombatHarness h{11, 60.0f};
    // The trace is kept by the harness's lockstep only while it logs.
    h.turns().logging = false;
    PooledShot pool;
    const FighterProjectileFactory previous = fighterProjectileFactory();
    setFighterProjectileFactory([&pool](GameWeapon* w, Game3DModel* s, const Vector3&) {
        pool.weapon = w;
        pool.shooter = s;
        return &pool;
    });
    auto* archer = h.spawn(test::StandIn::Bow, 1, 0.0f, 0.0f);
    archer->endStun();
    auto* target = h.spawn(test::StandIn::Melee, 2, 0.0f, -200.0f);
    target->endStun();
    archer->radius = 6.0f;
    archer->setTarget(target);
    archer->weapon->spread = 3.0f;
    archer->weapon->range = 400.0f;
    archer->weapon->param1 = 2.0f;
    // Straight with a fan, arced, lobbed, seeking, to the struck target.
    for (const int32_t kind : {801, 805, 802, 808, 809}) {
        SCOPED_TRACE(kind);
        archer->weapon->projectileType = kind;
        archer->weapon->numProjectiles = kind == 801 ? 3.0f : 1.0f;
        archer->fireProjectile(archer->weapon);
        archer->fireProjectile(archer->weapon);
        const int before = pool.launches;
        EXPECT_EQ(countAllocations([&] { archer->fireProjectile(archer->weapon); }), 0);
        EXPECT_GT(pool.launches, before);
    }
    setFighterProjectileFactory(previous);
}

}  // namespace
}  // namespace keld
