#include "game/app/ApplicationBootUp.h"

#include <algorithm>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderDefines.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "game/app/Application.h"
#include "game/services/GameTuning.h"

namespace keld {

namespace {

constexpr int kLabelOff = 151;
constexpr int kLabelLow = 187;
constexpr int kLabelMedium = 188;
constexpr int kLabelHigh = 189;
constexpr const char* kDeferredLightShader = "DL_AdvancedLight_PBR_alt4";
constexpr const char* kShaderDefine = "ORVEL";

double& bootUpStart() {
    static double seconds = 0.0;
    return seconds;
}

int gpuRating() {
    const Device* device = Device::instance();
    return device ? device->gpuPower : 0;
}

int familyRating(int family) { return Device::modelTable[size_t(family)].first; }

// Low, Med and High map the shadows alike but for the map's resolution.
void addShadowLevel(GraphicsOption& option, int label, const char* resolution) {
    GraphicsOptionConfigChoice* choice = option.addConfigChoice(label);
    choice->addItem("shadows_mode", "2");
    choice->addItem("shadowmap_cascaded", "3");
    choice->addItem("shadowmap_blur1", "1");
    choice->addItem("shadowmap_proj", "1");
    choice->addItem("shadowmap_resolution", resolution);
}

void configureLighting(GraphicsOption& lighting, int rating) {
    if (lighting.choices().empty()) return;
    if (rating <= ApplicationBootUp::lowRating()) {
        lighting.setDefaultIndex(0);
        for (const auto& choice : lighting.choices()) {
            if (choice->valueText == "1") {
                lighting.removeChoice(choice->index);
                break;
            }
        }
        GraphicsOptionChoice* low = lighting.effectiveChoice();
        if (low) low->noteLabel = ApplicationBootUp::kNoticeUnsupported;
        return;
    }
    lighting.setDefaultIndex(rating > ApplicationBootUp::highRating() ? 1 : 0);
}

}  // namespace

void ApplicationBootUp::createAndSetApplicationSettings() {
    static ApplicationBootUp* bootUp = nullptr;
    if (!bootUp) {
        bootUpStart() = processClock().steadySeconds();
        bootUp = new ApplicationBootUp();  // lives as long as the process
    }
    KeldApplication::setBootUpInterface(bootUp);
}

double ApplicationBootUp::startSeconds() { return bootUpStart(); }

int ApplicationBootUp::lowRating() { return familyRating(kLowFamily); }
int ApplicationBootUp::midRating() { return familyRating(kMidFamily); }
int ApplicationBootUp::highRating() { return familyRating(kHighFamily); }

int ApplicationBootUp::getSupportedOrientations() { return kOrientationLandscape; }

void ApplicationBootUp::getGraphicsApiOrder(std::vector<int>& apis) {
    apis.push_back(kGraphicsApiOpenGLES);
    apis.push_back(kGraphicsApiMetal);
    apis.push_back(kGraphicsApiThird);
}

void ApplicationBootUp::configureGraphicsOptions() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    graphics->hideShadowOptions();
    graphics->showOption("ssao");

    GraphicsOption* shadows = graphics->addOptionNamed("shadows_config", "Shadows");
    shadows->addConfigChoice(kLabelOff)->addItem("shadows_mode", "0");
    addShadowLevel(*shadows, kLabelLow, "1");
    addShadowLevel(*shadows, kLabelMedium, "2");
    addShadowLevel(*shadows, kLabelHigh, "3");

    const Device* device = Device::instance();
    const bool es2 = graphicsApi() == kGraphicsApiOpenGlEs && graphicsApiVersion() < 30;
    const bool noShadowMaps = !graphicsCapabilities.hasDepthTextures || !graphicsCapabilities.hasStencilBuffer || es2;
    const bool lowMemory = !device || device->ramMB <= kLowMemoryMB;
    if (noShadowMaps) {
        for (int index : {3, 2, 1}) shadows->removeChoice(index);
    } else if (lowMemory) {
        for (int index : {3, 2}) shadows->removeChoice(index);
    }
    if (noShadowMaps || lowMemory) shadows->choices().front()->noteLabel = kNoticeUnsupported;

    const int rating = gpuRating();
    const int level = rating <= lowRating() ? 0 : rating <= midRating() ? 1 : rating <= highRating() ? 2 : 3;
    shadows->setDefaultIndex(level);

    if (GraphicsOption* lighting = graphics->findOption("lighting")) configureLighting(*lighting, rating);
}

void ApplicationBootUp::configureGlobalGraphicsStates() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    if (!globalStatesSet_) {
        // Once: the renderer runs this again after every switch of its
        // lighting pass, and a second define or request would stack.
        globalStatesSet_ = true;
        graphics->setDeferredLightingAllowed(true);
        graphics->applyOptions();
        addGlobalShaderDefine(kShaderDefine, 1);
        setDeferredLightShaderName(kDeferredLightShader);
        const int rating = gpuRating();
        defaultGroundPropLevel = rating <= lowRating() ? 0 : rating <= midRating() ? 1 : 2;
        defaultEffectsSetting = rating > lowRating() ? 1 : 0;
    }
    if (RenderPassDeferredLighting* pass = RenderPassDeferredLighting::instance()) {
        if (graphics->deferredLightingPass() == pass) applyDeferredBootValues(*pass);
    }
}

KeldApplication* ApplicationBootUp::createApplication() { return new Application(); }

namespace {

void addBootUpListener() {
    GlobalEvents::addEventListener(BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE,
                                   FunctionFunctor<void>(&ApplicationBootUp::createAndSetApplicationSettings));
}

void removeBootUpListener() {
    GlobalEvents::removeEventListener(BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE,
                                      FunctionFunctor<void>(&ApplicationBootUp::createAndSetApplicationSettings));
}

INITIALIZER(addBootUpListener, removeBootUpListener);

}  // namespace

}  // namespace keld
