#include "engine/files/KeldWriteFile.h"

#include <bit>
#include <cstring>

#include "engine/files/FileLocations.h"
#include "engine/files/PictureWriter.h"

namespace keld {

static_assert(std::endian::native == std::endian::little, "written values are little-endian");

KeldWriteFile::KeldWriteFile(const std::string& filePath, int32_t location, bool append) {
    // The bundle is read-only, as it is on the device.
    if (filePath.empty() || location == kLocationBundle) return;
    std::string full;
    if (File::locationPath(filePath, location, full)) open(full, append);
}

KeldWriteFile::~KeldWriteFile() {
    if (file) close();
}

bool KeldWriteFile::open(const std::string& filePath, bool append) {
    close();
    file = filePath.empty() ? nullptr : std::fopen(filePath.c_str(), append ? "ab" : "wb");
    if (!file) {
        failed = true;
        return false;
    }
    name = filePath;
    path = filePath;
    failed = false;
    return true;
}

bool KeldWriteFile::close() {
    bool ok = true;
    if (file) {
        // A write error earlier, a failed flush of the buffer or a failed close
        // all mean bytes did not reach the file.
        ok = !std::ferror(file);
        if (std::fflush(file) != 0) ok = false;
        if (std::fclose(file) != 0) ok = false;
    }
    file = nullptr;
    name.clear();
    path.clear();
    failed = true;
    return ok;
}

int32_t KeldWriteFile::write(const void* bytes, int32_t count) {
    if (!file || !bytes || count <= 0) return 0;
    return static_cast<int32_t>(std::fwrite(bytes, static_cast<size_t>(count), 1, file));
}

int32_t KeldWriteFile::writeString(const char* text) {
    if (!file) return 0;
    if (!text) text = "";
    return static_cast<int32_t>(std::fwrite(text, std::strlen(text) + 1, 1, file));
}

int32_t KeldWriteFile::writeByte(uint8_t value) { return write(&value, 1); }

int32_t KeldWriteFile::writeFloat(float value) { return write(&value, sizeof value); }

int32_t KeldWriteFile::writeInt(int32_t value) { return write(&value, sizeof value); }

namespace {
int32_t writeEncoded(KeldWriteFile& file, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return 0;
    return file.write(bytes.data(), static_cast<int32_t>(bytes.size()));
}
}  // namespace

int32_t KeldWriteFile::writePng(const uint8_t* rgba, int32_t width, int32_t height) {
    return writeEncoded(*this, encodePngPicture(rgba, width, height));
}

int32_t KeldWriteFile::writeJpeg(const uint8_t* rgba, int32_t width, int32_t height) {
    return writeEncoded(*this, encodeJpeg(rgba, width, height, kPictureJpegQuality));
}

int32_t KeldWriteFile::writeBmp(const uint8_t* rgba, int32_t width, int32_t height) {
    return writeEncoded(*this, encodeBmp(rgba, width, height));
}

}  // namespace keld
