#include "engine/sound/ISoundEngine.h"

#include <atomic>

#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

// Null while the default is current.
std::atomic<ISoundEngine*> installedEngine{nullptr};

void onTestInterfaces(Event*) { ISoundEngine::defaultEngine(); }

void addListeners() {
    ISoundEngine::defaultEngine();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onTestInterfaces));
}

void removeListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onTestInterfaces));
}

INITIALIZER(addListeners, removeListeners);

}  // namespace

void ISoundEngine::update() {}

ISoundEngine* ISoundEngine::defaultEngine() {
    // Never destroyed: sound calls made while statics are torn down still
    // find a harmless engine.
    static ISoundEngine* const engine = new ISoundEngine();
    return engine;
}

ISoundEngine* ISoundEngine::current() {
    ISoundEngine* engine = installedEngine.load(std::memory_order_acquire);
    return engine ? engine : defaultEngine();
}

bool ISoundEngine::isRealEngineInstalled() { return installedEngine.load(std::memory_order_acquire) != nullptr; }

void resetSoundEngine() {
    ISoundEngine::defaultEngine();
    ISoundEngine* previous = installedEngine.exchange(nullptr, std::memory_order_acq_rel);
    delete previous;
}

void setSoundEngine(ISoundEngine* engine) {
    if (engine == installedEngine.load(std::memory_order_acquire)) return;
    resetSoundEngine();
    if (engine != ISoundEngine::defaultEngine()) installedEngine.store(engine, std::memory_order_release);
}

}  // namespace keld
