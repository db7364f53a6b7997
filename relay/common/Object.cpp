#include "relay/common/Object.h"

#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "relay/common/CustomTypeRegistry.h"
#include "relay/common/DictionaryBase.h"
#include "relay/common/Hashtable.h"
#include "relay/common/Logger.h"
#include "relay/common/MemoryManagement.h"

namespace RelayKit::Common {

namespace {

template <class T>
struct Tag {
    using type = T;
};

// Calls f(Tag<T>) with the element type of a type code; false for a type
// with no element type of this layer (custom values go to the registry).
template <class F>
bool visitElementType(nByte type, F&& f) {
    switch (type) {
        case TypeCode::BYTE: f(Tag<uint8_t>{}); return true;
        case TypeCode::BOOLEAN: f(Tag<bool>{}); return true;
        case TypeCode::SHORT: f(Tag<int16_t>{}); return true;
        case TypeCode::INTEGER: f(Tag<int32_t>{}); return true;
        case TypeCode::LONG: f(Tag<int64_t>{}); return true;
        case TypeCode::FLOAT: f(Tag<float>{}); return true;
        case TypeCode::DOUBLE: f(Tag<double>{}); return true;
        case TypeCode::STRING: f(Tag<RelayString>{}); return true;
        case TypeCode::HASHTABLE: f(Tag<Hashtable>{}); return true;
        // Dictionaries of every key and value type share one layout: the
        // entries and the type information are the base's.
        case TypeCode::DICTIONARY: f(Tag<DictionaryBase>{}); return true;
        case TypeCode::OBJECT: f(Tag<Object>{}); return true;
        default: return false;
    }
}

bool isInlineType(nByte type) {
    switch (type) {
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

size_t inlineSize(nByte type) {
    size_t n = 0;
    visitElementType(type, [&](auto tag) { n = sizeof(typename decltype(tag)::type); });
    return n;
}

const wchar_t kUnsupported[] = L"Error: unsupported type";

RelayString payloadTypeToString(nByte type, nByte customType) {
    switch (type) {
        case TypeCode::EG_NULL: return RelayString(L"(NULL)");
        case TypeCode::BYTE: return RelayString(L"(uchar)");
        case TypeCode::SHORT: return RelayString(L"(short)");
        case TypeCode::INTEGER: return RelayString(L"(int)");
        case TypeCode::LONG: return RelayString(L"(longlong)");
        case TypeCode::FLOAT: return RelayString(L"(float)");
        case TypeCode::DOUBLE: return RelayString(L"(double)");
        case TypeCode::BOOLEAN: return RelayString(L"(bool)");
        case TypeCode::STRING: return RelayString().typeToString();
        case TypeCode::HASHTABLE: return Hashtable().typeToString();
        case TypeCode::DICTIONARY: return DictionaryBase().typeToString();
        case TypeCode::OBJECT: return Object().typeToString();
        case TypeCode::CUSTOM:
            if (const CustomTypeHandler* h = CustomTypeRegistry::instance().handler(customType))
                return h->typeToString();
            break;
        default: break;
    }
    RELAY_LOG(defaultLogger(), DebugLevel::ERRORS, L"%ls", kUnsupported);
    return RelayString(kUnsupported);
}

void appendValue(RelayString& out, uint8_t v, bool) { out += static_cast<unsigned char>(v); }
void appendValue(RelayString& out, bool v, bool) { out += v; }
void appendValue(RelayString& out, int16_t v, bool) { out += static_cast<short>(v); }
void appendValue(RelayString& out, int32_t v, bool) { out += static_cast<int>(v); }
void appendValue(RelayString& out, int64_t v, bool) { out += static_cast<long long>(v); }
void appendValue(RelayString& out, float v, bool) { out += v; }
void appendValue(RelayString& out, double v, bool) { out += v; }
void appendValue(RelayString& out, const RelayString& v, bool withTypes) { v.toString(out, withTypes); }
void appendValue(RelayString& out, const Object& v, bool withTypes) { v.toString(out, withTypes); }
void appendValue(RelayString& out, const Hashtable& v, bool withTypes) { v.toString(out, withTypes); }
void appendValue(RelayString& out, const DictionaryBase& v, bool withTypes) { v.toString(out, withTypes); }

// The text of element `index` of the array (or single value) at `data`.
void toStringHelper(RelayString& out, const void* data, size_t index, nByte type, nByte customType,
                    bool withTypes) {
    const bool known = visitElementType(type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        appendValue(out, static_cast<const T*>(data)[index], withTypes);
    });
    if (known) return;
    if (type == TypeCode::CUSTOM) {
        if (const CustomTypeHandler* h = CustomTypeRegistry::instance().handler(customType)) {
            h->toString(static_cast<const unsigned char*>(data) + index * h->instanceSize(), out, withTypes);
            return;
        }
    }
    RELAY_LOG(defaultLogger(), DebugLevel::ERRORS, L"%ls", kUnsupported);
    out += kUnsupported;
}

size_t mixHash(size_t seed, size_t value) {
    // A 64-bit finaliser: keys differing in one bit land far apart.
    uint64_t x = static_cast<uint64_t>(seed) ^ (static_cast<uint64_t>(value) + 0x9E3779B97F4A7C15ull + (seed << 6));
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return static_cast<size_t>(x);
}

size_t hashValue(const RelayString& v) {
    size_t h = v.length();
    for (unsigned int i = 0; i < v.length(); ++i) h = h * 1000003u ^ static_cast<size_t>(v.data()[i]);
    return mixHash(h, 0);
}
size_t hashValue(const Object& v) { return v.hash(); }
size_t hashValue(const Hashtable& v) { return v.hash(); }
size_t hashValue(const DictionaryBase& v) { return v.getHashtable().hash(); }
size_t hashValue(float v) {
    if (v == 0.0f) return 0;  // 0 and -0 compare equal
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
size_t hashValue(double v) {
    if (v == 0.0) return 0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<size_t>(bits);
}
template <class T>
size_t hashValue(T v) {
    return static_cast<size_t>(static_cast<int64_t>(v));
}

bool equalValue(const RelayString& a, const RelayString& b) { return a == b; }
bool equalValue(const Object& a, const Object& b) { return a == b; }
bool equalValue(const Hashtable& a, const Hashtable& b) { return a == b; }
bool equalValue(const DictionaryBase& a, const DictionaryBase& b) { return a == b; }
template <class T>
bool equalValue(T a, T b) {
    return a == b;  // floats by floating-point equality
}

}  // namespace

Object::Object() = default;

Object::Object(const void* data, nByte type, nByte customType, bool makeCopy) {
    set(data, type, customType, 0, 1, nullptr, makeCopy);
}

Object::Object(const void* data, nByte type, nByte customType, int size, bool makeCopy) {
    set(data, type, customType, 1, size, nullptr, makeCopy);
}

Object::Object(const void* data, nByte type, nByte customType, unsigned int dimensions, const short* sizes,
               bool makeCopy) {
    const int first = dimensions == 0 ? 1 : sizes ? sizes[0] : -1;
    set(data, type, customType, dimensions, first, sizes, makeCopy);
}

Object::Object(const Object& other) : Base() { assign(other); }

Object::Object(Object&& other) noexcept
    : Base(),
      type_(other.type_),
      customType_(other.customType_),
      dimensions_(other.dimensions_),
      size_(other.size_),
      sizes_(other.sizes_),
      data_(other.data_) {
    other.sizes_ = nullptr;
    other.data_ = Cell{};
    other.type_ = TypeCode::EG_NULL;
    other.customType_ = 0;
    other.dimensions_ = 0;
    other.size_ = 0;
}

Object& Object::operator=(Object&& other) {
    if (this == &other) return *this;
    if (typeid(*this) != typeid(Object)) return assign(other);
    // Taken aside first: `other` may live inside this value.
    Object taken(std::move(other));
    release();
    std::swap(type_, taken.type_);
    std::swap(customType_, taken.customType_);
    std::swap(dimensions_, taken.dimensions_);
    std::swap(size_, taken.size_);
    std::swap(sizes_, taken.sizes_);
    std::swap(data_, taken.data_);
    return *this;
}

Object::~Object() { release(); }

Object& Object::operator=(const Object& other) { return assign(other); }

Object& Object::assign(const Object& other) {
    if (this == &other) return *this;
    // Copied aside first: `other` may live inside this value.
    Object copy;
    copy.set(other.getData(), other.type_, other.customType_, other.dimensions_, other.size_, other.sizes_, true);
    release();
    std::swap(type_, copy.type_);
    std::swap(customType_, copy.customType_);
    std::swap(dimensions_, copy.dimensions_);
    std::swap(size_, copy.size_);
    std::swap(sizes_, copy.sizes_);
    std::swap(data_, copy.data_);
    return *this;
}

bool Object::isSupportedType(nByte type) {
    return isInlineType(type) || type == TypeCode::STRING || type == TypeCode::HASHTABLE ||
           type == TypeCode::DICTIONARY || type == TypeCode::OBJECT || type == TypeCode::CUSTOM;
}


int Object::dimensionSize(unsigned int level) const { return dimensions_ >= 2 ? sizes_[level] : size_; }

int Object::getSize(unsigned int dimension) const {
    if (type_ == TypeCode::EG_NULL) return 0;
    if (dimensions_ <= 1) return dimension == 0 ? size_ : 0;
    return dimension < dimensions_ ? sizes_[dimension] : 0;
}


void Object::set(const void* data, nByte type, nByte customType, unsigned int dimensions, int size,
                 const short* sizes, bool makeCopy) {
    release();
    if (dimensions == 0 && data && isInlineType(type)) {  // the common case, readers' scalars
        type_ = type;
        size_ = 1;
        std::memcpy(&data_, data, inlineSize(type));
        return;
    }
    if (type == TypeCode::EG_NULL || size < 0) return;
    if (dimensions >= 2) {
        if (!sizes) return;
        for (unsigned int i = 0; i < dimensions; ++i) {
            if (sizes[i] < 0) return;
        }
    }
    if (!data && size != 0) return;  // no data for a non-empty value
    if (data) {
        if (!isSupportedType(type)) return;
        if (dimensions == 0 && type == TypeCode::OBJECT) return;  // objects only as array elements
        if (type == TypeCode::CUSTOM && !CustomTypeRegistry::instance().checkType(customType)) return;
    }

    type_ = type;
    customType_ = type == TypeCode::CUSTOM ? customType : 0;
    dimensions_ = dimensions;
    if (dimensions >= 2) {
        sizes_ = MemoryManagement::allocateArray<short>(dimensions);
        if (!sizes_) {
            release();
            return;
        }
        std::memcpy(sizes_, sizes, dimensions * sizeof(short));
    } else {
        size_ = size;
    }
    if (!data) return;  // an empty array

    if (isInline()) {
        std::memcpy(&data_, data, inlineSize(type));
        return;
    }
    if (!makeCopy) {
        data_.p = const_cast<void*>(data);
        return;
    }
    bool ok = true;
    if (dimensions == 0) {
        if (type != TypeCode::CUSTOM) {
            visitElementType(type, [&](auto tag) {
                using T = typename decltype(tag)::type;
                data_.p = MemoryManagement::allocate<T>(*static_cast<const T*>(data));
            });
            ok = data_.p != nullptr;
        } else {
            CustomTypeRegistry& registry = CustomTypeRegistry::instance();
            data_.p = registry.createArray(customType_, 1);
            ok = data_.p && registry.copy(customType_, data, data_.p);
        }
    } else {
        data_.p = copyLevel(data, 0, ok);
    }
    if (!ok) release();
}

void* Object::copyLevel(const void* source, unsigned int level, bool& ok) const {
    const int count = dimensionSize(level);
    if (count == 0) return nullptr;
    if (!source) {
        ok = false;
        return nullptr;
    }
    if (level + 1 < dimensions_) {
        void** pointers = MemoryManagement::allocateArray<void*>(static_cast<size_t>(count));
        if (!pointers) {
            ok = false;
            return nullptr;
        }
        for (int i = 0; i < count && ok; ++i) pointers[i] = copyLevel(static_cast<void* const*>(source)[i], level + 1, ok);
        if (!ok) {
            releaseLevel(pointers, level);
            return nullptr;
        }
        return pointers;
    }
    void* copy = nullptr;
    const bool known = visitElementType(type_, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T* elements = MemoryManagement::allocateArray<T>(static_cast<size_t>(count));
        if (!elements) return;
        // A byte array copies its full 32-bit length.
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memcpy(elements, source, static_cast<size_t>(count) * sizeof(T));
        else
            for (int i = 0; i < count; ++i) elements[i] = static_cast<const T*>(source)[i];
        copy = elements;
    });
    if (!known && type_ == TypeCode::CUSTOM) {
        CustomTypeRegistry& registry = CustomTypeRegistry::instance();
        const size_t step = registry.instanceSize(customType_);
        copy = registry.createArray(customType_, static_cast<size_t>(count));
        for (int i = 0; copy && i < count; ++i) {
            registry.copy(customType_, static_cast<const unsigned char*>(source) + i * step,
                          static_cast<unsigned char*>(copy) + i * step);
        }
    }
    if (!copy) ok = false;
    return copy;
}

void Object::releaseLevel(void* data, unsigned int level) const {
    if (!data) return;
    if (level + 1 < dimensions_) {
        void** pointers = static_cast<void**>(data);
        const size_t count = MemoryManagement::arrayCount(pointers);
        for (size_t i = 0; i < count; ++i) releaseLevel(pointers[i], level + 1);
        MemoryManagement::deallocateArray(pointers);
        return;
    }
    const bool known = visitElementType(type_, [&](auto tag) {
        using T = typename decltype(tag)::type;
        MemoryManagement::deallocateArray(static_cast<T*>(data));
    });
    if (!known && type_ == TypeCode::CUSTOM) CustomTypeRegistry::instance().deleteArray(customType_, data);
}

void Object::release() {
    if (type_ != TypeCode::EG_NULL && !isInline() && data_.p) {
        if (dimensions_ == 0) {
            if (type_ == TypeCode::CUSTOM) {
                CustomTypeRegistry::instance().deleteArray(customType_, data_.p);
            } else {
                visitElementType(type_, [&](auto tag) {
                    using T = typename decltype(tag)::type;
                    MemoryManagement::deallocate(static_cast<T*>(data_.p));
                });
            }
        } else {
            releaseLevel(data_.p, 0);
        }
    }
    MemoryManagement::deallocateArray(sizes_);
    sizes_ = nullptr;
    type_ = TypeCode::EG_NULL;
    customType_ = 0;
    dimensions_ = 0;
    size_ = 0;
    data_ = Cell{};
}

bool Object::equalLevel(const void* a, const void* b, unsigned int level, const Object& other) const {
    const int count = dimensionSize(level);
    if (count == 0) return true;
    if (!a || !b) return a == b;
    if (level + 1 < dimensions_) {
        for (int i = 0; i < count; ++i) {
            if (!equalLevel(static_cast<void* const*>(a)[i], static_cast<void* const*>(b)[i], level + 1, other))
                return false;
        }
        return true;
    }
    bool equal = false;
    const bool known = visitElementType(type_, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T* x = static_cast<const T*>(a);
        const T* y = static_cast<const T*>(b);
        equal = true;
        for (int i = 0; i < count && equal; ++i) equal = equalValue(x[i], y[i]);
    });
    if (!known && type_ == TypeCode::CUSTOM) {
        CustomTypeRegistry& registry = CustomTypeRegistry::instance();
        const size_t step = registry.instanceSize(customType_);
        equal = step != 0;
        for (int i = 0; i < count && equal; ++i) {
            equal = registry.compare(customType_, static_cast<const unsigned char*>(a) + i * step,
                                     static_cast<const unsigned char*>(b) + i * step);
        }
    }
    return equal;
}

size_t Object::hashLevel(const void* data, unsigned int level) const {
    const int count = dimensionSize(level);
    size_t h = static_cast<size_t>(count);
    if (count == 0 || !data) return h;
    if (level + 1 < dimensions_) {
        for (int i = 0; i < count; ++i) h = mixHash(h, hashLevel(static_cast<void* const*>(data)[i], level + 1));
        return h;
    }
    visitElementType(type_, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T* x = static_cast<const T*>(data);
        for (int i = 0; i < count; ++i) h = mixHash(h, hashValue(x[i]));
    });
    return h;
}

size_t Object::hash() const {
    if (type_ == TypeCode::EG_NULL) return 0;
    size_t h = mixHash(type_, (static_cast<size_t>(dimensions_) << 8) | customType_);
    if (dimensions_ == 0) {
        switch (type_) {
            case TypeCode::BYTE:
            case TypeCode::BOOLEAN:
            case TypeCode::SHORT:
            case TypeCode::INTEGER:
            case TypeCode::LONG: return mixHash(h, static_cast<size_t>(data_.l));
            case TypeCode::FLOAT: return mixHash(h, hashValue(data_.f));
            case TypeCode::DOUBLE: return mixHash(h, hashValue(data_.d));
            case TypeCode::CUSTOM: return h;
            default: break;
        }
    }
    for (unsigned int level = 0; level < (dimensions_ ? dimensions_ : 1); ++level)
        h = mixHash(h, static_cast<size_t>(dimensionSize(level)));
    if (type_ == TypeCode::CUSTOM || !isSupportedType(type_)) return h;
    return mixHash(h, hashLevel(data_.p, 0));
}

bool Object::operator==(const Object& other) const {
    if (type_ == TypeCode::EG_NULL || other.type_ == TypeCode::EG_NULL) return type_ == other.type_;
    if (type_ != other.type_ || dimensions_ != other.dimensions_ || customType_ != other.customType_) return false;
    if (dimensions_ == 0) {
        // Integers and booleans fill their cell from zero: the cells compare
        // whole. Floating point compares by value.
        switch (type_) {
            case TypeCode::BYTE:
            case TypeCode::BOOLEAN:
            case TypeCode::SHORT:
            case TypeCode::INTEGER:
            case TypeCode::LONG: return data_.l == other.data_.l;
            case TypeCode::FLOAT: return data_.f == other.data_.f;
            case TypeCode::DOUBLE: return data_.d == other.data_.d;
            default: break;
        }
    }
    for (unsigned int level = 0; level < (dimensions_ ? dimensions_ : 1); ++level) {
        if (dimensionSize(level) != other.dimensionSize(level)) return false;
    }
    if (dimensions_ == 0) {
        if (type_ == TypeCode::CUSTOM) {
            return data_.p && other.data_.p && CustomTypeRegistry::instance().compare(customType_, data_.p, other.data_.p);
        }
        if (!isSupportedType(type_)) return false;
        // A single value compares as a one-element array of the cell or
        // of what the pointer holds.
        if (isInlineType(type_)) return equalLevel(&data_, &other.data_, 0, other);
        return equalLevel(data_.p, other.data_.p, 0, other);
    }
    if (!isSupportedType(type_)) return getSize() == 0;  // only empty arrays of a foreign type exist
    return equalLevel(data_.p, other.data_.p, 0, other);
}

void Object::textLevel(RelayString& out, const void* data, unsigned int level, bool withTypes) const {
    const int count = dimensionSize(level);
    out += L"[";
    for (int i = 0; i < count; ++i) {
        if (i) out += L", ";
        if (level + 1 < dimensions_)
            textLevel(out, static_cast<void* const*>(data)[i], level + 1, withTypes);
        else
            toStringHelper(out, data, static_cast<size_t>(i), type_, customType_, withTypes);
    }
    out += L"]";
}

RelayString& Object::toString(RelayString& out, bool withTypes) const {
    if (withTypes) {
        // A dictionary names its key and value types.
        if (type_ == TypeCode::DICTIONARY && dimensions_ == 0 && data_.p)
            out += static_cast<const DictionaryBase*>(data_.p)->typeToString();
        else
            out += payloadTypeToString(type_, customType_);
    }
    if (type_ == TypeCode::EG_NULL) {
        out += L"NULL";
        return out;
    }
    if (dimensions_ == 0) {
        toStringHelper(out, getData(), 0, type_, customType_, withTypes);
        return out;
    }
    // Elements and inner levels without type prefixes.
    textLevel(out, data_.p, 0, false);
    return out;
}

}  // namespace RelayKit::Common
