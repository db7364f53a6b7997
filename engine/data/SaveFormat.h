#pragma once
// The encoded form of the save store: key/value pairs in a checked binary
// record, deflated or not, as base64 text.
//
// Record (all integers little-endian):
//   "KSV1"                      magic, 4 bytes
//   uint32 count                number of pairs
//   count x { uint32 keyLength, key bytes, uint32 valueLength, value bytes }
//   uint32 crc32                of every byte before it
// Nothing may follow the checksum. The compressed form is the zlib stream of
// the whole record. A record starts with 'K', which can never start a zlib
// stream, so a reader tells the two forms apart from the data itself and a
// change of the compression setting never orphans a save.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace keld {

using SaveValues = std::map<std::string, std::string>;

// The largest record (decoded, inflated) a save may have; inflation stops
// there. Every function below takes its limit as an argument defaulting to it.
inline constexpr std::size_t kMaxSaveRecordBytes = 64u << 20;
// The largest encoded text of a record limit: base64 of the largest record.
constexpr std::size_t maxSaveTextBytes(std::size_t maxRecordBytes) { return (maxRecordBytes + 2) / 3 * 4; }
inline constexpr std::size_t kMaxSaveTextBytes = maxSaveTextBytes(kMaxSaveRecordBytes);

// The binary record of the pairs; empty when it would pass the limit.
std::string encodeSaveRecord(const SaveValues& values, std::size_t maxRecordBytes = kMaxSaveRecordBytes);

// The stored text of a record: deflated first when `compress` is set, then
// base64. Empty on failure (an empty record or a failed deflate).
std::string encodeSaveText(std::string_view record, bool compress, std::size_t maxRecordBytes = kMaxSaveRecordBytes);

// Record and text in one step; empty on failure.
std::string encodeSave(const SaveValues& values, bool compress, std::size_t maxRecordBytes = kMaxSaveRecordBytes);

// Decodes stored text completely: base64, inflate when the data is deflated,
// then the record with its checksum. All or nothing: on any fault `out` is
// left untouched, false is returned and `error` (when given) says why: "empty",
// "text too long", "not base64", "inflate failed" (a damaged stream or one
// that inflates past the limit), or a fault of the record (below).
bool decodeSave(std::string_view text, SaveValues& out, std::string* error = nullptr,
                std::size_t maxRecordBytes = kMaxSaveRecordBytes);

// Parses a binary record alone (no base64, no inflate); all or nothing.
// Errors: "record too short", "bad magic", "checksum mismatch", "pair count
// larger than the record", "truncated pair", "bytes after the last pair".
bool decodeSaveRecord(std::string_view record, SaveValues& out, std::string* error = nullptr);

// True when decodeSave would succeed; `error` says why not.
bool isValidSave(std::string_view text, std::string* error = nullptr);

}  // namespace keld
