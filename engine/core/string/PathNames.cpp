#include "engine/core/string/PathNames.h"

#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"

#include <vector>

namespace keld {

namespace {

bool isUrlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the scheme "http://" or "https://" the text starts with, or 0.
size_t schemeLength(std::string_view text) {
    std::string head = toLowerCase(text.substr(0, 8));
    if (startsWith(head, "http://")) return 7;
    if (startsWith(head, "https://")) return 8;
    return 0;
}

bool isValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::vector<std::string> labels = splitString(host, ".");
    if (labels.size() < 2) return false;
    bool numeric = labels.size() == 4;
    for (const std::string& label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!isLetter(c) && !isDigit(c) && c != '-') return false;
            if (!isDigit(c)) numeric = false;
        }
    }
    if (numeric) {
        for (const std::string& label : labels)
            if (label.size() > 3 || toInt(label) > 255) return false;
        return true;
    }
    const std::string& top = labels.back();
    if (top.size() < 2) return false;
    for (char c : top)
        if (!isLetter(c)) return false;
    return true;
}

}  // namespace

std::string fileExtensionLowerCase(std::string_view name) {
    std::string_view file = name.substr(name.rfind('/') + 1);
    size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? std::string() : toLowerCase(file.substr(dot + 1));
}

std::string fileNameOfPath(std::string_view path) { return std::string(path.substr(path.rfind('/') + 1)); }

std::string fileNameWithoutExtension(std::string_view path) {
    std::string_view file = path.substr(path.rfind('/') + 1);
    return std::string(file.substr(0, file.rfind('.')));
}

std::string ensureTrailingSlash(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

bool isAbsolutePath(std::string_view path) {
    if (!path.empty() && path[0] == '/') return true;
    return path.size() >= 4 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

std::string stripVariantTags(std::string_view name) {
    size_t at = name.find('@');
    if (at == std::string_view::npos) return std::string(name);
    size_t dot = name.find('.', at);
    std::string out(name.substr(0, at));
    if (dot != std::string_view::npos) out.append(name.substr(dot));
    return out;
}

std::string urlEncode(std::string_view text) {
    static constexpr std::string_view reserved = "!*'();:@&=+$,/?#[]";
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%') {
            out += "%25";
        } else if (c == ' ') {
            out += "%20";
        } else if (reserved.find(c) != std::string_view::npos) {
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 15];
            out += hex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string normaliseUrl(std::string_view url, bool addScheme, bool addWww, bool keepQuery) {
    while (!url.empty() && isUrlBlank(url.front())) url.remove_prefix(1);
    while (!url.empty() && isUrlBlank(url.back())) url.remove_suffix(1);
    if (!keepQuery) url = url.substr(0, url.find('?'));
    size_t scheme = schemeLength(url);
    std::string out;
    if (scheme == 0 && addScheme) out = "http://";
    out.append(url.substr(0, scheme));
    std::string_view rest = url.substr(scheme);
    if (addWww && !startsWith(toLowerCase(rest.substr(0, 4)), "www.")) out += "www.";
    out.append(rest);
    return out;
}

bool isValidURL(std::string_view text) {
    std::string_view rest = text.substr(schemeLength(text));
    size_t hostEnd = rest.find_first_of(":/?#");
    std::string_view host = rest.substr(0, hostEnd);
    if (!isValidHost(host)) return false;
    if (hostEnd == std::string_view::npos) return true;
    rest = rest.substr(hostEnd);
    if (rest[0] == ':') {
        size_t digits = 1;
        while (digits < rest.size() && isDigit(rest[digits])) ++digits;
        if (digits == 1 || digits > 6 || toInt(rest.substr(1, digits - 1)) > 65535) return false;
        rest = rest.substr(digits);
        if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return false;
    }
    for (char c : rest)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    return true;
}

}  // namespace keld
