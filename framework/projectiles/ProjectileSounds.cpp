#include "framework/projectiles/ProjectileSounds.h"

#include "engine/sound/SoundManager.h"

namespace keld {

namespace {
IProjectileSounds defaultProjectileSounds;
IProjectileSounds* currentProjectileSounds = &defaultProjectileSounds;
}  // namespace

Sound* IProjectileSounds::playAt(const std::string& name, float x, float y, float z) {
    if (name.empty()) return nullptr;
    return SoundManager::playAt(name, x, y, z);
}

Sound* IProjectileSounds::playAtWithLoop(const std::string& name, bool loop, float x, float y, float z) {
    if (name.empty()) return nullptr;
    return SoundManager::playAtWithLoop(name, loop, x, y, z);
}

IProjectileSounds& projectileSounds() { return *currentProjectileSounds; }

void setProjectileSounds(IProjectileSounds* sounds) {
    currentProjectileSounds = sounds ? sounds : &defaultProjectileSounds;
}

}  // namespace keld
