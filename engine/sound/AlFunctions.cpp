#define AL_ALEXT_PROTOTYPES
// Declares the ALC_SOFT_loopback functions, which OpenAL Soft exports.
#include "engine/sound/AlFunctions.h"

namespace keld {

namespace {

AlFunctions openAlTable() {
    AlFunctions table;
#define KELD_AL_FUNCTION_FILL(name, ...) table.name = &::name;
    KELD_AL_FUNCTIONS(KELD_AL_FUNCTION_FILL)
#undef KELD_AL_FUNCTION_FILL
    return table;
}

}  // namespace

AlFunctions& al() {
    static AlFunctions table = openAlTable();
    return table;
}

void restoreAlFunctions() { al() = openAlTable(); }

}  // namespace keld
