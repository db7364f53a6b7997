// The skill hooks the combatant's every frame asks stay off the heap while
// their skills are not learned, and while a learned one has nothing to do.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "game/skills/SkillData.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantSkillsAllocation, HooksThatDoNothingAllocateNothing) {
    test::CombatHarness h{3};
    // The lines a learned skill writes are the lockstep's to keep.
    h.turns().logging = false;
    auto* c = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f, "");
    for (int32_t id : {605, 640, 729, 712}) {
        auto* skill = new SkillData(id, 0, 1);
        skill->type = id;
        c->addSkill(skill);
    }
    c->moving = 1;
    volatile float sink = 0.0f;
    EXPECT_EQ(countAllocations([&] {
                  for (int32_t id : {734, 722, 709, 690, 641, 627, 651, 736}) {
                      sink = sink + (c->applySkill(id) ? 1.0f : 0.0f);
                  }
                  sink = sink + (c->endSkill(658) ? 1.0f : 0.0f);
                  sink = sink + c->modifyValueBySkill(729, 2.0f, 0) + c->modifyValueBySkill(640, 1.0f, 0);
                  sink = sink + c->modifyValueBySkill(605, 10.0f, 0);
                  sink = sink + (c->endSkill(712) ? 1.0f : 0.0f);
              }),
              0);
}

}  // namespace
}  // namespace keld
