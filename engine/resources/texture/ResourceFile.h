#pragma once
// The base of the engine's loadable resources (textures, fonts, models): a
// name, a loaded flag and the two events that tell listeners when the data
// came and went. A resource dispatches them on itself, with no data.

#include <string>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class ResourceFile : public EventDispatcher {
public:
    // After the resource finished loading.
    static constexpr int LOADED = 0;
    // After the resource let go of its data.
    static constexpr int UNLOADED = 1;

    // The object's name is the resource name too.
    explicit ResourceFile(std::string resourceName) : name(std::move(resourceName)) {
        className_ = "ResourceFile";
        setName(name);
    }

    const std::string name;
    // True while the data is usable; the subclasses set it.
    bool loaded = false;
};

}  // namespace keld
