#pragma once
// The bundle index: the names at the top of the resource root plus every name
// that an asset catalog lists, and the redirects that send reads of a catalog's
// names to its data assets.
//
// A catalog is announced by a marker file "rkassetcatalog_<C>[.ext]" at the top
// of the root; its index is the data asset "<C>.xcassets/rkassetcatalog_<C>",
// lines of "resource:::asset". Precedence for a name several catalogs list: any
// catalog beats keld_textures; otherwise the catalog whose marker sorts first;
// within one catalog the line that sorts first.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class IKeldReadFileHandle;

namespace File {

struct CatalogRedirect {
    std::string catalog;
    std::string asset;
};

// Sets the root (a non-empty path gets a trailing "/" when it lacks one) and,
// when it differs from the current one, indexes it afresh and marks the
// tagged-variant index stale. "" clears everything; "/" and "//" index nothing.
void setResourceRoot(std::string_view path);

// Fills the bundle index, catalog list and redirect map from the current root.
void scanResourceRoot();

// The non-empty lines of everything the handle holds; empty for a null or
// closed handle.
std::set<std::string> readCatalogIndex(IKeldReadFileHandle* handle);

// Applies the sorted index lines of catalog `catalog`: each name goes into the
// bundle index and takes the redirect unless a better catalog holds it already.
// Lines without ":::" are skipped.
void applyCatalogLines(const std::string& catalog, const std::set<std::string>& lines);

// Whether the bundle index holds exactly this name. Never touches the disk.
bool isBundleResource(std::string_view name);

// The redirect of a name with a non-empty asset name, or null.
const CatalogRedirect* findRedirect(std::string_view name);

const std::set<std::string>& bundleIndex();
const std::vector<std::string>& catalogList();

}  // namespace File
}  // namespace keld
