#pragma once
// The renderer on the recording back end with a documents folder of its own
// (the saved preferences) and a device with enough memory for shadows.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/WindowManager.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {

// Records the type of every event dispatched on the renderer.
struct EventRecorder : ReferenceObject {
    std::vector<int> types;
    void on(Event* event) { types.push_back(event->type); }
};

class OptionsOnRenderer : public RecordingGraphicsTest {
protected:
    Device device;
    std::string folder;
    EventRecorder events;

    void SetUp() override {
        char pattern[] = "/tmp/keld_options_XXXXXX";
        folder = mkdtemp(pattern);
        File::setDocumentsDirectory(folder);
        resetBootGraphicsPrefs();
        device.ramMB = 1024;
        device.gpuPower = 5;
        Device::setInstance(&device);
        RecordingGraphicsTest::SetUp();
        graphics().addEventListenerForAll(SpecificFunctor(&events, &EventRecorder::on));
    }
    void TearDown() override {
        RecordingGraphicsTest::TearDown();
        Device::setInstance(nullptr);
        File::setDocumentsDirectory("");
        std::filesystem::remove_all(folder);
        resetFrameClock();
        WindowManager::instance().reset();
    }
    // What init does after the pass chain, from these saved preferences.
    void restart(const GraphicsPrefs& saved) {
        resetBootGraphicsPrefs();
        writeBootGraphicsPrefs(saved);
        graphics().graphicsOptions.clear();
        graphics().registerOptions();
        graphics().restoreOptions();
        graphics().applyOptions();
    }
    std::string value(const std::string& key) {
        GraphicsOption* option = graphics().findOption(key);
        GraphicsOptionChoice* choice = option ? option->effectiveChoice() : nullptr;
        return choice ? choice->valueText : "<none>";
    }
    std::string fileText() {
        std::ifstream in(folder + "/" + kBootGraphicsPrefsFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace keld::testing
