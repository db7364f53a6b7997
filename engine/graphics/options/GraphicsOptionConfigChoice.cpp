#include "engine/graphics/options/GraphicsOptionConfigChoice.h"

#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionSet.h"

namespace keld {

GraphicsOptionConfigChoice::GraphicsOptionConfigChoice(const std::string& optionKey, int index,
                                                       const GraphicsOptionSet* options)
    : GraphicsOptionChoice("config|" + optionKey + "|" + std::to_string(index), index), options_(options) {
    isConfiguration = true;
}

void GraphicsOptionConfigChoice::addItem(std::string_view key, std::string_view value) {
    keys.emplace_back(key);
    values.emplace_back(value);
}

void GraphicsOptionConfigChoice::addItemFromOption(std::string_view key, int index) {
    const GraphicsOption* option = options_ ? options_->find(key) : nullptr;
    if (!option || index < 0 || size_t(index) >= option->choices().size()) return;
    addItem(key, option->choices()[size_t(index)]->valueText);
}

}  // namespace keld
