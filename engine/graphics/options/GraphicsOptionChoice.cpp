#include "engine/graphics/options/GraphicsOptionChoice.h"

#include "engine/localisation/Labels.h"

namespace keld {

std::string GraphicsOptionChoice::getDisplayName() const {
    if (label >= 0) return getLabel(label);
    return name.empty() ? "Undefined" : name;
}

std::string GraphicsOptionChoice::getDefaultDisplayName() const {
    if (label >= 0) return getDefaultLabel(label);
    return name.empty() ? "Undefined" : name;
}

std::string GraphicsOptionChoice::getNote() const {
    return noteLabel >= 0 ? getLabel(noteLabel) : std::string();
}

}  // namespace keld
