// A steady frame of 200 fighters' blob shadows and health bars (half of
// them hurt, one blob each) must not touch the heap once the first frame
// made the blobs and bars; a floating number allocates no more than its
// text field does.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AllocationCounter.h"

#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/particles/ParticleSystem.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

TEST(FighterPresentationAllocation, ASteadyFrameOfShadowsAndBarsDoesNotAllocate) {
    test::FighterHarness h(13);
    auto* shadows = new ParticleSystem();
    shadows->maxParticles = std::max(shadows->maxParticles, 200);
    Game3DModel::sharedShadowSystem = shadows;
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 200; ++i) {
        Game3DModel* f = h.spawn(1, float(i % 20) * 10.0f - 100.0f, float(i / 20) * 10.0f - 100.0f, "");
        f->radius = 10.0f;
        f->centerOffset[1] = 20.0f;
        f->showHealthBar = 1;
        f->maxHp = 10.0f;
        f->hp = i % 2 ? 7.5f : 10.0f;
        fighters.push_back(f);
    }
    int frame = 0;
    EXPECT_EQ(countAllocations(
                  [&] {
                      // Hurt ones come and go: fades start and end on the way.
                      for (size_t i = 0; i < fighters.size(); ++i) {
                          Game3DModel* f = fighters[i];
                          f->setPosition(f->x, float(frame % 5), f->z);
                          f->updateShadowBlobs();
                          f->updateHealthBar();
                      }
                      ++frame;
                  },
                  20),
              0);
    ASSERT_EQ(fighters[1]->shadowBlobs.size(), 1u);
    Game3DModel::sharedShadowSystem = nullptr;
    shadows->destroy();
}

TEST(FighterPresentationAllocation, AFloatingNumberAllocatesOnlyItsTextField) {
    test::FighterHarness h(14);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "");
    f->centerOffset[1] = 20.0f;
    // A style without a font: nothing to load in the harness bundle.
    registerTextStyle("allocationNumbers", "", 0, 0xFFFFFF, 6, false, 0, 0, 0, 0.6f, -1, -1);
    Game3DModel::floatingTextStyle = "allocationNumbers";
    // The animator's lists and pool take their size from a first batch.
    for (int i = 0; i < 40; ++i) f->showDamageNumber({}, -12.0f, 0.2f);
    globalAnimator().advanceBy(2.0f);
    deleteDeferredObjects();
    const long number = countAllocations([&] { f->showDamageNumber({}, -12.0f, 0.2f); }, 10);
    // The same field set up the same way, without its animations.
    const long field = countAllocations(
        [&] {
            auto* t = new TextField("allocationNumbers", 10, 8, 9);
            t->width = 2.0f;
            t->setText("12");
            t->setBillboardMode(2);
            t->setPivotAlign(6, 6, -1);
            t->setIgnoreLighting(true);
            t->setOnTop(true);
            t->setScale(0.5f, 0.5f, 0.5f);
            h.world().addChild(t);
            t->setPosition(1.0f, 2.0f, 3.0f);
            t->setColorHex(0xFF0000, -1.0f);
        },
        10);
    Game3DModel::floatingTextStyle.clear();
    EXPECT_GT(number, 0);
    EXPECT_LE(number, field);
}

}  // namespace
