#pragma once
// A configuration choice: picking it sets several other options at once. Its
// value text is "config|<option key>|<index>" (the index it was added at).

#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/options/GraphicsOptionChoice.h"

namespace keld {

class GraphicsOptionSet;

class GraphicsOptionConfigChoice : public GraphicsOptionChoice {
public:
    // `options` is where addItemFromOption looks options up.
    GraphicsOptionConfigChoice(const std::string& optionKey, int index, const GraphicsOptionSet* options);

    // Appends one (option key, value text) pair.
    void addItem(std::string_view key, std::string_view value);
    // Appends the key and the value text of that option's choice at the
    // index; nothing when there is no such option or choice.
    void addItemFromOption(std::string_view key, int index);

    // Parallel lists, applied in order.
    std::vector<std::string> keys;
    std::vector<std::string> values;

private:
    const GraphicsOptionSet* options_ = nullptr;
};

}  // namespace keld
