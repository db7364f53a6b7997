// Replays every file of a seed corpus folder (or single files) through the
// named fuzz target, so the corpus runs as a normal test under the sanitizers:
//   keld_fuzz <target> <folder or file>...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzTarget.h"

static int replayFuzzInput(keld::fuzz::Entry target, const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", p.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Copy into an exact-size heap block so overreads are caught.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    target(exact.empty() ? nullptr : exact.data(), exact.size());
    return 0;
}

int main(int argc, char** argv) {
    const keld::fuzz::Entry target = keld::fuzz::chooseTarget(&argc, &argv);
    if (!target) return 2;
    int files = 0, failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(arg)) {
                if (e.is_regular_file()) {
                    failures += replayFuzzInput(target, e.path());
                    ++files;
                }
            }
        } else {
            failures += replayFuzzInput(target, arg);
            ++files;
        }
    }
    // The empty input is always worth a run.
    target(nullptr, 0);
    std::printf("replayed %d inputs\n", files);
    return (failures || files == 0) ? 1 : 0;
}
