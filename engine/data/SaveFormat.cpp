#include "engine/data/SaveFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Checksum.h"
#include "engine/core/string/Compression.h"

namespace keld {

namespace {

constexpr char kMagic[4] = {'K', 'S', 'V', '1'};
constexpr std::size_t kHeaderBytes = 8;     // magic + count
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kMinPairBytes = 8;    // two empty lengths

void appendUint32(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                           static_cast<char>((value >> 16) & 0xff), static_cast<char>((value >> 24) & 0xff)};
    out.append(bytes, 4);
}

std::uint32_t readUint32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

bool startsWithMagic(const void* bytes, std::size_t size) {
    return size >= sizeof(kMagic) && std::memcmp(bytes, kMagic, sizeof(kMagic)) == 0;
}

}  // namespace

std::string encodeSaveRecord(const SaveValues& values, std::size_t maxRecordBytes) {
    // Lengths are 32-bit.
    maxRecordBytes = std::min<std::size_t>(maxRecordBytes, 0xffffffffu);
    std::size_t total = kHeaderBytes + kChecksumBytes;
    if (total > maxRecordBytes) return {};
    for (const auto& [key, value] : values) {
        total += kMinPairBytes + key.size() + value.size();
        if (total > maxRecordBytes) return {};
    }
    std::string record;
    record.reserve(total);
    record.append(kMagic, sizeof(kMagic));
    appendUint32(record, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        appendUint32(record, static_cast<std::uint32_t>(key.size()));
        record.append(key);
        appendUint32(record, static_cast<std::uint32_t>(value.size()));
        record.append(value);
    }
    appendUint32(record, crc32(record.data(), record.size()));
    return record;
}

std::string encodeSaveText(std::string_view record, bool compress, std::size_t maxRecordBytes) {
    if (record.empty()) return {};
    if (!compress) return base64Encode(record);
    const std::vector<std::uint8_t> packed = zlibCompress(record.data(), record.size());
    if (packed.empty()) return {};
    // Deflate makes data that does not compress a little larger: a record
    // near the limit would then pass the text limit and never read back, so
    // it is kept plain. The reader tells the two forms apart by themselves.
    if (packed.size() > maxRecordBytes) return base64Encode(record);
    return base64Encode(packed.data(), packed.size());
}

std::string encodeSave(const SaveValues& values, bool compress, std::size_t maxRecordBytes) {
    return encodeSaveText(encodeSaveRecord(values, maxRecordBytes), compress, maxRecordBytes);
}

bool decodeSaveRecord(std::string_view record, SaveValues& out, std::string* error) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    const std::size_t size = record.size();
    if (size < kHeaderBytes + kChecksumBytes) return fail(error, "record too short");
    if (!startsWithMagic(bytes, size)) return fail(error, "bad magic");
    const std::size_t body = size - kChecksumBytes;
    if (crc32(bytes, body) != readUint32(bytes + body)) return fail(error, "checksum mismatch");

    const std::uint32_t count = readUint32(bytes + 4);
    // Every pair takes at least two lengths, so a count the record cannot
    // hold is refused before anything is allocated for it.
    if (count > (body - kHeaderBytes) / kMinPairBytes) return fail(error, "pair count larger than the record");

    SaveValues parsed;
    std::size_t pos = kHeaderBytes;
    auto readText = [&](std::string& text) {
        if (body - pos < 4) return false;
        const std::uint32_t length = readUint32(bytes + pos);
        pos += 4;
        if (body - pos < length) return false;
        text.assign(record.data() + pos, length);
        pos += length;
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        if (!readText(key) || !readText(value)) return fail(error, "truncated pair");
        parsed.insert_or_assign(std::move(key), std::move(value));
    }
    if (pos != body) return fail(error, "bytes after the last pair");
    out = std::move(parsed);
    return true;
}

bool decodeSave(std::string_view text, SaveValues& out, std::string* error, std::size_t maxRecordBytes) {
    if (text.empty()) return fail(error, "empty");
    if (text.size() > maxSaveTextBytes(maxRecordBytes)) return fail(error, "text too long");
    const FileBuffer raw = base64Decode(text);
    if (!raw.hasBuffer()) return fail(error, "not base64");
    if (startsWithMagic(raw.data(), raw.bytes().size())) {
        if (raw.bytes().size() > maxRecordBytes) return fail(error, "text too long");
        return decodeSaveRecord(raw.view(), out, error);
    }

    std::vector<std::uint8_t> inflated;
    if (!zlibUncompress(raw.data(), raw.bytes().size(), inflated, maxRecordBytes))
        return fail(error, "inflate failed");
    return decodeSaveRecord(
        std::string_view(reinterpret_cast<const char*>(inflated.data()), inflated.size()), out, error);
}

bool isValidSave(std::string_view text, std::string* error) {
    SaveValues scratch;
    return decodeSave(text, scratch, error);
}

}  // namespace keld
