#include "platform/linux/cloud/CloudDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/os/Log.h"

namespace keld::linux_platform {

namespace {

bool statFile(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

double dateOf(const struct stat& info) {
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9 -
           CloudDocument::kEpoch2001;
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

CloudDocument::CloudDocument(std::string path) : path_(std::move(path)) {}

std::string CloudDocument::fileName() const {
    const std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool CloudDocument::isCurrentFormatName(std::string_view fileName) {
    static constexpr std::string_view kName = "rk.data";
    if (fileName.size() < kName.size()) return false;
    for (std::size_t start = 0; start + kName.size() <= fileName.size(); ++start) {
        bool same = true;
        for (std::size_t i = 0; i < kName.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(fileName[start + i])) == kName[i];
        if (same) return true;
    }
    return false;
}

bool CloudDocument::open() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        debugLog("CloudDocument::open - %s cannot be read", fileName().c_str());
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > kMaxFileSize) {
        logMessage("CloudDocument::open - %s is too large to open (%lld bytes)", fileName().c_str(),
                       static_cast<long long>(info.st_size));
        ::close(fd);
        return false;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        // The file may have grown since it was examined.
        if (bytes.size() > kMaxFileSize) {
            logMessage("CloudDocument::open - %s is too large to open", fileName().c_str());
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) return false;
    data_ = std::move(bytes);
    modificationDate_ = dateOf(info);
    knownSize_ = static_cast<long long>(info.st_size);
    return true;
}

bool CloudDocument::save(std::string bytes) {
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string temporary = folder + "." + fileName() + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    data_ = std::move(bytes);
    struct stat info {};
    if (statFile(path_, info)) {
        modificationDate_ = dateOf(info);
        knownSize_ = static_cast<long long>(info.st_size);
    }
    return true;
}

bool CloudDocument::changedOnDisk() const {
    struct stat info {};
    if (!statFile(path_, info)) return knownSize_ >= 0;  // removed since
    if (knownSize_ < 0) return true;                     // appeared since
    return dateOf(info) != modificationDate_ || static_cast<long long>(info.st_size) != knownSize_;
}

std::string CloudDocument::deviceNameOf(std::string_view bytes, bool currentFormat) {
    if (!currentFormat || bytes.size() < kNameFieldSize) return {};
    const std::string_view field = bytes.substr(0, kNameFieldSize);
    const std::size_t end = field.find('\0');
    return std::string(field.substr(0, end == std::string_view::npos ? field.size() : end));
}

std::string_view CloudDocument::saveDataOf(std::string_view bytes, bool currentFormat) {
    if (!currentFormat) return bytes;
    if (bytes.size() < kNameFieldSize) return {};
    return bytes.substr(kNameFieldSize);
}

std::string CloudDocument::build(bool currentFormat, std::string_view deviceName, std::string_view saveData) {
    if (!currentFormat) return std::string(saveData);
    std::string bytes;
    bytes.reserve(kNameFieldSize + saveData.size());
    bytes.assign(kNameFieldSize, '\0');
    const std::size_t length = std::min(deviceName.size(), kNameFieldSize - 1);
    std::memcpy(bytes.data(), deviceName.data(), length);
    bytes.append(saveData.data(), saveData.size());
    return bytes;
}

double CloudDocument::fileDate(const std::string& path) {
    struct stat info {};
    return statFile(path, info) ? dateOf(info) : 0.0;
}

}  // namespace keld::linux_platform
