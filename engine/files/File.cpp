#include "engine/files/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/core/os/Log.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/KeldReadFile.h"
#include "engine/files/KeldWriteFile.h"
#include "engine/files/ReadHandle.h"
#include "engine/core/string/PathNames.h"

namespace keld::File {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool existsInDocuments(const std::string& name) { return exists(documentsDirectory() + name); }

bool existsAt(const std::string& name, int32_t location) {
    switch (location) {
        case kLocationAbsolute:
            return exists(name);
        case kLocationDocuments:
            return existsInDocuments(name);
        case kLocationBundle:
            return isBundleResource(name);
        default:
            return false;
    }
}

std::map<std::string, std::string> listDirectory(const std::string& directory) {
    std::map<std::string, std::string> entries;
    std::string path = ensureTrailingSlash(directory);
    DIR* dir = opendir(path.c_str());
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        std::string full = path + name;
        if (name.find('.') == std::string::npos) {
            struct stat info {};
            if (stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        }
        entries.emplace(std::move(name), std::move(full));
    }
    closedir(dir);
    return entries;
}

// Loads the file the way KeldReadFile::open does, straight into the record.
FileBuffer readAll(const std::string& path, int32_t location) {
    std::unique_ptr<IKeldReadFileHandle> handle(KeldReadFileHandle::open(path, location));
    if (!handle || !handle->isOpen() || handle->size < 0) return {};
    int32_t n = handle->size;
    FileBuffer buffer = FileBuffer::allocate(static_cast<size_t>(n));
    if (!buffer || handle->read(buffer.data(), n) != n) return {};
    return buffer;
}

bool writeFile(const std::string& path, const void* bytes, int32_t length, bool failSilently) {
    if (length < 0 || (length > 0 && !bytes)) return false;
    KeldWriteFile file(path, kLocationAbsolute, false);
    if (file.failed) {
        if (failSilently) logMessage("error when writing file, but failing silently: %s", path.c_str());
        return false;
    }
    bool written = length == 0 || file.write(bytes, length) == 1;
    // The close reports buffered bytes that never reached the file.
    bool closed = file.close();
    return written && closed;
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool copyFile(const std::string& sourcePath, const std::string& targetPath) {
    KeldReadFile source(sourcePath, kLocationAbsolute);
    if (source.failed) return false;
    KeldWriteFile target(targetPath, kLocationAbsolute, false);
    if (target.failed) return false;
    bool written = source.length == 0 || target.write(source.bytes, source.length) == 1;
    bool closed = target.close();
    return written && closed;
}

bool renameFile(const std::string& fromPath, const std::string& toPath, bool overwrite) {
    if (access(toPath.c_str(), F_OK) == 0) {
        if (!overwrite) {
            debugLog("File::renameFile - ERROR: error renaming file: %s : %s already exists", fromPath.c_str(),
                     toPath.c_str());
            return false;
        }
        // rename() replaces the target in one step; removing it first would
        // lose it whenever the rename then fails.
    }
    int result = std::rename(fromPath.c_str(), toPath.c_str());
    if (result == 0) return true;
    debugLog("File::renameFile - ERROR: error renaming file: %d : %s", result, fromPath.c_str());
    return false;
}

bool writeFileSynced(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) ok = false;
        else done += static_cast<size_t>(wrote);
    }
    ok = ok && ::fsync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

bool replaceFile(const std::string& path, std::string_view bytes, WholeFileWriter write) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const bool ok = write && write(temporary, bytes) && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace keld::File
