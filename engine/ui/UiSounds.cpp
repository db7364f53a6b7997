#include "engine/ui/UiSounds.h"

#include "engine/display/text/SoundDefinition.h"
#include "engine/sound/DefinedSound.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {
UiSounds* installed = nullptr;
bool uiSoundsOn = true;
}  // namespace

void UiSounds::play(const std::string& fileName) { SoundManager::play(fileName); }

void UiSounds::playThrottled(const std::string& fileName, const std::string& key, float seconds) {
    SoundManager::playThrottled(fileName, key, seconds);
}

void UiSounds::stop(const std::string& fileName) { SoundManager::stop(fileName); }

void UiSounds::playDefinition(const SoundDefinition& sound) { DefinedSound::play(sound); }

Sound* UiSounds::playDefinedSound(const SoundDefinition& sound) { return DefinedSound::play(sound); }

UiSounds& uiSounds() {
    static auto* standard = new UiSounds();  // never destroyed
    return installed ? *installed : *standard;
}

UiSounds* setUiSounds(UiSounds* sounds) {
    UiSounds* previous = installed;
    installed = sounds;
    return previous;
}

bool uiSoundsEnabled() { return uiSoundsOn; }
void setUiSoundsEnabled(bool on) { uiSoundsOn = on; }

}  // namespace keld
