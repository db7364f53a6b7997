#pragma once
// Every fuzz target links into one executable, keld_fuzz, which runs the
// target named by its first argument (scripts/fuzz.sh <name>). A target's
// source opens its entry, libFuzzer's signature under a name of its own, with
//   KELD_FUZZ_TARGET(<file name>)(const uint8_t* data, size_t size) { ... }
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// Records a target; true, so a static can run it at start-up.
bool addTarget(const char* name, Entry entry);
// The target named `name`, or null.
Entry findTarget(std::string_view name);
// The chosen target: argv[1] when it names one (taken out of argv, so
// libFuzzer reads the rest as its own), else $KELD_FUZZ_TARGET, which is set
// to the choice for the processes libFuzzer starts. Null, with the names
// listed on stderr, when neither names a target.
Entry chooseTarget(int* argc, char*** argv);
// A folder of this process's own under the temporary folder, named
// <prefix>_<pid>, made on the first call and removed when the process exits:
// a target that needs files leaves none behind.
const std::string& scratchFolder(const char* prefix);

}  // namespace keld::fuzz

#define KELD_FUZZ_TARGET(name)                                                             \
    static int keldFuzzEntry_##name(const uint8_t* data, size_t size);                     \
    [[maybe_unused]] static const bool keldFuzzAdded_##name =                              \
        ::keld::fuzz::addTarget(#name, &keldFuzzEntry_##name);                             \
    static int keldFuzzEntry_##name
