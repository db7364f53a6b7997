#pragma once
// Fuzz input read as key and value lines: a key line, then its value line
// (a missing last value is empty); a later key replaces an earlier one.

#include <map>
#include <string>
#include <string_view>

inline std::map<std::string, std::string> fuzzKeyValueLines(std::string_view text) {
    std::map<std::string, std::string> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        const std::string_view key = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        end = text.find('\n');
        const std::string_view value = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        lines[std::string(key)] = std::string(value);
    }
    return lines;
}
