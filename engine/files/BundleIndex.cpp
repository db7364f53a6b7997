#include "engine/files/BundleIndex.h"

#include <memory>

#include "engine/files/File.h"
#include "engine/files/FileState.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/ReadHandle.h"
#include "engine/files/ReadStream.h"
#include "engine/files/TextureVariants.h"

namespace keld::File {

namespace {
const char kMarkerPrefix[] = "rkassetcatalog_";
constexpr size_t kMarkerPrefixLength = sizeof(kMarkerPrefix) - 1;
const char kLowestCatalog[] = "keld_textures";
}  // namespace

void setResourceRoot(std::string_view path) {
    std::string root(path);
    if (!root.empty() && root.back() != '/') root.push_back('/');
    FileState& state = fileState();
    if (root == state.resourceRoot) return;
    state.resourceRoot = root;
    // A new root replaces everything learned from the old one.
    state.bundleIndex.clear();
    state.catalogs.clear();
    state.redirects.clear();
    scanResourceRoot();
    state.variantIndexCurrent = false;
    // What the formats probe found in the old bundle no longer holds.
    resetTextureFormatProbe();
}

void scanResourceRoot() {
    FileState& state = fileState();
    const std::string& root = state.resourceRoot;
    // An empty root would list the filesystem root.
    if (root.empty() || root == "/" || root == "//") return;
    for (const auto& [name, fullPath] : listDirectory(root)) {
        state.bundleIndex.insert(name);
        if (name.compare(0, kMarkerPrefixLength, kMarkerPrefix) == 0)
            state.catalogs.push_back(fileNameWithoutExtension(name.substr(kMarkerPrefixLength)));
    }
    for (const std::string& catalog : state.catalogs) {
        std::unique_ptr<IKeldReadFileHandle> handle(createAssetReadHandle());
        if (handle) handle->open(catalog + ".xcassets/" + kMarkerPrefix + catalog);
        applyCatalogLines(catalog, readCatalogIndex(handle.get()));
    }
}

std::set<std::string> readCatalogIndex(IKeldReadFileHandle* handle) {
    std::set<std::string> lines;
    if (!handle || !handle->isOpen() || handle->size <= 0) return lines;
    int32_t n = handle->size;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(n) + 1]);
    int32_t got = handle->read(buffer.get(), n);
    if (got < 0) got = 0;
    buffer[got] = 0;
    ReadStream stream(buffer.get(), got);
    while (stream.remaining() > 0) {
        std::string line = stream.readLine();
        if (!line.empty()) lines.insert(std::move(line));
    }
    return lines;
}

void applyCatalogLines(const std::string& catalog, const std::set<std::string>& lines) {
    FileState& state = fileState();
    for (const std::string& line : lines) {
        size_t split = line.find(":::");
        if (split == std::string::npos) continue;
        std::string name = line.substr(0, split);
        CatalogRedirect redirect{catalog, line.substr(split + 3)};
        state.bundleIndex.insert(name);
        auto it = state.redirects.find(name);
        if (it == state.redirects.end())
            state.redirects.emplace(std::move(name), std::move(redirect));
        else if (it->second.catalog == kLowestCatalog && catalog != kLowestCatalog)
            it->second = std::move(redirect);
    }
}

bool isBundleResource(std::string_view name) {
    const auto& index = fileState().bundleIndex;
    return index.find(std::string(name)) != index.end();
}

const CatalogRedirect* findRedirect(std::string_view name) {
    const auto& redirects = fileState().redirects;
    auto it = redirects.find(std::string(name));
    if (it == redirects.end() || it->second.asset.empty()) return nullptr;
    return &it->second;
}

const std::set<std::string>& bundleIndex() { return fileState().bundleIndex; }
const std::vector<std::string>& catalogList() { return fileState().catalogs; }

}  // namespace keld::File
