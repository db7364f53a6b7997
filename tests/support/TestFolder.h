#pragma once
// A scratch folder of this test process: suites of one executable run as
// separate processes side by side, so a fixed name would be shared.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace keld::testing {

// temp/<name>_<process id>, emptied and made.
inline std::filesystem::path freshTestFolder(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace keld::testing
