#include "framework/weapons/Game3DWeapon.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

Game3DWeapon::Game3DWeapon(GameWeapon* templ) : GameWeapon(templ) {
    className_ = "Game3DWeapon";
    // The base took the template's owner before this class existed.
    setOwner(getWielder());
}

Game3DWeapon::~Game3DWeapon() {
    letWielderGo();
    // Only this weapon's own entry: another weapon of the same type id may
    // hold the slot.
    if (Game3DModel* f = fighter.get()) forgetActiveSkill(f);
    GameWeapon::setOwner(nullptr);
    fighter.reset();
}

bool Game3DWeapon::activate() {
    const bool result = GameWeapon::activate();
    Game3DModel* f = fighter.get();
    if (f && active && duration > 0.0f) f->activeSkillsById[typeId] = this;
    return result;
}

void Game3DWeapon::deactivate() {
    GameWeapon::deactivate();
    Game3DModel* f = fighter.get();
    if (f && !active && duration > 0.0f) f->activeSkillsById.erase(typeId);
}

void Game3DWeapon::chooseAnimation() {
    Game3DModel* f = fighter.get();
    if (!animationVariants || !f) {
        chosenAnimation = attackAnimation;
        return;
    }
    const int32_t own = f->hasAnimationNamed(attackAnimation) ? 1 : 0;
    int32_t numbered = 0;
    while (f->hasAnimationNamed(attackAnimation + std::to_string(numbered + 1))) ++numbered;
    if (own + numbered == 0) {
        chosenAnimation = attackAnimation;
        return;
    }
    const int32_t pick = randomInt(0, own + numbered - 1);
    if (own && pick == 0) {
        chosenAnimation = attackAnimation;
    } else {
        chosenAnimation = attackAnimation + std::to_string(own ? pick : pick + 1);
    }
}

float Game3DWeapon::lockstepDelay() const {
    Game3DModel* f = fighter.get();
    if (!f || f->playerNumber == 0 || !IGameNetwork::instance()->isInMatch()) return 0.0f;
    IBattleWorld* world = currentBattleWorld();
    if (!world) return 0.0f;
    const std::set<int32_t>& teams = world->battleTeams();
    const bool opposed = std::any_of(teams.begin(), teams.end(), [f](int32_t t) { return t != f->team; });
    return opposed ? float(lockstep().baseTurnDelay()) * frameStep() : 0.0f;
}

void Game3DWeapon::fire() {
    chooseAnimation();
    onAnimationChosen(chosenAnimation);
    const float d = lockstepDelay();
    if (d == 0.0f) {
        GameWeapon::fire();
        return;
    }
    const float effectDelay = getEffectDelay();
    keptExtraDelays_.assign(extraValues.begin(), extraValues.end());
    setEffectDelay(effectDelay + d);
    for (float& t : extraValues) t += d;
    GameWeapon::fire();
    setEffectDelay(effectDelay);
    // A hook may have changed the list meanwhile: what is still there.
    const size_t n = std::min(extraValues.size(), keptExtraDelays_.size());
    std::copy_n(keptExtraDelays_.begin(), n, extraValues.begin());
}

void Game3DWeapon::setOwner(Object* object) {
    GameWeapon::setOwner(object);
    Game3DModel* next = object ? dynamic_cast<Game3DModel*>(object) : nullptr;
    if (object && !next) return;
    // A fighter the weapon leaves keeps no entry of it: it would dangle once
    // the weapon is gone.
    if (Game3DModel* old = fighter.get(); old && old != next) forgetActiveSkill(old);
    fighter.reset(next);
}

void Game3DWeapon::forgetActiveSkill(Game3DModel* f) {
    const auto it = f->activeSkillsById.find(typeId);
    if (it != f->activeSkillsById.end() && it->second == this) f->activeSkillsById.erase(it);
}

bool Game3DWeapon::hitArea(DataCollection* candidates, float px, float py, float pz) {
    const float a = aoe;
    if (!(a > 0.0f)) return false;
    const float keptRange = range;
    const bool keptInAreaHit = inAreaHit;
    range = a;
    inAreaHit = true;
    // The members are walked from a copy: a hit may change the collection.
    std::vector<Game3DModel*> nested;
    std::vector<Game3DModel*>& members = areaDepth_++ == 0 ? areaScratch_ : nested;
    members.clear();
    if (candidates) {
        for (Object* o : *candidates) members.push_back(static_cast<Game3DModel*>(o));
    }
    bool hit = false;
    for (Game3DModel* m : members) {
        if (!m->parent || m->ownInvulnerableCount > 0 || m->invulnerableCount > 0) continue;
        if (m->distanceSquaredToPoint(px, py, pz) > a * a) continue;
        m->pickHitEffectPoint();
        m->onHitByWeapon(this, fighter.get(), px, py, pz);
        hit = true;
    }
    members.clear();
    --areaDepth_;
    range = keptRange;
    inAreaHit = keptInAreaHit;
    return hit;
}

GameWeapon* Game3DWeapon::newWeapon(GameWeapon* templ) { return new Game3DWeapon(templ); }

// A copy takes nothing of this class's own: chosenAnimation starts empty and
// fighter follows the wielder.
bool Game3DWeapon::sharesShotCopies() const { return typeid(*this) == typeid(Game3DWeapon); }

void Game3DWeapon::onStartDelay() {
    Game3DModel* f = fighter.get();
    if (!f) return;
    lockstepLog(">> %d: weapon %s start delay", f->unitNumber, getName().c_str());
    f->startAttackDelay(this);
}

void Game3DWeapon::onStart() {
    activate();
    Game3DModel* f = fighter.get();
    if (!f) return;
    lockstepLog(">> %d: weapon %s start", f->unitNumber, getName().c_str());
    if (!(animationOptional && (attackAnimation.empty() || f->isAttacking()))) {
        const bool started = f->playOneShot(chosenAnimation, false, attackSpeed);
        if (started && finishFollowsEffects && attackSpeed != 0.0f && std::isfinite(attackSpeed)) {
            finishDelay = std::max(finishDelay, f->getAnimationDuration("") / attackSpeed);
        }
    }
    f->startAttack(this);
}

void Game3DWeapon::onEffect() {
    Game3DModel* f = fighter.get();
    if (!f) return;
    lockstepLog(">> %d: weapon %s effect", f->unitNumber, getName().c_str());
    if (f->isActiveInWorld()) f->attackEffect(this);
    // The fighter may be gone after its own strike.
    if (Game3DModel* still = fighter.get()) hitFlag = still->lastAttackHit != 0;
}

void Game3DWeapon::onFinish() {
    Game3DModel* f = fighter.get();
    if (!f) return;
    lockstepLog(">> %d: weapon %s finish", f->unitNumber, getName().c_str());
    f->finishAttack(this);
}

void Game3DWeapon::setConeStrike(float arc, float passCount) {
    coneStrike = true;
    setStat("effectArc", arc);
    setStat("shootThrough", passCount);
    if (getDamageType() == 0) setDamageType(8);
}

}  // namespace keld
