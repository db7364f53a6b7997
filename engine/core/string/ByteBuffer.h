#pragma once
// A growable block of bytes that serialisers fill before they write or encode
// the result. Growth is exact (capacity becomes what the append needs), so
// callers that append many small pieces reserve first.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() { release(); }

    // Empty: no bytes, length and capacity 0 (frees what was held).
    void init() { release(); }
    // Frees the bytes; length and capacity go back to 0 with them, so a later
    // append allocates again.
    void release();
    // Makes room for n bytes in all; a smaller n changes nothing. False when
    // memory runs out (the content stays).
    bool reserve(int32_t n);
    // Appends n bytes, growing the capacity to exactly what is needed. False
    // (nothing appended) for a negative n, a length past the 32-bit limit or
    // no memory.
    bool append(const void* bytes, int32_t n);
    // Appends the characters and a terminating zero byte.
    bool appendString(std::string_view text);
    // The Base64 text of the bytes in use; empty when there are none.
    std::string toBase64() const;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }

private:
    uint8_t* data_ = nullptr;  // malloc'd; null while empty
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace keld
