#include "engine/app/RequestSignature.h"

#include "engine/app/NetworkingRequest.h"
#include "engine/core/string/Md5.h"

namespace keld::RequestSignature {

void appendParameterText(std::string& out, const Parameters& params) {
    for (const auto& [key, value] : params) {
        if (key.empty()) continue;
        out += key;
        out += value;
    }
}

std::string modeOne(std::string_view salt, const Parameters& params) {
    size_t length = 2 * salt.size();
    for (const auto& [key, value] : params) length += key.size() + value.size();
    std::string text;
    text.reserve(length);
    text += salt;
    appendParameterText(text, params);
    text += salt;
    return md5Hex(text);
}

void scramble(uint8_t* buffer, size_t length) {
    if (length <= 16) return;
    uint8_t* middle = buffer + 8;
    const size_t k = length - 16;
    const uint8_t* tail = buffer + length - 8;
    unsigned sum = unsigned(k);
    for (size_t i = 0; i < k; ++i) sum += middle[i];
    const unsigned s = sum & 0xFF;
    const size_t changed = k < 16 ? k : 16;
    for (size_t i = 0; i < changed; ++i) middle[i] ^= uint8_t((s + 37 * i + tail[i % 8]) & 0xFF);
}

std::string modeTwo(const std::array<uint8_t, 8>& head, const std::array<uint8_t, 8>& tail, const Parameters& params,
                    const Files& files) {
    std::string buffer;
    size_t length = 16;
    for (const auto& [key, value] : params) length += key.size() + value.size();
    for (const auto& [name, file] : files) length += name.size() + file.data.size();
    buffer.reserve(length);
    buffer.append(reinterpret_cast<const char*>(head.data()), head.size());
    appendParameterText(buffer, params);
    for (const auto& [name, file] : files) {
        if (name.empty()) continue;
        buffer += name;
        buffer.append(reinterpret_cast<const char*>(file.data.data()), file.data.size());
    }
    buffer.append(reinterpret_cast<const char*>(tail.data()), tail.size());
    scramble(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size());
    return md5Hex(buffer);
}

}  // namespace keld::RequestSignature
