#pragma once
// config_window.json in the documents folder: the desktop window's size and
// position, kept between runs. Values outside sane bounds fall back to the
// defaults.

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
    // Writes it atomically; false on failure.
    bool save(const std::string& folder) const;
};

}  // namespace keld::linux_platform
