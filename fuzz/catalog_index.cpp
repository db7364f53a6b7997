// Fuzzes the asset-catalog index reader and the redirect rules built on it.
// The first byte picks the catalog the lines belong to.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/files/ReadHandle.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Serves the fuzz input as a data asset.
class MemoryHandle : public keld::IKeldReadFileHandle {
public:
    MemoryHandle(const uint8_t* data, size_t length) : data_(data) { size = static_cast<int32_t>(length); }
    bool open(const std::string&) override { return true; }
    void close() override {}
    int32_t seek(int32_t offset, int32_t) override {
        position_ = offset;
        return 0;
    }
    int32_t read(void* destination, int32_t count) override {
        if (position_ < 0 || position_ >= size || count <= 0) return 0;
        int32_t n = count < size - position_ ? count : size - position_;
        std::memcpy(destination, data_ + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int32_t tell() override { return position_; }
    bool isOpen() override { return true; }

private:
    const uint8_t* data_;
    int32_t position_ = 0;
};

}  // namespace

KELD_FUZZ_TARGET(catalog_index)(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const char* catalogs[] = {"keld_textures", "ui", "a_ui"};
    std::string catalog = size ? catalogs[data[0] % 3] : "ui";
    MemoryHandle handle(size ? data + 1 : data, size ? size - 1 : 0);
    std::set<std::string> lines = keld::File::readCatalogIndex(&handle);
    for (const std::string& line : lines) {
        if (line.empty() || line.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    keld::File::applyCatalogLines(catalog, lines);
    keld::File::applyCatalogLines("keld_textures", lines);
    for (const std::string& line : lines) {
        size_t split = line.find(":::");
        if (split == std::string::npos) continue;
        std::string name = line.substr(0, split);
        if (!keld::File::isBundleResource(name)) std::abort();
        const keld::File::CatalogRedirect* r = keld::File::findRedirect(name);
        if (r && (r->asset.empty() || r->catalog != catalog)) std::abort();
    }
    // Start the next input from an empty index.
    keld::File::setResourceRoot("/nonexistent-keld-fuzz-root/");
    keld::File::setResourceRoot("");
    return 0;
}
