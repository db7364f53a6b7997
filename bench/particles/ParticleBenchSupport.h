#pragma once
// The start and stop every effect and emitter benchmark shares: device values, the
// recording back end, 60 frames a second, the effects' globals and a fixed
// random seed.

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/Effect.h"

namespace keld {

inline void startEffectBench() {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
    setFrameRate(60.0f);
    Effect::resetGlobals();
    seedLocalRandom(7);
}

// Undoes the start: deferred deletes run, the globals and the clock go back.
inline void stopEffectBench() {
    deleteDeferredObjects();
    Effect::resetGlobals();
    stopRecordingGraphics();
    resetFrameClock();
}

}  // namespace keld
