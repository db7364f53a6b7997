// The auras a fighter emits: areas around it whose models get the aura's mark
// and stat changes while inside, and, for a hostile aura with a weapon, its
// hits. One pass per update walks the auras in name order and each aura's
// candidates in collection order, so every device enters, hits and releases
// the same models in the same order.
#include <cmath>
#include <cstdlib>

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/UniqueId.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DAura.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// Where an aura's hit carries no position of its own.
constexpr float kAuraNoHitPosition = 999.0f;

// Updates between periodic hits, by magnitude; 0 (no periodic hits) when
// the interval is under one frame or not a usable number, where the plain
// count would divide by 0.
int32_t auraHitPeriod(float interval) {
    const double frames = std::trunc(std::fabs(double(frameRate()) * double(interval)));
    if (!(frames >= 1.0) || frames > 2147483647.0) return 0;
    return static_cast<int32_t>(frames);
}

}  // namespace

bool Game3DModel::hasAura(const std::string& name) const { return auras.count(name) != 0; }

Game3DAura* Game3DModel::getAura(const std::string& name) {
    const auto it = auras.find(name);
    return it == auras.end() ? nullptr : it->second;
}

void Game3DModel::addAura(const std::string& name, bool friendly, DataCollection* candidates, bool affectsEmitter,
                          float auraRadius, float duration) {
    if (hasAura(name)) removeAura(name);
    auto* aura = new Game3DAura();
    aura->friendly = friendly;
    aura->candidates.reset(candidates);
    aura->affectsEmitter = affectsEmitter;
    aura->radius = auraRadius;
    aura->timeLeft = duration;
    aura->key = getIdString() + "." + name;
    auras[name] = aura;
}

void Game3DModel::removeAura(const std::string& name) {
    const auto it = auras.find(name);
    if (it == auras.end()) return;
    Game3DAura* aura = it->second;
    aura->expired = true;
    // This aura's models only: a whole pass would also hit with the other
    // auras and run their time again.
    runAuraPass(it->first, *aura);
    auras.erase(it);
    delete aura;
}

void Game3DModel::addAuraModification(const std::string& name, int32_t kind, const std::string& statName,
                                      float value) {
    Game3DAura* aura = getAura(name);
    if (!aura) return;
    Game3DAura::Modification modification;
    modification.kind = static_cast<uint8_t>(kind);
    modification.id = nextUniqueId();
    modification.statName = statName;
    modification.value = value;
    aura->modifications.push_back(std::move(modification));
}

void Game3DModel::setAuraWeapon(const std::string& name, GameWeapon* weapon, float interval) {
    Game3DAura* aura = getAura(name);
    if (!aura || aura->friendly) return;
    aura->setWeapon(weapon);
    aura->hitInterval = interval;
}

void Game3DModel::updateAuras() {
    bool runOut = false;
    for (auto& [name, aura] : auras) {
        if (aura->timeLeft > 0.0f) {
            aura->timeLeft -= frameStep() * timeScale;
            // Reaching exactly 0 runs out too: 0 would otherwise read as
            // "no time limit" and the aura would stay for good.
            if (aura->timeLeft <= 0.0f) {
                aura->expired = true;
                aura->runOut = true;
                runOut = true;
            }
        }
        runAuraPass(name, *aura);
    }
    if (!runOut) return;
    for (auto it = auras.begin(); it != auras.end();) {
        if (!it->second->runOut) {
            ++it;
            continue;
        }
        delete it->second;
        it = auras.erase(it);
    }
}

void Game3DModel::runAuraPass(const std::string& name, Game3DAura& aura) {
    const bool active = dead == 0 && !isReleased() && !aura.expired;
    const float reach = aura.radius * aura.radius;
    GameWeapon* weapon = aura.friendly ? nullptr : aura.weapon.get();
    const int32_t period = auraHitPeriod(aura.hitInterval);
    const bool hitNow = weapon && (aura.hitInterval == 0.0f || (period != 0 && updateCount % period == 0));
    const bool hitOnEntry = weapon && aura.hitInterval < 0.0f;
    // Models walked and still affected at the end of the walk.
    size_t walkedInside = 0;

    if (DataCollection* candidates = aura.candidates.get()) {
        for (Object* o : *candidates) {
            auto* m = static_cast<Game3DModel*>(o);
            const bool member =
                (m != this || aura.affectsEmitter) && (aura.friendly ? m->team == team : m->team != team);
            const bool inside = member && active && !m->isReleased() && m->dead == 0 &&
                                distanceSquaredToPoint(m->x, m->y, m->z) <= reach && m->canReceiveAura(this, name);
            const bool marked = m->findProperty(aura.key) != nullptr;
            if (inside && marked) {
                ++walkedInside;
                if (hitNow) m->onHitByWeapon(weapon, this, kAuraNoHitPosition, kAuraNoHitPosition, kAuraNoHitPosition);
            } else if (inside) {
                const auto count = m->auraCounts.find(name);
                const auto limit = m->auraStackLimits.find(name);
                // A missing count is 0 against the limit, so that a limit
                // of 0 refuses the first aura as well as later ones.
                const int32_t current = count == m->auraCounts.end() ? 0 : count->second;
                if (limit != m->auraStackLimits.end() && current >= limit->second) continue;
                TypedReference<Game3DModel> alive(m);
                aura.affected.push_back(alive);
                ++walkedInside;
                m->addIntProperty(aura.key, 1, true);
                ++m->auraCounts[name];
                m->onAuraEnter(this, name);
                if (alive.get() && hitOnEntry) {
                    m->onHitByWeapon(weapon, this, kAuraNoHitPosition, kAuraNoHitPosition, kAuraNoHitPosition);
                }
                if (!alive.get()) continue;
                for (const Game3DAura::Modification& mod : aura.modifications) {
                    m->addStatModification(aura.key, mod.statName, mod.kind == 1, -1, mod.value, 0.0f);
                }
            } else if (marked) {
                for (auto it = aura.affected.begin(); it != aura.affected.end(); ++it) {
                    if (it->get() == m) {
                        aura.affected.erase(it);
                        break;
                    }
                }
                leaveAura(m, name, aura);
            }
        }
    }

    if (aura.affected.size() == walkedInside) return;
    // A model that left the candidates while inside was not walked: it
    // leaves here, in entry order. Deleted ones are only forgotten.
    DataCollection* candidates = aura.candidates.get();
    for (size_t i = 0; i < aura.affected.size();) {
        Game3DModel* m = aura.affected[i].get();
        if (m && candidates && candidates->contains(m)) {
            ++i;
            continue;
        }
        aura.affected.erase(aura.affected.begin() + std::ptrdiff_t(i));
        if (m && m->findProperty(aura.key)) leaveAura(m, name, aura);
    }
}

void Game3DModel::leaveAura(Game3DModel* m, const std::string& name, const Game3DAura& aura) {
    m->removeProperty(aura.key);
    --m->auraCounts[name];
    m->onAuraLeave(this, name);
    m->removeStatModificationsFrom(aura.key);
}

}  // namespace keld
