// A steady frame of the map's ambience: nine clouds and thirty birds over the
// map, none leaving, the animator moving them and the ambience setting their
// pivots allocate nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/sprite/Sprite.h"
#include "game/panes/map/MapAmbience.h"
#include "support/SteadyMapAmbience.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {
namespace mapambiencealloc {

class MapAmbienceFrameAllocation : public UiTest {};

TEST_F(MapAmbienceFrameAllocation, ASteadyFrameOfCloudsAndBirdsDoesNotAllocate) {
    for (const char* name : {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr", "pvrc_cloud_border.pvr"}) {
        addTexture(name, 64, 32);
    }
    auto* content = addToLayer<DisplayObject>();
    content->width = 2000.0f;
    content->height = 2000.0f;
    auto* image = add<Sprite>(content);
    image->setDimensions(2000.0f, 2000.0f);
    seedLocalRandom(11);
    MapAmbience ambience(*content, *image);
    test::fillSteadyMapAmbience(ambience);
    content->setPosition(-120.0f, -40.0f, 0.0f);
    ambience.updateAmbience();
    frames().step();
    const int64_t allocations = countAllocations([&] {
        globalAnimator().advance();
        ambience.updateAmbience();
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ambience.clouds().size(), 9u);
    EXPECT_EQ(ambience.birds().size(), size_t(MapAmbience::kMaxBirds));
}

}  // namespace mapambiencealloc
}  // namespace
}  // namespace keld::testing
