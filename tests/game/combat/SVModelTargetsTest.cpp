// What a combatant attacks: the preferred target type as the movement's
// target choice (the table 0 to 19), the targets-anything switch, the extra
// types, and the AI list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/movement/Game3DMovement.h"
#include "game/combat/SVModel.h"
#include "game/combat/SVMovement.h"
#include "game/combat/UnitAI.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;

// Notes its removal hook, with the owner it was given.
class HookedAI : public UnitAI {
public:
    HookedAI(int32_t type, std::vector<std::string>* log) : UnitAI(type, 0, 0, 0, 0, 0), log(log) {}
    void onRemove(SVModel* owner) override {
        log->push_back("remove " + std::to_string(type) + (owner ? " by owner" : ""));
    }
    std::vector<std::string>* log;
};

class SVModelTargetsTest : public ::testing::Test {
protected:
    CombatHarness h{17};
};

TEST_F(SVModelTargetsTest, TargetTypesGiveTheMovementItsChoice) {
    // A choice no row gives, so an untouched movement shows.
    constexpr int32_t kUntouched = Game3DMovement::CHOICE_WEAKEST;
    struct Row {
        int32_t type;
        int32_t choice;
        const char* property;
        int32_t kind;   // 5: the untouched kind
        int32_t order;  // 4 greatest first, 2 lowest first, -1 by score, 0 untouched
    };
    const Row rows[] = {
        {0, Game3DMovement::CHOICE_NEAREST, "untouched", 5, 0},
        {1, Game3DMovement::CHOICE_FARTHEST, "untouched", 5, 0},
        {2, Game3DMovement::CHOICE_BY_SCORE, "", 0, -1},
        {3, Game3DMovement::CHOICE_BY_SCORE, "", 0, -1},
        {4, Game3DMovement::CHOICE_BY_SCORE, "", 0, -1},
        {5, Game3DMovement::CHOICE_BY_SCORE, "", 0, -1},
        {6, Game3DMovement::CHOICE_BY_SCORE, "armorPriority", 3, 4},
        {7, Game3DMovement::CHOICE_BY_SCORE, "armorPriority", 3, 2},
        {8, Game3DMovement::CHOICE_BY_SCORE, "siegePriority", 1, 4},
        {9, Game3DMovement::CHOICE_RANDOM, "untouched", 5, 0},
        {10, Game3DMovement::CHOICE_BY_SCORE, "defenseStat", 3, 4},
        {11, Game3DMovement::CHOICE_BY_SCORE, "heroPriority", 1, 4},
        {12, Game3DMovement::CHOICE_BY_SCORE, "wallUnitPriority", 1, 4},
        {13, Game3DMovement::CHOICE_BY_SCORE, "rangedUnitPriority", 3, 4},
        {14, Game3DMovement::CHOICE_BY_SCORE, "heroPriority", 1, 2},
        {15, Game3DMovement::CHOICE_BY_SCORE, "buildingPriority", 1, 4},
        {16, Game3DMovement::CHOICE_BY_SCORE, "", 0, -1},
        {17, Game3DMovement::CHOICE_BY_SCORE, "speedyAttackPriority", 3, 4},
        {18, Game3DMovement::CHOICE_BY_SCORE, "", 0, -1},
        {19, Game3DMovement::CHOICE_BY_SCORE, "magicImmune", 1, 4},
        {20, kUntouched, "untouched", 5, 0},
        {-1, kUntouched, "untouched", 5, 0},
    };
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    auto* movement = dynamic_cast<SVMovement*>(c->movement);
    ASSERT_NE(movement, nullptr);
    for (const Row& row : rows) {
        movement->targetChoice = kUntouched;
        movement->choiceProperty = "untouched";
        movement->choicePropertyKind = 5;
        movement->choiceOrder = 0;
        movement->targetsAnything = 1;
        c->targetingMode = row.type;
        c->appliedTargetingMode = 99;
        c->applyTargetType();
        EXPECT_EQ(movement->targetChoice, row.choice) << row.type;
        EXPECT_EQ(movement->choiceProperty, row.property) << row.type;
        EXPECT_EQ(movement->choicePropertyKind, row.kind) << row.type;
        EXPECT_EQ(movement->choiceOrder, row.order) << row.type;
        // The switch is given whatever the type, the untouched ones too.
        EXPECT_EQ(movement->targetsAnything, row.type == 0 ? 1 : 0) << row.type;
        EXPECT_EQ(c->appliedTargetingMode, row.type);
    }
}

TEST_F(SVModelTargetsTest, TheSameTypeAgainKeepsTheTarget) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    auto* enemy = h.spawn(StandIn::Melee, 2, 60.0f, 0.0f);
    ASSERT_EQ(c->appliedTargetingMode, -1);  // spawned with no type
    c->setTarget(enemy);
    c->targetingMode = 6;
    c->applyTargetType();  // the first type given keeps the target
    EXPECT_EQ(c->getTarget(), enemy);
    c->movement->targetChoice = Game3DMovement::CHOICE_WEAKEST;
    c->applyTargetType();  // the same again: nothing at all
    EXPECT_EQ(c->getTarget(), enemy);
    EXPECT_EQ(c->movement->targetChoice, Game3DMovement::CHOICE_WEAKEST);
    c->targetingMode = 8;
    c->applyTargetType();  // another type drops it
    EXPECT_EQ(c->getTarget(), nullptr);
    EXPECT_EQ(c->movement->choiceProperty, "siegePriority");
    // ICombatant's form sets the type and applies it.
    c->applyAIType(0);
    EXPECT_EQ(c->targetingMode, 0);
    EXPECT_EQ(c->movement->targetChoice, Game3DMovement::CHOICE_NEAREST);
    EXPECT_TRUE(c->canMoveFreely());
}

TEST_F(SVModelTargetsTest, TargetsAnythingAndTheTypesItMayTarget) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    auto* ward = h.spawn(StandIn::Melee, 1, 40.0f, 0.0f);
    struct Row {
        const char* name;
        int32_t type;
        std::vector<int32_t> extra;
        bool protecting;
        bool anything;
    };
    const Row rows[] = {
        {"anything", 0, {}, false, true},
        {"by extra types, 0 among them", 16, {3, 0}, false, true},
        {"by extra types, without 0", 16, {3, 12}, false, false},
        {"another type with 0 among the extra", 6, {0}, false, false},
        {"none", -1, {}, false, false},
        {"protecting", 6, {}, true, true},
    };
    for (const Row& row : rows) {
        c->targetingMode = row.type;
        c->extraTargetTypes = row.extra;
        if (row.protecting) {
            c->protect(ward, 100.0f, 200.0f, 0.0f, 0.0f);
            ASSERT_EQ(c->order, Game3DModel::ORDER_PROTECT);
        } else {
            c->clearOrder();
        }
        EXPECT_EQ(c->targetsAnything(), row.anything) << row.name;
    }
    c->clearOrder();
    c->targetingMode = 16;
    c->extraTargetTypes = {3, 12};
    EXPECT_TRUE(c->canTargetType(16));
    EXPECT_TRUE(c->canTargetType(12));
    EXPECT_TRUE(c->canTargetType(3));
    EXPECT_FALSE(c->canTargetType(0));
    c->extraTargetTypes.clear();
    EXPECT_FALSE(c->canTargetType(12));
}

TEST_F(SVModelTargetsTest, TheAIList) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    std::vector<std::string> log;
    // Type 19 is refused beside a behaviour of type 0 or 1 only.
    for (int32_t first : {0, 1, 2}) {
        c->ais.push_back(new HookedAI(first, &log));
        c->addAI(19, 1, 2, 3, 4, 5);
        EXPECT_EQ(c->hasAI(19), first == 2) << first;
        EXPECT_EQ(c->ais.size(), first == 2 ? 2u : 1u) << first;
        c->removeAI(19);
        c->removeAI(first);
    }
    deleteDeferredObjects();
    EXPECT_TRUE(c->ais.empty());
    log.clear();

    c->addAI(3, 1, 2, 3, 4, 5);
    c->ais.push_back(new HookedAI(2, &log));
    c->ais.push_back(new HookedAI(2, &log));
    ASSERT_EQ(c->ais.size(), 3u);
    const std::vector<float> params(c->ais[0]->params, c->ais[0]->params + UnitAI::kParamCount);
    EXPECT_EQ(params, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(c->ais[0]->type, 3);
    EXPECT_EQ(c->getAI(2), c->ais[1]);
    EXPECT_EQ(c->getAI(7), nullptr);
    EXPECT_TRUE(c->hasType2Or3AI());

    // Absent: nothing.
    c->removeAI(7);
    EXPECT_EQ(c->ais.size(), 3u);
    EXPECT_TRUE(log.empty());
    // The first of the type goes: its hook, then a deferred destroy.
    Reference first(c->ais[1]);
    UnitAI* second = c->ais[2];
    c->removeAI(2);
    EXPECT_EQ(log, (std::vector<std::string>{"remove 2 by owner"}));
    ASSERT_EQ(c->ais.size(), 2u);
    EXPECT_EQ(c->ais[1], second);
    EXPECT_NE(first.get(), nullptr);  // until the end of the frame
    deleteDeferredObjects();
    EXPECT_EQ(first.get(), nullptr);

    c->addAI(4, 0, 0, 0, 0, 0);
    EXPECT_FALSE(c->hasType2Or3AI());
    c->removeAI(4);
    c->removeAI(2);
    c->removeAI(3);
    EXPECT_FALSE(c->hasType2Or3AI());
    deleteDeferredObjects();
}

TEST_F(SVModelTargetsTest, AITypes14And16SetTheCombatantUp) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    c->addAI(14, 0, 0, 0, 0, 0);
    EXPECT_EQ(c->advancing, 1);
    EXPECT_EQ(c->footstepScale, 2.0f);
    EXPECT_EQ(c->targetingMode, -1);
    c->addAI(16, 0, 0, 0, 0, 0);
    EXPECT_EQ(c->targetingMode, 15);
    ASSERT_EQ(c->ais.size(), 2u);
    EXPECT_EQ(c->ais[1]->type, 16);
}

}  // namespace
}  // namespace keld
