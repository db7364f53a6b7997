#pragma once
// Running the renderer on the recording back end: no GPU, every call logged.
// installRecordingGraphics makes the recording back end answer the boot
// events under whatever interface and version is recorded, so tests see each
// interface's conventions; startRecordingGraphics does what a view's start-up
// does, at a given screen size.

#include <cstdint>

#include "engine/graphics/recording/RecordingProfiles.h"

namespace keld {

class GraphicsDriver_Rec;

// The recording back end answers the boot events, with the profile's device.
void installRecordingGraphics(RecordingProfile profile);
// The recorded interface answers again.
void uninstallRecordingGraphics();

// Records the profile's interface and version, installs the recording back
// end and starts graphics as a view does: initGraphics(1, 9, 61), the device
// screen size, the pending size applied at once, viewInitialised set.
void startRecordingGraphics(RecordingProfile profile, int32_t width, int32_t height);
// shutdownGraphics, then the graphics context and screen state back to their
// start-up values.
void stopRecordingGraphics();

// The running recording driver, or null.
GraphicsDriver_Rec* recordingDriver();

}  // namespace keld
