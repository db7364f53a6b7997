// What a combatant attacks: its preferred target type given to the movement
// as a target choice, the extra types, and the list of unit AI behaviours.
// Nothing here draws from either random stream.
#include <algorithm>

#include "framework/movement/Game3DMovement.h"
#include "game/combat/SVModel.h"
#include "game/combat/SVMovement.h"
#include "game/combat/UnitAI.h"

namespace keld {

namespace {

constexpr int32_t kTargetAnything = 0;
constexpr int32_t kTargetByExtraTypes = 16;
constexpr int32_t kHighestTargetType = 19;

// The AI types with their own set-up in addAI.
constexpr int32_t kAIAdvancing = 14;
constexpr int32_t kAIBuildingHunter = 16;
constexpr int32_t kAIRefusedBesideMelee = 19;
constexpr int32_t kBuildingTargetType = 15;

// Preferred target types 6 to 19 that rank candidates by a property: the
// property, its kind (1 int, 3 float) and whether the lowest comes first.
struct TargetRanking {
    int32_t type;
    const char* property;
    int32_t kind;
    bool lowestFirst;
};
constexpr TargetRanking kTargetRankings[] = {
    {6, "armorPriority", 3, false},      {7, "armorPriority", 3, true},
    {8, "siegePriority", 1, false},      {10, "defenseStat", 3, false},
    {11, "heroPriority", 1, false},      {12, "wallUnitPriority", 1, false},
    {13, "rangedUnitPriority", 3, false}, {14, "heroPriority", 1, true},
    {15, "buildingPriority", 1, false},  {17, "speedyAttackPriority", 3, false},
    {19, "magicImmune", 1, false},
};

// Gives the movement the target choice of a preferred type 0 to 19.
void applyTargetChoice(Game3DMovement& movement, int32_t type) {
    switch (type) {
        case 0:
            movement.targetChoice = Game3DMovement::CHOICE_NEAREST;
            return;
        case 1:
            movement.targetChoice = Game3DMovement::CHOICE_FARTHEST;
            return;
        case 9:
            movement.targetChoice = Game3DMovement::CHOICE_RANDOM;
            return;
        case 2:
        case 3:
        case 4:
        case 5:
        case 16:
        case 18:
            movement.setTargetChoiceByScore();
            return;
        default:
            break;
    }
    for (const TargetRanking& r : kTargetRankings) {
        if (r.type == type) {
            movement.setTargetChoiceByProperty(r.property, r.kind, r.lowestFirst);
            return;
        }
    }
}

}  // namespace

// --- Target types -------------------------------------------------------------------

void SVModel::applyTargetType() {
    if (targetingMode == appliedTargetingMode) return;
    // The first type given keeps whatever target the combatant has.
    if (appliedTargetingMode != -1) onTargetChanged(-1);
    if (movement && targetingMode >= 0 && targetingMode <= kHighestTargetType) {
        applyTargetChoice(*movement, targetingMode);
    }
    if (auto* own = dynamic_cast<SVMovement*>(movement)) own->setTargetsAnything(targetsAnything());
    appliedTargetingMode = targetingMode;
}

bool SVModel::targetsAnything() const {
    if (targetingMode == kTargetAnything) return true;
    if (targetingMode == kTargetByExtraTypes) {
        return std::find(extraTargetTypes.begin(), extraTargetTypes.end(), kTargetAnything) != extraTargetTypes.end();
    }
    // A guard takes whatever comes at its ward.
    return order == ORDER_PROTECT;
}

bool SVModel::canTargetType(int32_t type) const {
    return targetingMode == type ||
           std::find(extraTargetTypes.begin(), extraTargetTypes.end(), type) != extraTargetTypes.end();
}

// --- The AI list --------------------------------------------------------------------

void SVModel::addAI(int32_t type, float p1, float p2, float p3, float p4, float p5) {
    if (type == kAIAdvancing) {
        advancing = 1;
        footstepScale = 2.0f;
    } else if (type == kAIBuildingHunter) {
        targetingMode = kBuildingTargetType;
    } else if (type == kAIRefusedBesideMelee && (hasAI(0) || hasAI(1))) {
        return;
    }
    ais.push_back(new UnitAI(type, p1, p2, p3, p4, p5));
}

void SVModel::removeAI(int32_t type) {
    auto it = std::find_if(ais.begin(), ais.end(), [&](const UnitAI* ai) { return ai && ai->type == type; });
    if (it == ais.end()) return;
    UnitAI* ai = *it;
    // The hook still finds it in the list; it may change the list itself.
    ai->onRemove(this);
    ai->destroy(true);
    const auto at = std::find(ais.begin(), ais.end(), ai);
    if (at != ais.end()) ais.erase(at);
}

bool SVModel::hasAI(int32_t type) const { return getAI(type) != nullptr; }

UnitAI* SVModel::getAI(int32_t type) const {
    for (UnitAI* ai : ais) {
        if (ai && ai->type == type) return ai;
    }
    return nullptr;
}

bool SVModel::hasType2Or3AI() const { return (hasAI(2) || hasAI(3)) && !hasAI(4); }

}  // namespace keld
