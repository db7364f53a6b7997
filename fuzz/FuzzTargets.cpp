// The fuzz targets' table and the choice of one by name.
#include "fuzz/FuzzTarget.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keld::fuzz {
namespace {

std::map<std::string, Entry, std::less<>>& fuzzTargetTable() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}

// Leaked on purpose: the exit handler reads it after other statics are gone.
std::vector<std::string>& scratchFolders() {
    static auto* folders = new std::vector<std::string>();
    return *folders;
}

void removeScratchFolders() {
    for (const std::string& folder : scratchFolders()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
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

const std::string& scratchFolder(const char* prefix) {
    static std::map<std::string, std::string, std::less<>>* made = new std::map<std::string, std::string, std::less<>>();
    auto found = made->find(prefix);
    if (found != made->end()) return found->second;
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path(error) / (std::string(prefix) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path, error);
    if (!std::filesystem::create_directories(path, error)) {
        std::fprintf(stderr, "fuzz: cannot make %s\n", path.c_str());
        std::abort();
    }
    if (scratchFolders().empty()) std::atexit(&removeScratchFolders);
    scratchFolders().push_back(path.string());
    return made->emplace(prefix, path.string()).first->second;
}

}  // namespace keld::fuzz
