#include "engine/files/FileState.h"

namespace keld::File {

FileState& fileState() {
    static auto* state = new FileState;
    return *state;
}

}  // namespace keld::File
