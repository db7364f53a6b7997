// Writes the display-list scene's textures into the folder given (with a
// trailing "/"), through the engine's PNG writer. Run by the build.
#include <cstdio>
#include <string>

#include "platform/linux/DisplayListScene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER/\n", argv[0]);
        return 2;
    }
    if (!keld::linux_platform::writeDisplayListSceneTextures(argv[1])) {
        std::fprintf(stderr, "cannot write the scene textures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
