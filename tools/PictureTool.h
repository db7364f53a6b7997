#pragma once
// What the build-time picture programs share: their one argument, the
// output folder (with a trailing "/"), and writing a PNG with a message
// naming the file when it cannot be written.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/files/PngCodec.h"

namespace keld::tools {

// The output folder, or null after printing the usage line.
inline const char* pictureToolFolder(int argc, char** argv) {
    if (argc == 2) return argv[1];
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER/\n", argv[0]);
    return nullptr;
}

inline bool writePicturePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (keld::writePngFile(path, rgba, width, height)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace keld::tools
