#include "engine/graphics/options/GraphicsProfileExtension.h"

#include <atomic>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionSet.h"

namespace keld {

namespace {

// The global option the lighting quality mirrors (on while lighting is low).
constexpr int kLowLightingGlobalOption = 1;

void addExtension() { Profile::addExtension(&GraphicsProfileExtension::instance()); }
void removeExtension() { Profile::removeExtension(&GraphicsProfileExtension::instance()); }

INITIALIZER(addExtension, removeExtension);

std::atomic<GraphicsProfileExtension::OptionsLookup> rendererOptionsLookup{nullptr};
std::atomic<GraphicsProfileExtension::OptionsApply> rendererOptionsApply{nullptr};

GraphicsOptionSet* rendererOptions() {
    const GraphicsProfileExtension::OptionsLookup lookup = rendererOptionsLookup.load(std::memory_order_acquire);
    return lookup ? lookup() : nullptr;
}

void applyRendererOptions() {
    if (const GraphicsProfileExtension::OptionsApply apply = rendererOptionsApply.load(std::memory_order_acquire))
        apply();
}

}  // namespace

void GraphicsProfileExtension::setRendererHooks(OptionsLookup lookup, OptionsApply apply) {
    rendererOptionsLookup.store(lookup, std::memory_order_release);
    rendererOptionsApply.store(apply, std::memory_order_release);
}

GraphicsProfileExtension& GraphicsProfileExtension::instance() {
    static auto* const extension = new GraphicsProfileExtension();
    return *extension;
}

void GraphicsProfileExtension::bindVariables(Profile& profile) {
    GraphicsOptionSet* options = rendererOptions();
    if (!options) return;
    const std::string prefix = std::to_string(Profile::deviceFacts().machineType) + ".graphics.";
    for (const auto& [name, option] : options->visibleByName()) {
        const std::string text = option->effectiveChoice()->valueText;
        profile.bindStringProperty(prefix + option->key, &profile.graphicsOptions[option->key], text,
                                   PropertyFlags::Saved);
    }
}

void GraphicsProfileExtension::applyGraphicsOptions(Profile& profile) {
    GraphicsOptionSet* options = rendererOptions();
    if (!options) return;
    for (const auto& [key, value] : profile.graphicsOptions) options->setValue(key, value);
    applyRendererOptions();
}

void GraphicsProfileExtension::applyGraphicsQuality(Profile& profile) {
    GraphicsOptionSet* options = rendererOptions();
    if (!options || profile.graphicsQuality == appliedQuality_) return;
    appliedQuality_ = profile.graphicsQuality;
    if (appliedQuality_ == 1) {
        setGlobalOption(kLowLightingGlobalOption, 0);
        options->setValue("lighting", "1");
    } else if (appliedQuality_ == 0) {
        setGlobalOption(kLowLightingGlobalOption, 1);
        options->setValue("lighting", "0");
    }
    applyRendererOptions();
}

void GraphicsProfileExtension::setGraphicsOption(Profile& profile, const std::string& key,
                                                 const std::string& valueText) {
    GraphicsOptionSet* options = rendererOptions();
    if (!options) return;
    options->setValue(key, valueText);
    for (const auto& [name, option] : options->visibleByName()) {
        profile.graphicsOptions[option->key] = option->effectiveChoice()->valueText;
    }
}

}  // namespace keld
