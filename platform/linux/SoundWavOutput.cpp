#include "platform/linux/SoundWavOutput.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/files/File.h"

namespace keld::linux_platform {

std::string soundWavConfiguration(const std::string& wavPath) {
    return "[general]\n"
           "drivers = wave\n"
           "channels = stereo\n"
           "sample-type = int16\n"
           "frequency = 44100\n"
           "\n"
           "[wave]\n"
           "file = " + wavPath + "\n";
}

bool prepareSoundWav(const std::string& wavPath, std::string& configPath, std::string& error) {
    // One line per value: a line break would start a line of its own.
    if (wavPath.empty() || wavPath.find_first_of("\r\n") != std::string::npos) {
        error = "--sound-wav needs a path on one line";
        return false;
    }
    std::error_code failed;
    const std::string absolute = std::filesystem::absolute(wavPath, failed).string();
    if (failed) {
        error = "--sound-wav: cannot resolve " + wavPath;
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path(failed) / "skarnveld-alsoft-XXXXXX").string();
    if (failed) pattern = "/tmp/skarnveld-alsoft-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "--sound-wav: cannot make a temporary file for the sound configuration";
        return false;
    }
    ::close(fd);
    if (!File::writeFileSynced(pattern, soundWavConfiguration(absolute))) {
        File::removeFile(pattern);
        error = "--sound-wav: cannot write " + pattern;
        return false;
    }
    configPath = pattern;
    ::setenv("ALSOFT_CONF", pattern.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

}  // namespace keld::linux_platform
