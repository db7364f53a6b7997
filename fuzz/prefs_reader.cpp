// bootup_graphics_prefs.dat bytes: the reader keeps only short lines with a
// bar, and what it keeps survives a write and a second read unchanged.
#include "engine/graphics/context/BootGraphicsPrefs.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
    return 0;
}
