// The renderer's graphics options: the built-in table, restore from the saved
// preferences, and what applying each option does to the renderer.
#include "engine/graphics/renderer/IGraphics.h"

#include <algorithm>
#include <charconv>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/WindowManager.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"

namespace keld {

namespace {

// Label ids of the option and choice names.
constexpr int kLabelOn = 150;
constexpr int kLabelOff = 151;
constexpr int kLabelFps = 155;
constexpr int kLabelLighting = 160;
constexpr int kLabelReflections = 161;
constexpr int kLabelResolution = 162;
constexpr int kLabelAmbientOcclusion = 163;
constexpr int kLabelSoftShadows = 165;
constexpr int kLabelSoftShadowsBlur = 166;
constexpr int kLabelSoftShadowsResolution = 167;
constexpr int kLabelApproximateShadows = 170;
constexpr int kLabelDistanceBlur = 172;
constexpr int kLabelAntiAliasing = 173;
constexpr int kLabelEffectsLevel = 174;
constexpr int kLabelLow = 187;
constexpr int kLabelMed = 188;
constexpr int kLabelHigh = 189;
constexpr int kLabelUltra = 190;
constexpr int kLabelUnlocked = 1021;
constexpr int kLabelFullscreen = 1022;
constexpr int kNoteUnsupported = 1143;
constexpr int kNoteAntiAliasing = 1272;

// Shadows need depth textures and this much memory.
constexpr int kShadowMemoryMB = 301;
constexpr int kShadowMapBase = 2048;
constexpr const char* kConfigGraphics = "config_graphics";

bool isDesktop() { return Device::deviceClass() == 2; }

int deviceMemoryMB() {
    const Device* device = Device::instance();
    return device ? device->ramMB : 0;
}

// As atoi and atof read them: a leading number, 0 without one.
int leadingInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

float leadingFloat(const std::string& text) {
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

GraphicsOption* onOff(IGraphics& g, const char* key, int label, int defaultIndex) {
    GraphicsOption* option = g.addOptionWithLabel(key, label);
    option->addChoice(kLabelOff, "0");
    option->addChoice(kLabelOn, "1");
    option->setDefaultIndex(defaultIndex);
    option->visible = false;
    return option;
}

GraphicsOption* lowMedHigh(IGraphics& g, const char* key, int label) {
    GraphicsOption* option = g.addOptionWithLabel(key, label);
    option->addChoice(kLabelLow, "0");
    option->addChoice(kLabelMed, "1");
    option->addChoice(kLabelHigh, "2");
    option->setDefaultIndex(2);
    option->visible = false;
    return option;
}

}  // namespace

// --- Registration ---------------------------------------------------------------

void IGraphics::registerOptions() {
    const bool desktop = isDesktop();
    const bool shadowsPossible = graphicsCapabilities.hasDepthTextures && deviceMemoryMB() >= kShadowMemoryMB;

    GraphicsOption* option = addOptionWithLabel("fps", kLabelFps);
    option->addChoiceNamed("30", "0");
    option->addChoiceNamed("60", "1");
    if (desktop) option->addChoice(kLabelUnlocked, "2");
    option->setDefaultIndex(1);
    option->visible = false;

    option = addOptionNamed("shadows_mode", "Shadow Mode");
    if (!shadowsPossible) {
        option->addChoiceWithNote(kLabelOff, "0", kNoteUnsupported);
    } else {
        option->addChoice(kLabelOff, "0");
        if (graphicsCapabilities.hasStencilBuffer) option->addChoiceNamed("Volumetric", "1");
        option->addChoiceNamed("Mapped", "2");
    }
    option->setDefaultIndex(0);

    option = addOptionNamed("shadowmap_resolution", "Shadow Quality");
    option->addChoice(kLabelLow, "0");
    option->addChoice(kLabelMed, "1");
    option->addChoice(kLabelHigh, "2");
    option->addChoice(kLabelUltra, "3");
    option->setDefaultIndex(2);
    shadowMapResolution = 1536;
    shadowSoftness = 0.5f;

    option = addOptionNamed("shadowmap_proj", "ShadowMapProj");
    option->addChoiceNamed("Square", "0");
    option->addChoiceNamed("Trap", "1");
    option->setDefaultIndex(1);
    option->visible = false;
    trapezoidalProjection = true;

    option = addOptionNamed("shadowmap_cascaded", "ShadowMapCascaded");
    option->addChoice(kLabelOff, "0");
    option->addChoiceNamed("2", "1");
    option->addChoiceNamed("3", "2");
    option->addChoiceNamed("4", "3");
    option->setDefaultIndex(0);
    option->visible = false;
    cascadedShadows = false;

    option = addOptionNamed("shadowmap_blur1", "ShadowMapBlur1");
    const KdGraphicsDriver* driver = graphicsDriver();
    if (driver && driver->hasShadowSamplers) {
        option->addChoice(kLabelOff, "0");
        option->addChoice(kLabelOn, "1");
    } else {
        option->addChoiceWithNote(kLabelOff, "0", kNoteUnsupported);
    }
    option->setDefaultIndex(0);
    option->visible = false;

    option = addOptionNamed("shadowmap_blur2", "ShadowMapBlur2");
    option->addChoice(kLabelOff, "0");
    option->addChoice(kLabelOn, "1");
    option->setDefaultIndex(0);
    option->visible = false;
    shadowBlur1 = false;
    shadowBlur2 = false;

    option = addOptionWithLabel("lighting", kLabelLighting);
    if (compressedTexturesUnusable()) {
        option->addChoiceWithNote(kLabelLow, "0", kNoteUnsupported);
        option->setDefaultIndex(0);
    } else {
        option->addChoice(kLabelLow, "0");
        option->addChoice(kLabelHigh, "1");
        option->setDefaultIndex(1);
    }

    option = addOptionWithLabel("reflections", kLabelReflections);
    option->addChoice(kLabelOff, "0");
    option->addChoice(kLabelLow, "1");
    option->addChoice(kLabelHigh, "2");
    option->setDefaultIndex(2);
    option->visible = false;

    option = addOptionWithLabel("resolution", kLabelResolution);
    if (desktop) {
        option->addChoice(kLabelHigh, "0");
    } else {
        option->addChoice(kLabelLow, "0");
        option->addChoice(kLabelMed, "1");
        option->addChoice(kLabelHigh, "2");
        option->setDefaultIndex(2);
    }
    option->visible = false;

    if (desktop) {
        option = addOptionWithLabel("fullscreen", kLabelFullscreen);
        option->addChoice(kLabelOff, "0");
        option->addChoice(kLabelOn, "1");
        option->setDefaultIndex(1);
    }

    onOff(*this, "ambient_occlusion", kLabelAmbientOcclusion, 1);
    onOff(*this, "ssao", kLabelSoftShadows, 0);

    option = addOptionWithLabel("ssao_num_blur_passes", kLabelSoftShadowsBlur);
    option->addChoice(kLabelOff, "0");
    option->addChoice(kLabelLow, "1");
    option->addChoice(kLabelMed, "4");
    option->addChoice(kLabelHigh, "6");
    option->addChoice(kLabelUltra, "8");
    option->setDefaultIndex(2);
    option->visible = false;

    option = addOptionWithLabel("ssao_downscale", kLabelSoftShadowsResolution);
    option->addChoice(kLabelLow, ".25");
    option->addChoice(kLabelMed, ".5");
    option->addChoice(kLabelHigh, "1.0");
    option->setDefaultIndex(1);
    option->visible = false;

    lowMedHigh(*this, "approximate_shadows", kLabelApproximateShadows);
    settings_.approximateShadowsLevel = 2;

    onOff(*this, "depth_of_field", kLabelDistanceBlur, 1);
    option = onOff(*this, "antialias_ss", kLabelAntiAliasing, 0);
    option->choices()[1]->noteLabel = kNoteAntiAliasing;
    lowMedHigh(*this, "effects_level", kLabelEffectsLevel);

    if (ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface()) bootUp->configureGraphicsOptions();
}

GraphicsOption* IGraphics::addSoftShadowsConfig() {
    GraphicsOption* option = addOptionWithLabel("config_soft_shadows", kLabelSoftShadows);
    GraphicsOptionConfigChoice* choice = option->addConfigChoice(kLabelLow);
    choice->addItem("ssao", "0");
    choice->addItem("approximate_shadows", "0");
    choice->addItemFromOption("ssao_num_blur_passes", 0);
    choice->addItemFromOption("ssao_downscale", 0);

    choice = option->addConfigChoice(kLabelMed);
    choice->addItem("ssao", "1");
    choice->addItem("approximate_shadows", "1");
    choice->addItemFromOption("ssao_num_blur_passes", 4);
    choice->addItemFromOption("ssao_downscale", 0);

    choice = option->addConfigChoice(kLabelHigh);
    choice->addItem("ssao", "1");
    choice->addItem("approximate_shadows", "2");
    choice->addItemFromOption("ssao_num_blur_passes", 4);
    choice->addItemFromOption("ssao_downscale", 1);

    choice = option->addConfigChoice(kLabelUltra);
    choice->addItem("ssao", "1");
    choice->addItemFromOption("approximate_shadows", 1);
    choice->addItemFromOption("ssao_num_blur_passes", 1);
    choice->addItemFromOption("ssao_downscale", 2);
    return option;
}

float IGraphics::renderScaleForLevel(int level) {
    static constexpr float kSteps[3] = {0.5f, 0.75f, 1.0f};
    const float step = kSteps[std::clamp(level, 0, 2)];
    if (isDesktop()) return step;
    float reach = 2.75f;
    if (Device::deviceClass() == 1) {
        const Device* device = Device::instance();
        reach = device && device->gpuPower > 4 ? 4.0f : 3.0f;
    }
    // Before a screen size is known the scale is -1: full resolution.
    const float screenScale = Device::screenScale();
    const float factor = screenScale > 0.0f ? std::min(1.0f, reach / screenScale) : 1.0f;
    return factor * step;
}

// --- Restore and apply ------------------------------------------------------------

void IGraphics::restoreOptions() {
    // A copy: applying a configuration may not write the map, but the rounds
    // must read what the file held.
    const GraphicsPrefs saved = readBootGraphicsPrefs();
    for (const auto& [key, value] : saved) {
        if (value.find('|') == std::string::npos) setOptionValue(key, value);
    }
    for (const auto& [key, value] : saved) {
        if (value.find('|') != std::string::npos && key != kConfigGraphics) setOptionValue(key, value);
    }
    auto last = saved.find(kConfigGraphics);
    if (last != saved.end()) setOptionValue(last->first, last->second);
}

std::string IGraphics::optionValueText(std::string_view key) const {
    GraphicsOption* option = findOption(key);
    const GraphicsOptionChoice* choice = option ? option->effectiveChoice() : nullptr;
    return choice ? choice->valueText : std::string();
}

void IGraphics::applyOptions() {
    GraphicsPrefs prefs = readBootGraphicsPrefs();

    if (GraphicsOption* config = findOption(kConfigGraphics)) {
        config->changed = false;
        GraphicsOptionChoice* choice = config->effectiveChoice();
        if (choice && choice->isConfiguration) {
            graphicsOptions.applyConfiguration(static_cast<const GraphicsOptionConfigChoice&>(*choice));
        }
    }
    for (const auto& [key, option] : graphicsOptions.all()) {
        if (key == kConfigGraphics) continue;
        GraphicsOptionChoice* choice = option->effectiveChoice();
        if (!choice || !choice->isConfiguration) continue;
        option->changed = false;
        graphicsOptions.applyConfiguration(static_cast<const GraphicsOptionConfigChoice&>(*choice));
    }
    for (const auto& [key, option] : graphicsOptions.all()) {
        GraphicsOptionChoice* choice = option->effectiveChoice();
        if (!choice) continue;
        prefs[key] = choice->valueText;
        if (!option->changed || choice->isConfiguration) continue;
        option->changed = false;
        applyOptionEffect(key, choice->valueText);
    }
    writeBootGraphicsPrefs(prefs);
    refreshLightingSettings();

    const std::string lighting = optionValueText("lighting");
    if (lighting == "1") {
        if (settings_.deferredLightingAllowed) useDeferredLighting();
        else useForwardLighting();
    } else if (lighting == "0") {
        useForwardLighting();
    }

    // Only the deferred pass renders at the window's render scale.
    RenderPass* deferred = deferredLightingPass();
    const float scale = WindowManager::instance().renderScale();
    if (deferred && deferred->renderScale != scale) deferred->setRenderScale(scale);
}

void IGraphics::refreshLightingSettings() {
    lightingSettings.flags = settings_.ambientOcclusion ? 1 : 0;
    lightingSettings.shadowCount = settings_.reflectionLevel;
    lightingSettings.ambientOcclusion = settings_.ssao ? 1.0f : 0.0f;
    lightingSettings.fog = settings_.fogEnabled ? 1 : 0;
}

void IGraphics::dispatchOptionEvent(int type) {
    // Listeners read the lighting settings block.
    refreshLightingSettings();
    dispatchEvent(type);
}

void IGraphics::applyOptionEffect(const std::string& key, const std::string& text) {
    RenderPass* deferred = deferredLightingPass();
    if (key == "shadows_mode") {
        const bool possible = graphicsCapabilities.hasDepthTextures && deviceMemoryMB() >= kShadowMemoryMB;
        if (text == "2" && possible) shadowsMode = 2;
        else if (text == "1" && possible && graphicsCapabilities.hasStencilBuffer) shadowsMode = 1;
        else shadowsMode = 0;
        dispatchOptionEvent(EVENT_SHADOWS_CHANGED);
        requestVolumetricReset();
    } else if (key == "shadowmap_resolution") {
        static constexpr struct {
            const char* text;
            int resolution;
            float softness;
        } kSteps[] = {{"0", kShadowMapBase / 4, 0.2f},
                      {"1", kShadowMapBase / 2, 0.35f},
                      {"2", kShadowMapBase / 2 + kShadowMapBase / 4, 0.5f},
                      {"3", kShadowMapBase, 0.6f}};
        for (const auto& step : kSteps) {
            if (text != step.text) continue;
            shadowMapResolution = step.resolution;
            shadowSoftness = step.softness;
        }
        if (RenderPass* map = shadowMapPass()) map->setShadowMapResolution(shadowMapResolution);
    } else if (key == "shadowmap_proj") {
        if (text == "1" || text == "0") trapezoidalProjection = text == "1";
    } else if (key == "shadowmap_blur1") {
        if (text == "1" || text == "0") shadowBlur1 = text == "1";
    } else if (key == "shadowmap_blur2") {
        if (text == "1" || text == "0") shadowBlur2 = text == "1";
    } else if (key == "shadowmap_cascaded") {
        if (!text.empty() && text[0] >= '0' && text[0] <= '3') {
            cascadedShadows = text[0] != '0';
            dispatchOptionEvent(EVENT_SHADOWS_CHANGED);
        }
    } else if (key == "lighting") {
        const bool low = text == "0";
        lowLighting1 = low;
        settings_.lowLighting2 = low;
        settings_.lowLighting3 = low;
        settings_.lowLighting4 = low;
        settings_.fullLighting = !low;
        DisplayObjectWalker* walker = displayObjectWalker();
        if (low) {
            dispatchOptionEvent(EVENT_LIGHTING_QUALITY);
            if (walker) walker->onLightingModeChanged();
            runModelLightingHook();
        } else {
            runModelLightingHook();
            dispatchOptionEvent(EVENT_LIGHTING_QUALITY);
            if (walker) walker->onLightingModeChanged();
        }
    } else if (key == "reflections") {
        settings_.reflectionLevel = text == "0" ? 0 : text == "1" ? 1 : 2;
        refreshLightingSettings();
        runEnvironmentReflectionHook();
    } else if (key == "antialias_ss") {
        settings_.supersampling = text == "1";
        if (deferred) {
            if (settings_.supersampling) deferred->enableSupersampling();
            else deferred->disableSupersampling();
        }
        dispatchOptionEvent(EVENT_ANTI_ALIASING);
    } else if (key == "resolution") {
        const int level = std::clamp(leadingInt(text), 0, 2);
        settings_.resolutionLevel = level;
        WindowManager::instance().setRenderScale(renderScaleForLevel(level));
    } else if (key == "ambient_occlusion") {
        settings_.ambientOcclusion = text == "1";
        dispatchOptionEvent(EVENT_AMBIENT_OCCLUSION);
    } else if (key == "approximate_shadows") {
        settings_.approximateShadowsLevel = text == "1" ? 1 : text == "2" ? 2 : 0;
        dispatchOptionEvent(EVENT_APPROXIMATE_SHADOWS);
    } else if (key == "ssao") {
        settings_.ssao = text == "1";
        if (deferred) {
            if (settings_.ssao) deferred->enableAmbientOcclusion();
            else deferred->disableAmbientOcclusion();
        }
        dispatchOptionEvent(EVENT_AMBIENT_OCCLUSION_PARAMETERS);
    } else if (key == "ssao_downscale") {
        settings_.ssaoDownscale = leadingFloat(text);
        if (deferred) deferred->setAmbientOcclusionDownscale(settings_.ssaoDownscale);
        dispatchOptionEvent(EVENT_AMBIENT_OCCLUSION_PARAMETERS);
    } else if (key == "ssao_num_blur_passes") {
        settings_.ssaoBlurPasses = leadingInt(text);
        if (deferred) deferred->setAmbientOcclusionBlurPasses(settings_.ssaoBlurPasses);
        dispatchOptionEvent(EVENT_AMBIENT_OCCLUSION_PARAMETERS);
    } else if (key == "fps") {
        setFrameRate(text == "1" ? 60.0f : text == "2" ? 0.0f : 30.0f);
    }
    // "fullscreen", "depth_of_field" and "effects_level" are read where they apply.
}

}  // namespace keld
