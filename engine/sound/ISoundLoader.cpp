#include "engine/sound/ISoundLoader.h"

#include <atomic>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"
#include "engine/sound/WavReader.h"

namespace keld {

namespace {

// Null while the default is current.
std::atomic<ISoundLoader*> installedLoader{nullptr};

void onISoundLoaderTestInterfaces(Event*) { ISoundLoader::defaultLoader(); }

void addISoundLoaderListeners() {
    ISoundLoader::defaultLoader();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onISoundLoaderTestInterfaces));
}

void removeISoundLoaderListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onISoundLoaderTestInterfaces));
}

INITIALIZER(addISoundLoaderListeners, removeISoundLoaderListeners);

}  // namespace

void ISoundLoader::load(PcmChunk& chunk, const std::string& fileName, int32_t& size, int32_t& format,
                        int32_t& sampleRate, float& duration) {
    if (fileExtensionLowerCase(fileName) != "wav") return;
    KeldReadFile file(fileName, kLocationBundle);
    if (file.failed) return;
    parseWav(file.bytes, file.length, chunk, size, format, sampleRate, duration);
}

ISoundLoader* ISoundLoader::defaultLoader() {
    // Never destroyed, like the default engine.
    static ISoundLoader* const loader = new ISoundLoader();
    return loader;
}

ISoundLoader* ISoundLoader::current() {
    ISoundLoader* loader = installedLoader.load(std::memory_order_acquire);
    return loader ? loader : defaultLoader();
}

void resetSoundLoader() {
    ISoundLoader::defaultLoader();
    ISoundLoader* previous = installedLoader.exchange(nullptr, std::memory_order_acq_rel);
    delete previous;
}

void setSoundLoader(ISoundLoader* loader) {
    if (loader == installedLoader.load(std::memory_order_acquire)) return;
    resetSoundLoader();
    if (loader != ISoundLoader::defaultLoader()) installedLoader.store(loader, std::memory_order_release);
}

}  // namespace keld
