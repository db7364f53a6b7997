#include "framework/stats/StatText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/string/Strings.h"

namespace keld {

namespace {

char charAt(const std::string& s, size_t i) { return i < s.size() ? s[i] : ' '; }

}  // namespace

std::string fillStatPlaceholders(const std::map<std::string, float*, StatNameLess>& stats, std::string_view text,
                                 std::string_view prefix, std::string_view suffix) {
    std::string result(text);
    if (result.empty()) return result;
    // 1 for each byte a replacement wrote.
    std::vector<uint8_t> written(result.size(), 0);
    std::string placeholder;
    for (const auto& [name, storage] : stats) {
        placeholder.assign(prefix);
        placeholder.append(name);
        placeholder.append(suffix);
        if (placeholder.empty()) continue;
        size_t from = 0;
        for (size_t p; (p = result.find(placeholder, from)) != std::string::npos;) {
            const auto begin = written.begin() + static_cast<std::ptrdiff_t>(p);
            const auto end = begin + static_cast<std::ptrdiff_t>(placeholder.size());
            if (std::find(begin, end, uint8_t{1}) != end) {
                from = p + 1;
                continue;
            }
            const size_t after = p + placeholder.size();
            const char c1 = charAt(result, after);
            const char c4 = charAt(result, after + 3);
            const float v = *storage;
            std::string value;
            if (c1 == 's') {
                value = formatFloat("%.1f", v);
            } else if (c1 == '%') {
                value = formatFloat("%.0f", v * 100.0f);
            } else if (c1 == ' ' && c4 == '/') {
                value = formatFloat("%.1f", v);
            } else {
                value = formatFloat("%.0f", v);
            }
            result.replace(p, placeholder.size(), value);
            written.erase(begin, end);
            written.insert(written.begin() + static_cast<std::ptrdiff_t>(p), value.size(), uint8_t{1});
            from = p + value.size();
        }
    }
    return result;
}

}  // namespace keld
