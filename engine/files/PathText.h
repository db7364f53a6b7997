#pragma once
// Small path and text helpers the file layer needs. Kept private to the file
// layer (namespace keld::pathtext) so they never clash with the engine-wide ones.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld::pathtext {

// The path with "/" appended unless it already ends with one; "" gives "/".
std::string ensureTrailingSlash(std::string_view path);

// The part after the last "/"; the whole path when it holds none.
std::string fileNameOfPath(std::string_view path);

// The part after the last "/" and before the last "." after it.
std::string fileNameWithoutExtension(std::string_view path);

// Removes the text from the first "@" up to (not including) the next "."; with
// no "." after the "@", everything from the "@" on.
std::string stripVariantTags(std::string_view name);

bool endsWith(std::string_view text, std::string_view suffix);

// Standard base64 with "=" padding into a new array; null and 0 when the length
// is 0 or not a multiple of 4, or when a character is not base64.
uint8_t* base64Decode(const char* text, int32_t length, int32_t* decodedSize);

}  // namespace keld::pathtext
