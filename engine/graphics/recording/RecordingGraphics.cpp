#include "engine/graphics/recording/RecordingGraphics.h"

#include <atomic>

#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/recording/RecordingDriver.h"
#include "engine/graphics/recording/RecordingLog.h"

namespace keld {

namespace {

std::atomic<RecordingProfile> activeProfile{RecordingProfile::MesaEs3};

void createFactory(Event*) {
    if (!graphicsBackEndChosen(kGraphicsApiRecording)) return;
    setGraphicsFactory(new GraphicsFactory_Rec());
}

void createDriver(Event*) {
    if (!graphicsBackEndChosen(kGraphicsApiRecording)) return;
    const RecordingProfileValues& values = recordingProfileValues(activeProfile.load());
    // Logged first: the driver makes its default objects while it is built.
    recordingLog().add(RecOp::DriverCreate, {values.api, values.version});
    setGraphicsDriver(new GraphicsDriver_Rec(activeProfile.load()));
}

// The back end answers the boot events from the start of the program, like
// every back end; it only acts when it is the chosen one.
[[maybe_unused]] const bool registered = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY, FunctionFunctor<Event*>(&createFactory));
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER, FunctionFunctor<Event*>(&createDriver));
    return true;
}();

}  // namespace

void installRecordingGraphics(RecordingProfile profile) {
    activeProfile.store(profile);
    setGraphicsBackEndOverride(kGraphicsApiRecording);
}

void uninstallRecordingGraphics() { setGraphicsBackEndOverride(0); }

void startRecordingGraphics(RecordingProfile profile, int32_t width, int32_t height) {
    const RecordingProfileValues& values = recordingProfileValues(profile);
    setGraphicsApi(values.api, values.version);
    installRecordingGraphics(profile);
    GraphicsLockGuard hold;
    makeGraphicsContextCurrent();
    initGraphics(1, 9, 61);
    setDeviceScreenSize(width, height, width > height);
    setPendingScreenSize(width, height);
    applyPendingScreenSize(false);
    setViewInitialised(true);
}

void stopRecordingGraphics() {
    shutdownGraphics();
    uninstallRecordingGraphics();
    resetGraphicsContext();
    resetScreenMetrics();
}

GraphicsDriver_Rec* recordingDriver() { return dynamic_cast<GraphicsDriver_Rec*>(graphicsDriver()); }

}  // namespace keld
