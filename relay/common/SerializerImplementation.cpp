#include "relay/common/SerializerImplementation.h"

#include <cstring>

#include "relay/common/CustomTypeRegistry.h"
#include "relay/common/DictionaryBase.h"
#include "relay/common/Hashtable.h"
#include "relay/common/MemoryManagement.h"
#include "relay/common/Utf8Codec.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::Common::Helpers {

namespace {

constexpr size_t kMaxShort = 32767;
constexpr size_t kMaxBuffer = 0x80000000u;

// Measures: the same walk as the writer, counting.
struct ByteCounter {
    size_t n = 0;
    void byte(nByte) { ++n; }
    void u16(uint16_t) { n += 2; }
    void u32(uint32_t) { n += 4; }
    void u64(uint64_t) { n += 8; }
    void bytes(const void*, size_t count) { n += count; }
    void text(const RelayString&, size_t utf8Size) { n += utf8Size; }
    void custom(nByte, const void*, size_t size) { n += size; }
};

struct ByteWriter {
    // Stores go through a local copy: a byte store could otherwise alias
    // the member and reload it each time.
    nByte* p;
    void byte(nByte b) { *p++ = b; }
    void u16(uint16_t v) {
        nByte* q = p;
        q[0] = static_cast<nByte>(v >> 8);
        q[1] = static_cast<nByte>(v);
        p = q + 2;
    }
    void u32(uint32_t v) {
        nByte* q = p;
        q[0] = static_cast<nByte>(v >> 24);
        q[1] = static_cast<nByte>(v >> 16);
        q[2] = static_cast<nByte>(v >> 8);
        q[3] = static_cast<nByte>(v);
        p = q + 4;
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v >> 32));
        u32(static_cast<uint32_t>(v));
    }
    void bytes(const void* from, size_t count) {
        if (count) std::memcpy(p, from, count);
        p += count;
    }
    void text(const RelayString& s, size_t) {
        for (unsigned int i = 0; i < s.length(); ++i) p += Utf8::encodeOne(s.data()[i], p);
    }
    void custom(nByte code, const void* instance, size_t size) {
        CustomTypeRegistry::instance().serialize(code, instance, p);
        p += size;
    }
};

bool isElementType(nByte type) {
    switch (type) {
        case TypeCode::BYTE:
        case TypeCode::BOOLEAN:
        case TypeCode::SHORT:
        case TypeCode::INTEGER:
        case TypeCode::LONG:
        case TypeCode::FLOAT:
        case TypeCode::DOUBLE:
        case TypeCode::STRING:
        case TypeCode::HASHTABLE:
        case TypeCode::DICTIONARY:
        case TypeCode::CUSTOM: return true;
        default: return false;
    }
}

// One walk for measuring and writing, so the two can never disagree: what
// the counter accepts, the writer writes in exactly that many bytes.
template <class Sink>
class Emitter {
public:
    explicit Emitter(Sink& sink) : s_(sink) {}

    bool value(const Object& v, bool typed) {
        const nByte type = v.getType();
        if (type == TypeCode::EG_NULL) {
            s_.byte(TypeCode::EG_NULL);
            return true;
        }
        const void* data = v.getData();
        const unsigned int dimensions = v.getDimensions();
        if (dimensions == 0) {
            if (!data) return false;
            if (typed) s_.byte(type);
            return single(type, v.getCustomType(), data);
        }
        // Arrays carry their marker wherever they stand.
        if (type == TypeCode::BYTE && dimensions == 1) {
            const int size = v.getSize();
            if (size > 0 && !data) return false;
            s_.byte(TypeCode::BYTE_ARRAY);
            s_.u32(static_cast<uint32_t>(size));
            s_.bytes(data, static_cast<size_t>(size));
            return true;
        }
        if (type == TypeCode::OBJECT) return objectArray(v, data, 0);
        if (!isElementType(type)) return false;
        s_.byte(TypeCode::ARRAY);
        const DictionaryBase::TypeInfo* shared = nullptr;
        return arrayBody(v, data, 0, shared);
    }

private:
    bool single(nByte type, nByte customType, const void* data) {
        switch (type) {
            case TypeCode::BYTE: s_.byte(*static_cast<const uint8_t*>(data)); return true;
            case TypeCode::BOOLEAN: s_.byte(*static_cast<const bool*>(data) ? 1 : 0); return true;
            case TypeCode::SHORT: s_.u16(static_cast<uint16_t>(*static_cast<const int16_t*>(data))); return true;
            case TypeCode::INTEGER: s_.u32(static_cast<uint32_t>(*static_cast<const int32_t*>(data))); return true;
            case TypeCode::LONG: s_.u64(static_cast<uint64_t>(*static_cast<const int64_t*>(data))); return true;
            case TypeCode::FLOAT: {
                uint32_t bits;
                std::memcpy(&bits, data, 4);
                s_.u32(bits);
                return true;
            }
            case TypeCode::DOUBLE: {
                uint64_t bits;
                std::memcpy(&bits, data, 8);
                s_.u64(bits);
                return true;
            }
            case TypeCode::STRING: return string(*static_cast<const RelayString*>(data));
            case TypeCode::HASHTABLE: return hashtable(*static_cast<const Hashtable*>(data));
            case TypeCode::DICTIONARY: return dictionary(*static_cast<const DictionaryBase*>(data), true);
            case TypeCode::CUSTOM:
                s_.byte(customType);
                return custom(customType, data);
            default: return false;
        }
    }

    bool string(const RelayString& text) {
        const size_t size = Utf8::encodedSize(text.data(), text.length());
        if (size > kMaxShort) return false;
        s_.u16(static_cast<uint16_t>(size));
        s_.text(text, size);
        return true;
    }

    bool custom(nByte code, const void* instance) {
        CustomTypeRegistry& registry = CustomTypeRegistry::instance();
        if (!registry.checkType(code)) return false;
        const size_t size = registry.serialize(code, instance, nullptr);
        if (size > kMaxShort) return false;
        s_.u16(static_cast<uint16_t>(size));
        s_.custom(code, instance, size);
        return true;
    }

    bool hashtable(const Hashtable& table) {
        const unsigned int count = table.getSize();
        if (count > kMaxShort) return false;
        s_.u16(static_cast<uint16_t>(count));
        const Object* keys = table.keys().getCArray();
        const Object* values = table.values().getCArray();
        for (unsigned int i = 0; i < count; ++i) {
            if (!value(keys[i], true) || !value(values[i], true)) return false;
        }
        return true;
    }

    // Type information the reader would read back the same: level i + 1
    // exists exactly while level i holds dictionaries, and every type is
    // one a slot can hold.
    static bool writableTypes(const DictionaryBase::TypeInfo& info) {
        const unsigned int levels = info.getLevels();
        if (levels == 0) return false;
        for (unsigned int i = 0; i < levels; ++i) {
            const nByte key = info.getKeyTypes()[i];
            const nByte val = info.getValueTypes()[i];
            if (key != TypeCode::OBJECT && !isElementType(key)) return false;
            if (val != TypeCode::OBJECT && !isElementType(val)) return false;
            if ((val == TypeCode::DICTIONARY) != (i + 1 < levels)) return false;
        }
        return true;
    }

    void header(const DictionaryBase::TypeInfo& info) {
        for (unsigned int i = 0; i < info.getLevels(); ++i) {
            const nByte key = info.getKeyTypes()[i];
            const nByte val = info.getValueTypes()[i];
            const unsigned int dimensions = info.getValueDimensions()[i];
            s_.byte(key == TypeCode::OBJECT ? 0 : key);
            if (val != TypeCode::OBJECT) {
                for (unsigned int d = 0; d < dimensions; ++d) s_.byte(TypeCode::ARRAY);
            }
            s_.byte(val == TypeCode::OBJECT && dimensions == 0 ? 0 : val);
        }
    }

    // A value whose type the header gives: the body alone, after its
    // custom code byte or its own dictionary header. A null or a value of
    // another type could not be read back here.
    bool untyped(const Object& v, nByte type) {
        if (v.getType() != type || v.getDimensions() != 0 || !v.getData()) return false;
        return single(type, v.getCustomType(), v.getData());
    }

    bool dictionary(const DictionaryBase& d, bool withHeader) {
        const DictionaryBase::TypeInfo* info = d.getTypeInfo();
        if (!info || !writableTypes(*info)) return false;
        if (withHeader) header(*info);
        const unsigned int count = d.getSize();
        if (count > kMaxShort) return false;
        s_.u16(static_cast<uint16_t>(count));
        const nByte keyType = info->getKeyTypes()[0];
        const nByte valueType = info->getValueTypes()[0];
        const unsigned int dimensions = info->getValueDimensions()[0];
        const Object* keys = d.getHashtable().keys().getCArray();
        const Object* values = d.getHashtable().values().getCArray();
        for (unsigned int i = 0; i < count; ++i) {
            const bool keyOk = keyType == TypeCode::OBJECT ? value(keys[i], true) : untyped(keys[i], keyType);
            if (!keyOk) return false;
            const Object& v = values[i];
            bool valueOk;
            if (valueType == TypeCode::OBJECT) {
                valueOk = value(v, true);
            } else if (dimensions != 0) {
                // Read back by its own marker: a null, or an array of the
                // header's shape.
                valueOk = (v.getType() == TypeCode::EG_NULL ||
                           (v.getType() == valueType && v.getDimensions() == dimensions)) &&
                          value(v, true);
            } else {
                valueOk = untyped(v, valueType);
            }
            if (!valueOk) return false;
        }
        return true;
    }

    bool arrayBody(const Object& v, const void* data, unsigned int level, const DictionaryBase::TypeInfo*& shared) {
        const int count = v.getSize(level);
        if (count < 0 || static_cast<size_t>(count) > kMaxShort) return false;
        if (count > 0 && !data) return false;
        s_.u16(static_cast<uint16_t>(count));
        if (level + 1 < v.getDimensions()) {
            // An empty outer level would lose the inner shape and the
            // element type: the reader could not rebuild it.
            if (count == 0) return false;
            s_.byte(TypeCode::ARRAY);
            for (int i = 0; i < count; ++i) {
                if (!arrayBody(v, static_cast<const void* const*>(data)[i], level + 1, shared)) return false;
            }
            return true;
        }
        const nByte type = v.getType();
        s_.byte(type);
        if (type == TypeCode::CUSTOM) s_.byte(v.getCustomType());
        if (type == TypeCode::INTEGER) {  // the common array: no per-element dispatch
            const auto* ints = static_cast<const int32_t*>(data);
            for (int i = 0; i < count; ++i) s_.u32(static_cast<uint32_t>(ints[i]));
            return true;
        }
        for (int i = 0; i < count; ++i) {
            if (!element(type, v.getCustomType(), data, i, shared)) return false;
        }
        if (type == TypeCode::CUSTOM && count == 0 && !CustomTypeRegistry::instance().checkType(v.getCustomType()))
            return false;
        return true;
    }

    bool element(nByte type, nByte customType, const void* data, int i,
                 const DictionaryBase::TypeInfo*& shared) {
        switch (type) {
            case TypeCode::BYTE: return single(type, 0, static_cast<const uint8_t*>(data) + i);
            case TypeCode::BOOLEAN: return single(type, 0, static_cast<const bool*>(data) + i);
            case TypeCode::SHORT: return single(type, 0, static_cast<const int16_t*>(data) + i);
            case TypeCode::INTEGER: return single(type, 0, static_cast<const int32_t*>(data) + i);
            case TypeCode::LONG: return single(type, 0, static_cast<const int64_t*>(data) + i);
            case TypeCode::FLOAT: return single(type, 0, static_cast<const float*>(data) + i);
            case TypeCode::DOUBLE: return single(type, 0, static_cast<const double*>(data) + i);
            case TypeCode::STRING: return string(static_cast<const RelayString*>(data)[i]);
            case TypeCode::HASHTABLE: return hashtable(static_cast<const Hashtable*>(data)[i]);
            case TypeCode::DICTIONARY: {
                // The first of each run carries the header the others share.
                const DictionaryBase& d = static_cast<const DictionaryBase*>(data)[i];
                if (!d.getTypeInfo()) return false;
                if (shared && !(*shared == *d.getTypeInfo())) return false;
                if (!shared) shared = d.getTypeInfo();
                return dictionary(d, i == 0);
            }
            case TypeCode::CUSTOM: {
                const size_t step = CustomTypeRegistry::instance().instanceSize(customType);
                if (!step) return false;
                return custom(customType, static_cast<const unsigned char*>(data) + static_cast<size_t>(i) * step);
            }
            default: return false;
        }
    }

    // Two or more dimensions: each outer element a whole typed object array.
    bool objectArray(const Object& v, const void* data, unsigned int level) {
        const int count = v.getSize(level);
        if (count < 0 || static_cast<size_t>(count) > kMaxShort) return false;
        if (count > 0 && !data) return false;
        s_.byte(TypeCode::OBJECT);
        s_.u16(static_cast<uint16_t>(count));
        for (int i = 0; i < count; ++i) {
            const bool ok = level + 1 < v.getDimensions()
                                ? objectArray(v, static_cast<const void* const*>(data)[i], level + 1)
                                : value(static_cast<const Object*>(data)[i], true);
            if (!ok) return false;
        }
        return true;
    }

    Sink& s_;
};

}  // namespace

SerializerImplementation::SerializerImplementation() = default;

SerializerImplementation::~SerializerImplementation() { MemoryManagement::deallocate(buffer_); }

bool SerializerImplementation::push(const Object& value, bool setType) {
    ByteCounter counter;
    if (!Emitter<ByteCounter>(counter).value(value, setType)) return false;
    if (counter.n > kMaxBuffer - size_) return false;
    if (!reserve(static_cast<unsigned int>(counter.n))) return false;
    ByteWriter writer{buffer_ + size_};
    Emitter<ByteWriter>(writer).value(value, setType);
    size_ += static_cast<unsigned int>(counter.n);
    return true;
}

bool SerializerImplementation::reserve(unsigned int n) {
    if (capacity_ - size_ >= n) return true;
    size_t step = 1;
    while (step <= n) step <<= 1;  // the smallest power of two above n
    const size_t capacity = static_cast<size_t>(capacity_) + step;
    if (capacity > kMaxBuffer) return false;
    void* grown = MemoryManagement::reallocate(buffer_, capacity);
    if (!grown) return false;
    buffer_ = static_cast<nByte*>(grown);
    std::memset(buffer_ + capacity_, 0, capacity - capacity_);
    capacity_ = static_cast<unsigned int>(capacity);
    return true;
}

void SerializerImplementation::writeReversed(const void* bytes, unsigned int n) {
    if (capacity_ - size_ < n) return;
    const auto* from = static_cast<const nByte*>(bytes);
    for (unsigned int i = 0; i < n; ++i) buffer_[size_ + i] = from[n - 1 - i];
    size_ += n;
}

RelayString& SerializerImplementation::toString(RelayString& out, bool withTypes) const {
    return ValueObject<const unsigned char*>(buffer_, static_cast<int>(size_)).toString(out, withTypes);
}

}  // namespace RelayKit::Common::Helpers
