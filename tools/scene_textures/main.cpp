// Writes the launch scenes' textures into the folder given (with a trailing
// "/"), through the engine's PNG writer: the display-list scene's and the
// check scene's. Run by the build.
#include <cstdio>
#include <string>

#include "app/scenes/CheckSceneTextures.h"
#include "platform/linux/DisplayListScene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER/\n", argv[0]);
        return 2;
    }
    if (!keld::linux_platform::writeDisplayListSceneTextures(argv[1]) || !keld::app::writeCheckSceneTextures(argv[1])) {
        std::fprintf(stderr, "cannot write the scene textures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
