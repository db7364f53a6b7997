#include "BuildInfo.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    keld::logMessage("skarnveld %s (Keld engine)", KELD_VERSION);
    keld::logMessage("build: %s, %s, commit %s, %s%s%s", KELD_BUILD_TYPE, KELD_COMPILER, KELD_GIT_COMMIT,
                     KELD_BUILD_DATE, KELD_SANITIZERS[0] ? ", sanitizers " : "", KELD_SANITIZERS);
    return 0;
}
