#include "engine/graphics/options/GraphicsOptionSet.h"

#include "engine/core/os/Log.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"

namespace keld {

GraphicsOption* GraphicsOptionSet::addNamed(std::string_view key, std::string_view name) {
    if (GraphicsOption* option = find(key)) return option;
    auto owned = std::make_unique<GraphicsOption>(this, std::string(key));
    owned->name = std::string(name);
    GraphicsOption* option = owned.get();
    options_.emplace(std::string(key), std::move(owned));
    return option;
}

GraphicsOption* GraphicsOptionSet::addWithLabel(std::string_view key, int label) {
    if (GraphicsOption* option = find(key)) return option;
    auto owned = std::make_unique<GraphicsOption>(this, std::string(key));
    owned->label = label;
    GraphicsOption* option = owned.get();
    options_.emplace(std::string(key), std::move(owned));
    return option;
}

GraphicsOption* GraphicsOptionSet::find(std::string_view key) const {
    auto it = options_.find(key);
    return it == options_.end() ? nullptr : it->second.get();
}

void GraphicsOptionSet::setVisible(std::string_view key, bool visible) {
    if (GraphicsOption* option = find(key)) option->visible = visible;
}

void GraphicsOptionSet::setAllVisible(bool shadowsOnly, bool visible) {
    for (auto& [key, option] : options_) {
        if (!shadowsOnly || key.find("shadow") != std::string::npos) option->visible = visible;
    }
}

void GraphicsOptionSet::setValue(std::string_view key, std::string_view valueText) {
    if (GraphicsOption* option = find(key)) option->selectValue(valueText);
}

void GraphicsOptionSet::setIndex(std::string_view key, int index) {
    if (GraphicsOption* option = find(key)) option->selectIndex(index);
}

void GraphicsOptionSet::resetToDefault(std::string_view key) {
    GraphicsOption* option = find(key);
    // effectiveChoice makes sure there is a default (none without choices).
    if (!option || !option->effectiveChoice()) return;
    const std::string text = option->defaultChoice()->valueText;
    option->selectValue(text);
}

std::map<std::string, GraphicsOption*> GraphicsOptionSet::visibleByName() const {
    std::map<std::string, GraphicsOption*> listed;
    for (const auto& [key, option] : options_) {
        if (option->visible && option->effectiveChoice()) listed[option->getDisplayName()] = option.get();
    }
    return listed;
}

void GraphicsOptionSet::applyConfiguration(const GraphicsOptionConfigChoice& choice) {
    if (configurationDepth_ >= kMaxConfigurationDepth) {
        KELD_LOG_ERROR("graphics configuration %s sets configurations %d deep: stopped", choice.valueText.c_str(),
                       configurationDepth_);
        return;
    }
    ++configurationDepth_;
    for (size_t i = 0; i < choice.keys.size() && i < choice.values.size(); ++i) setValue(choice.keys[i], choice.values[i]);
    --configurationDepth_;
}

}  // namespace keld
