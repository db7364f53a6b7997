#pragma once
// One document of the cloud folder: its bytes and its file's modification
// time. The current document ("rk.data") starts with a 128-byte field naming
// the device that saved it, NUL-terminated, followed by the save data as the
// save store keeps it; the old documents ("app_v2.data", "app.data") hold the
// save data alone.
//
// Another device may have written the file: a current document shorter than
// its name field holds no name and no save, and nothing past the bytes read
// is ever looked at. Files over kMaxFileSize are not opened.

#include <cstddef>
#include <string>
#include <string_view>

namespace keld::linux_platform {

class CloudDocument {
public:
    static constexpr std::size_t kNameFieldSize = 128;
    static constexpr std::size_t kMaxFileSize = 32u << 20;
    static constexpr const char* kFileName = "rk.data";
    // Seconds from 1970-01-01 to 2001-01-01 00:00 UTC.
    static constexpr double kEpoch2001 = 978307200.0;

    explicit CloudDocument(std::string path);

    const std::string& path() const { return path_; }
    // The last component of the path.
    std::string fileName() const;
    // The file name holds "rk.data", case ignored.
    bool isCurrentFormat() const { return isCurrentFormatName(fileName()); }
    static bool isCurrentFormatName(std::string_view fileName);

    // Reads the whole file: false when it is missing, unreadable or larger
    // than kMaxFileSize (logged); the previous bytes stay then.
    bool open();
    // Writes `bytes` to a hidden temporary file in the same folder and renames
    // it over the document, so a reader sees the old file or the new one.
    bool save(std::string bytes);

    const std::string& data() const { return data_; }
    void setData(std::string bytes) { data_ = std::move(bytes); }
    void clearData() { data_.clear(); }
    // The file's modification time when last opened or saved, in seconds
    // since 2001-01-01 UTC; 0 when none is known.
    double modificationDate() const { return modificationDate_; }
    // Whether the file changed on disk since it was last opened or saved
    // (another device saved over it).
    bool changedOnDisk() const;

    // The device name of a document's bytes: empty for an old document or one
    // shorter than the name field; else up to the first NUL of the field.
    static std::string deviceNameOf(std::string_view bytes, bool currentFormat);
    // The save data of a document's bytes (empty for a short current one).
    static std::string_view saveDataOf(std::string_view bytes, bool currentFormat);
    // A current document: the name truncated to 127 bytes in a zero-filled
    // field, then the save data; an old one: the save data alone.
    static std::string build(bool currentFormat, std::string_view deviceName, std::string_view saveData);

    // A file's modification time in seconds since 2001-01-01 UTC; 0 when the
    // file cannot be examined.
    static double fileDate(const std::string& path);

private:
    std::string path_;
    std::string data_;
    double modificationDate_ = 0.0;
    long long knownSize_ = -1;
};

}  // namespace keld::linux_platform
