#include "engine/sound/SoundProfileExtension.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {

SoundProfileExtension& extension() {
    static SoundProfileExtension* const instance = new SoundProfileExtension();
    return *instance;
}

void addExtension() { Profile::addExtension(&extension()); }
void removeExtension() { Profile::removeExtension(&extension()); }

INITIALIZER(addExtension, removeExtension);

}  // namespace

void SoundProfileExtension::applySoundSettings(Profile& profile) {
    SoundManager::soundEnabled = profile.soundEnabled != 0;
    SoundManager::musicEnabled = profile.musicEnabled != 0;
    const float soundVolume = profile.soundVolume;
    const float musicVolume = profile.musicVolume;
    const bool soundChanged = SoundManager::soundVolume.exchange(soundVolume) != soundVolume;
    const bool musicChanged = SoundManager::musicVolume.exchange(musicVolume) != musicVolume;
    if (soundChanged || musicChanged) SoundManager::updateVolumes();
}

}  // namespace keld
