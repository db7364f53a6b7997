#pragma once
// Where projectiles play their sounds: the default goes to SoundManager;
// tests put a recorder in its place.

#include <string>

namespace keld {

class Sound;

class IProjectileSounds {
public:
    virtual ~IProjectileSounds() = default;
    // Once at the point; null when nothing plays (an empty name plays nothing).
    virtual Sound* playAt(const std::string& name, float x, float y, float z);
    virtual Sound* playAtWithLoop(const std::string& name, bool loop, float x, float y, float z);
};

// Never null.
IProjectileSounds& projectileSounds();
// Not owned; null restores the default.
void setProjectileSounds(IProjectileSounds* sounds);

}  // namespace keld
