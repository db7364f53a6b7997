#include "engine/files/ReadStream.h"

#include <cstring>

#include "engine/core/string/Base64.h"

namespace keld {

ReadStream::ReadStream(const void* data, int32_t size)
    : bytes(static_cast<const uint8_t*>(data)), length(data && size > 0 ? size : 0), cursor(bytes) {}

int32_t ReadStream::remaining() const {
    if (!bytes || !cursor || cursor < bytes || cursor > end()) return 0;
    return static_cast<int32_t>(end() - cursor);
}

void ReadStream::setBase64(const std::string& text) {
    FileBuffer decoded = base64Decode(text);
    int32_t size = decoded.size();
    bytes = decoded.release().release();
    length = bytes ? size : 0;
    allocatedSize = 0;
    cursor = bytes;
    failed = false;
}

bool ReadStream::read(void* destination, int32_t count) {
    if (count <= 0) return count == 0;
    if (remaining() < count) {
        if (destination) std::memset(destination, 0, static_cast<size_t>(count));
        if (bytes) cursor = end();
        failed = true;
        return false;
    }
    if (destination) std::memcpy(destination, cursor, static_cast<size_t>(count));
    cursor += count;
    return true;
}

template <typename T>
T ReadStream::readValue() {
    T value{};
    read(&value, sizeof(T));
    return value;
}

int32_t ReadStream::readInt() { return readValue<int32_t>(); }
int64_t ReadStream::readInt64() { return readValue<int64_t>(); }
uint16_t ReadStream::readUInt16() { return readValue<uint16_t>(); }
int16_t ReadStream::readInt16() { return readValue<int16_t>(); }
uint8_t ReadStream::readUInt8() { return readValue<uint8_t>(); }
int8_t ReadStream::readInt8() { return readValue<int8_t>(); }
float ReadStream::readFloat() { return readValue<float>(); }
void ReadStream::readFloat(float& value) { value = readValue<float>(); }
double ReadStream::readDouble() { return readValue<double>(); }

namespace {
bool isLineEnd(uint8_t c) { return c == 0 || c == '\n' || c == '\r'; }
}  // namespace

void ReadStream::skipWhitespace() {
    int32_t left = remaining();
    while (left > 0 && (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r')) {
        ++cursor;
        --left;
    }
}

void ReadStream::skipLine() {
    int32_t left = remaining();
    while (left > 0 && !isLineEnd(*cursor)) {
        ++cursor;
        --left;
    }
    while (left > 0 && (*cursor == '\n' || *cursor == '\r')) {
        ++cursor;
        --left;
    }
}

int32_t ReadStream::readLine(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    int32_t left = remaining();
    int32_t copied = 0;
    while (left > 0 && copied < size - 1 && !isLineEnd(*cursor)) {
        buffer[copied++] = static_cast<char>(*cursor++);
        --left;
    }
    while (left > 0 && (*cursor == '\n' || *cursor == '\r')) {
        ++cursor;
        --left;
    }
    buffer[copied] = '\0';
    return copied;
}

std::string ReadStream::readLine() {
    int32_t left = remaining();
    if (left == 0) return {};
    const uint8_t* start = cursor;
    const uint8_t* p = cursor;
    while (left > 0 && *p != '\n' && *p != '\r') {
        ++p;
        --left;
    }
    std::string line(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    if (left > 0) {
        bool cr = *p == '\r';
        ++p;
        --left;
        if (cr && left > 0 && *p == '\n') ++p;
    }
    cursor = p;
    return line;
}

std::string ReadStream::readString() {
    int32_t left = remaining();
    if (left == 0) return {};
    const uint8_t* start = cursor;
    const uint8_t* p = cursor;
    while (left > 0 && *p != 0) {
        ++p;
        --left;
    }
    std::string text(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    cursor = left > 0 ? p + 1 : p;
    return text;
}

}  // namespace keld
