// What an ability does at its effect moment, and while it is active.
//
// Synchronised draws: Ice Shards one ring point per shard; Tremor one per
// thrown model in collection order; Rune Inscription the index, then the
// level; Treeman Retinue one ring point per dryad.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/data/SVData.h"
#include "game/services/IBattleServices.h"
#include "game/services/ICampaign.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/services/IPerk.h"

namespace keld {

namespace {

constexpr int32_t kKnockedDown = 102;
constexpr int32_t kDamageNoArmour = 5;
constexpr int32_t kArcaneAllyColour = 0xAC1B17;
constexpr int32_t kArcaneCasterColour = 0x75A8DD;

bool alive(Game3DModel* model) { return model->getIntProperty("dead") == 0; }

// The members of the collection whose int property equals the value, as
// fighters; empty without a collection.
std::vector<Game3DModel*> narrowed(DataCollection* models, const char* property, int32_t value) {
    std::vector<Game3DModel*> out;
    if (!models) return out;
    for (Object* member : models->membersWithInt(property, value)) {
        if (auto* model = dynamic_cast<Game3DModel*>(member)) out.push_back(model);
    }
    return out;
}

// A summoned unit joins the battle environment's layer, unless the battle
// already placed it somewhere.
void abilityAddToBattle(Game3DModel* unit) {
    Layer* layer = battleServices().battleLayer();
    if (layer && !unit->parent) layer->addChild(unit);
}

// Applies the combatant's AI type again when called: the switch back of a
// held position. Bound weakly to the fighter, so it is dropped with it.
class SteadfastAIRestoreCall : public GenericFunctor {
public:
    explicit SteadfastAIRestoreCall(Game3DModel* fighter) : GenericFunctor(FunctorKind::None, 0), fighter_(fighter) {}
    ReferenceObject* target() const override { return fighter_.get(); }
    bool hasTarget() const override { return true; }
    void invoke(const FunctorArgument&) const override {
        if (auto* combatant = dynamic_cast<ICombatant*>(fighter_.get())) combatant->applyAIType(combatant->aiType());
    }
    std::unique_ptr<GenericFunctor> clone() const override { return std::make_unique<SteadfastAIRestoreCall>(*this); }
    GenericFunctor* cloneInto(void* storage, size_t capacity) const override {
        return capacity < sizeof(SteadfastAIRestoreCall) ? nullptr : new (storage) SteadfastAIRestoreCall(*this);
    }
    bool equals(const GenericFunctor& other) const override {
        auto* o = dynamic_cast<const SteadfastAIRestoreCall*>(&other);
        return o && o->fighter_.get() == fighter_.get();
    }

private:
    TypedReference<Game3DModel> fighter_;
};

// An armed unit with an AI of its own stands still with AI type 0 for the
// seconds; its type is kept and applied again afterwards.
void steadfastHoldPosition(Game3DModel* ally, float seconds) {
    auto* combatant = dynamic_cast<ICombatant*>(ally);
    if (!combatant || !ally->armed || combatant->aiType() == 0) return;
    const int32_t kept = combatant->aiType();
    combatant->applyAIType(0);
    combatant->setAIType(kept);
    delayCall(SteadfastAIRestoreCall(ally), nullptr, seconds);
}

// The live view narrowed to the property's value; null without models.
DataCollection* view(DataCollection* models, const char* property, int32_t value) {
    return models ? models->filterByInt(property, value) : nullptr;
}

}  // namespace

void SVAbility::applyEffect() {
    ICombatant* owner = getOwnerModel();
    auto* body = dynamic_cast<Game3DModel*>(owner);
    if (!owner || !body) return;
    const float range = getStat("range");
    auto inRange = [&](Game3DModel* model) {
        return body->distanceSquaredToPoint(model->x, model->y, model->z) <= range * range;
    };
    IGameEffects& effects = gameEffects();
    const float ownerSize = body->radius * 0.025f;
    switch (abilityId()) {
        case 100:
        case 101:
        case 112:
            startRain(body);
            break;
        case 102:
            effects.spawnHandShockwave(body, "r_hand", 150.0f * 0.005f);
            break;
        case 106:
            for (Game3DModel* ally : narrowed(body->getAllies(), "modelType", 1)) {
                if (alive(ally) && inRange(ally)) ally->heal(getStat("effectAmount"));
            }
            break;
        case 107:
            effects.spawnEnergySphereBurst(body, effectColor);
            break;
        case 111: {
            hitArea(body->getEnemies(), body->x, body->y, body->z);
            // The tenth is the float 0.1 widened: an area of 240 gives 25.
            const double aoe = getStat("aoe");
            for (int32_t k = 0; k < aoe * static_cast<double>(0.1f); ++k) {
                const Vector3 p = body->randomPointAround(-1.0f, static_cast<float>(aoe));
                effects.spawnIceShards(p.x, p.y, p.z);
            }
            break;
        }
        case 120:
            body->takeDamage(kDamageNoArmour, body->hp * getStat("param1"), 0.0f);
            break;
        case 121: {
            // A body without health counts as whole: no bonus.
            const float f = body->maxHp > 0.0f ? 1.0f - body->hp / body->maxHp : 0.0f;
            const float seconds = getStat("duration");
            body->addStatModification(idTag(), "armorStat", false, -1, getStat("param1") * f, seconds);
            body->addStatModification(idTag(), "defenseStat", false, -1, getStat("param2") * f, seconds);
            effects.addModelAura(idTag(), body, effectColor, seconds);
            break;
        }
        case 123: {
            DataCollection* opponents = body->getEnemies();
            for (Game3DModel* model : narrowed(opponents, "modelType", 1)) {
                if (!model->followGround || !inRange(model)) continue;
                model->stun(getStat("stunTime"), true);
                model->jump(getStat("param1") * randomFloat(0.8f, 1.2f));
                if (auto* thrown = dynamic_cast<ICombatant*>(model)) {
                    thrown->setState(kKnockedDown);
                    const std::string& down = thrown->hasAnimation(model->knockdownAnimationName)
                                                  ? model->knockdownAnimationName
                                                  : model->deathAnimationName;
                    thrown->playAnimation(down, 0.0f, 1.0f);
                    thrown->setKnockUpSource(this);
                }
            }
            effects.spawnDirtExplosionEffect(body->x, body->y, body->z, range * 0.005f);
            break;
        }
        case 124: {
            std::vector<int32_t> pool = campaign().perkIdPool();
            if (pool.empty()) break;
            for (int32_t twice : {18, 24, 19, 23}) pool.push_back(twice);
            const int32_t id = pool[static_cast<size_t>(randomInt(0, static_cast<int32_t>(pool.size()) - 1))];
            const int32_t perkLevel = randomInt(static_cast<int32_t>(getStat("param1")),
                                                static_cast<int32_t>(getStat("param2")));
            IPerk* perk = campaign().createRunePerk(id, perkLevel);
            if (!perk) break;
            owner->applyItemPerk(perk);
            summons.emplace_back(perk);
            if (ownerIsPlayersHero()) showNotification("Rune Inscribed!\n" + perk->text(), 102, 10.0f);
            effects.spawnChargeRing(body, effectColor);
            break;
        }
        case 125: {
            const float seconds = getStat("duration");
            for (Game3DModel* ally : narrowed(body->getAllies(), "modelSubType", 1)) {
                if (!alive(ally) || !inRange(ally)) continue;
                ally->addStatModification("steadfastDefense", "defenseStat", false, -1, getStat("param1"), seconds);
                ally->addStatModification("oneAttackBuff", "damageStat", true, -1, getStat("param2"), seconds);
                ally->addStatModification("oneAttackBuff", "speedStat", true, 999999, 0.0f, seconds);
                ally->addStatModification("oneAttackBuff", "runSpeedStat", true, 999999, 0.0f, seconds);
                steadfastHoldPosition(ally, seconds);
                effects.addSteadfastRocks(ally, seconds);
            }
            break;
        }
        case 135:
            for (int32_t i = 1; static_cast<float>(i - 1) < getStat("param1"); ++i) {
                const Vector3 p = body->randomPointAround(-1.0f, 300.0f);
                Game3DModel* dryad = battleServices().createUnit(1098, body->team, body->playerOwner);
                if (!dryad) continue;
                dryad->setTeam(body->team);
                dryad->playerOwner = body->playerOwner;
                dryad->x = p.x;
                dryad->y = p.y;
                dryad->z = p.z;
                dryad->onSpawn();
                if (dryad->team == gameState().localTeam()) dryad->playRandomSound(true);
                auto* summoned = dynamic_cast<ICombatant*>(dryad);
                if (summoned) summoned->addAI(13, 300.0f, 500.0f, 100.0f);
                abilityAddToBattle(dryad);
                if (summoned) summoned->setState(kKnockedDown);
                dryad->getUp();
            }
            break;
        case 113:
        case 117: {
            const Vector3 ahead = body->getForwardVector();
            battleServices().createWorldObject(abilityId() == 113 ? 10005 : 10002, this, body->x + ahead.x * range,
                                               body->y + ahead.y * range, body->z + ahead.z * range);
            break;
        }
        case 118: {
            // The turret's stats follow the ability's level.
            if (SVData* record = gameState().getTeamData(body->team, 1105)) {
                record->level = level;
                record->setUpData();
            }
            Game3DModel* turret = battleServices().createUnit(1105, body->team, body->playerOwner);
            if (!turret) break;
            const Vector3 ahead = body->getForwardVector();
            turret->setTeam(body->team);
            turret->playerOwner = body->playerOwner;
            turret->x = body->x + ahead.x * range;
            turret->y = body->y + ahead.y * range;
            turret->z = body->z + ahead.z * range;
            turret->onSpawn();
            abilityAddToBattle(turret);
            delayCall(SpecificFunctor(turret, &Game3DModel::die), nullptr, getStat("param1"));
            break;
        }
        case 138:
            battleServices().createWorldObject(10006, this, body->x, body->y, body->z);
            break;
        case 140: {
            float sum = 0.0f;
            for (Game3DModel* ally : narrowed(body->getAllies(), "modelSubType", 1)) {
                if (!alive(ally) || !inRange(ally)) continue;
                const float before = ally->hp;
                ally->takeDamage(kDamageNoArmour, std::min(ally->hp - 1.0f, getStat("param1")), 100.0f);
                effects.spawnSilentEnergyExplosion(kArcaneAllyColour, ally->x, ally->y, ally->z,
                                                   ally->radius * 0.025f);
                // Only this blow counts: a previous hit's change is not mana.
                sum += std::fabs(before - ally->hp);
            }
            owner->gainMana(sum * getStat("param2"));
            effects.spawnSilentEnergyExplosion(kArcaneCasterColour, body->x, body->y, body->z, ownerSize);
            break;
        }
        default:
            break;
    }
}

void SVAbility::pullAttackers(bool pull) {
    auto* body = dynamic_cast<Game3DModel*>(getOwnerModel());
    const int32_t ownerType = getOwnerModel()->targetType();
    const float range = getStat("range");
    for (Game3DModel* model : narrowed(body->getAttackableEnemies(), "modelType", 1)) {
        auto* attacker = dynamic_cast<ICombatant*>(model);
        if (!attacker || !attacker->mayAttackTargetType(ownerType)) continue;
        if (!model->isAttacking() || !model->armed) continue;
        const bool onOwner = attacker->getTarget() == body;
        if (pull) {
            if (onOwner || !attacker->canRetarget()) continue;
            if (body->distanceSquaredToPoint(model->x, model->y, model->z) > range * range) continue;
            attacker->aggro(body, 1, 0);
            attacker->setMovementMode(0);
            attacker->setChaseTarget(false);
        } else {
            if (!onOwner || attacker->canRetarget()) continue;
            attacker->aggro(nullptr, 1, 1);
            if (attacker->canMoveFreely()) attacker->setMovementMode(1);
            if (model->weapons.empty() || model->weapons.front()->coneStrike) attacker->setChaseTarget(true);
        }
    }
}

void SVAbility::onActivate() {
    auto* body = dynamic_cast<Game3DModel*>(getOwnerModel());
    if (!body) return;
    IGameEffects& effects = gameEffects();
    const float range = getStat("range");
    switch (abilityId()) {
        case 104:
            pullAttackers(true);
            delayCall(SpecificFunctor(this, &SVAbility::onActivate), nullptr, 0.5f);
            setStat("counter", getStat("counter") + 1.0f);
            if (getStat("counter") == 1.0f) {
                body->addStatModification(idTag(), "baseDamageReductionPercent", false, -1, getStat("param1"), 0.0f);
                effects.addTauntAura(idTag(), body, effectColor, effectColor2);
            }
            break;
        case 105:
            body->setInvulnerable(true, false, getStat("duration"));
            effects.addTauntAura(idTag(), body, effectColor, effectColor2);
            break;
        case 108:
            body->addAura("holyShield", true, view(body->getAllies(), "modelSubType", 1), false, range, 0.0f);
            break;
        case 109:
            body->addAura("vengeanceAura", true, view(body->getAllies(), "modelType", 1), false, range, 0.0f);
            body->addAuraModification("vengeanceAura", 1, "damageStat", 1.0f + getStat("param1"));
            body->addAuraModification("vengeanceAura", 0, "hpRegen", getStat("param2"));
            break;
        case 114:
            body->addAura("timeShift", false, view(body->getEnemies(), "modelSubType", 1), false, range, 0.0f);
            effects.addShieldAura(body, idTag(), 0x93EAFF, range);
            break;
        case 116: {
            body->addAura("fortify", true, view(body->getAllies(), "modelSubType", 3), false, range, 0.0f);
            effects.startFortifyEffects();
            if (GameTeam* side = gameState().getTeam(body->team)) {
                side->fortifyTime = getStat("duration") + getStat("param1");
            }
            break;
        }
        case 122:
            setStat("counter", 0.0f);
            effects.addModelAura(idTag(), body, effectColor, 999999.0f);
            break;
        case 126: {
            const float n = getStat("counter") + 1.0f;
            body->removeStatModificationsFrom(idTag());
            body->addStatModification(idTag(), "defenseStat", false, -1, getStat("param1") * std::trunc(n), 0.0f);
            setStat("counter", getStat("counter") + 1.0f);
            if (getStat("counter") < getStat("param3")) {
                delayCall(SpecificFunctor(this, &SVAbility::onActivate), nullptr,
                          getStat("duration") / getStat("param3"));
            }
            if (getStat("counter") == 1.0f) effects.addModelAura(idTag(), body, effectColor, 999999.0f);
            effects.spawnChargeRing(body, effectColor2);
            break;
        }
        case 131: {
            const float seconds = getStat("duration");
            battleServices().setWorldTimeScale(1.0f - getStat("param1"), seconds);
            body->setTimeScale(1.0f);
            IBattleWorld* world = currentBattleWorld();
            if (Game3DModel* hero = world ? world->controlledCharacter() : nullptr) {
                effects.addWorldOverlay(hero, seconds);
            }
            break;
        }
        case 130:
            body->addAura("elvenArrows", true, view(body->getAllies(), "modelType", 1), false, range, 0.0f);
            body->addAuraModification("elvenArrows", 0, "armorPiercingStat", getStat("param2"));
            break;
        case 136:
            body->addAura("barkArmor", true, view(body->getAllies(), "modelType", 1), true, range, 0.0f);
            body->addAuraModification("barkArmor", 0, "armorStat", getStat("param1"));
            if (gameState().profileInt("effectsSetting") == 0) effects.addShieldAura(body, idTag(), 0x22AA22, range);
            break;
        case 137: {
            ICombatant* owner = getOwnerModel();
            body->addStatModification(idTag(), "damageStat", false, -1, owner->mana() * getStat("param1"), 0.0f);
            owner->setMana(0.0f);
            effects.addModelAura(idTag(), body, 0xAC1B17, 999999.0f);
            effects.spawnSilentEnergyExplosion(0x75A8DD, body->x, body->y, body->z, body->radius * 0.025f);
            break;
        }
        default:
            break;
    }
}

void SVAbility::onDeactivate() {
    auto* body = dynamic_cast<Game3DModel*>(getOwnerModel());
    if (!body) return;
    IGameEffects& effects = gameEffects();
    switch (abilityId()) {
        case 104:
            pullAttackers(false);
            globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SVAbility::onActivate));
            body->removeStatModificationsFrom(idTag());
            setStat("counter", 0.0f);
            effects.removeTauntAura(idTag(), body);
            break;
        case 105:
            body->setInvulnerable(false, true, 0.0f);
            // The knocking blast as the ability ends.
            hitArea(body->getEnemies(), body->x, body->y, body->z);
            effects.removeTauntAura(idTag(), body);
            effects.spawnEnergySphereBurst(body, effectColor);
            SoundManager::playAt("specialattack.wav", body->x, body->y, body->z);
            break;
        case 108:
            body->removeAura("holyShield");
            break;
        case 109:
            body->removeAura("vengeanceAura");
            break;
        case 114:
            body->removeAura("timeShift");
            effects.removeShieldAura(body, idTag());
            break;
        case 116:
            body->removeAura("fortify");
            effects.stopFortifyEffects();
            if (GameTeam* side = gameState().getTeam(body->team)) side->fortifyTime = getStat("param1");
            break;
        case 122:
            body->heal(getStat("counter") * getStat("param2"));
            effects.removeModelAura(idTag(), body);
            break;
        case 126:
            body->removeStatModificationsFrom(idTag());
            globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SVAbility::onActivate));
            // Every use stacks from the first bonus again.
            setStat("counter", 0.0f);
            effects.removeModelAura(idTag(), body);
            break;
        case 130:
            body->removeAura("elvenArrows");
            break;
        case 136:
            body->removeAura("barkArmor");
            effects.removeShieldAura(body, idTag());
            break;
        case 137:
            body->removeStatModificationsFrom(idTag());
            effects.removeModelAura(idTag(), body);
            break;
        default:
            break;
    }
}

}  // namespace keld
