#pragma once
// An owned block of bytes as whole-file reads and decoders hand it back: the
// bytes, one zero byte after them that is not counted (so text parsers can run
// on the buffer without length checks), and the count both as a signed 32-bit
// size and as a 64-bit length.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace keld {

class FileBuffer {
public:
    // The largest byte count the record can hold (sizes are signed 32-bit).
    static constexpr std::size_t kMaxSize = 0x7fffffff;

    // No buffer: size 0, null data.
    FileBuffer() = default;

    // A zero-filled buffer of `size` bytes plus the terminating zero. Gives no
    // buffer when the size is above kMaxSize or memory runs out.
    static FileBuffer allocate(std::size_t size);
    // A copy of the bytes plus the terminating zero; no buffer on the same failures.
    static FileBuffer copyOf(const void* bytes, std::size_t size);

    FileBuffer(FileBuffer&& other) noexcept;
    FileBuffer& operator=(FileBuffer&& other) noexcept;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    ~FileBuffer() = default;

    // True when a buffer is held, even an empty one (an empty file is read as
    // size 0 with a one-byte buffer holding 0).
    bool hasBuffer() const { return bytes_ != nullptr; }
    explicit operator bool() const { return hasBuffer(); }

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    // The bytes as a zero-terminated text ("" without a buffer).
    const char* text() const { return bytes_ ? reinterpret_cast<const char*>(bytes_.get()) : ""; }

    std::int32_t size() const { return static_cast<std::int32_t>(size_); }
    std::int64_t length() const { return static_cast<std::int64_t>(size_); }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }
    std::string_view view() const { return {text(), size_}; }

    // Shortens the counted bytes (a read that came up short) and moves the
    // terminating zero; a larger size than held is ignored.
    void truncate(std::size_t size);

    // Gives up ownership of the bytes (size() + 1 of them); the record becomes empty.
    std::unique_ptr<std::uint8_t[]> release();

    void reset();

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

}  // namespace keld
