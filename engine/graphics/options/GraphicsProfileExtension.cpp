#include "engine/graphics/options/GraphicsProfileExtension.h"

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

// The global option the lighting quality mirrors (on while lighting is low).
constexpr int kLowLightingGlobalOption = 1;

void addExtension() { Profile::addExtension(&GraphicsProfileExtension::instance()); }
void removeExtension() { Profile::removeExtension(&GraphicsProfileExtension::instance()); }

INITIALIZER(addExtension, removeExtension);

}  // namespace

GraphicsProfileExtension& GraphicsProfileExtension::instance() {
    static auto* const extension = new GraphicsProfileExtension();
    return *extension;
}

void GraphicsProfileExtension::bindVariables(Profile& profile) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    const std::string prefix = std::to_string(Profile::deviceFacts().machineType) + ".graphics.";
    for (const auto& [name, option] : graphics->visibleOptionsByName()) {
        const std::string text = option->effectiveChoice()->valueText;
        profile.bindStringProperty(prefix + option->key, &profile.graphicsOptions[option->key], text,
                                   PropertyFlags::Saved);
    }
}

void GraphicsProfileExtension::applyGraphicsOptions(Profile& profile) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    for (const auto& [key, value] : profile.graphicsOptions) graphics->setOptionValue(key, value);
    graphics->applyOptions();
}

void GraphicsProfileExtension::applyGraphicsQuality(Profile& profile) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || profile.graphicsQuality == appliedQuality_) return;
    appliedQuality_ = profile.graphicsQuality;
    if (appliedQuality_ == 1) {
        setGlobalOption(kLowLightingGlobalOption, 0);
        graphics->setOptionValue("lighting", "1");
    } else if (appliedQuality_ == 0) {
        setGlobalOption(kLowLightingGlobalOption, 1);
        graphics->setOptionValue("lighting", "0");
    }
    graphics->applyOptions();
}

void GraphicsProfileExtension::setGraphicsOption(Profile& profile, const std::string& key,
                                                 const std::string& valueText) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    graphics->setOptionValue(key, valueText);
    for (const auto& [name, option] : graphics->visibleOptionsByName()) {
        profile.graphicsOptions[option->key] = option->effectiveChoice()->valueText;
    }
}

}  // namespace keld
