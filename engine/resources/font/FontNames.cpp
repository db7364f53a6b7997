#include "engine/resources/font/FontNames.h"

namespace keld {

namespace {
constexpr std::string_view kDynamicPrefix = "dyn_";

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

bool isOutlineFontName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot != 4) return false;
    const char e[3] = {lower(name[dot + 1]), lower(name[dot + 2]), lower(name[dot + 3])};
    return (e[0] == 't' || e[0] == 'o') && e[1] == 't' && e[2] == 'f';
}

bool isDynamicFontName(std::string_view name) {
    return name.size() > kDynamicPrefix.size() && name.substr(0, kDynamicPrefix.size()) == kDynamicPrefix;
}

std::string dynamicFontName(std::string_view name) {
    if (isDynamicFontName(name)) return std::string(name);
    std::string result(kDynamicPrefix);
    result += name;
    return result;
}

}  // namespace keld
