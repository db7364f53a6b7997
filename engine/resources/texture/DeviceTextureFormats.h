#pragma once
// What the texture unit asks of the graphics driver: the answers of its
// compressed-format queries, the 64-entry support table, and the bundle
// probe with the device report's "Texture Type". The renderer's start-up
// runs both through its texture-probe hook (installed here; the probe only
// when the bundle index holds names: otherwise the first texture load
// probes, which reports the empty index).

#include "engine/files/TexturePixelFormats.h"

namespace keld {

// The current driver's answers; all false without a driver.
DriverTextureFormats driverTextureFormats();
// fillPixelFormatSupport with the driver's answers.
void fillDevicePixelFormatSupport();
// probeTextureFormats with the driver's answers (once per process); the run
// that probes writes textureFormatReport into the installed device.
void probeDeviceTextureFormats();

}  // namespace keld
