// The fuzz targets' table and the choice of one by name.
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace keld::fuzz {
namespace {

std::map<std::string, Entry, std::less<>>& fuzzTargetTable() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}

}  // namespace

bool addTarget(const char* name, Entry entry) {
    if (!fuzzTargetTable().emplace(name, entry).second) {
        std::fprintf(stderr, "fuzz target %s defined twice\n", name);
        std::abort();
    }
    return true;
}

Entry findTarget(std::string_view name) {
    auto it = fuzzTargetTable().find(name);
    return it == fuzzTargetTable().end() ? nullptr : it->second;
}

Entry chooseTarget(int* argc, char*** argv) {
    std::string name;
    if (*argc > 1 && findTarget((*argv)[1])) {
        name = (*argv)[1];
        for (int i = 1; i + 1 < *argc; ++i) (*argv)[i] = (*argv)[i + 1];
        --*argc;
        (*argv)[*argc] = nullptr;
    } else if (const char* env = std::getenv("KELD_FUZZ_TARGET")) {
        name = env;
    } else if (*argc > 1) {
        name = (*argv)[1];
    }
    Entry entry = findTarget(name);
    if (!entry) {
        std::fprintf(stderr, "usage: %s <target> [arguments]; unknown target '%s'; targets:\n",
                     *argc > 0 ? (*argv)[0] : "keld_fuzz", name.c_str());
        for (const auto& [known, unused] : fuzzTargetTable()) std::fprintf(stderr, "  %s\n", known.c_str());
        return nullptr;
    }
    setenv("KELD_FUZZ_TARGET", name.c_str(), 1);
    return entry;
}

}  // namespace keld::fuzz
