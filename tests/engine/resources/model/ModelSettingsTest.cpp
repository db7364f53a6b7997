#include <gtest/gtest.h>

#include "engine/resources/model/ModelSettings.h"

namespace keld {
namespace {

TEST(ModelSettingsTest, AMissingNameGetsAFreshEntryThatStays) {
    ModelSettings& fresh = getModelSettings("settings_fresh.rkm2");
    EXPECT_EQ(fresh.name, "settings_fresh.rkm2");
    EXPECT_FALSE(fresh.buildPickingCache);
    EXPECT_FALSE(fresh.noNormalMap);
    EXPECT_FALSE(fresh.keepCpuCopy);
    EXPECT_FALSE(fresh.deferTextures);
    EXPECT_FALSE(fresh.buildAnimationTexture);
    fresh.keepCpuCopy = true;
    // Other names added later do not move it.
    for (int i = 0; i < 100; ++i) getModelSettings("settings_other_" + std::to_string(i));
    ModelSettings& again = getModelSettings(std::string("settings_fresh.rkm2"));
    EXPECT_EQ(&again, &fresh);
    EXPECT_TRUE(again.keepCpuCopy);
    EXPECT_FALSE(getModelSettings("settings_other_0").keepCpuCopy);
}

TEST(ModelSettingsTest, EnablePickingCacheSetsOnlyThatOption) {
    ModelSettings& castle = getModelSettings("settings_castle.rkm2");
    castle.enablePickingCache();
    EXPECT_TRUE(getModelSettings("settings_castle.rkm2").buildPickingCache);
    EXPECT_FALSE(castle.noNormalMap);
    EXPECT_FALSE(castle.keepCpuCopy);
    EXPECT_FALSE(castle.deferTextures);
    EXPECT_FALSE(castle.buildAnimationTexture);
    EXPECT_FALSE(getModelSettings("settings_other.rkm2").buildPickingCache);
}

}  // namespace
}  // namespace keld
