#pragma once
// A team's copy of one battle tech, as the team's research queue sees it:
// the group is the tier, the order the research index, the researcher the
// researching player; applying to the side completes the research, applying
// to a target works on a combatant (anything else is left alone). The stats
// "value1" to "value5" read the tech's values, and the object properties
// "explosionWeapon" and "weapon" hold its blast weapon (weakly).

#include <cstdint>
#include <string_view>

#include "framework/fighters/CastMemo.h"
#include "game/data/TeamContentRecord.h"

namespace keld {

class BattleTech;
class SVModel;

class TeamTechRecord : public TeamContentRecord {
public:
    // Takes ownership of the tech.
    explicit TeamTechRecord(BattleTech* tech);
    ~TeamTechRecord() override;

    BattleTech* tech() const;

    void levelUp() override;
    void setUp() override;
    // The research is done: the tech's completeResearch with the team.
    void applyToSide(GameTeam& team) override;
    void applyToTarget(Object* target) override;
    float getStat(std::string_view name) override;
    int32_t group() const override;
    int32_t order() const override;
    void setOrder(int32_t order) override;
    int32_t researcher() const override;
    void setResearcher(int32_t player) override;

private:
    // The weapon is made again with every set-up.
    void shareWeapon();

    // The team applies every tech to every model it takes in: the cast is remembered by the model's class.
    CastMemo<SVModel> modelCast_;
};

}  // namespace keld
