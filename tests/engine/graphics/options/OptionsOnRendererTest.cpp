// The built-in options on the renderer: what a fresh install saves, restore
// from saved values, the effect of applying each key, and the render scale
// of the resolution levels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/KeldApplication.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"
#include "engine/localisation/Labels.h"
#include "engine/graphics/options/OptionsFixture.h"

namespace keld::testing {
namespace {

TEST_F(OptionsOnRenderer, AFreshInstallSavesEveryKeyWithItsDefaultInKeyOrder) {
    const std::string lighting = compressedTexturesUnusable() ? "0" : "1";
    EXPECT_EQ(fileText(),
              "ambient_occlusion|1\nantialias_ss|0\napproximate_shadows|2\ndepth_of_field|1\neffects_level|2\n"
              "fps|1\nlighting|" + lighting + "\nreflections|2\nresolution|2\nshadowmap_blur1|0\n"
              "shadowmap_blur2|0\nshadowmap_cascaded|0\nshadowmap_proj|1\nshadowmap_resolution|2\n"
              "shadows_mode|0\nssao|0\nssao_downscale|.5\nssao_num_blur_passes|4\n");
    EXPECT_EQ(graphics().shadowMapResolution, 1536);
    EXPECT_FALSE(graphics().cascadedShadows);
    EXPECT_TRUE(graphics().trapezoidalProjection);
}

TEST_F(OptionsOnRenderer, TheDesktopTable) {
    Device::setDeviceClass(2);
    restart({});
    EXPECT_EQ(value("fullscreen"), "1");
    EXPECT_EQ(value("resolution"), "0");
    EXPECT_EQ(graphics().findOption("resolution")->choices().size(), 1u);
    graphics().setOptionValue("fps", "2");
    EXPECT_EQ(value("fps"), "2");
}

TEST_F(OptionsOnRenderer, SavedValuesComeBackOrFallBackToTheDefault) {
    struct Row {
        const char* name;
        GraphicsPrefs saved;
        const char* key;
        const char* expected;
        bool stencil;
        int memoryMB;
    };
    const Row rows[] = {
        {"a saved choice", {{"reflections", "1"}}, "reflections", "1", true, 1024},
        {"a text no choice has", {{"ssao_downscale", ".3"}}, "ssao_downscale", ".5", true, 1024},
        {"volumetric without a stencil buffer", {{"shadows_mode", "1"}}, "shadows_mode", "0", false, 1024},
        {"volumetric with one", {{"shadows_mode", "1"}}, "shadows_mode", "1", true, 1024},
        {"mapped with 300 MB", {{"shadows_mode", "2"}}, "shadows_mode", "0", true, 300},
        {"a key that is no option", {{"nosuch", "1"}}, "nosuch", "<none>", true, 1024},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphicsCapabilities.hasStencilBuffer = row.stencil;
        device.ramMB = row.memoryMB;
        restart(row.saved);
        EXPECT_EQ(value(row.key), row.expected);
    }
    // Unknown keys stay in the file.
    EXPECT_NE(fileText().find("nosuch|1\n"), std::string::npos);
}

TEST_F(OptionsOnRenderer, OptionValueTextIsTheEffectiveChoicesText) {
    EXPECT_EQ(graphics().optionValueText("nosuch"), "");
    graphicsCapabilities.hasStencilBuffer = false;
    restart({{"shadows_mode", "1"}});
    EXPECT_EQ(graphics().optionValueText("shadows_mode"), "0") << "volumetric needs a stencil buffer";
    graphics().setOptionValue("reflections", "1");
    EXPECT_EQ(graphics().optionValueText("reflections"), "1");
}

TEST_F(OptionsOnRenderer, ItsOwnValueAgainLeavesChangedAlone) {
    GraphicsOption* option = graphics().findOption("ssao_downscale");
    ASSERT_FALSE(option->changed);
    graphics().setOptionValue("ssao_downscale", ".5");
    EXPECT_FALSE(option->changed);
    graphics().setOptionValue("ssao_downscale", ".25");
    EXPECT_TRUE(option->changed);
    graphics().applyOptions();
    EXPECT_FALSE(option->changed);
    EXPECT_FLOAT_EQ(graphics().renderSettings()->ssaoDownscale, 0.25f);
    EXPECT_NE(fileText().find("ssao_downscale|.25\n"), std::string::npos);
}

TEST_F(OptionsOnRenderer, ShadowMapResolutionAndFrameRate) {
    struct Row {
        const char* key;
        const char* text;
        int resolution;
        float softness;
        float fps;
    };
    const Row rows[] = {
        {"shadowmap_resolution", "0", 512, 0.2f, 60.0f},
        {"shadowmap_resolution", "1", 1024, 0.35f, 60.0f},
        {"shadowmap_resolution", "3", 2048, 0.6f, 60.0f},
        {"fps", "2", 1536, 0.5f, 0.0f},
        {"fps", "1", 1536, 0.5f, 60.0f},
        {"fps", "0", 1536, 0.5f, 30.0f},
    };
    Device::setDeviceClass(2);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.text);
        resetFrameClock();
        restart({{row.key, row.text}});
        EXPECT_EQ(graphics().shadowMapResolution, row.resolution);
        EXPECT_FLOAT_EQ(graphics().shadowSoftness, row.softness);
        EXPECT_TRUE(frameRateIsSet());
        EXPECT_FLOAT_EQ(frameRate(), row.fps);
    }
}

TEST_F(OptionsOnRenderer, EventsOfApply) {
    struct Row {
        const char* key;
        const char* text;
        std::vector<int> events;
    };
    const Row rows[] = {
        {"shadows_mode", "2", {IGraphics::EVENT_SHADOWS_CHANGED}},
        {"shadowmap_cascaded", "2", {IGraphics::EVENT_SHADOWS_CHANGED}},
        {"lighting", "0", {IGraphics::EVENT_LIGHTING_QUALITY}},
        {"ambient_occlusion", "0", {IGraphics::EVENT_AMBIENT_OCCLUSION}},
        {"ssao", "1", {IGraphics::EVENT_AMBIENT_OCCLUSION_PARAMETERS}},
        {"ssao_downscale", "1.0", {IGraphics::EVENT_AMBIENT_OCCLUSION_PARAMETERS}},
        {"ssao_num_blur_passes", "8", {IGraphics::EVENT_AMBIENT_OCCLUSION_PARAMETERS}},
        {"approximate_shadows", "1", {IGraphics::EVENT_APPROXIMATE_SHADOWS}},
        {"antialias_ss", "1", {IGraphics::EVENT_ANTI_ALIASING}},
        {"reflections", "1", {}},
        {"shadowmap_proj", "0", {}},
        {"fps", "0", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        graphics().setOptionValue(row.key, row.text);
        ASSERT_EQ(value(row.key), row.text);
        events.types.clear();
        graphics().applyOptions();
        EXPECT_EQ(events.types, row.events);
    }
    // Nothing changed: nothing dispatched.
    events.types.clear();
    graphics().applyOptions();
    EXPECT_TRUE(events.types.empty());

    EXPECT_EQ(graphics().shadowsMode, 2);
    EXPECT_TRUE(graphics().cascadedShadows);
    EXPECT_FALSE(graphics().trapezoidalProjection);
    const RenderSettings& settings = *graphics().renderSettings();
    EXPECT_FALSE(settings.fullLighting);
    EXPECT_TRUE(settings.lowLighting2 && settings.lowLighting3 && settings.lowLighting4);
    EXPECT_TRUE(graphics().lowLighting1);
    EXPECT_FALSE(settings.ambientOcclusion);
    EXPECT_TRUE(settings.ssao);
    EXPECT_FLOAT_EQ(settings.ssaoDownscale, 1.0f);
    EXPECT_EQ(settings.ssaoBlurPasses, 8);
    EXPECT_EQ(settings.approximateShadowsLevel, 1);
    EXPECT_TRUE(settings.supersampling);
    EXPECT_EQ(settings.reflectionLevel, 1);

    // The shadows' volumetric reset comes with the next frame.
    events.types.clear();
    graphics().beginFrame(0.0f);
    EXPECT_EQ(events.types, std::vector<int>{IGraphics::EVENT_VOLUMETRIC_RESET});
}

TEST_F(OptionsOnRenderer, LightingRunsModelsDisplayObjectsAndEventInItsOrder) {
    static std::vector<std::string>* journal = nullptr;
    std::vector<std::string> steps;
    journal = &steps;
    struct Walker : TestWalker {
        void onLightingModeChanged() override { journal->push_back("objects"); }
    } walker;
    setDisplayObjectWalker(&walker);
    setModelLightingHook([] { journal->push_back("models"); });
    struct Listener : ReferenceObject {
        void on(Event*) { journal->push_back("event"); }
    } listener;
    graphics().addEventListener(IGraphics::EVENT_LIGHTING_QUALITY, SpecificFunctor(&listener, &Listener::on));

    restart({{"lighting", "0"}});
    EXPECT_EQ(steps, (std::vector<std::string>{"event", "objects", "models"}));
    EXPECT_FALSE(graphics().renderSettings()->fullLighting);
    if (graphics().findOption("lighting")->choices().size() > 1) {
        steps.clear();
        restart({{"lighting", "1"}});
        EXPECT_EQ(steps, (std::vector<std::string>{"models", "event", "objects"}));
        EXPECT_TRUE(graphics().renderSettings()->fullLighting);
    }
    setModelLightingHook(nullptr);
    graphics().removeEventListener(IGraphics::EVENT_LIGHTING_QUALITY, SpecificFunctor(&listener, &Listener::on));
}

TEST_F(OptionsOnRenderer, SoftShadowConfigurations) {
    struct Row {
        int index;
        const char* ssao;
        const char* approximate;
        const char* blurPasses;
        const char* downscale;
    };
    const Row rows[] = {
        {0, "0", "0", "0", ".25"},
        {1, "1", "1", "8", ".25"},
        {2, "1", "2", "8", ".5"},
        {3, "1", "1", "1", "1.0"},
    };
    GraphicsOption* config = graphics().addSoftShadowsConfig();
    EXPECT_EQ(config->label, 165);
    EXPECT_EQ(config->choices().size(), 4u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        graphics().setOptionValue("config_soft_shadows", "config|config_soft_shadows|" + std::to_string(row.index));
        EXPECT_EQ(value("ssao"), row.ssao);
        EXPECT_EQ(value("approximate_shadows"), row.approximate);
        EXPECT_EQ(value("ssao_num_blur_passes"), row.blurPasses);
        EXPECT_EQ(value("ssao_downscale"), row.downscale);
    }
}

// Adds "config_graphics" (one choice: six blur passes) and the soft-shadow
// configurations, as a game's boot-up would.
struct ConfiguringBootUp : ApplicationBootUpInterface {
    int calls = 0;
    bool builtInsFirst = false;
    void configureGraphicsOptions() override {
        ++calls;
        IGraphics* graphics = graphicsInstance();
        builtInsFirst = graphics->findOption("effects_level") != nullptr;
        graphics->addSoftShadowsConfig();
        GraphicsOption* config = graphics->addOptionNamed("config_graphics", "Graphics");
        config->addConfigChoice(189)->addItem("ssao_num_blur_passes", "6");
    }
    KeldApplication* createApplication() override { return nullptr; }
};

TEST_F(OptionsOnRenderer, RestoreSetsPlainValuesThenConfigurationsThenConfigGraphics) {
    ConfiguringBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    resetBootGraphicsPrefs();
    writeBootGraphicsPrefs({{"ssao_num_blur_passes", "1"},
                            {"approximate_shadows", "0"},
                            {"config_soft_shadows", "config|config_soft_shadows|1"},
                            {"config_graphics", "config|config_graphics|0"}});
    graphics().graphicsOptions.clear();
    graphics().registerOptions();
    KeldApplication::setBootUpInterface(nullptr);
    EXPECT_EQ(bootUp.calls, 1);
    EXPECT_TRUE(bootUp.builtInsFirst);
    graphics().restoreOptions();
    EXPECT_EQ(value("ssao"), "1");                  // from the configuration
    EXPECT_EQ(value("approximate_shadows"), "1");   // over the plain value
    EXPECT_EQ(value("ssao_num_blur_passes"), "6");  // "config_graphics" last
    EXPECT_EQ(value("ssao_downscale"), ".25");
    // Applying sets "config_graphics" first, the other configurations after.
    graphics().applyOptions();
    EXPECT_EQ(value("ssao_num_blur_passes"), "8");
    EXPECT_EQ(graphics().renderSettings()->ssaoBlurPasses, 8);
    EXPECT_FALSE(graphics().findOption("config_soft_shadows")->changed);
    EXPECT_NE(fileText().find("config_graphics|config|config_graphics|0\n"), std::string::npos);
}

TEST_F(OptionsOnRenderer, LightingSettingsBlockFollowsTheOptions) {
    const LightingSettings& block = graphics().getLightingSettings();
    EXPECT_EQ(block.flags, 1);
    EXPECT_EQ(block.shadowCount, 2);
    EXPECT_EQ(block.ambientOcclusion, 0.0f);
    EXPECT_EQ(block.fog, 0);

    // Listeners of the option's event already read the new block.
    struct Reader : ReferenceObject {
        int flags = -1;
        void on(Event*) { flags = graphicsInstance()->getLightingSettings().flags; }
    } reader;
    graphics().addEventListener(IGraphics::EVENT_AMBIENT_OCCLUSION, SpecificFunctor(&reader, &Reader::on));
    graphics().setOptionValue("ambient_occlusion", "0");
    graphics().setOptionValue("reflections", "1");
    graphics().setOptionValue("ssao", "1");
    graphics().applyOptions();
    EXPECT_EQ(reader.flags, 0);
    EXPECT_EQ(block.flags, 0);
    EXPECT_EQ(block.shadowCount, 1);
    EXPECT_EQ(block.ambientOcclusion, 1.0f);
    graphics().renderSettings()->fogEnabled = true;
    graphics().refreshLightingSettings();
    EXPECT_EQ(block.fog, 1);
    graphics().removeEventListener(IGraphics::EVENT_AMBIENT_OCCLUSION, SpecificFunctor(&reader, &Reader::on));
}

// A main pass that journals the option hooks it is given.
struct HookPass : TestPass {
    std::vector<std::string> calls;
    void enableSupersampling() override { calls.push_back("supersampling on"); }
    void disableSupersampling() override { calls.push_back("supersampling off"); }
    void enableAmbientOcclusion() override { calls.push_back("ao on"); }
    void disableAmbientOcclusion() override { calls.push_back("ao off"); }
    void setRenderScale(float scale) override {
        calls.push_back("scale");
        TestPass::setRenderScale(scale);
    }
};

TEST_F(OptionsOnRenderer, TheDeferredMainPassTakesItsSettingsAndTheRenderScale) {
    static HookPass* made = nullptr;
    IGraphics::setDeferredLightingPassCreator([](IGraphics&) -> RenderPass* { return made = new HookPass; });
    // Allowed, "lighting" 1 keeps the deferred pass at every apply.
    graphics().setDeferredLightingAllowed(true);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(graphics().deferredLightingPass(), made);
    HookPass& pass = *made;
    setDeviceScreenSize(2400, 1080, true);  // a phone at scale 3.375
    graphics().setOptionValue("antialias_ss", "1");
    graphics().setOptionValue("ssao", "1");
    graphics().setOptionValue("ssao_downscale", ".25");
    graphics().setOptionValue("ssao_num_blur_passes", "8");
    graphics().setOptionValue("resolution", "1");
    graphics().applyOptions();
    EXPECT_EQ(pass.calls, (std::vector<std::string>{"supersampling on", "ao on", "scale"}));
    EXPECT_FLOAT_EQ(pass.ambientOcclusionDownscale, 0.25f);
    EXPECT_EQ(pass.ambientOcclusionBlurPasses, 8);
    EXPECT_NEAR(pass.renderScale, 0.75f * 2.75f / 3.375f, 1e-5f);
    EXPECT_EQ(graphics().renderSettings()->resolutionLevel, 1);
    // The same scale again is not handed over.
    pass.calls.clear();
    graphics().applyOptions();
    EXPECT_TRUE(pass.calls.empty());
    graphics().renderSettings()->deferredLightingAllowed = false;
    graphics().useForwardLighting();
    IGraphics::setDeferredLightingPassCreator(nullptr);
    made = nullptr;
}

TEST_F(OptionsOnRenderer, RenderScaleForLevel) {
    struct Row {
        const char* name;
        int deviceClass;
        int gpuPower;
        int width, height;  // 0: no screen size yet
        int level;
        float expected;
    };
    const Row rows[] = {
        {"desktop 0", 2, 5, 2400, 1080, 0, 0.5f},
        {"desktop 1", 2, 5, 2400, 1080, 1, 0.75f},
        {"desktop 2", 2, 5, 2400, 1080, 2, 1.0f},
        {"desktop, level held to 2", 2, 5, 2400, 1080, 7, 1.0f},
        {"phone at 3.375", 0, 5, 2400, 1080, 2, 0.8148148f},
        {"phone at 2.0: full", 0, 5, 960, 640, 2, 1.0f},
        {"tablet, power 5, at 4.5", 1, 5, 2560, 1440, 1, 0.6666667f},
        {"tablet, power 4, at 4.5", 1, 4, 2560, 1440, 1, 0.5f},
        {"phone before a screen size", 0, 5, 0, 0, 1, 0.75f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetDeviceValues();
        Device::setDeviceClass(row.deviceClass);
        device.gpuPower = row.gpuPower;
        if (row.width) setDeviceScreenSize(row.width, row.height, true);
        EXPECT_NEAR(IGraphics::renderScaleForLevel(row.level), row.expected, 1e-4f);
    }
}

TEST(OptionLabels, ReadAsTheOptionsScreenShowsThem) {
    const std::pair<int, const char*> rows[] = {
        {150, "On"}, {151, "Off"}, {155, "FPS"}, {160, "Lighting"}, {161, "Reflections"}, {162, "Resolution"},
        {163, "Ambient Occlusion"}, {165, "Soft Shadows"}, {166, "Soft Shadows Blur"},
        {167, "Soft Shadows Resolution"}, {170, "Approximate Shadows"}, {172, "Distance Blur"},
        {173, "Anti-Aliasing"}, {174, "Effects Level"}, {187, "Low"}, {188, "Med"}, {189, "High"}, {190, "Ultra"},
        {1021, "Unlocked"}, {1022, "Fullscreen"}, {1143, "Your device does not support this graphics option."},
        {1272, "Anti-aliasing is only recommended for resolutions 1080p and under."}};
    for (const auto& [id, text] : rows) EXPECT_EQ(getDefaultLabel(id), text) << id;
}

}  // namespace
}  // namespace keld::testing
