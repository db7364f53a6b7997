// The display list's walker as the renderer uses it: installed, masks by id,
// global specular and gloss, and the graphics-state refresh.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "engine/display/DisplayWalker.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld::testing {
namespace {

struct DisplayWalkerMapObject : DisplayObject {
    int refreshes = 0;
    bool supportsMaterialMaps() const override { return true; }
    void refreshGraphicsState() override { ++refreshes; }
};

using DisplayWalker = DisplayGraphicsTest;

TEST_F(DisplayWalker, ReachesEveryDisplayObject) {
    EXPECT_EQ(displayObjectWalker(), &displayListWalker());
    auto* a = own(new DisplayWalkerMapObject());
    auto* b = own(new DisplayWalkerMapObject());
    b->addRenderRecord();
    b->specularStrength = 0.5f;
    graphicsCapabilities.hasStencilBuffer = true;
    a->setMaskMode(true, false, false, false);
    DisplayObjectWalker& walker = displayListWalker();
    EXPECT_EQ(walker.findById(a->maskId), static_cast<ReferenceObject*>(a));
    EXPECT_EQ(walker.findById(0), nullptr);
    walker.refreshGraphicsState();
    EXPECT_EQ(a->refreshes, 1);
    EXPECT_EQ(b->refreshes, 1);
    walker.applyGlobalSpecular(2.0f);
    EXPECT_EQ(b->primaryRecord->material.specularIntensity, 10);
    EXPECT_TRUE(b->primaryRecord->material.has(kMatSpecular));
    walker.applyGlobalGloss(2.0f, 0.0f);
    EXPECT_TRUE(b->primaryRecord->material.has(kMatGlossMultiply));
    EXPECT_FALSE(b->primaryRecord->material.has(kMatGlossAdd));
}

}  // namespace
}  // namespace keld::testing
