#include "engine/sound/DisplaySoundHooks.h"

#include <mutex>

#include "engine/core/object/GlobalEvents.h"
#include "engine/sound/DefinedSound.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {

Sound* playDefinition(const SoundDefinition& definition) { return DefinedSound::play(definition); }

// The display list may still hold an instance the sound system has deleted
// (a one-shot that ended, data released): only a live one is touched, and
// under the lock, so the stream thread cannot delete it in between.
template <class Apply>
void withLiveInstance(Sound* sound, Apply&& apply) {
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    if (SoundManager::isLiveInstance(sound)) apply(sound);
}

void keepAlive(Sound* sound) {
    withLiveInstance(sound, [](Sound* live) { Sound::keepAlive(live); });
}

void allowAutoFree(Sound* sound) {
    withLiveInstance(sound, [](Sound* live) { Sound::allowAutoFree(live); });
}

void stop(Sound* sound) {
    withLiveInstance(sound, [](Sound* live) { live->stop(); });
}

ReferenceObject* asReference(Sound* sound) { return sound; }

void install() { setSoundHooks(realSoundHooks()); }
void uninstall() { setSoundHooks(SoundHooks{}); }

INITIALIZER(install, uninstall);

}  // namespace

SoundHooks realSoundHooks() {
    SoundHooks hooks;
    hooks.playAt = &SoundManager::playAt;
    hooks.playDefinition = &playDefinition;
    hooks.keepAlive = &keepAlive;
    hooks.allowAutoFree = &allowAutoFree;
    hooks.stop = &stop;
    hooks.reference = &asReference;
    return hooks;
}

}  // namespace keld
