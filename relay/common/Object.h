#pragma once
// A self-describing typed value: its type code (the byte that stands before
// it on the wire), a custom type code, array dimensions with a size each,
// and data it owns (hashtables and dictionaries included). Scalars of the number and boolean types live in an
// inline cell; everything else is an owned pointer, arrays allocated with
// their element count ahead (MemoryManagement::allocateArray) and nested
// once per dimension. A value with no data but a non-zero size cannot be
// set: such an Object stays null.

#include <cstdint>

#include "relay/common/RelayString.h"
#include "relay/common/ToString.h"

namespace RelayKit::Common {

using nByte = unsigned char;

namespace Helpers {
class DeSerializerImplementation;
}

namespace TypeCode {
enum : nByte {
    BYTE = 'b',
    BOOLEAN = 'o',
    SHORT = 'k',
    INTEGER = 'i',
    LONG = 'l',
    FLOAT = 'f',
    DOUBLE = 'd',
    STRING = 's',
    HASHTABLE = 'h',
    DICTIONARY = 'D',
    OBJECT = 'z',
    CUSTOM = 'c',
    EG_NULL = '*',
    // Wire markers of arrays; an Object holding an array keeps its
    // element type and dimensions instead.
    BYTE_ARRAY = 'x',
    ARRAY = 'y',
};
}

class Object : public Base {
public:
    using ToString::toString;

    Object();
    // One value at `data`. With `makeCopy` clear the Object takes the
    // pointer (made by MemoryManagement::allocate<T>); scalars of the
    // inline types are always copied.
    Object(const void* data, nByte type, nByte customType, bool makeCopy);
    // A one-dimensional array of `size` elements.
    Object(const void* data, nByte type, nByte customType, int size, bool makeCopy);
    // An array of `dimensions` dimensions, rectangular, `sizes` one count
    // per dimension; `data` points to the pointers of the sub-arrays.
    Object(const void* data, nByte type, nByte customType, unsigned int dimensions, const short* sizes,
           bool makeCopy);
    Object(const Object& other);  // a deep copy
    Object(Object&& other) noexcept;
    ~Object() override;

    virtual Object& operator=(const Object& other);
    // Takes the other's data when this is a plain Object; a typed face
    // copies through assign, which checks what it takes.
    Object& operator=(Object&& other);
    // Releases the current value, then deep-copies the other.
    virtual Object& assign(const Object& other);

    bool operator==(const Object& other) const;
    bool operator!=(const Object& other) const { return !(*this == other); }
    // Equal objects hash alike (what hashes is what == compares, custom
    // values by their type alone).
    size_t hash() const;

    nByte getType() const { return type_; }
    nByte getCustomType() const { return type_ == TypeCode::CUSTOM ? customType_ : 0; }
    unsigned int getDimensions() const { return dimensions_; }
    // The size of one dimension: 1 for a single value, 0 for null or a
    // dimension out of range.
    int getSize(unsigned int dimension = 0) const;
    // The per-dimension sizes of an array of two or more dimensions, else null.
    const short* getSizes() const { return dimensions_ >= 2 ? sizes_ : nullptr; }
    // The owned pointer, the inline cell of a scalar, or null.
    const void* getData() const {
        if (type_ == TypeCode::EG_NULL) return nullptr;
        return isInline() ? static_cast<const void*>(&data_) : data_.p;
    }

    RelayString& toString(RelayString& out, bool withTypes) const override;

    // Whether values of this type code can be held.
    static bool isSupportedType(nByte type);

protected:
    // The reader builds values in place.
    friend class Helpers::DeSerializerImplementation;

    // Takes the shape, then the data (copied or owned by `makeCopy`); with
    // no data but a non-zero first size, or a type it cannot hold, the
    // Object becomes null (an owned pointer it refuses stays the caller's).
    // `size` serves up to one dimension, `sizes` two or more.
    void set(const void* data, nByte type, nByte customType, unsigned int dimensions, int size, const short* sizes,
             bool makeCopy);
    void release();

private:
    // The pointer first: value-initialising the cell clears all 8 bytes.
    union Cell {
        void* p;
        uint8_t b;
        bool o;
        int16_t k;
        int32_t i;
        int64_t l;
        float f;
        double d;
    };

    bool isInline() const {
        if (dimensions_ != 0) return false;
        switch (type_) {
            case TypeCode::BYTE:
            case TypeCode::BOOLEAN:
            case TypeCode::SHORT:
            case TypeCode::INTEGER:
            case TypeCode::LONG:
            case TypeCode::FLOAT:
            case TypeCode::DOUBLE: return true;
            default: return false;
        }
    }
    int dimensionSize(unsigned int level) const;
    void* copyLevel(const void* source, unsigned int level, bool& ok) const;
    void releaseLevel(void* data, unsigned int level) const;
    bool equalLevel(const void* a, const void* b, unsigned int level, const Object& other) const;
    size_t hashLevel(const void* data, unsigned int level) const;
    void textLevel(RelayString& out, const void* data, unsigned int level, bool withTypes) const;

    nByte type_ = TypeCode::EG_NULL;
    nByte customType_ = 0;
    unsigned int dimensions_ = 0;
    int size_ = 0;            // up to one dimension
    short* sizes_ = nullptr;  // two or more
    Cell data_{};
};

}  // namespace RelayKit::Common
