#pragma once
// A 3D scene drawn through the renderer's own passes on Mesa: the test
// bundle, a drawable of the given size, a documents folder of this process
// (applying options writes the boot-up prefs file there) and a device with
// memory enough for shadows and deferred lighting; all put back afterwards.

#include <filesystem>
#include <string>
#include <utility>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "support/GlTestSupport.h"
#include "support/TestFolder.h"

namespace keld::testing {

class PassSceneMesaTest : public ResourceMesaTest {
protected:
    PassSceneMesaTest(int width, int height, std::string folder)
        : width(width), height(height), folder(std::move(folder)) {}

    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(width, height);
        documents = freshTestFolder(folder);
        File::setDocumentsDirectory(documents.string());
        // Shadows are offered from 301 MB on, deferred lighting from 600 MB.
        if (!Device::instance()) Device::setInstance(&ownDevice);
        savedRam = Device::instance()->ramMB;
        savedGpu = Device::instance()->gpuPower;
        Device::instance()->ramMB = 1024;
    }
    void releaseResources() override {
        delete app;
        app = nullptr;
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override {
        Device::instance()->ramMB = savedRam;
        Device::instance()->gpuPower = savedGpu;
        if (Device::instance() == &ownDevice) Device::setInstance(nullptr);
        File::setDocumentsDirectory("");
        std::filesystem::remove_all(documents);
        File::setResourceRoot("");
    }

    const int width, height;
    const std::string folder;
    std::filesystem::path documents;
    Device ownDevice;
    int savedRam = 0, savedGpu = 0;
    KeldApplication* app = nullptr;
};

}  // namespace keld::testing
