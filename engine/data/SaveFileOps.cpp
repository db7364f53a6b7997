#include "engine/data/SaveFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace keld {

int SaveFileOps::openForWrite(const std::string& path, int mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

long SaveFileOps::write(int fd, const void* bytes, std::size_t length) {
    ssize_t n;
    do {
        n = ::write(fd, bytes, length);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool SaveFileOps::sync(int fd) { return ::fsync(fd) == 0; }

bool SaveFileOps::close(int fd) { return ::close(fd) == 0; }

bool SaveFileOps::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SaveFileOps::syncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SaveFileOps::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool SaveFileOps::exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileBuffer SaveFileOps::readAll(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    FileBuffer buffer;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= maxBytes) {
        buffer = FileBuffer::allocate(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (buffer.hasBuffer() && got < buffer.bytes().size()) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.bytes().size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that shrank while it was read is kept as far as it was read;
        // the decoder's checks decide whether that is a save.
        buffer.truncate(got);
    }
    ::close(fd);
    return buffer;
}

std::int64_t SaveFileOps::freeBytes(const std::string& folder) {
    struct statvfs info;
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

SaveFileOps& posixSaveFileOps() {
    static SaveFileOps* ops = new SaveFileOps;
    return *ops;
}

namespace {

std::string joinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

bool writeFileAtomically(SaveFileOps& ops, const std::string& folder, std::string_view name, const void* bytes,
                         std::size_t length, int mode) {
    const std::string path = joinPath(folder, name);
    const std::string temporary = path + ".tmp";
    const int fd = ops.openForWrite(temporary, mode);
    if (fd < 0) return false;
    bool ok = true;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    while (ok && done < length) {
        const long n = ops.write(fd, p + done, length - done);
        if (n <= 0) ok = false;  // 0 would loop forever; a full disk gives -1
        else done += static_cast<std::size_t>(n);
    }
    ok = ok && ops.sync(fd);
    ok = ops.close(fd) && ok;
    ok = ok && ops.rename(temporary, path);
    if (!ok) {
        ops.remove(temporary);
        return false;
    }
    // The rename is only durable once the folder that holds the file is synced.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ops.syncFolder(".");
    return ops.syncFolder(slash == 0 ? "/" : path.substr(0, slash));
}

bool isSafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\0' || c == '\\') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace keld
