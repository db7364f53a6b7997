#pragma once
// Reads typed values of the relay service's binary grammar in place over
// received bytes (not owned), keeping only a position: the index of the
// last byte consumed, -1 at the start. Every length and count is checked
// against the bytes left before anything is allocated, negative ones are
// refused, containers nest at most kMaxDepth deep and tables hold at most
// kMaxTableEntries entries. A value refused anywhere inside makes the whole
// read fail and leaves the target and the position as they were.

#include "relay/common/Object.h"

namespace RelayKit::Common {
class DictionaryBase;
class Hashtable;
}

namespace RelayKit::Common::Helpers {

class DeSerializerImplementation : public Base {
public:
    using ToString::toString;

    static constexpr int kMaxDepth = 32;
    // The most entries a received hashtable or dictionary may hold; a
    // larger one refuses the read.
    static constexpr int kMaxTableEntries = 4096;

    DeSerializerImplementation(const nByte* data, unsigned int size);

    // One typed value, when a byte is left; false for an unknown type byte
    // or a refused value.
    bool pop(Object& value);
    // The next byte, 0 at the end (nothing consumed).
    nByte popByte();
    // The next two bytes as a big-endian signed number, 0 when fewer are
    // left (nothing consumed).
    short popShort();
    Object popByteObject();
    // The body of the given type; false for an unknown code or a refused
    // value, `value` then untouched.
    bool popType(nByte type, Object& value);
    // A type byte, then its body.
    bool popObject(Object& value);
    // The body of a 0x79 array (after the marker).
    bool popArray(Object& value);
    // The body of a 0x7A array (after the marker).
    bool popObjectArray(Object& value);

    int getPosition() const { return position_; }
    void setPosition(int position) { position_ = position; }
    unsigned int getSize() const { return size_; }
    unsigned int bytesLeft() const { return size_ - static_cast<unsigned int>(position_ + 1); }

    // Every value from the position on, joined by ", ", up to the first that
    // cannot be read; the position then goes back to the start.
    RelayString& toString(RelayString& out, bool withTypes) const override;

private:
    // `unknown`: the type byte itself was unknown (an object array goes on
    // past it); `refused`: a bound or the grammar was broken inside.
    enum class Read { ok, unknown, refused };
    struct Shape;
    struct Header;

    // `depth` is the nesting of the value read: 1 at the top.
    Read readTyped(Object& out, int depth);
    Read readValue(nByte type, Object& out, int depth);
    bool readTextBytes(const char*& bytes, unsigned int& length);
    Read readByteArray(Object& out);
    Read readCustom(Object& out);
    Read readHashtable(Object& out, int depth);
    bool readHashtableEntries(Hashtable& table, int depth);
    Read readDictionary(Object& out, int depth);
    bool readHeader(Header& header);
    bool readDictionaryEntries(DictionaryBase& d, int depth);
    Read popArray(Object& out, int depth);
    Read readArrayBody(Shape& shape, int level, void*& data, int depth);
    bool readLeaf(Shape& shape, int count, void*& data, int depth);
    static void releasePartial(const Shape& shape, void* data, int level);
    Read popObjectArray(Object& out, int depth);
    // Runs a read on a scratch value; on success the target takes it, else
    // target and position stay as they were.
    template <class F>
    bool attempt(Object& value, F&& read);

    bool has(unsigned int n) const { return bytesLeft() >= n; }
    const nByte* next(unsigned int n) {
        const nByte* at = data_ + position_ + 1;
        position_ += static_cast<int>(n);
        return at;
    }

    const nByte* data_;
    unsigned int size_;
    mutable int position_ = -1;
};

}  // namespace RelayKit::Common::Helpers
