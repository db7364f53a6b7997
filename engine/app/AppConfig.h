#pragma once
// config_app.json in the documents folder: the application's settings, one
// value per key with a "<key>_documentation_" text beside it and a "version".
// A missing file is created with the defaults; a file from an older program
// gets the keys it lacks; a file that cannot be read as an object is replaced
// by the defaults. Every write goes to a temporary file that is renamed over
// the old one, so an interrupted write leaves the old file whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/data/Data2.h"
#include "engine/files/File.h"

namespace keld {

class AppConfig {
public:
    static constexpr int kVersion = 1;
    static constexpr const char* kFileName = "config_app.json";
    static constexpr const char* kDocumentationSuffix = "_documentation_";
    // A larger file is not read; it is treated as corrupt.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    struct Key {
        const char* name;
        double defaultValue;
        bool isInteger;
        const char* documentation;
        // Set for a text value: its default (the number fields are unused).
        const char* textDefault = nullptr;
    };
    // The keys this program knows, with their defaults.
    static const Key kKeys[];
    static const int kKeyCount;

    // Writes all bytes to a path; true only when every byte reached the file.
    // File::writeFileSynced unless a test installs another.
    using ByteWriter = File::WholeFileWriter;
    void setByteWriter(ByteWriter writer) { writer_ = writer; }

    // Reads folder/config_app.json (the folder ends with "/"), adds what is
    // missing and writes it back when anything changed. False only when a
    // needed write failed; the values in memory are usable either way.
    bool load(const std::string& folder);
    // Writes the values atomically. False on failure (the old file stays).
    bool save();

    bool getBool(std::string_view key) const { return getInt(key) != 0; }
    int64_t getInt(std::string_view key) const;
    double getDouble(std::string_view key) const;
    // Store a value and write the file; false when the write failed.
    bool setInt(std::string_view key, int64_t value);
    bool setDouble(std::string_view key, double value);
    // A text value; the key's text default when the file has no text there.
    std::string getText(std::string_view key) const;
    bool setText(std::string_view key, std::string value);

    const Data2& tree() const { return tree_; }
    const std::string& path() const { return path_; }

private:
    // Adds missing keys, documentation and the version; true when it changed
    // anything.
    bool complete();

    Data2 tree_;
    std::string folder_;
    std::string path_;
    ByteWriter writer_ = nullptr;
};

}  // namespace keld
