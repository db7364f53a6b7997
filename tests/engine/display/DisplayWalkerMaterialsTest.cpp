// The renderer's fog and lighting changes reach every display object through
// the walker: materials in a 3D layer follow the fog unless the object
// ignores it, and every object hears of the lighting change.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "engine/display/DisplayWalker.h"
#include "engine/display/Object3D.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld::testing {
namespace {

struct HearingObject : DisplayObject {
    int lightingChanges = 0;
    int materialRefreshes = 0;
    void onLightingModeChanged() override { ++lightingChanges; }
    void onMaterialRefresh() override { ++materialRefreshes; }
};

using DisplayWalkerMaterials = DisplayGraphicsTest;

TEST_F(DisplayWalkerMaterials, FogSwitchesReachTheMaterialsIn3DLayers) {
    struct Row {
        const char* name;
        bool in3D;
        bool ignoresFog;
        bool fogged;
    } rows[] = {{"3D", true, false, true}, {"3D ignoring fog", true, true, false}, {"2D", false, false, false}};
    setDisplayObjectWalker(&displayListWalker());
    for (const Row& row : rows) {
        auto* o = own(new HearingObject());
        o->addRenderRecord();
        if (row.in3D) o->flags |= kFlagIn3DLayer;
        o->ignoresFog = uint8_t(row.ignoresFog);
        graphics().setLinearFog(0x808080, 1.0f, 2.0f);
        EXPECT_EQ(o->primaryRecord->material.has(kMatFog), row.fogged) << row.name;
        EXPECT_EQ(o->materialRefreshes, 1) << row.name;
        graphics().disableFog();
        EXPECT_FALSE(o->primaryRecord->material.has(kMatFog)) << row.name;
        EXPECT_EQ(o->materialRefreshes, 2) << row.name;
    }
}

TEST_F(DisplayWalkerMaterials, TheLightingChangeReachesEveryObject) {
    auto* a = own(new HearingObject());
    auto* b = own(new HearingObject());
    displayListWalker().onLightingModeChanged();
    EXPECT_EQ(a->lightingChanges, 1);
    EXPECT_EQ(b->lightingChanges, 1);
}

}  // namespace
}  // namespace keld::testing
