// bootup_graphics_prefs.dat bytes: the reader keeps only short lines with a
// bar, and what it keeps survives a write and a second read unchanged. The
// same bytes as the saved file, restored into the renderer's options and
// applied on the recording back end: every option ends on one of its
// choices, and the file applying rewrote reads back to the map it wrote.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/app/Device.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "fuzz/FuzzTarget.h"

namespace {

void checkParsedText(std::string_view text) {
    keld::GraphicsPrefs prefs;
    keld::parseBootGraphicsPrefs(text, prefs);
    for (const auto& [key, value] : prefs) {
        if (key.find('|') != std::string::npos) __builtin_trap();
        if (key.size() + 1 + value.size() > keld::kMaxPrefsLine) __builtin_trap();
        for (char c : key + value) {
            if (c == '\n' || c == '\r' || c == '\0') __builtin_trap();
        }
    }
    keld::GraphicsPrefs again;
    keld::parseBootGraphicsPrefs(keld::formatBootGraphicsPrefs(prefs), again);
    if (again != prefs) __builtin_trap();
}

// The renderer with the built-in options and the soft-shadow configurations,
// saving into a documents folder of its own. Made once per process.
keld::IGraphics& renderer(std::string& prefsPath) {
    static std::string path;
    static keld::IGraphics* graphics = [] {
        const std::string& folder = keld::fuzz::scratchFolder("keld_fuzz_prefs");
        keld::File::setDocumentsDirectory(folder);
        path = folder + "/" + keld::kBootGraphicsPrefsFile;
        static keld::Device device;
        device.ramMB = 1024;
        keld::Device::setInstance(&device);
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        keld::IGraphics* g = keld::graphicsInstance();
        g->addSoftShadowsConfig();
        return g;
    }();
    prefsPath = path;
    return *graphics;
}

}  // namespace

KELD_FUZZ_TARGET(prefs_reader)(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkParsedText(text);

    std::string path;
    keld::IGraphics& graphics = renderer(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    keld::resetBootGraphicsPrefs();
    graphics.restoreOptions();
    graphics.applyOptions();
    for (const auto& [key, option] : graphics.graphicsOptions.all()) {
        const keld::GraphicsOptionChoice* choice = option->effectiveChoice();
        bool listed = false;
        for (const auto& c : option->choices()) listed = listed || c.get() == choice;
        if (!listed) __builtin_trap();
    }
    const keld::GraphicsPrefs written = keld::readBootGraphicsPrefs();
    keld::resetBootGraphicsPrefs();
    if (keld::readBootGraphicsPrefs() != written) __builtin_trap();
    return 0;
}
