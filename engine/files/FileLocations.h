#pragma once
// Location codes and the two process-wide directories behind them.
//
// Every file is named by a path and a location code: 0 the resource bundle
// (read-only; reads try the asset-catalog redirects first), 1 the documents
// directory, 2 an absolute path. Any other code finds, opens and writes nothing.
// Directories and names are joined by plain concatenation, so both stored
// directories end with "/".

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

constexpr int32_t kLocationBundle = 0;
constexpr int32_t kLocationDocuments = 1;
constexpr int32_t kLocationAbsolute = 2;

namespace File {

// The documents directory; "" until the platform layer sets it. A non-empty
// path gets a trailing "/" when it lacks one; "" clears it.
void setDocumentsDirectory(std::string_view path);
const std::string& documentsDirectory();

// The resource root; set with File::setResourceRoot (BundleIndex.h).
const std::string& resourceRoot();

// The path a name stands for at a location: the directory + name for 0 and 1,
// the name itself for 2. False (and "" in `out`) for any other location.
// Location 0 here is the plain resource-root path; reads check redirects first.
bool locationPath(std::string_view name, int32_t location, std::string& out);

}  // namespace File
}  // namespace keld
