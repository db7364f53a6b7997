#pragma once
// Writes one file through stdio: raw bytes, zero-terminated strings, bytes,
// floats and integers (little-endian). Each write returns 1 when its bytes went
// to the stream and 0 otherwise (also when closed). Buffered bytes reach the
// file at the latest on close, whose result is the only sign that they did.

#include <cstdint>
#include <cstdio>
#include <string>

namespace keld {

class KeldWriteFile {
public:
    KeldWriteFile() = default;
    // Opens the location's path for `path` when it is not empty (0: resource
    // root + path, 1: documents + path, 2: path); any other location stays closed.
    KeldWriteFile(const std::string& path, int32_t location, bool append);
    virtual ~KeldWriteFile();

    KeldWriteFile(const KeldWriteFile&) = delete;
    KeldWriteFile& operator=(const KeldWriteFile&) = delete;

    // Closes any open file, then opens `path` for appending or, without
    // `append`, truncated. Clears failed on success.
    virtual bool open(const std::string& path, bool append);
    // True when nothing was open or every byte written since open reached the
    // file; then the object is closed with failed set.
    virtual bool close();

    int32_t write(const void* bytes, int32_t count);
    // The text up to its first zero byte, then one zero byte.
    int32_t writeString(const char* text);
    int32_t writeByte(uint8_t value);
    int32_t writeFloat(float value);
    int32_t writeInt(int32_t value);
    // Pictures from RGBA pixels (4 bytes each): an RGB PNG, a JPEG of quality 50
    // and a 32-bit BMP. Each is encoded in memory and written in one write.
    int32_t writePng(const uint8_t* rgba, int32_t width, int32_t height);
    int32_t writeJpeg(const uint8_t* rgba, int32_t width, int32_t height);
    int32_t writeBmp(const uint8_t* rgba, int32_t width, int32_t height);

    std::FILE* file = nullptr;
    std::string name;
    std::string path;
    bool failed = true;
};

}  // namespace keld
