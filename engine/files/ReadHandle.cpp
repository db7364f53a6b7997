#include "engine/files/ReadHandle.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"

namespace keld {

void IKeldReadFileHandle::setWindow(int32_t start, int32_t length) {
    if (!isOpen()) return;
    fullSize = size;
    windowStart = start;
    size = length;
    seek(0, 0);
}

KeldReadFileHandle_File::~KeldReadFileHandle_File() { KeldReadFileHandle_File::close(); }

bool KeldReadFileHandle_File::open(const std::string& path) {
    close();
    const char* name = path.c_str();
    if (path.compare(0, 7, "file://") == 0) name += 7;
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    // A directory opens under stdio but has no bytes; its "length" can be huge.
    struct stat info {};
    bool regular = fstat(fileno(f), &info) == 0 && !S_ISDIR(info.st_mode);
    long length = -1;
    if (regular && std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // Sizes are 32-bit throughout the file layer; larger files do not open.
    if (length < 0 || length > INT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    file_ = f;
    size = static_cast<int32_t>(length);
    windowStart = 0;
    fullSize = 0;
    return true;
}

void KeldReadFileHandle_File::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    resetWindow();
}

int32_t KeldReadFileHandle_File::seek(int32_t offset, int32_t whence) {
    if (!file_) return 0;
    int64_t target;
    switch (whence) {
        case 0:
            target = int64_t(windowStart) + offset;
            break;
        case 1:
            target = int64_t(std::ftell(file_)) + offset;
            break;
        case 2:
            target = int64_t(windowStart) + size + offset;
            break;
        default:
            return -1;
    }
    if (target < 0 || target > LONG_MAX) return -1;
    return std::fseek(file_, static_cast<long>(target), SEEK_SET);
}

int32_t KeldReadFileHandle_File::read(void* destination, int32_t count) {
    if (!file_ || !destination || count <= 0) return 0;
    int64_t position = std::ftell(file_);
    int64_t windowEnd = int64_t(windowStart) + size;
    if (position < 0 || position >= windowEnd) return 0;
    int64_t n = std::min<int64_t>(count, windowEnd - position);
    return static_cast<int32_t>(std::fread(destination, 1, static_cast<size_t>(n), file_));
}

int32_t KeldReadFileHandle_File::tell() {
    if (!file_) return 0;
    return static_cast<int32_t>(std::ftell(file_) - windowStart);
}

bool KeldReadFileHandle_BundleAsset::open(const std::string& name) {
    return KeldReadFileHandle_File::open(File::resourceRoot() + name);
}

IKeldReadFileHandle* newBundleAssetHandle() { return new KeldReadFileHandle_BundleAsset; }

namespace {

std::atomic<AssetReadHandleFactory>& assetFactory() {
    static std::atomic<AssetReadHandleFactory> factory{newBundleAssetHandle};
    return factory;
}

}  // namespace

void setAssetReadHandleFactory(AssetReadHandleFactory factory) { assetFactory().store(factory); }

IKeldReadFileHandle* createAssetReadHandle() {
    AssetReadHandleFactory factory = assetFactory().load();
    return factory ? factory() : nullptr;
}

namespace KeldReadFileHandle {

IKeldReadFileHandle* open(const std::string& path, int32_t location) {
    if (location == kLocationBundle) {
        if (const File::CatalogRedirect* redirect = File::findRedirect(path)) {
            IKeldReadFileHandle* handle = createAssetReadHandle();
            if (handle) handle->open(redirect->catalog + ".xcassets/" + redirect->asset);
            return handle;
        }
    }
    std::string full;
    if (!File::locationPath(path, location, full)) return nullptr;
    auto* handle = new KeldReadFileHandle_File;
    handle->open(full);
    return handle;
}

}  // namespace KeldReadFileHandle
}  // namespace keld
