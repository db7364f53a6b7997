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
    if (fstat(fileno(f), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(f);
        return false;
    }
    // A regular file's length is known without seeking to its end.
    int64_t length = -1;
    if (S_ISREG(info.st_mode)) {
        length = info.st_size;
    } else if (std::fseek(f, 0, SEEK_END) == 0) {
        length = std::ftell(f);
        if (std::fseek(f, 0, SEEK_SET) != 0) length = -1;
    }
    // Sizes are 32-bit throughout the file layer; larger files do not open.
    if (length < 0 || length > INT32_MAX) {
        std::fclose(f);
        return false;
    }
    file_ = f;
    position_ = 0;
    size = static_cast<int32_t>(length);
    windowStart = 0;
    fullSize = 0;
    return true;
}

void KeldReadFileHandle_File::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    position_ = 0;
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
            target = position_ + offset;
            break;
        case 2:
            target = int64_t(windowStart) + size + offset;
            break;
        default:
            return -1;
    }
    if (target < 0 || target > LONG_MAX) return -1;
    int result = std::fseek(file_, static_cast<long>(target), SEEK_SET);
    if (result == 0) position_ = target;
    return result;
}

int32_t KeldReadFileHandle_File::read(void* destination, int32_t count) {
    if (!file_ || !destination || count <= 0) return 0;
    int64_t windowEnd = int64_t(windowStart) + size;
    if (position_ >= windowEnd) return 0;
    int64_t n = std::min<int64_t>(count, windowEnd - position_);
    size_t got = std::fread(destination, 1, static_cast<size_t>(n), file_);
    position_ += static_cast<int64_t>(got);
    return static_cast<int32_t>(got);
}

int32_t KeldReadFileHandle_File::tell() {
    if (!file_) return 0;
    return static_cast<int32_t>(position_ - windowStart);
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
