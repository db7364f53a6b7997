// The combatant's weapons in hand: adding and removing weapons with their
// stat links, the choice of the primary and secondary weapon from the items
// in both hands (and the paired weapon two one-handed weapons make), the
// player's attack requests and weapon toggle, and carrying the right-hand
// weapon on the back. Selection reads the hands by location name, so the
// paired weapon is the same whatever order the items came in; nothing here
// draws from either random stream.
#include <cstdint>
#include <string_view>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/sound/SoundManager.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

// Every modification the combatant puts on a weapon, removed as one.
constexpr std::string_view kOwnerStatLink = "ownerStat";
constexpr int32_t kHeroSubTypeForGunpowder = 2;
// A short bow in the left hand beside a one-handed right weapon: the hands
// take turns instead of pairing.
constexpr int32_t kLeftHandBowFamily = 5;
constexpr int32_t kGunFamily = 8;
constexpr int32_t kGunpowderFlight = 810;
constexpr int32_t kGunpowderShot = 15;
constexpr int32_t kWieldingDwarfRace = 1;
constexpr int32_t kWieldingElfRace = 2;
constexpr int32_t kFirstAbilityType = 100;
constexpr int32_t kLastAbilityType = 140;

struct WeaponStatLink {
    const char* weaponStat;
    const char* ownerStat;
    // The factor is the owner's "rangeMultiplierStat" when it is linked.
    bool rangeFactor;
};
constexpr WeaponStatLink kWeaponStatLinks[] = {
    {"range", "rangeStat", true},
    {"maxRange", "rangeStat", true},
    {"force", "forceStat", false},
    {"armorPiercing", "armorPiercingStat", false},
    {"buildingPiercing", "buildingArmorPiercingStat", false},
    {"criticalChance", "criticalChance", false},
    {"stunChance", "stunChance", false},
    {"minCritical", "criticalDamage", false},
    {"maxCritical", "criticalDamage", false},
};

// How the right-hand weapon goes on the back. Lances ("lance.rkm2", of the
// sword family) and the big weapons (families 12, 13 and 15, and the
// "2sided_sword.rkm2" model) are told first; the hafted families 0, 1, 3, 9,
// 10 and 11 split by the item's ranged flag (the long grip); everything else
// is a small weapon.
enum class SheathKind : uint8_t { Lance, Big, LongHafted, Hafted, Small };
enum class SheathRace : uint8_t { Dwarf, Elf, Other };

struct SheathRow {
    SheathRace race;
    SheathKind kind;
    const char* animation;
    const char* bone;
    float delay;
};
constexpr SheathRow kSheathTable[] = {
    {SheathRace::Dwarf, SheathKind::Lance, "sheath_big", "back_weapon4", 0.39f},
    {SheathRace::Dwarf, SheathKind::Big, "sheath_big", "back_weapon3", 0.39f},
    {SheathRace::Dwarf, SheathKind::LongHafted, "sheath_big", "back_weapon2", 0.39f},
    {SheathRace::Dwarf, SheathKind::Hafted, "sheath", "back_weapon2", 0.33f},
    {SheathRace::Dwarf, SheathKind::Small, "sheath", "back_weapon1", 0.33f},
    {SheathRace::Elf, SheathKind::Lance, "sheath_big", "back_weapon4", 0.39f},
    {SheathRace::Elf, SheathKind::Big, "sheath_big", "back_weapon3", 0.39f},
    {SheathRace::Elf, SheathKind::LongHafted, "sheath_big", "back_weapon3", 0.39f},
    {SheathRace::Elf, SheathKind::Hafted, "sheath", "back_weapon1", 0.33f},
    {SheathRace::Elf, SheathKind::Small, "sheath", "back_weapon1", 0.33f},
    {SheathRace::Other, SheathKind::Lance, "sheath_big", "back_weapon4", 0.39f},
    {SheathRace::Other, SheathKind::Big, "sheath_big", "back_weapon3", 0.39f},
    {SheathRace::Other, SheathKind::LongHafted, "sheath_big", "back_weapon2", 0.39f},
    {SheathRace::Other, SheathKind::Hafted, "sheath", "back_weapon2", 0.33f},
    {SheathRace::Other, SheathKind::Small, "sheath", "back_weapon1", 0.33f},
};

// The item's flags by the glossary's names: ranged is `twoHanded`,
// two-handed is `usesLeftHand`.
bool isRangedItem(const Equipment& item) { return item.twoHanded != 0; }
bool isTwoHandedItem(const Equipment& item) { return item.usesLeftHand != 0; }

SheathKind sheathKindOf(const Equipment& item) {
    if (item.modelName == "lance.rkm2") return SheathKind::Lance;
    const int32_t family = item.modelName == "2sided_sword.rkm2" ? 15 : item.family;
    if (family == 12 || family == 13 || family == 15) return SheathKind::Big;
    switch (family) {
    case 0:
    case 1:
    case 3:
    case 9:
    case 10:
    case 11:
        return isRangedItem(item) ? SheathKind::LongHafted : SheathKind::Hafted;
    default:
        return SheathKind::Small;
    }
}

const SheathRow& sheathRowFor(int32_t raceType, const Equipment& item) {
    const SheathRace race = raceType == kWieldingDwarfRace ? SheathRace::Dwarf
                            : raceType == kWieldingElfRace ? SheathRace::Elf
                                                   : SheathRace::Other;
    const SheathKind kind = sheathKindOf(item);
    for (const SheathRow& row : kSheathTable) {
        if (row.race == race && row.kind == kind) return row;
    }
    return kSheathTable[0];
}

Equipment* wornItemOf(Object* object) { return dynamic_cast<Equipment*>(object); }

SVWeapon* firstWeaponOf(const Equipment* item) { return item ? item->weapon.get() : nullptr; }
SVWeapon* secondWeaponOf(const Equipment* item) { return item ? item->heavyWeapon.get() : nullptr; }

}  // namespace

void SVModel::applyWeaponStats(GameWeapon* weapon) {
    if (!weapon) return;
    weapon->clearBonuses(kOwnerStatLink);
    weapon->addDamageBonus(kOwnerStatLink, this, "damageStat", 1.0f, 0.05f);
    const float rangeFactor = ISVCharacterStats::rangeMultiplierStat;
    for (const WeaponStatLink& link : kWeaponStatLinks) {
        weapon->addStatBonus(kOwnerStatLink, this, link.weaponStat, link.ownerStat, false,
                             link.rangeFactor ? rangeFactor : 1.0f);
    }
}

void SVModel::addWeapon(GameWeapon* weapon, bool linkStats) {
    if (!weapon) return;
    armed = 1;
    auto* own = dynamic_cast<SVWeapon*>(weapon);
    if (own && own->wallClass != -1 && !ignoresWalls) own->strikesWalls = true;
    weapons.push_back(weapon);
    weapon->setOwner(this);
    weapon->ignoreGlobalTimeScale();
    if (linkStats) {
        applyWeaponStats(weapon);
    } else if (own) {
        own->ownerModel = static_cast<Object*>(this);
    }
    if (weapon->getGroupSize() > 0) weapon->refill();
    if (weapons.size() == 1 && weapon != currentWeapon) {
        if (!primaryWeapon.get()) primaryWeapon = weapon;
        selectWeapon(weapon, true);
    }
    selectWeapons();
}

void SVModel::addSpecialWeapon(GameWeapon* weapon, bool linkStats) {
    if (!weapon) return;
    addExtraWeapon(weapon, linkStats);
    auto* own = dynamic_cast<SVWeapon*>(weapon);
    if (!linkStats && own) own->ownerModel = static_cast<Object*>(this);
    if (weapon->getGroupSize() > 0) weapon->refill();
}

void SVModel::removeWeapon(GameWeapon* weapon) {
    if (!weapon) return;
    Game3DModel::removeWeapon(weapon);
    if (primaryWeapon.get() == weapon) primaryWeapon.reset();
    if (secondaryWeapon.get() == weapon) secondaryWeapon.reset();
    selectWeapons();
}

bool SVModel::hasTwoHandWeapons() const {
    const Equipment* right = wornItemOf(getEquippedItem("rhand"));
    const Equipment* left = wornItemOf(getEquippedItem("lhand"));
    return right && left && left->family == kLeftHandBowFamily;
}

bool SVModel::canSheathe() const {
    const Equipment* right = wornItemOf(getEquippedItem("rhand"));
    if (!right || !firstWeaponOf(right)) return false;
    if (isRangedItem(*right) && isTwoHandedItem(*right)) return false;
    if (right->family == kGunFamily) return false;
    const Equipment* left = wornItemOf(getEquippedItem("lhand"));
    return !(left && firstWeaponOf(left));
}

void SVModel::selectWeapons() {
    if (dead || isReleased() || buildingPairedWeapon) return;
    Equipment* right = wornItemOf(getEquippedItem("rhand"));
    Equipment* left = wornItemOf(getEquippedItem("lhand"));
    if (!right && !left) return;
    SVWeapon* rightWeapon = firstWeaponOf(right);
    SVWeapon* leftWeapon = firstWeaponOf(left);

    GameWeapon* primary = nullptr;
    if (rightWeapon && !leftWeapon) {
        rightWeapon->twoHandedStance = !left && isTwoHandedItem(*right);
        primary = rightWeapon;
    } else if (rightWeapon && leftWeapon) {
        if (hasTwoHandWeapons()) {
            primary = weaponSheathed ? leftWeapon : rightWeapon;
        } else {
            if (!pairedWeapon.get()) {
                buildingPairedWeapon = 1;
                removeWeapon(rightWeapon);
                removeWeapon(leftWeapon);
                rightWeapon->handSide = isRangedItem(*right);
                leftWeapon->handSide = isRangedItem(*left);
                auto* paired = new SVWeapon(rightWeapon);
                paired->combine(new SVWeapon(leftWeapon));
                paired->setName(std::string());
                pairedWeapon = paired;
                addWeapon(paired, true);
                addWeapon(rightWeapon, true);
                addWeapon(leftWeapon, true);
                buildingPairedWeapon = 0;
            }
            GameWeapon* pair = pairedWeapon.get();
            const int32_t mode = dualWieldMode;
            if (raceTypeId == kWieldingElfRace) {
                primary = mode == 1 ? leftWeapon : (mode == 2 || mode == 4) ? rightWeapon : pair;
            } else if (raceTypeId == kWieldingDwarfRace) {
                primary = mode == 1 ? leftWeapon : mode == 2 ? pair : rightWeapon;
            } else {
                primary = mode == 1 ? leftWeapon : mode == 3 ? pair : rightWeapon;
            }
        }
    } else if (leftWeapon) {
        leftWeapon->twoHandedStance = !right && isTwoHandedItem(*left);
        primary = leftWeapon;
    }
    if (auto* own = dynamic_cast<SVWeapon*>(primary)) {
        own->partOfPair = own != pairedWeapon.get() && pairedWeapon.get() != nullptr;
    }
    primaryWeapon = primary;

    Equipment* secondaryItem = nullptr;
    if (hasTwoHandWeapons()) {
        secondaryItem = weaponSheathed ? left : right;
    } else {
        secondaryItem = secondWeaponOf(right) ? right : left;
    }
    SVWeapon* secondary = secondWeaponOf(secondaryItem);
    if (secondary) {
        const Equipment* other = secondaryItem == right ? left : right;
        secondary->pairedOnly = isRangedItem(*secondaryItem) && other != nullptr;
    }
    secondaryWeapon = secondary;
}

void SVModel::attackWithPrimary() {
    if (isAttacking() || attackLock > 0) return;
    selectWeapons();
    if (GameWeapon* w = primaryWeapon.get()) selectWeapon(w, true);
    useWeapon();
}

void SVModel::attackWithSecondary() {
    if (isAttacking() || attackLock > 0) return;
    selectWeapons();
    if (GameWeapon* w = secondaryWeapon.get()) selectWeapon(w, true);
    useWeapon();
}

void SVModel::toggleWeapon() {
    if (isStunned() || !hasTwoHandWeapons()) return;
    sheatheWeapon(false);
    selectWeapons();
}

void SVModel::sheatheWeapon(bool instant) {
    // Also an item whose wearer id is not written yet: equipping asks this
    // before it records the item.
    const auto worn = equippedObjects.find("rhand");
    Equipment* right = worn == equippedObjects.end() ? nullptr : wornItemOf(worn->second);
    if (!right) return;
    weaponSheathed = weaponSheathed ? 0 : 1;
    if (weaponSheathed && !gameState().isInBattle() && !canSheathe()) {
        // Refused: nothing moves.
        weaponSheathed = 0;
        return;
    }
    const SheathRow& row = sheathRowFor(raceTypeId, *right);
    sheathBone = row.bone;
    if (instant) {
        attachHandWeapon();
        return;
    }
    float delay = row.delay;
    if (weaponSheathed) {
        playOneShot(row.animation, false, 0.0f);
        SoundManager::playAt("sheath.wav", x, y, z);
    } else {
        playOneShot(row.animation, false, -1.0f);
        SoundManager::playAt("sheath_remove.wav", x, y, z);
        delay = animationDuration(row.animation) - delay;
    }
    delayCall(SpecificFunctor(this, &SVModel::attachHandWeapon), nullptr, delay > 0.0f ? delay : 0.0f);
}

void SVModel::attachHandWeapon() {
    const auto worn = equippedObjects.find("rhand");
    Equipment* right = worn == equippedObjects.end() ? nullptr : wornItemOf(worn->second);
    if (!right) return;
    Model* part = getNamedAttachment("rhand");
    if (!part) return;
    if (weaponSheathed || !right->extraText2.empty()) {
        attach(weaponSheathed ? sheathBone : right->extraText2, part);
        return;
    }
    // An item without a bone is a plain part of the body.
    detach(part);
    part->setPosition(0.0f, 0.0f, 0.0f);
    part->setRotation(0.0f, 0.0f, 0.0f);
}

void SVModel::drawWeapon() {
    weaponSheathed = 0;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SVModel::attachHandWeapon));
}

bool SVModel::isOwnWeapon(GameWeapon* weapon, bool strict) const {
    if (!weapon) return false;
    GameWeapon* primary = primaryWeapon.get();
    GameWeapon* secondary = secondaryWeapon.get();
    if (weapon == primary || weapon == secondary || weapon == pairedWeapon.get()) return true;
    auto* own = dynamic_cast<SVWeapon*>(weapon);
    if (strict) {
        return own && own->typeId >= kFirstAbilityType && own->typeId <= kLastAbilityType && own->manaCost > 0.0f &&
               !own->getName().empty();
    }
    if (!own || !own->item) return false;
    auto itemOf = [](GameWeapon* w) -> IWeaponItem* {
        auto* sv = dynamic_cast<SVWeapon*>(w);
        return sv ? sv->item : nullptr;
    };
    return own->item == itemOf(primary) || own->item == itemOf(secondary);
}

bool SVModel::isGunpowderAttack(GameWeapon* weapon) const {
    const bool armedWithPowder = getIntProperty("hasGunPowderWeapon") > 0;
    bool gunpowder = false;
    if (auto* own = dynamic_cast<SVWeapon*>(weapon)) {
        gunpowder = modelSubTypeId == kHeroSubTypeForGunpowder ? own->isGun : armedWithPowder;
    } else {
        gunpowder = modelSubTypeId != kHeroSubTypeForGunpowder && armedWithPowder;
    }
    if (weapon && (weapon->projectileType == kGunpowderFlight || weapon->projectileRef == kGunpowderShot)) return true;
    return gunpowder;
}

}  // namespace keld
