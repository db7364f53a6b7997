#pragma once
// config_window.json in the documents folder: the desktop window's size and
// position and the player's orientation preference, kept between runs.
// Values outside sane bounds fall back to the defaults. Each writer keeps
// what the file holds beside its own keys.

#include <string>

namespace keld::linux_platform {

struct WindowConfig {
    static constexpr const char* kFileName = "config_window.json";
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr int kMinSize = 320;
    static constexpr int kMaxSize = 16384;
    static constexpr int kMaxPosition = 65536;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    // Where the window was; unset places it where the system likes.
    bool hasPosition = false;
    int x = 0;
    int y = 0;

    // Reads folder/config_window.json; missing, unreadable or out-of-range
    // values keep their defaults. True when the file was read.
    bool load(const std::string& folder);
    // Writes the size and position atomically; false on failure.
    bool save(const std::string& folder) const;
};

// "preferred_orientation" of folder/config_window.json: orientation bits 1-7,
// or -1 when absent, -1 or out of range.
int loadPreferredOrientation(const std::string& folder);
// Stores the bits there (-1 removes the entry); false on failure.
bool savePreferredOrientation(const std::string& folder, int bits);

}  // namespace keld::linux_platform
