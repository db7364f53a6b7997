// Named buffs: what a stat modification's name shows or changes on the
// combatant (auras, shields, the time scale, counters), ability use by id,
// and the landing after a throw. "First" is a count by name of 1 after an
// addition, "last" a count below 1 after a removal. Nothing here draws from
// either stream.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/DataCollection.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/Game3DAura.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/services/IGameState.h"

namespace keld {

namespace buffs {

// Auras of a buff last until the buff goes.
constexpr float kBuffAuraSeconds = 999999.0f;
constexpr int32_t kGrey = 0x888888;
constexpr int32_t kGreen = 0x448844;
constexpr int32_t kCopper = 0xAA5533;
constexpr int32_t kBrass = 0x888833;
constexpr int32_t kDarkRed = 0x884444;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBarkGreen = 0x88FF88;
constexpr float kTimeShiftScale = 0.2f;
constexpr int32_t kElvenArrowsAbility = 130;
constexpr int32_t kGuardAI = 0;
constexpr int32_t kCaptainAI = 1;
constexpr float kCaptainAIRange = 400.0f;
constexpr int32_t kEngineerType = 2;
constexpr float kLandingDustScale = 0.75f;
constexpr float kNoHitPosition = 999.0f;
constexpr int kAdditiveBlend = 1;

// The weapon classes that shoot elven arrows.
bool shootsArrows(const GameWeapon& w) {
    const int32_t c = w.projectileRef;
    return c == 1 || c == 2 || c == 4 || c == 19;
}

// The active Elven Arrows behind the buff: the combatant's own, else that
// of an ally whose "elvenArrows" aura it is in (allies in their order).
GameWeapon* activeElvenArrows(SVModel& m) {
    const auto own = m.activeSkillsById.find(kElvenArrowsAbility);
    if (own != m.activeSkillsById.end()) return own->second;
    DataCollection* allies = m.getAllies();
    if (!allies) return nullptr;
    for (Object* o : *allies) {
        auto* f = static_cast<Game3DModel*>(o);
        if (f == &m || f->isReleased() || !f->getAura("elvenArrows")) continue;
        const auto it = f->activeSkillsById.find(kElvenArrowsAbility);
        if (it != f->activeSkillsById.end()) return it->second;
    }
    return nullptr;
}

void addShield(SVModel& m, std::string_view name, int32_t colour) {
    addShieldAura(&m, std::string(name), colour, true, 0.0f);
}

}  // namespace buffs

bool SVModel::acceptsStatModification(StatModification*, std::string_view name) {
    if (name == "elvenArrows" && currentWeapon && !buffs::shootsArrows(*currentWeapon)) return false;
    return true;
}

void SVModel::onStatModificationAdded(StatModification*, std::string_view name) {
    const auto first = [&] { return countStatModificationsFrom(name) == 1; };
    const auto aura = [&](int32_t colour) {
        addModelAura(std::string(name), this, colour, buffs::kBuffAuraSeconds);
    };
    const auto secondAura = [&](int32_t colour) {
        addModelSecondAura(std::string(name), this, colour, buffs::kBuffAuraSeconds);
    };
    const auto countShield = [&] {
        // Readers (the fortify outline) take the count as the int property.
        if (!findProperty("shieldCount")) bindIntProperty("shieldCount", &shieldCount, shieldCount);
        ++shieldCount;
    };
    if (name == "priest") {
        aura(buffs::kGrey);
    } else if (name == "sapling" || name == "elfHealer") {
        aura(buffs::kGreen);
    } else if (name == "skCaptain") {
        secondAura(buffs::kGrey);
        // Only the first adds the captain's AI: the last removal takes one.
        const bool charging = currentWeapon && currentWeapon->useKind == GameWeapon::kChargeAttack;
        if (first() && !hasAI(buffs::kGuardAI) && !charging) {
            addAI(buffs::kCaptainAI, buffs::kCaptainAIRange, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    } else if (name == "ghoulLord" || name == "orcChief1" || name == "orcChief2") {
        secondAura(buffs::kGrey);
    } else if (name == "graybeard") {
        aura(buffs::kCopper);
    } else if (name == "forgeMaster" || name == "goblinEngineer") {
        const bool engineer = typeId == buffs::kEngineerType || isArtillery > 0;
        if ((name == "forgeMaster" && hasGunPowderWeapon > 0) || engineer) aura(buffs::kCopper);
    } else if (name == "huCaptain") {
        aura(buffs::kBrass);
    } else if (name == "necromancerShield") {
        if (first()) {
            if (ShieldAuraEffect* shield = addShieldAura(this, std::string(name), buffs::kWhite, true, 0.0f)) {
                shield->setBlendMode(buffs::kAdditiveBlend);
            }
        }
    } else if (name == "holyShield") {
        countShield();
        if (first()) buffs::addShield(*this, name, buffs::kWhite);
    } else if (name == "barkArmor") {
        if (first() && gameState().profileInt("effectsSetting") >= 1) {
            buffs::addShield(*this, name, buffs::kBarkGreen);
        }
    } else if (name == "timeShift") {
        setTimeScale(buffs::kTimeShiftScale);
    } else if (name == "fortify") {
        countShield();
    } else if (name == "elvenArrows") {
        ++elvenArrowCount;
        if (first() && currentWeapon) {
            if (GameWeapon* ability = buffs::activeElvenArrows(*this)) {
                currentWeapon->addStatModification("elvenArrows", "coolDownDuration", true, -1,
                                                   1.0f - ability->getStat("param1"), 0.0f);
                elvenArrowWeapon = currentWeapon;
            }
        }
    } else if (name == "vengeanceAura" || name == "runeAnvil") {
        aura(buffs::kDarkRed);
    }
}

void SVModel::onStatModificationRemoved(StatModification*, std::string_view name) {
    const bool last = countStatModificationsFrom(name) < 1;
    if (name == "necromancerShield" || name == "barkArmor") {
        if (last) removeShieldAura(this, std::string(name));
    } else if (name == "holyShield") {
        --shieldCount;
        if (last) removeShieldAura(this, std::string(name));
    } else if (name == "skCaptain") {
        if (last) removeAI(buffs::kCaptainAI);
    } else if (name == "timeShift") {
        if (last) setTimeScale(GameBehaviorRegistry::globalTimeScale());
    } else if (name == "fortify") {
        --shieldCount;
    } else if (name == "elvenArrows") {
        --elvenArrowCount;
        // From the weapon that took it, held or not.
        if (last) {
            if (GameWeapon* w = elvenArrowWeapon.get()) w->removeStatModificationsFrom("elvenArrows");
            elvenArrowWeapon.reset();
        }
    }
    if (!last) return;
    // Without a holder there is no aura to take (and none is made for it).
    if (auraEffect.get()) removeModelAura(std::string(name), this);
    if (glowAura.get()) removeModelSecondAura(std::string(name), this);
}

bool SVModel::useAbility(int32_t abilityId, float) {
    const auto it = abilityTable.find(abilityId);
    if (it == abilityTable.end()) return false;
    GameWeapon* ability = it->second.get();
    if (!ability || !ability->canUse()) return false;
    return ability->use();
}

void SVModel::onLanded() {
    spawnGroundDust(x, y, z, radius * buffs::kLandingDustScale, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
    GameWeapon* ability = knockUpAbility.get();
    if (!ability) return;
    // Cleared first: the hit may throw or land the combatant again.
    knockUpAbility.reset();
    const float at = buffs::kNoHitPosition;
    onHitByWeapon(ability, dynamic_cast<Game3DModel*>(ability->wielder.get()), at, at, at);
    onFallen();
    getUp();
}

void SVModel::setKnockUpSource(GameWeapon* weapon) { knockUpAbility = weapon; }

GameWeapon* SVModel::knockUpSource() const { return knockUpAbility.get(); }

}  // namespace keld
