#pragma once
// File-name and web-address helpers. Paths use "/" as the separator.

#include <string>
#include <string_view>

namespace keld {

// The lower-cased part after the last "." of the file name (the part after the
// last "/"); empty when the file name holds no ".".
std::string fileExtensionLowerCase(std::string_view name);

// The part after the last "/"; the whole path when it holds no "/".
std::string fileNameOfPath(std::string_view path);

// The file name without its extension: the part after the last "/" and before
// the last "." after it; the whole file name when it holds no ".".
std::string fileNameWithoutExtension(std::string_view path);

// The path with "/" appended unless it already ends with one; "" gives "/".
std::string ensureTrailingSlash(std::string_view path);

// True when the path starts with "/", or has at least four characters of which
// the second is ":" and the third "/" or "\".
bool isAbsolutePath(std::string_view path);

// The name without the variant tags: the text from the first "@" up to (not
// including) the first "." after it is removed, or everything from the "@" on
// when no "." follows. "hero@2x@lq.png" gives "hero.png".
std::string stripVariantTags(std::string_view name);

// "%" becomes "%25", each of ! * ' ( ) ; : @ & = + $ , / ? # [ ] becomes "%"
// and its code in two lower-case hexadecimal digits, a space becomes "%20";
// every other byte passes unchanged.
std::string urlEncode(std::string_view text);

// Removes spaces, tabs, carriage returns and line feeds at both ends; with
// `addScheme` puts "http://" in front when the address starts (in any case) with
// neither "http://" nor "https://"; with `addWww` puts "www." in front of a host
// that lacks it; without `keepQuery` drops everything from the first "?".
std::string normaliseUrl(std::string_view url, bool addScheme = true, bool addWww = false, bool keepQuery = true);

// Whether the text has the form of a web address: an optional "http://" or
// "https://", a host of dot-separated labels (letters, digits, "-") ending in a
// top-level label of two or more letters, or four numbers; an optional port;
// then an optional path, query or fragment without blanks or control characters.
bool isValidURL(std::string_view text);

}  // namespace keld
