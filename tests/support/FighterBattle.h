#pragma once
// A fighter battle on the FighterHarness, the same on every device that
// plays it from the same seed and actions: two teams of N fighters facing
// each other across the mesh, a third of each under attack-move, a third
// protecting their team's first fighter and a third holding their ground;
// cone and instant-hit weapons, some with weighted variants, some with a
// linked follow-up area effect, some knocking or poisoning; a friendly and a
// hostile aura on each side; each team's second fighter aims its shots
// (replayed through the lockstep); and every 7 turns a scripted action of
// each side (an attack, a dash, a dig, invisibility, a knock, an aura
// toggle, a short stun) queued through the lockstep for its own team.
//
//   FighterHarness h(FighterBattle::kSeed);
//   FighterBattle battle(h, {30, 2000});
//   h.step(2000);  // or a match's frames
//   battle.snapshots, battle.turn

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/fighters/StateSnapshot.h"
#include "framework/weapons/Game3DWeapon.h"
#include "tests/support/FighterHarness.h"

namespace keld::test {

class FighterBattle {
public:
    static constexpr int32_t kSeed = 1234;
    static constexpr int kActionEvery = 7;
    // The battle's own action ids; the int parameter is the fighter.
    static constexpr int kAttack = 20;     // p0 target's unit
    static constexpr int kDash = 21;       // p0, p2 direction
    static constexpr int kDig = 22;        // p0, p2 where
    static constexpr int kInvisible = 23;  // p0 seconds
    static constexpr int kKnock = 24;      // p0, p2 from, p1 distance
    static constexpr int kAura = 25;       // on (p0 1) or off

    struct Setup {
        // Fighters per team and the turns the battle is meant to run.
        int perTeam = 30;
        int turns = 2000;
        // Whose actions this device queues: 1 or 2 in a match, 0 both.
        int localPlayer = 0;
        // One extra synchronised draw in this turn (-1 none).
        int extraDrawTurn = -1;
    };

    FighterBattle(FighterHarness& h, const Setup& setup) : h_(h), setup_(setup) {
        addActions();
        h.world().aimedByPlayers = true;
        for (int32_t team = 1; team <= 2; ++team) {
            for (int i = 0; i < setup.perTeam; ++i) spawnFighter(team, i);
        }
        for (Game3DModel* f : FighterHarness::liveFighters()) giveOrder(f);
        h.world().afterBehaviours = [this] { onTurn(); };
    }
    ~FighterBattle() {
        h_.world().afterBehaviours = nullptr;
        h_.world().aimedByPlayers = false;
    }
    FighterBattle(const FighterBattle&) = delete;
    FighterBattle& operator=(const FighterBattle&) = delete;

    static std::string snapshotBytes() { return FighterHarness::snapshotBytes(); }

    // Turns run so far.
    int turn = 0;
    // The records at turns T/4, T/2 and T.
    std::vector<std::string> snapshots;
    // Actions this device queued (and the lockstep took).
    int queued = 0;

private:
    void spawnFighter(int32_t team, int i) {
        const float side = team == 1 ? -1.0f : 1.0f;
        const float x = side * (60.0f + float(i % 4) * 25.0f);
        const float z = -150.0f + 300.0f * (float(i / 4) + 0.5f) / std::ceil(float(setup_.perTeam) / 4.0f);
        Game3DModel* f = h_.spawn(team, x, z);
        f->endStun();
        f->maxHp = 60.0f + float(i % 5) * 10.0f;
        f->hp = f->maxHp;
        f->radius = 8.0f;
        if (i == 1) f->playerNumber = team;
        f->setStat("speed", 0.8f + float(i % 3) * 0.2f);
        f->addWeapon(makeWeapon(i), true);
        if (i == 0) {
            f->addAura("rally", true, f->getAllies(), true, 70.0f, 0.0f);
            f->addAuraModification("rally", 1, "weaponDamage", 1.25f);
        }
        if (i == 1) {
            f->addAura("thorns", false, f->getEnemies(), false, 50.0f, 0.0f);
            f->setAuraWeapon("thorns", plainWeapon(1.0f, 2.0f, 999.0f), 0.5f);
        }
        teams_[team - 1].push_back(f->unitNumber);
    }

    static GameWeapon* plainWeapon(float low, float high, float range) {
        auto* w = new Game3DWeapon();
        w->minDamage = low;
        w->maxDamage = high;
        w->range = range;
        return w;
    }

    // Even fighters strike a cone, odd ones hit the first along their aim.
    static GameWeapon* makeWeapon(int i) {
        auto* w = static_cast<Game3DWeapon*>(plainWeapon(4.0f, 8.0f, i % 2 ? 160.0f : 30.0f));
        w->setName(i % 2 ? "bow" : "blade");
        if (i % 2 == 0) {
            w->setConeStrike(90.0f, 1.0f);
        } else {
            // An instant hit: no projectile flies.
            w->projectileRef = 0;
            w->projectileType = 810;
            w->effectArc = 20.0f;
        }
        if (i % 3 == 0) w->force = 60.0f;
        if (i % 4 == 1) {
            w->poisonChance = 0.5f;
            w->poisonTime = 3.0f;
            w->minPoisonDamage = 1.0f;
            w->maxPoisonDamage = 2.0f;
        }
        if (i % 5 == 2) {
            for (float weight : {1.0f, 3.0f}) {
                auto* v = new Game3DWeapon(w);
                v->variantWeight = weight;
                v->maxDamage = 8.0f + weight * 2.0f;
                w->addVariant(v);
            }
        }
        if (i % 6 == 4) {
            auto* link = static_cast<Game3DWeapon*>(plainWeapon(2.0f, 3.0f, w->range));
            link->aoe = 30.0f;
            w->setLinkedWeapon(link);
        }
        return w;
    }

    void giveOrder(Game3DModel* f) {
        const auto& team = teams_[f->team - 1];
        const int i = int(f->unitNumber - team.front());
        if (i % 3 == 0) {
            f->attackMove(250.0f, 350.0f, 40.0f);
        } else if (i % 3 == 1) {
            f->protect(Game3DModel::findByUnitNumber(team.front()), 150.0f, 250.0f, 30.0f, 80.0f);
        } else {
            f->holdPosition(60.0f);
        }
    }

    void addActions() {
        FighterActions& a = h_.actions();
        a.on(kAttack, [](const LockstepAction& act, Game3DModel* f) {
            f->setTarget(Game3DModel::findByUnitNumber(int32_t(act.params[0])));
            f->useWeapon();
        });
        a.on(kDash, [](const LockstepAction& act, Game3DModel* f) {
            f->dash(act.params[0], 0.0f, act.params[2], 0.0f, 0.3f);
        });
        a.on(kDig, [](const LockstepAction& act, Game3DModel* f) {
            f->digTo(act.params[0], f->y, act.params[2], 0.3f, 0.6f);
        });
        a.on(kInvisible, [](const LockstepAction& act, Game3DModel* f) { f->beginTimedInvisibility(act.params[0]); });
        a.on(kKnock, [](const LockstepAction& act, Game3DModel* f) {
            f->knockback(act.params[0], f->y, act.params[2], act.params[1], 0.2f, -1.0f);
        });
        a.on(kAura, [](const LockstepAction& act, Game3DModel* f) {
            if (act.params[0] != 0.0f) {
                f->addAura("ward", true, f->getAllies(), true, 60.0f, 3.0f);
                f->addAuraModification("ward", 0, "weaponRange", 10.0f);
            } else {
                f->removeAura("ward");
            }
        });
    }

    void onTurn() {
        ++turn;
        if (turn == setup_.extraDrawTurn) randomInt(0, 9);
        if (turn % kActionEvery == 0) {
            for (int32_t team = 1; team <= 2; ++team) {
                if (setup_.localPlayer == 0 || setup_.localPlayer == team) queueAction(team);
            }
        }
        const int t = setup_.turns;
        if (turn == t / 4 || turn == t / 2 || turn == t) snapshots.push_back(snapshotBytes());
    }

    // This turn's scripted action for one of the team's fighters, from the
    // state both devices share.
    void queueAction(int32_t team) {
        const std::vector<int32_t>& units = teams_[team - 1];
        const int k = turn / kActionEvery;
        Game3DModel* f = Game3DModel::findByUnitNumber(units[size_t(k / 7) % units.size()]);
        if (!f || f->isReleased() || f->dead) return;
        Game3DModel* foe = nearestEnemy(f);
        const float fx = foe ? foe->x : 0.0f, fz = foe ? foe->z : f->z;
        const float dx = fx - f->x, dz = fz - f->z;
        ILockstep& turns = lockstep();
        const int32_t unit = f->unitNumber;
        LockstepAction* queuedAction = nullptr;
        switch (k % 7) {
            case 0: queuedAction = turns.queueActionWithTarget(kAttack, 0, unit, float(foe ? foe->unitNumber : -1)); break;
            case 1: queuedAction = turns.queueActionWithTarget(kDash, 0, unit, dx, 0.0f, dz); break;
            case 2:
                queuedAction = turns.queueActionWithTarget(kDig, 0, unit, f->x + dx * 0.25f, 0.0f, f->z + dz * 0.25f);
                break;
            case 3: queuedAction = turns.queueActionWithTarget(kInvisible, 0, unit, 1.5f); break;
            case 4: queuedAction = turns.queueActionWithTarget(kKnock, 0, unit, fx, 40.0f, fz); break;
            case 5: queuedAction = turns.queueActionWithTarget(kAura, 0, unit, float(k / 7 % 2 == 0)); break;
            default: queuedAction = turns.queueActionWithTarget(FighterActions::kStun, 0, unit, 0.5f, 1.0f); break;
        }
        // Refused while this device leads by the most it may.
        if (queuedAction) ++queued;
    }

    static Game3DModel* nearestEnemy(Game3DModel* f) {
        Game3DModel* best = nullptr;
        float bestDistance = 0.0f;
        for (Game3DModel* o : FighterHarness::liveFighters()) {
            if (o->team == f->team || o->dead) continue;
            const float d = (o->x - f->x) * (o->x - f->x) + (o->z - f->z) * (o->z - f->z);
            if (!best || d < bestDistance) {
                best = o;
                bestDistance = d;
            }
        }
        return best;
    }

    FighterHarness& h_;
    Setup setup_;
    std::vector<int32_t> teams_[2];
};

}  // namespace keld::test
