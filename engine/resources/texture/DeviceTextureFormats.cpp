#include "engine/resources/texture/DeviceTextureFormats.h"

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"

namespace keld {

namespace {

// initGraphics runs it before the graphics-ready event, so the renderer's
// option set-up finds both the table and the probe done.
void onGraphicsStarting() {
    fillDevicePixelFormatSupport();
    if (!File::bundleIndex().empty()) probeDeviceTextureFormats();
}

void installProbeHook() { setTextureProbeHook(&onGraphicsStarting); }
void removeProbeHook() { setTextureProbeHook(nullptr); }

INITIALIZER(installProbeHook, removeProbeHook);

}  // namespace

DriverTextureFormats driverTextureFormats() {
    const KdGraphicsDriver* driver = graphicsDriver();
    if (!driver) return {};
    DriverTextureFormats answers;
    answers.bptc = driver->supportsBptc();
    answers.astc = driver->supportsAstc();
    answers.pvrtc = driver->supportsPvrtc();
    answers.atc = driver->supportsAtc();
    answers.s3tc = driver->supportsS3tc();
    answers.etc1 = driver->supportsEtc1();
    answers.etc2 = driver->supportsEtc2();
    return answers;
}

void fillDevicePixelFormatSupport() { fillPixelFormatSupport(driverTextureFormats()); }

void probeDeviceTextureFormats() {
    if (textureFormatProbe().done) return;
    probeTextureFormats(driverTextureFormats());
    if (Device* device = Device::instance()) device->textureFormat = textureFormatReport();
}

}  // namespace keld
