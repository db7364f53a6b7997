// The game's boot-up object on the recording back end over a device double
// (GPU rating, memory, depth textures, stencil, interface version): the
// "Shadows" and "lighting" options it cuts and chooses, the hidden shadow
// options, the graphics-interface order, the global graphics states once
// before the application and the deferred pass's values on every switch to
// it, the ground-prop and effects defaults, and global event 49.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"
#include "engine/graphics/options/OptionsFixture.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/shader/keys/ShaderDefines.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "game/app/ApplicationBootUp.h"
#include "game/services/GameTuning.h"

namespace keld::testing {
namespace {

class BootUpTest : public OptionsOnRenderer {
protected:
    void SetUp() override {
        // The built-in options count on usable compressed textures here:
        // "lighting" offers Low and High.
        resetTextureFormatProbe();
        OptionsOnRenderer::SetUp();
        savedLightShader_ = deferredLightShaderName();
    }
    void TearDown() override {
        KeldApplication::setBootUpInterface(nullptr);
        IGraphics::setDeferredLightingPassCreator(nullptr);
        globalShaderDefines().remove("ORVEL");
        setDeferredLightShaderName(savedLightShader_);
        defaultGroundPropLevel = 2;
        defaultEffectsSetting = 1;
        OptionsOnRenderer::TearDown();
        resetTextureFormatProbe();
    }
    // The renderer's own options as it registers them, then the boot-up's
    // configuration of them.
    void configure(ApplicationBootUp& bootUp) {
        graphics().graphicsOptions.clear();
        graphics().registerOptions();
        bootUp.configureGraphicsOptions();
    }
    // "Off Low" and the like, "*" after the effective choice, "!" after a
    // choice with the unsupported notice.
    std::string shown(const char* key) {
        GraphicsOption* option = graphics().findOption(key);
        if (!option) return "<none>";
        std::string text;
        const GraphicsOptionChoice* effective = option->effectiveChoice();
        for (const auto& choice : option->choices()) {
            if (!text.empty()) text += " ";
            text += choice->getDefaultDisplayName();
            if (choice.get() == effective) text += "*";
            if (choice->noteLabel == ApplicationBootUp::kNoticeUnsupported) text += "!";
        }
        return text;
    }
    static int orvelCount() {
        int n = 0;
        for (const ShaderDefine& define : globalShaderDefines().defines()) n += std::string(define.name) == "ORVEL";
        return n;
    }

private:
    std::string savedLightShader_;
};

TEST_F(BootUpTest, ShadowsAndLightingFollowTheDevice) {
    struct Row {
        const char* name;
        int version;
        bool depth, stencil;
        int memoryMB, rating;
        const char* shadows;
        const char* lighting;
    };
    const Row rows[] = {
        {"full support, rating 5", 30, true, true, 801, 5, "Off Low Med High*", "Low High*"},
        {"rating 2", 30, true, true, 801, 2, "Off* Low Med High", "Low*!"},
        {"rating 3", 30, true, true, 801, 3, "Off Low* Med High", "Low* High"},
        {"rating 4", 30, true, true, 801, 4, "Off Low Med* High", "Low* High"},
        {"800 MB, rating 4: Med clamped to Low", 30, true, true, 800, 4, "Off! Low*", "Low* High"},
        {"800 MB, rating 5", 30, true, true, 800, 5, "Off! Low*", "Low High*"},
        {"OpenGL ES 2", 20, true, true, 801, 5, "Off*!", "Low High*"},
        {"no depth textures", 30, false, true, 801, 5, "Off*!", "Low High*"},
        {"no stencil buffer", 30, true, false, 801, 5, "Off*!", "Low High*"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setGraphicsApi(kGraphicsApiOpenGlEs, row.version);
        graphicsCapabilities.hasDepthTextures = row.depth;
        graphicsCapabilities.hasStencilBuffer = row.stencil;
        device.ramMB = row.memoryMB;
        device.gpuPower = row.rating;
        ApplicationBootUp bootUp;
        configure(bootUp);
        EXPECT_EQ(shown("shadows_config"), row.shadows);
        EXPECT_EQ(shown("lighting"), row.lighting);
        EXPECT_EQ(graphics().findOption("shadows_config")->getDefaultDisplayName(), "Shadows");
    }
}

// Where the renderer offers "Low" alone (no usable texture formats), a
// device rated 2 keeps it, with the notice.
TEST_F(BootUpTest, ALightingOptionOfLowAloneKeepsItsOneChoice) {
    device.gpuPower = 2;
    ApplicationBootUp bootUp;
    graphics().graphicsOptions.clear();
    graphics().registerOptions();
    GraphicsOption* lighting = graphics().findOption("lighting");
    ASSERT_EQ(lighting->choices().size(), 2u);
    lighting->removeChoice(1);
    bootUp.configureGraphicsOptions();
    EXPECT_EQ(shown("lighting"), "Low*!");
}

TEST_F(BootUpTest, ShadowOptionsHideStaySettableAndTheLevelsSetTheShadowMap) {
    ApplicationBootUp bootUp;
    configure(bootUp);
    for (const auto& [key, option] : graphics().graphicsOptions.all()) {
        if (key.find("shadow") != std::string::npos && key != "shadows_config") {
            EXPECT_FALSE(option->visible) << key;
        }
    }
    EXPECT_TRUE(graphics().findOption("shadows_config")->visible);
    EXPECT_TRUE(graphics().findOption("ssao")->visible);
    graphics().setOptionValue("shadowmap_blur2", "1");
    EXPECT_EQ(value("shadowmap_blur2"), "1") << "hidden, still settable";

    GraphicsOption* shadows = graphics().findOption("shadows_config");
    struct Level {
        int index;
        const char* mode;
        const char* resolution;
    };
    for (const Level& level : {Level{1, "2", "1"}, Level{2, "2", "2"}, Level{3, "2", "3"}, Level{0, "0", "3"}}) {
        SCOPED_TRACE(level.index);
        shadows->selectIndex(level.index);
        EXPECT_EQ(value("shadows_mode"), level.mode);
        EXPECT_EQ(value("shadowmap_resolution"), level.resolution);
        if (level.index > 0) {
            EXPECT_EQ(value("shadowmap_cascaded"), "3");
            EXPECT_EQ(value("shadowmap_proj"), "1");
        }
    }
}

TEST_F(BootUpTest, InterfacesOrientationsAndInputDevice) {
    ApplicationBootUp bootUp;
    std::vector<int> apis{7};
    bootUp.getGraphicsApiOrder(apis);
    EXPECT_EQ(apis, (std::vector<int>{7, 2, 1, 4}));
    EXPECT_EQ(bootUp.getSupportedOrientations(), 6);
    EXPECT_EQ(bootUp.defaultInputDevice(), 1);
    // The rating thresholds are the device table's: iPhone4, 5 and 6.
    EXPECT_EQ(ApplicationBootUp::lowRating(), 2);
    EXPECT_EQ(ApplicationBootUp::midRating(), 3);
    EXPECT_EQ(ApplicationBootUp::highRating(), 4);
}

TEST_F(BootUpTest, GroundPropsAndEffectsDefaultByRating) {
    struct Row {
        int rating, groundProps, effects;
    };
    for (const Row& row : {Row{1, 0, 0}, Row{2, 0, 0}, Row{3, 1, 1}, Row{4, 2, 1}, Row{5, 2, 1}}) {
        device.gpuPower = row.rating;
        ApplicationBootUp bootUp;
        bootUp.configureGlobalGraphicsStates();
        EXPECT_EQ(defaultGroundPropLevel, row.groundProps) << row.rating;
        EXPECT_EQ(defaultEffectsSetting, row.effects) << row.rating;
        globalShaderDefines().remove("ORVEL");
    }
}

// The start-up's states: deferred lighting allowed, so the saved choice
// decides; the deferred pass, when the renderer made one, gets the game's
// values; the define and the deferred lights' shader.
TEST_F(BootUpTest, TheDeferredPassIsSetUpOnlyWhenTheRendererSwitchedToIt) {
    struct Row {
        const char* name;
        int rating;
        const char* lighting;
        bool deferred;
    };
    const Row rows[] = {
        {"rated 5, lighting high", 5, "1", true},
        {"rated 5, lighting low", 5, "0", false},
        {"rated 2: deferred lighting not supported", 2, "1", false},
    };
    installDeferredLightingPass();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        device.gpuPower = row.rating;
        restart({{"lighting", row.lighting}});
        graphics().useForwardLighting();
        ApplicationBootUp bootUp;
        bootUp.configureGlobalGraphicsStates();
        EXPECT_EQ(lightingMode(), row.deferred ? 1 : 0);
        EXPECT_EQ(orvelCount(), 1);
        EXPECT_EQ(deferredLightShaderName(), "DL_AdvancedLight_PBR_alt4");
        auto* pass = dynamic_cast<RenderPassDeferredLighting*>(graphics().deferredLightingPass());
        ASSERT_EQ(pass != nullptr, row.deferred);
        if (pass) {
            EXPECT_EQ(pass->depthOfFieldNear(), 1000.0f);
            EXPECT_EQ(pass->depthOfFieldFar(), 5000.0f);
            EXPECT_EQ(pass->depthOfFieldRadius(), 3.0f);
            EXPECT_TRUE(pass->depthOfFieldAllowed());
            EXPECT_EQ(pass->ambientOcclusionParameters[0], 26.0f);
            EXPECT_EQ(pass->ambientOcclusionParameters[1], 1.0f);
            EXPECT_EQ(pass->ambientOcclusionParameters[2], 0.1f);
            EXPECT_EQ(pass->ambientOcclusionParameters[3], 0.3f);
            EXPECT_EQ(pass->ambientOcclusionBlurRadius, 6.0f);
            EXPECT_EQ(pass->fadeDistances[0], 3000.0f);
            EXPECT_EQ(pass->fadeDistances[1], 5000.0f);
        }
        globalShaderDefines().remove("ORVEL");
    }
}

// The renderer calls the states again after every switch of its lighting
// pass, with the application running: the define is not added again and
// the start-up's request is not made again, while each new deferred pass
// gets the game's values.
TEST_F(BootUpTest, ASwitchOfTheLightingPassSetsUpOnlyTheNewPass) {
    installDeferredLightingPass();
    restart({{"lighting", "1"}});
    graphics().useForwardLighting();
    ApplicationBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    bootUp.configureGlobalGraphicsStates();
    bootUp.configureGlobalGraphicsStates();
    ASSERT_EQ(lightingMode(), 1);
    EXPECT_EQ(orvelCount(), 1) << "a second call adds the define no second time";
    defaultGroundPropLevel = -1;

    auto* app = new KeldApplication();
    ASSERT_NE(graphics().useForwardLighting(), nullptr);
    EXPECT_EQ(lightingMode(), 0) << "forward holds";
    RenderPass* deferred = graphics().useDeferredLighting();
    ASSERT_NE(deferred, nullptr);
    auto* pass = dynamic_cast<RenderPassDeferredLighting*>(deferred);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->depthOfFieldFar(), 5000.0f) << "the new pass was set up";
    EXPECT_EQ(pass->fadeDistances[0], 3000.0f);
    EXPECT_EQ(orvelCount(), 1);
    EXPECT_EQ(defaultGroundPropLevel, -1) << "the start-up's steps ran once";
    delete app;
}

TEST_F(BootUpTest, GlobalEvent49MakesTheGamesBootUpObject) {
    KeldApplication::setBootUpInterface(nullptr);
    EXPECT_TRUE(GlobalEvents::hasEventListener(BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE));
    KeldApplication::ensureBootUpInterface();
    ApplicationBootUpInterface* made = KeldApplication::bootUpInterface();
    EXPECT_NE(dynamic_cast<ApplicationBootUp*>(made), nullptr);
    KeldApplication::setBootUpInterface(nullptr);
    GlobalEvents::dispatchEvent(BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE);
    EXPECT_EQ(KeldApplication::bootUpInterface(), made) << "one boot-up object";
    EXPECT_GT(ApplicationBootUp::startSeconds(), 0.0);
}

}  // namespace
}  // namespace keld::testing
