#pragma once
// A cursor over a block of bytes in memory. Typed values are little-endian and
// need no alignment. Every read is bounds-checked: a read that would pass the
// end copies nothing, gives zeros, moves the cursor to the end and sets
// `failed`, so parsers built on a stream are safe on truncated data and can
// check `failed` once at the end.

#include <bit>
#include <cstdint>
#include <string>

namespace keld {

static_assert(std::endian::native == std::endian::little, "typed reads assume a little-endian host");

class ReadStream {
public:
    ReadStream() = default;
    ReadStream(const void* bytes, int32_t length);
    virtual ~ReadStream() = default;

    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;

    // Bytes left between the cursor and the end (0 when the cursor is outside).
    int32_t remaining() const;

    // Decodes base64 text into a new array (array new; the caller frees
    // `bytes` when done) and reads it. Text that does not decode leaves an
    // empty stream.
    void setBase64(const std::string& text);

    // Binary reads. `read` fills the whole destination with zeros when fewer
    // than `count` bytes remain; it returns whether the bytes were there.
    bool read(void* destination, int32_t count);
    int32_t readInt();
    int64_t readInt64();
    uint16_t readUInt16();
    int16_t readInt16();
    uint8_t readUInt8();
    int8_t readInt8();
    float readFloat();
    void readFloat(float& value);
    double readDouble();

    // Text reads; none passes the end.
    // Advances over bytes 32, 9, 10 and 13 only.
    void skipWhitespace();
    // Advances to the next zero, LF or CR (or the end), then over every CR and LF.
    void skipLine();
    // Copies up to size - 1 bytes of the line (ended by zero, LF, CR or the end),
    // then advances over every CR and LF after it, so blank lines vanish. A zero
    // byte ends the line and stays unread. Writes a terminating zero and returns
    // the number of bytes copied.
    int32_t readLine(char* buffer, int32_t size);
    // The bytes up to the next LF, CR LF or lone CR (exactly one terminator is
    // consumed, so a blank line gives ""), or to the end.
    std::string readLine();
    // The bytes up to the next zero byte (consumed when present) or the end.
    std::string readString();

    const uint8_t* bytes = nullptr;  // not owned by a plain stream
    int32_t length = 0;
    int32_t allocatedSize = 0;  // 0 for a plain stream
    const uint8_t* cursor = nullptr;
    bool failed = false;  // a read went past the end (for KeldReadFile: also nothing loaded)

protected:
    const uint8_t* end() const { return bytes ? bytes + (length > 0 ? length : 0) : nullptr; }

private:
    template <typename T>
    T readValue();
};

}  // namespace keld
