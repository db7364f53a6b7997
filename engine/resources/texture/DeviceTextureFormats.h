#pragma once
// What the texture unit asks of the graphics driver: the answers of its
// compressed-format queries, the 64-entry support table the renderer's
// start-up fills through its texture-probe hook (installed here), and the
// bundle probe with the device report's "Texture Type".

#include "engine/files/TexturePixelFormats.h"

namespace keld {

// The current driver's answers; all false without a driver.
DriverTextureFormats driverTextureFormats();
// fillPixelFormatSupport with the driver's answers: the renderer runs it
// from initGraphics, before the graphics-ready event.
void fillDevicePixelFormatSupport();
// probeTextureFormats with the driver's answers (once per process); the run
// that probes writes textureFormatReport into the installed device.
void probeDeviceTextureFormats();

}  // namespace keld
