#pragma once
// The renderer's graphics options by key, and the operations the options
// screen, the profile and the boot-up object reach them through. A key
// without an option is ignored by every operation that takes one.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/options/GraphicsOption.h"

namespace keld {

class GraphicsOptionConfigChoice;

class GraphicsOptionSet {
public:
    // How deeply configuration choices may set options that are themselves
    // configurations; a cycle between them stops there.
    static constexpr int kMaxConfigurationDepth = 8;

    GraphicsOptionSet() = default;
    GraphicsOptionSet(const GraphicsOptionSet&) = delete;
    GraphicsOptionSet& operator=(const GraphicsOptionSet&) = delete;

    // The existing option of the key, or a new one with that name or label.
    GraphicsOption* addNamed(std::string_view key, std::string_view name);
    GraphicsOption* addWithLabel(std::string_view key, int label);
    GraphicsOption* find(std::string_view key) const;

    void show(std::string_view key) { setVisible(key, true); }
    void hide(std::string_view key) { setVisible(key, false); }
    void showAll() { setAllVisible(false, true); }
    void hideAll() { setAllVisible(false, false); }
    // Every option whose key contains "shadow".
    void showShadows() { setAllVisible(true, true); }
    void hideShadows() { setAllVisible(true, false); }

    void setValue(std::string_view key, std::string_view valueText);
    void setIndex(std::string_view key, int index);
    // Selects the default choice's value text.
    void resetToDefault(std::string_view key);

    // Every visible option that has a choice, under its display name; of
    // equal names, the option whose key sorts last.
    std::map<std::string, GraphicsOption*> visibleByName() const;

    // Sets each (key, value text) pair of the choice in order.
    void applyConfiguration(const GraphicsOptionConfigChoice& choice);

    // In key order.
    const std::map<std::string, std::unique_ptr<GraphicsOption>, std::less<>>& all() const { return options_; }
    void clear() { options_.clear(); }

private:
    void setVisible(std::string_view key, bool visible);
    void setAllVisible(bool shadowsOnly, bool visible);

    std::map<std::string, std::unique_ptr<GraphicsOption>, std::less<>> options_;
    int configurationDepth_ = 0;
};

}  // namespace keld
