#include "engine/files/PathText.h"

namespace keld::pathtext {

std::string ensureTrailingSlash(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != '/') out.push_back('/');
    return out;
}

std::string fileNameOfPath(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fileNameWithoutExtension(std::string_view path) {
    std::string name = fileNameOfPath(path);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string stripVariantTags(std::string_view name) {
    size_t at = name.find('@');
    if (at == std::string_view::npos) return std::string(name);
    size_t dot = name.find('.', at);
    std::string out(name.substr(0, at));
    if (dot != std::string_view::npos) out.append(name.substr(dot));
    return out;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

namespace {
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

uint8_t* base64Decode(const char* text, int32_t length, int32_t* decodedSize) {
    *decodedSize = 0;
    if (!text || length <= 0 || length % 4 != 0) return nullptr;
    int32_t padding = 0;
    if (text[length - 1] == '=') ++padding;
    if (text[length - 2] == '=') ++padding;
    int32_t size = length / 4 * 3 - padding;
    uint8_t* out = new uint8_t[size > 0 ? size : 1];
    int32_t written = 0;
    for (int32_t i = 0; i < length; i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding only in the last group's final one or two places.
            bool padPlace = i + 4 == length && k >= 4 - padding;
            v[k] = padPlace ? (c == '=' ? 0 : -1) : base64Value(c);
            if (v[k] < 0) {
                delete[] out;
                return nullptr;
            }
        }
        uint32_t triple = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        const uint8_t b[3] = {uint8_t(triple >> 16), uint8_t(triple >> 8), uint8_t(triple)};
        for (int k = 0; k < 3 && written < size; ++k) out[written++] = b[k];
    }
    *decodedSize = size;
    return out;
}

}  // namespace keld::pathtext
