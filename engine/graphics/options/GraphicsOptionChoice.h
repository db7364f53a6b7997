#pragma once
// One choice of a graphics option: the value text that selects and saves it,
// its place in the option's list, how the options screen names it and an
// optional note shown when it is picked.

#include <string>

namespace keld {

class GraphicsOptionChoice {
public:
    GraphicsOptionChoice(std::string valueText, int index) : valueText(std::move(valueText)), index(index) {}
    virtual ~GraphicsOptionChoice() = default;
    GraphicsOptionChoice(const GraphicsOptionChoice&) = delete;
    GraphicsOptionChoice& operator=(const GraphicsOptionChoice&) = delete;

    // The label's text in the current language, else the name, else "Undefined".
    std::string getDisplayName() const;
    // The same with the label's built-in English text.
    std::string getDefaultDisplayName() const;
    // The note label's text in the current language; "" without a note.
    std::string getNote() const;

    std::string valueText;
    // Position in the option's list (0 once removed from it).
    int index = 0;
    bool isConfiguration = false;
    int noteLabel = -1;
    bool isDefault = false;
    std::string name;
    int label = -1;
};

}  // namespace keld
