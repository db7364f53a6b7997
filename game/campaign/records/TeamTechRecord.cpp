#include "game/campaign/records/TeamTechRecord.h"

#include "game/campaign/records/BattleTech.h"
#include "game/combat/SVModel.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

TeamTechRecord::TeamTechRecord(BattleTech* tech) : TeamContentRecord(tech) {
    className_ = "TeamTechRecord";
    shareWeapon();
}

TeamTechRecord::~TeamTechRecord() = default;

BattleTech* TeamTechRecord::tech() const { return static_cast<BattleTech*>(record()); }

void TeamTechRecord::levelUp() {
    TeamContentRecord::levelUp();
    shareWeapon();
}

void TeamTechRecord::setUp() {
    TeamContentRecord::setUp();
    shareWeapon();
}

void TeamTechRecord::applyToSide(GameTeam& team) {
    tech()->completeResearch(team);
    shareWeapon();
}

void TeamTechRecord::applyToTarget(Object* target) {
    if (SVModel* model = modelCast_.cast(target)) tech()->applyToModel(*model);
}

float TeamTechRecord::getStat(std::string_view name) {
    const BattleTech& t = *tech();
    if (name == "value1") return t.value1;
    if (name == "value2") return t.value2;
    if (name == "value3") return t.value3;
    if (name == "value4") return t.value4;
    if (name == "value5") return t.value5;
    return TeamContentRecord::getStat(name);
}

int32_t TeamTechRecord::group() const { return tech()->tier; }
int32_t TeamTechRecord::order() const { return tech()->researchIndex; }
void TeamTechRecord::setOrder(int32_t order) { tech()->researchIndex = order; }
int32_t TeamTechRecord::researcher() const { return tech()->researchPlayer; }
void TeamTechRecord::setResearcher(int32_t player) { tech()->researchPlayer = player; }

void TeamTechRecord::shareWeapon() {
    Object* weapon = tech()->explosionWeapon;
    setObjectProperty("explosionWeapon", weapon);
    // The wall's blast reads it under this name.
    setObjectProperty("weapon", weapon);
}

}  // namespace keld
