#pragma once
// A whole file read into memory and read as a ReadStream. The buffer holds the
// bytes plus one zero byte, so text parsers can run on it directly. `failed` is
// set until an open succeeds (and again after close, reset, a failed open, or
// a read past the end).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/files/ReadStream.h"

namespace keld {

class KeldReadFile : public ReadStream {
public:
    KeldReadFile();
    // Opens `path` at `location` when the path is not empty.
    KeldReadFile(const std::string& path, int32_t location);
    ~KeldReadFile() override;

    // Forgets the buffer without freeing it; clears the path and sets failed.
    virtual void reset();
    // Loads the whole file; false (with failed set and an empty path) when it
    // cannot be opened or read in full, or the location is unknown.
    virtual bool open(const std::string& path, int32_t location);
    // Frees the buffer unless detached, then reset().
    virtual void close();
    // Hands the buffer (length + 1 bytes, array new) to the caller, who frees
    // it with delete[]; take it before close(). Null when nothing is loaded.
    virtual uint8_t* detachBuffer();

    bool detached = false;
    std::string path;

private:
    // What `bytes` points into, unless handed over. Not zero-filled first: the
    // read overwrites it, and large files would pay twice.
    std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace keld
