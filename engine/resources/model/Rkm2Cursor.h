#pragma once
// Reading a model file held in memory: a bounds-checked cursor, the chunk
// directory and the vertex blocks of one mesh, shared by the loader and the
// re-readers. Internal to the model file reader.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace keld {

class KeldModel;

namespace rkm2 {

class Cursor {
public:
    Cursor(const uint8_t* begin, size_t size) : p_(begin), end_(begin + size) {}
    size_t left() const { return size_t(end_ - p_); }
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    const uint8_t* here() const { return p_; }
    bool fail() { return ok_ = false; }
    bool take(void* out, size_t n) {
        if (!ok_ || n > left()) return fail();
        if (n) std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    bool skip(size_t n) {
        if (!ok_ || n > left()) return fail();
        p_ += n;
        return true;
    }
    // A stored value; 0 once the cursor has failed.
    template <class T>
    T value() {
        T v{};
        take(&v, sizeof(T));
        return v;
    }
    int32_t i32() { return value<int32_t>(); }
    float f32() { return value<float>(); }
    uint16_t u16() { return value<uint16_t>(); }
    uint8_t u8() { return value<uint8_t>(); }
    std::string str() {
        const void* zero = ok_ ? std::memchr(p_, 0, left()) : nullptr;
        if (!zero) {
            fail();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_), size_t(static_cast<const uint8_t*>(zero) - p_));
        p_ += s.size() + 1;
        return s;
    }
    // A count of records of at least `minBytes` each that the rest can hold.
    bool count(int32_t n, size_t minBytes) {
        if (n < 0 || (minBytes && size_t(n) > left() / minBytes)) return fail();
        return ok_;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

struct Chunk {
    std::string tag;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// The chunks of a file of the chunked form, in directory order, each inside
// the file. False when the header or any entry does not fit.
bool readChunkDirectory(const uint8_t* bytes, size_t size, std::vector<Chunk>& out);

// The vertex data of one descriptor in "chnd". Data of a descriptor the
// reader does not map (a texture channel without its material) is there too
// and is stepped over at its place: after the slot mapped before it.
struct VertexBlock {
    int order = 0;
    int slot = -1;
    size_t bytes = 0;
    int32_t type = 0;
    int32_t components = 0;
    int32_t frames = 0;
    bool normalized = false;
};

// Reads one mesh's attribute descriptors (after its header) into blocks in
// "chnd" order, slots mapped for `mesh`. False on a value unfit for its
// type or data the file cannot hold.
bool readVertexBlocks(Cursor& in, const KeldModel& mesh, int32_t vertices, size_t fileSize,
                      std::vector<VertexBlock>& out);

}  // namespace rkm2
}  // namespace keld
