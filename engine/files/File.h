#pragma once
// Whole-file helpers over POSIX and stdio: existence tests, directory listing,
// whole-file reads and writes, copy, rename and remove. All synchronous, none
// throws; failures are false or empty results.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/string/FileBuffer.h"
#include "engine/files/FileLocations.h"

namespace keld::File {

// access(path, F_OK) succeeds.
bool exists(const std::string& path);
bool existsInDocuments(const std::string& name);
// 2: exists(name); 1: existsInDocuments(name); 0: isBundleResource(name) (no
// disk access, top-level entries and catalog names only); otherwise false.
bool existsAt(const std::string& name, int32_t location);

// Entry name -> full path of the files in a directory, in byte-wise name order.
// Names beginning with "." are skipped; so are sub-directories, except that a
// name containing "." is taken as a file without asking the disk. A missing
// directory gives an empty map.
std::map<std::string, std::string> listDirectory(const std::string& path);

// Reads a whole file at a location through KeldReadFile: its bytes and one zero
// byte after them; no buffer when it cannot be read (an empty file gives a
// one-byte buffer).
FileBuffer readAll(const std::string& path, int32_t location);

// Replaces the file at the absolute path with `length` bytes. True only when
// every byte was written and the file closed cleanly; with `failSilently` a
// file that cannot be opened is logged.
bool writeFile(const std::string& path, const void* bytes, int32_t length, bool failSilently);

// remove(path) == 0.
bool removeFile(const std::string& path);

// Copies a whole file between absolute paths; a missing source creates nothing.
bool copyFile(const std::string& sourcePath, const std::string& targetPath);

// rename(); an existing target is replaced only with `overwrite`.
bool renameFile(const std::string& fromPath, const std::string& toPath, bool overwrite);

// Writes the whole file (mode 0600 when new) and flushes it to the disk.
bool writeFileSynced(const std::string& path, std::string_view bytes);

// A whole-file writer: true when every byte reached the file.
using WholeFileWriter = bool (*)(const std::string& path, std::string_view bytes);

// Replaces the file with the bytes so that an interrupted write leaves the old
// file whole: `write` fills a temporary file beside it, named for this process
// so two programs sharing the folder never share one, which is then renamed
// over the file. The temporary file is removed on failure.
bool replaceFile(const std::string& path, std::string_view bytes, WholeFileWriter write = writeFileSynced);

}  // namespace keld::File
