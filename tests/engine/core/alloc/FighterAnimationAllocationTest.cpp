// The fighter's animation in steady state: the per-turn step of walking,
// turning and idle fighters (with their bodies' frames advancing), and a
// one-shot of a known clip, picked among variants or not, must not touch the
// heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "support/FighterHarness.h"

namespace {

using namespace keld;

TEST(FighterAnimationAllocation, SteadyStateStepsAndOneShotsDoNotAllocate) {
    test::FighterHarness h(4);
    std::vector<Game3DModel*> fighters;
    for (const char* body : {"fighter.rkm2", "fighter_frames.rkm2"}) {
        for (int i = 0; i < 3; ++i) {
            Game3DModel* f = h.spawn(1, -40.0f + 20.0f * float(fighters.size()), 0.0f, body);
            f->endStun();
            fighters.push_back(f);
        }
    }
    // Walking sideways, walking forwards, idle.
    for (size_t i = 0; i < fighters.size(); ++i) {
        Game3DModel* f = fighters[i];
        f->moving = i % 3 != 2 ? 1 : 0;
        const Vector3 forward = f->getForwardVector();
        const float side = i % 3 == 0 ? 1.0f : 0.0f;
        f->previousPosition[0] = f->x - (side != 0.0f ? -forward.z : forward.x);
        f->previousPosition[1] = f->y;
        f->previousPosition[2] = f->z - (side != 0.0f ? forward.x : forward.z);
    }
    auto steady = [&] {
        for (Game3DModel* f : fighters) {
            f->updateAnimation();
            f->advanceFrames(false, frameStep());
        }
    };
    for (int i = 0; i < 40; ++i) steady();
    EXPECT_EQ(countAllocations(steady), 0);
    EXPECT_EQ(fighters[0]->animationState, 101);
    EXPECT_EQ(fighters[2]->animationState, 103);

    auto oneShots = [&] {
        for (Game3DModel* f : fighters) {
            EXPECT_TRUE(f->playOneShot("attack", false, 0.0f));
            EXPECT_TRUE(f->playOneShot("hit", true, 0.0f));
        }
    };
    EXPECT_EQ(countAllocations(oneShots), 0);
}

}  // namespace
