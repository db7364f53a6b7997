// An ad on screen pauses every sound and its closing resumes them: the ads
// service sits below the sound engine, so it only knows the hooks installed
// here. The service calls them from its update on the game thread.
#include "engine/app/Ads.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {

void pauseSoundsForAd() { SoundManager::pauseAll(); }

void resumeSoundsAfterAd() { SoundManager::resumeAll(); }

void installAdSoundHooks() { IAds::setSoundHooks(&pauseSoundsForAd, &resumeSoundsAfterAd); }

void removeAdSoundHooks() { IAds::setSoundHooks(nullptr, nullptr); }

INITIALIZER(installAdSoundHooks, removeAdSoundHooks);

}  // namespace

}  // namespace keld
