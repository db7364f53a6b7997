#pragma once
// Process-wide state of the file layer, private to engine/files. Written once
// at start-up by the platform layer (and by tests), then only read.

#include "engine/files/BundleIndex.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace keld::File {

struct FileState {
    std::string resourceRoot;
    std::string documentsDirectory;
    std::set<std::string> bundleIndex;
    std::vector<std::string> catalogs;
    std::map<std::string, CatalogRedirect> redirects;
    bool variantIndexCurrent = false;
    // base name -> tag set -> file name
    std::map<std::string, std::map<int32_t, std::string>> variantIndex;
};

// Constructed on first use and never destroyed.
FileState& fileState();

}  // namespace keld::File
