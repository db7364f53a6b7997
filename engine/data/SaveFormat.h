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

// The largest record (decoded, inflated) a save may have; inflation stops there.
inline constexpr std::size_t kMaxSaveRecordBytes = 64u << 20;
// The largest encoded text a reader accepts: base64 of the largest record.
inline constexpr std::size_t kMaxSaveTextBytes = (kMaxSaveRecordBytes + 2) / 3 * 4;

// The binary record of the pairs; empty when it would pass kMaxSaveRecordBytes.
std::string encodeSaveRecord(const SaveValues& values);

// The stored text of a record: deflated first when `compress` is set, then
// base64. Empty on failure (an empty record or a failed deflate).
std::string encodeSaveText(std::string_view record, bool compress);

// Record and text in one step; empty on failure.
std::string encodeSave(const SaveValues& values, bool compress);

// Decodes stored text completely: base64, inflate when the data is deflated,
// then the record with its checksum. All or nothing: on any fault `out` is
// left untouched, false is returned and `error` (when given) says why.
bool decodeSave(std::string_view text, SaveValues& out, std::string* error = nullptr);

// Parses a binary record alone (no base64, no inflate); all or nothing.
bool decodeSaveRecord(std::string_view record, SaveValues& out, std::string* error = nullptr);

// True when decodeSave would succeed.
bool isValidSave(std::string_view text);

}  // namespace keld
