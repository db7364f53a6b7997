// The profile's graphics settings through the renderer's profile extension:
// the saved variables of the listed options, setGraphicsOption, and the two
// apply steps.
#include <gtest/gtest.h>

#include "engine/data/Profile.h"
#include "engine/graphics/options/GraphicsProfileExtension.h"
#include "engine/graphics/options/OptionsFixture.h"

namespace keld::testing {
namespace {

class GraphicsProfile : public OptionsOnRenderer {
protected:
    void SetUp() override {
        OptionsOnRenderer::SetUp();
        GraphicsProfileExtension::instance().reset();
        // "lighting" offers "1" only where compressed textures can be used.
        GraphicsOption* lighting = graphics().findOption("lighting");
        if (lighting->choices().size() == 1) lighting->addChoice(189, "1");
        profile = new Profile;
    }
    void TearDown() override {
        profile->destroy();
        setGlobalOption(1, 0);
        OptionsOnRenderer::TearDown();
    }
    Profile* profile = nullptr;
};

TEST_F(GraphicsProfile, BindsOneSavedVariablePerListedOption) {
    graphics().hideAllOptions();
    graphics().showOption("shadows_mode");
    graphics().showOption("reflections");
    auto* bound = new Profile;
    EXPECT_EQ(bound->getStringProperty("0.graphics.shadows_mode"), "0");
    EXPECT_EQ(bound->getStringProperty("0.graphics.reflections"), "2");
    EXPECT_EQ(bound->findProperty("0.graphics.fps"), nullptr);  // hidden
    EXPECT_EQ(bound->graphicsOptions.size(), 2u);
    bound->destroy();
}

TEST_F(GraphicsProfile, SetGraphicsOptionReachesTheOptionButDoesNotApply) {
    graphics().showOption("reflections");
    profile->setGraphicsOption("reflections", "0");
    profile->setGraphicsOption("ssao", "1");  // a hidden option: kept as given
    EXPECT_EQ(value("reflections"), "0");
    EXPECT_TRUE(graphics().findOption("reflections")->changed);
    EXPECT_EQ(graphics().renderSettings()->reflectionLevel, 2);
    EXPECT_EQ(profile->graphicsOptions["reflections"], "0");
    EXPECT_EQ(profile->graphicsOptions["ssao"], "1");
    // Every listed option's effective value is stored.
    EXPECT_EQ(profile->graphicsOptions["shadows_mode"], "0");
    // A text no choice has stores the value the option fell back to.
    profile->setGraphicsOption("reflections", "7");
    EXPECT_EQ(profile->graphicsOptions["reflections"], "2");
}

TEST_F(GraphicsProfile, ApplyGraphicsOptionsPushesTheStoredValuesAndApplies) {
    profile->graphicsOptions = {{"reflections", "1"}, {"approximate_shadows", "0"}, {"nosuch", "1"}};
    profile->applyGraphicsOptions();
    EXPECT_EQ(graphics().renderSettings()->reflectionLevel, 1);
    EXPECT_EQ(graphics().renderSettings()->approximateShadowsLevel, 0);
    EXPECT_FALSE(graphics().findOption("reflections")->changed);
}

TEST_F(GraphicsProfile, ApplyGraphicsQuality) {
    struct Row {
        int quality;
        const char* lighting;
        int globalOption;
    };
    const Row rows[] = {{1, "1", 0}, {0, "0", 1}, {1, "1", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quality);
        profile->graphicsQuality = row.quality;
        profile->applyGraphicsQuality();
        EXPECT_EQ(value("lighting"), row.lighting);
        EXPECT_EQ(getGlobalOption(1), row.globalOption);
        EXPECT_EQ(graphics().renderSettings()->fullLighting, row.quality == 1);
    }
    // The same quality again changes nothing.
    graphics().setOptionValue("lighting", "0");
    profile->applyGraphicsQuality();
    EXPECT_EQ(value("lighting"), "0");
}

}  // namespace
}  // namespace keld::testing
