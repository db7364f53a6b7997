#pragma once
// The Metal back end started on the recording fake of Metal, as a view
// starts graphics: the fake as the platform's device, Metal recorded as the
// interface, initGraphics(1, 9, 61) and the screen size. The shader tests'
// bundle (the fixtures and the library) is current. Its end forgets the boot
// graphics prefs the start-up wrote, as the recording renderer's tests do.

#include <gtest/gtest.h>

#include "engine/app/Device.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/GlslTestSupport.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/shader/source/ShaderFiles.h"

namespace keld::test {

class MetalOnFake {
public:
    explicit MetalOnFake(const MetalDeviceProfile& profile = MetalDeviceProfile::family7(), int width = 640,
                         int height = 480)
        : metal(RecordingMetal::make(profile)) {
        shaderLibraryBundle();
        setPlatformMetalDevice(metal);
        setGraphicsApi(kGraphicsApiMetal, 10);
        GraphicsLockGuard hold;
        initGraphics(1, 9, 61);
        setDeviceScreenSize(width, height, width > height);
        setPendingScreenSize(width, height);
        applyPendingScreenSize(false);
        setViewInitialised(true);
    }
    ~MetalOnFake() {
        metal->letCompletionsRun();
        metal->waitForCompletions();
        KdShader::deleteAllShaders();
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        resetBootGraphicsPrefs();
        setPlatformMetalDevice(nullptr);
    }
    MetalOnFake(const MetalOnFake&) = delete;
    MetalOnFake& operator=(const MetalOnFake&) = delete;

    GraphicsDriver_Mtl& driver() const { return *GraphicsDriver_Mtl::instance(); }

    MtlRef<RecordingMetal> metal;
};

}  // namespace keld::test
