// Writes the game's data file "skarnveld2.keld" into the folder given (with
// a trailing "/") through the engine's markup writer: for now the root's
// "version" alone, which the data-file loader reads as the file's version.
// Run by the build.
#include <cstdio>
#include <string>

#include "engine/data/Data.h"
#include "engine/files/File.h"

namespace {

constexpr int kDataFileVersion = 3;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER/\n", argv[0]);
        return 2;
    }
    keld::Data root;
    root.child("version").setInt(kDataFileVersion);
    const std::string text = root.toMarkup("keld");
    const std::string path = std::string(argv[1]) + "skarnveld2.keld";
    if (text.empty() || !keld::File::writeFile(path, text.data(), int32_t(text.size()), false)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
