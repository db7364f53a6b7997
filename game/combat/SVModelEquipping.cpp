// Putting items on and taking them off: the wear counters, the item's part
// on its bone, the shield and armour skills, the drawn weapons, the ranged
// race body, the item's weapons with their skills, the quiver, the head and
// body pieces, the perks and the other hand. Taking off undoes each step
// that putting on took, so one item on and off leaves the combatant as it
// was. Equipping draws from neither random stream.
#include <cmath>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/scene/model/Model.h"
#include "framework/weapons/GameWeapon.h"
#include "framework/weapons/Usable.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/services/IPerk.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace wearing {

constexpr const char* kRightHand = "rhand";
constexpr const char* kLeftHand = "lhand";
constexpr const char* kQuiverBone = "back";
constexpr const char* kQuiverHidden = "quiverHide";
constexpr const char* kGunPowderProperty = "hasGunPowderWeapon";
constexpr int32_t kGunPowderWorn = 2;
constexpr int32_t kElfRace = 2;
// The crossbows and guns: with the ranged flag they take the ranged body.
constexpr int32_t kCrossbowFamily = 7;
constexpr int32_t kGunFamily = 8;

// The equipment skills.
constexpr int32_t kHeavyArmor = 607;
constexpr int32_t kShieldProwess = 608;
constexpr int32_t kOffensiveShield = 609;
constexpr int32_t kImbuedCape = 621;
constexpr int32_t kNatureSpirit = 669;
constexpr int32_t kRuneAnvil = 689;
constexpr int32_t kShieldForge = 692;

constexpr int32_t kSlowPoisonPerk = 8;
constexpr int32_t kUnitDiscountPerk = 22;
constexpr int32_t kProficiencyPerk = 25;

// The counted flags (by the glossary's field names) and their counters.
struct WearCounter {
    uint8_t Equipment::*flag;
    int32_t SVModel::*count;
};
constexpr WearCounter kWearCounters[] = {
    {&Equipment::usesArrows, &SVModel::quiverCount},     // quiver
    {&Equipment::usesLeftHand, &SVModel::twoHandedCount}, // two-handed
    {&Equipment::hidesHair, &SVModel::helmetCount},       // helmet
    {&Equipment::hidesEars, &SVModel::bodyCoverCount},    // body cover
    {&Equipment::rangedStance, &SVModel::mountedCount},   // mounted
};

Equipment* itemOf(Object* object) { return dynamic_cast<Equipment*>(object); }

// The ranged flag is `twoHanded`, the two-handed flag `usesLeftHand`.
bool isRanged(const Equipment& item) { return item.twoHanded != 0; }
bool isTwoHanded(const Equipment& item) { return item.usesLeftHand != 0; }
bool takesRangedBody(const Equipment& item) {
    return (item.family == kCrossbowFamily || item.family == kGunFamily) && isRanged(item);
}

float additiveStat(const Equipment& item, const char* name) {
    const auto it = item.statBonuses.find(name);
    return it == item.statBonuses.end() ? 0.0f : it->second;
}

// The factor that keeps a part of the body at its own size; 1 on a body
// of no usable scale.
float ownSizeFactor(const SVModel& wearer) {
    const float s = std::fabs(wearer.scaleX);
    return std::isfinite(s) && s > 0.0f ? 1.0f / s : 1.0f;
}

void setAlpha(const TypedReference<DisplayObject>& piece, float alpha) {
    if (DisplayObject* object = piece.get()) object->alpha = alpha;
}

// Off its parent and released at the frame's end.
void releasePart(DisplayObject* part) {
    if (DisplayObject* holder = part->parent) {
        holder->destroyChild(part);
    } else {
        part->destroy(true);
    }
}

// Subtracts from an entry (made when missing); at 0 or below it goes.
void lowerEntry(std::map<int32_t, float>& table, int32_t key, float amount) {
    float& entry = table[key];
    entry -= amount;
    if (entry <= 0.0f) table.erase(key);
}

}  // namespace wearing

bool SVModel::equip(IEquippable* item) { return Game3DModelBase::equip(item); }

bool SVModel::unequip(IEquippable* item) { return Game3DModelBase::unequip(item); }

void SVModel::onEquip(Object* object) {
    using namespace wearing;
    Equipment* item = itemOf(object);
    if (!item) return;
    const bool rightHand = item->slotName == kRightHand;
    const bool leftHand = item->slotName == kLeftHand;
    if (item->baseType == Equipment::kRightHand && isTwoHanded(*item)) unequipSlot(kLeftHand);
    item->equippedOnUnitId = unitId;
    for (const WearCounter& counter : kWearCounters) {
        if (item->*counter.flag) ++(this->*counter.count);
    }

    DisplayObject* made = item->createModel(this);
    auto* part = dynamic_cast<Model*>(made);
    if (made && !part) made->destroy(true);
    if (part) {
        if (!item->extraText2.empty()) {
            attachObjectToBone(part, item->extraText2, false);
        } else {
            addPartObject(part, false);
        }
        namedAttachments[item->slotName] = part;
    }

    bool handItem = false;
    switch (item->baseType) {
    case Equipment::kLeftHand:
        hasShield = 1;
        applySkill(kShieldForge);
        applySkill(kOffensiveShield);
        applySkillWithValue(kShieldProwess, additiveStat(*item, "blockTimeStat"));
        handItem = true;
        break;
    case Equipment::kArmour:
        setMaterialFrame(item->extraInt);
        applySkillWithValue(kHeavyArmor, additiveStat(*item, "armorStat"));
        if (item->runeAnvil) applySkill(kRuneAnvil);
        if (item->natureSpirit) applySkill(kNatureSpirit);
        if (item->imbuedCape) applySkillWithValue(kImbuedCape, additiveStat(*item, "hpStat"));
        break;
    case Equipment::kRightHand:
        handItem = true;
        break;
    default:
        break;
    }

    if (handItem) {
        equippedFlag = 1;
        if (rightHand) {
            const bool wasSheathed = weaponSheathed != 0;
            drawWeapon();
            if (wasSheathed) sheatheWeapon(true);
        }
        if (takesRangedBody(*item)) {
            if (const char* ranged = rangedBodyFor(modelName, true)) loadBody(ranged, getMaterialFrame());
        } else if (part) {
            part->scaleBy(ownSizeFactor(*this));
        }
        SVWeapon* first = item->weapon.get();
        for (SVWeapon* weapon : {first, item->heavyWeapon.get()}) {
            if (!weapon) continue;
            addWeapon(weapon, true);
            if (leftHand) weapon->offhandWeapon = true;
            if (weapon == first && weapon->isGun) setIntProperty(kGunPowderProperty, kGunPowderWorn);
            applyWeaponSkills(weapon, false);
            applyWeaponSkills(weapon, true);
        }
        if (first) equipmentWeapon = first;
    }

    if (quiverCount > 0 && !quiver.get()) {
        if (Model* carried = attachToBone(quiverFileName(), kQuiverBone, true)) quiver = carried;
        showQuiverHiddenParts(false);
    }
    keepQuiverSize();
    if (bodyCoverCount >= 1) setAlpha(bodyPiece, 0.0f);
    if (helmetCount >= 1) setAlpha(headPiece, 0.0f);
    for (IPerk* perk : item->perks) applyItemPerk(perk);

    if (rightHand && isTwoHanded(*item) && item->isEquippedOn(this)) unequipSlot(kLeftHand);
    if (leftHand) {
        const Equipment* right = itemOf(getEquipped(kRightHand));
        if (right && isRanged(*right) && isTwoHanded(*right)) unequipSlot(kRightHand);
    }
}

void SVModel::setPiecesHidden(bool body, bool head) {
    using namespace wearing;
    if (body) setAlpha(bodyPiece, 0.0f);
    if (head) setAlpha(headPiece, 0.0f);
}

void SVModel::onUnequip(Object* object) {
    using namespace wearing;
    Equipment* item = itemOf(object);
    if (!item) return;
    item->equippedOnUnitId = -1;
    for (const WearCounter& counter : kWearCounters) {
        if (item->*counter.flag) --(this->*counter.count);
    }
    if (const auto named = namedAttachments.find(item->slotName); named != namedAttachments.end()) {
        Model* part = named->second;
        namedAttachments.erase(named);
        if (part) releasePart(part);
    }

    bool handItem = false;
    switch (item->baseType) {
    case Equipment::kLeftHand:
        hasShield = 0;
        endSkill(kShieldForge);
        endSkill(kOffensiveShield);
        endSkill(kShieldProwess);
        handItem = true;
        break;
    case Equipment::kArmour:
        setMaterialFrame(0);
        endSkill(kHeavyArmor);
        endSkill(kImbuedCape);
        endSkill(kNatureSpirit);
        endSkill(kRuneAnvil);
        break;
    case Equipment::kRightHand:
        handItem = true;
        break;
    default:
        break;
    }

    if (handItem) {
        if (takesRangedBody(*item)) {
            if (const char* plain = rangedBodyFor(modelName, false)) loadBody(plain, getMaterialFrame());
        }
        if (SVWeapon* first = item->weapon.get()) {
            removeWeapon(first);
            // Only a gun takes the flag away: it stays while another one is worn.
            if (first->isGun) setIntProperty(kGunPowderProperty, 0);
            applyWeaponSkills(first, false);
        }
        if (SVWeapon* second = item->heavyWeapon.get()) {
            removeWeapon(second);
            applyWeaponSkills(second, false);
        }
        if (SVWeapon* paired = pairedWeapon.get()) {
            removeWeapon(paired);
            pairedWeapon.reset();
            paired->destroy(true);
        }
    }

    if (quiverCount <= 0) {
        if (Model* carried = quiver.get()) {
            removePartsByName(carried->modelName);
            quiver.reset();
            showQuiverHiddenParts(true);
        }
    }
    keepQuiverSize();
    if (bodyCoverCount <= 0) setAlpha(bodyPiece, 1.0f);
    if (helmetCount <= 0) setAlpha(headPiece, 1.0f);
    for (IPerk* perk : item->perks) removeItemPerk(perk);
}

const char* SVModel::quiverFileName() const {
    using namespace wearing;
    return raceTypeId == kElfRace ? "elf_equipment_quiver.rkm2" : "equipment_quiver.rkm2";
}

void SVModel::showQuiverHiddenParts(bool shown) {
    using namespace wearing;
    for (const auto& [slot, part] : namedAttachments) {
        if (!part) continue;
        const int32_t n = part->getNumChildren();
        for (int32_t i = 0; i < n; ++i) {
            DisplayObject* child = part->getChildAt(i);
            if (!child || child->getIntProperty(kQuiverHidden) == 0) continue;
            // Set, not counted: a part hidden twice shows again at once.
            child->setVisible(shown ? 1 : 0);
        }
    }
}

void SVModel::keepQuiverSize() {
    using namespace wearing;
    // Set, not multiplied: every change of items leaves the quiver its size.
    if (Model* carried = quiver.get()) {
        const float f = ownSizeFactor(*this);
        carried->setScale(f, f, f);
    }
}

void SVModel::applyItemPerk(Object* object) {
    using namespace wearing;
    const auto* perk = dynamic_cast<const IPerk*>(object);
    if (!perk) return;
    // The perk's own id text: two items with the same perk keep theirs apart.
    const std::string source = perk->getIdString();
    for (const IPerk::Modification& m : perk->modifications()) {
        addStatModification(source, m.statName, m.kind == 1, -1, m.amount, -1.0f);
    }
    switch (perk->perkId()) {
    case kSlowPoisonPerk:
        stackingPoisonChances.insert(stackingPoisonChances.begin(), perk->value());
        break;
    case kUnitDiscountPerk:
        unitDiscounts[perk->getDiscountedUnitType(team)] += perk->amount();
        break;
    case kProficiencyPerk:
        weaponProficiency[countToInt(perk->value())] += perk->amount();
        break;
    default:
        break;
    }
}

void SVModel::removeItemPerk(Object* object) {
    using namespace wearing;
    const auto* perk = dynamic_cast<const IPerk*>(object);
    if (!perk) return;
    removeStatModificationsFrom(perk->getIdString());
    switch (perk->perkId()) {
    case kProficiencyPerk:
        lowerEntry(weaponProficiency, countToInt(perk->value()), perk->amount());
        break;
    case kUnitDiscountPerk:
        lowerEntry(unitDiscounts, perk->getDiscountedUnitType(team), perk->amount());
        break;
    case kSlowPoisonPerk:
        for (auto it = stackingPoisonChances.begin(); it != stackingPoisonChances.end(); ++it) {
            if (*it == perk->value()) {
                stackingPoisonChances.erase(it);
                break;
            }
        }
        break;
    default:
        break;
    }
}

float SVModel::weaponTypeDamageBonus(int32_t weaponTypeId) const {
    const auto it = weaponProficiency.find(weaponTypeId);
    return it == weaponProficiency.end() ? 0.0f : it->second;
}

}  // namespace keld
