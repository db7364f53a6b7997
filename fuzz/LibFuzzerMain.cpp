// libFuzzer's hooks for the one fuzz executable: the target is chosen before
// libFuzzer reads its flags, and every input goes to it.
#include <cstdlib>

#include "fuzz/FuzzTarget.h"

namespace {
keld::fuzz::Entry chosenFuzzTarget = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    chosenFuzzTarget = keld::fuzz::chooseTarget(argc, argv);
    if (!chosenFuzzTarget) std::exit(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return chosenFuzzTarget(data, size);
}
