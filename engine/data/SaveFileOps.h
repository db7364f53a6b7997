#pragma once
// The file-system calls the save files are written with, behind one seam so
// that tests can make any of them fail. The default forwards to POSIX.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/string/FileBuffer.h"

namespace keld {

class SaveFileOps {
public:
    virtual ~SaveFileOps() = default;

    // Creates or truncates a file for writing; a descriptor or -1.
    virtual int openForWrite(const std::string& path, int mode);
    // Like ::write: the bytes written, or -1.
    virtual long write(int fd, const void* bytes, std::size_t length);
    virtual bool sync(int fd);
    virtual bool close(int fd);
    virtual bool rename(const std::string& from, const std::string& to);
    // Flushes the folder's entries (a rename in it) to the disk.
    virtual bool syncFolder(const std::string& folder);
    // True when the file is gone afterwards (also when it never existed).
    virtual bool remove(const std::string& path);
    virtual bool exists(const std::string& path);
    // The whole file; no buffer when it is missing, unreadable or larger than maxBytes.
    virtual FileBuffer readAll(const std::string& path, std::size_t maxBytes);
    // Free bytes on the folder's file system; -1 when unknown.
    virtual std::int64_t freeBytes(const std::string& folder);
};

// The process-wide POSIX implementation.
SaveFileOps& posixSaveFileOps();

// Replaces folder/name with the bytes so that a crash at any moment leaves
// either the old file or the new one: the bytes go to a temporary file beside
// it, which is synced, renamed over the file, and the folder is synced. The
// temporary file is removed on failure. False on any failure.
bool writeFileAtomically(SaveFileOps& ops, const std::string& folder, std::string_view name, const void* bytes,
                         std::size_t length, int mode = 0644);

// True when `name` is a path inside a folder: not empty, not absolute, no
// empty, "." or ".." part, no zero byte and no backslash.
bool isSafeRelativePath(std::string_view name);

}  // namespace keld
