#pragma once
// Read handles: one named piece of data (a file, or a data asset of an asset
// catalog) that can be read, sought and told within, optionally through a
// window. Positions are relative to the window start.

#include <cstdint>
#include <cstdio>
#include <string>

namespace keld {

class IKeldReadFileHandle {
public:
    virtual ~IKeldReadFileHandle() = default;
    // Closes first; on success size = the data's length, window start 0.
    virtual bool open(const std::string& path) = 0;
    virtual void close() = 0;
    // whence 0: window start + offset; 1: current + offset; 2: window end + offset.
    // 0 on success, also when closed (then nothing moves).
    virtual int32_t seek(int32_t offset, int32_t whence) = 0;
    // Copies at most up to the window end; returns the bytes copied.
    virtual int32_t read(void* destination, int32_t count) = 0;
    virtual int32_t tell() = 0;
    virtual bool isOpen() = 0;
    // Makes the handle behave as if the data were the `length` bytes at `start`.
    virtual void setWindow(int32_t start, int32_t length);

    int32_t size = 0;         // length of the current window
    int32_t windowStart = 0;  // offset of the window in the data
    int32_t fullSize = 0;     // size before the last setWindow; 0 until then

protected:
    void resetWindow() { size = windowStart = fullSize = 0; }
};

// A stdio file. A leading "file://" is skipped; directories do not open.
class KeldReadFileHandle_File : public IKeldReadFileHandle {
public:
    ~KeldReadFileHandle_File() override;
    bool open(const std::string& path) override;
    void close() override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t read(void* destination, int32_t count) override;
    int32_t tell() override;
    bool isOpen() override { return file_ != nullptr; }

protected:
    std::FILE* file_ = nullptr;
    int64_t position_ = 0;  // kept here so reads and tells need no ftell
};

// This platform's data asset: the file "<resource root><name>", so the asset
// named "<catalog>.xcassets/<asset>" is that file inside the bundle.
class KeldReadFileHandle_BundleAsset : public KeldReadFileHandle_File {
public:
    bool open(const std::string& name) override;
};

namespace KeldReadFileHandle {
// The handle for a name at a location, or null for an unknown location. At
// location 0 a name with a catalog redirect opens the catalog's data asset
// (with no fallback to the resource root). The handle is returned whether or
// not it opened; the caller asks isOpen and deletes it.
IKeldReadFileHandle* open(const std::string& path, int32_t location);
}  // namespace KeldReadFileHandle

// The factory of asset handles. Unless replaced it is newBundleAssetHandle;
// a null factory makes no handles.
using AssetReadHandleFactory = IKeldReadFileHandle* (*)();
IKeldReadFileHandle* newBundleAssetHandle();
void setAssetReadHandleFactory(AssetReadHandleFactory factory);
// A new, unopened asset handle, or null when no factory is installed.
IKeldReadFileHandle* createAssetReadHandle();

}  // namespace keld
