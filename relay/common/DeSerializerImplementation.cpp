#include "relay/common/DeSerializerImplementation.h"

#include <cstring>

#include "relay/common/CustomTypeRegistry.h"
#include "relay/common/DictionaryBase.h"
#include "relay/common/Hashtable.h"
#include "relay/common/Logger.h"
#include "relay/common/MemoryManagement.h"

namespace RelayKit::Common::Helpers {

namespace {

uint16_t beU16(const nByte* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t beU32(const nByte* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
uint64_t beU64(const nByte* p) { return static_cast<uint64_t>(beU32(p)) << 32 | beU32(p + 4); }

// The element types a 0x79 array may hold.
bool isArrayElementType(nByte type) {
    switch (type) {
        case TypeCode::DICTIONARY:
        case TypeCode::BYTE:
        case TypeCode::CUSTOM:
        case TypeCode::DOUBLE:
        case TypeCode::FLOAT:
        case TypeCode::HASHTABLE:
        case TypeCode::INTEGER:
        case TypeCode::SHORT:
        case TypeCode::LONG:
        case TypeCode::BOOLEAN:
        case TypeCode::STRING: return true;
        default: return false;
    }
}

size_t scalarWidth(nByte type) {
    switch (type) {
        case TypeCode::BYTE:
        case TypeCode::BOOLEAN: return 1;
        case TypeCode::SHORT: return 2;
        case TypeCode::INTEGER:
        case TypeCode::FLOAT: return 4;
        case TypeCode::LONG:
        case TypeCode::DOUBLE: return 8;
        default: return 0;
    }
}

// Decodes a scalar body at p into the element slot.
void decodeScalar(nByte type, const nByte* p, void* slot) {
    switch (type) {
        case TypeCode::BYTE: *static_cast<uint8_t*>(slot) = p[0]; break;
        case TypeCode::BOOLEAN: *static_cast<bool*>(slot) = p[0] != 0; break;
        case TypeCode::SHORT: *static_cast<int16_t*>(slot) = static_cast<int16_t>(beU16(p)); break;
        case TypeCode::INTEGER: *static_cast<int32_t*>(slot) = static_cast<int32_t>(beU32(p)); break;
        case TypeCode::LONG: *static_cast<int64_t*>(slot) = static_cast<int64_t>(beU64(p)); break;
        case TypeCode::FLOAT: {
            const uint32_t bits = beU32(p);
            std::memcpy(slot, &bits, 4);
            break;
        }
        case TypeCode::DOUBLE: {
            const uint64_t bits = beU64(p);
            std::memcpy(slot, &bits, 8);
            break;
        }
        default: break;
    }
}

template <class T>
T* scalarArray(nByte type, const nByte* p, int count) {
    T* elements = MemoryManagement::allocateArray<T>(static_cast<size_t>(count));
    for (int i = 0; elements && i < count; ++i) decodeScalar(type, p + static_cast<size_t>(i) * sizeof(T), elements + i);
    return elements;
}

void releaseLeaf(nByte type, nByte customType, void* data) {
    switch (type) {
        case TypeCode::BYTE: MemoryManagement::deallocateArray(static_cast<uint8_t*>(data)); break;
        case TypeCode::BOOLEAN: MemoryManagement::deallocateArray(static_cast<bool*>(data)); break;
        case TypeCode::SHORT: MemoryManagement::deallocateArray(static_cast<int16_t*>(data)); break;
        case TypeCode::INTEGER: MemoryManagement::deallocateArray(static_cast<int32_t*>(data)); break;
        case TypeCode::LONG: MemoryManagement::deallocateArray(static_cast<int64_t*>(data)); break;
        case TypeCode::FLOAT: MemoryManagement::deallocateArray(static_cast<float*>(data)); break;
        case TypeCode::DOUBLE: MemoryManagement::deallocateArray(static_cast<double*>(data)); break;
        case TypeCode::STRING: MemoryManagement::deallocateArray(static_cast<RelayString*>(data)); break;
        case TypeCode::HASHTABLE: MemoryManagement::deallocateArray(static_cast<Hashtable*>(data)); break;
        case TypeCode::DICTIONARY: MemoryManagement::deallocateArray(static_cast<DictionaryBase*>(data)); break;
        case TypeCode::CUSTOM: CustomTypeRegistry::instance().deleteArray(customType, data); break;
        default: break;
    }
}

}  // namespace

struct DeSerializerImplementation::Shape {
    int dimensions = -1;  // known once the first innermost body is reached
    int known = 0;        // levels whose count is known
    short sizes[kMaxDepth + 1] = {};
    nByte type = 0;
    nByte customType = 0;
    bool customRegistered = false;
    int unknownType = -1;
    const DictionaryBase::TypeInfo* dictionaryTypes = nullptr;
};

struct DeSerializerImplementation::Header {
    nByte keyTypes[kMaxDepth];
    nByte valueTypes[kMaxDepth];
    unsigned int valueDimensions[kMaxDepth];
    unsigned int levels = 0;
};

DeSerializerImplementation::DeSerializerImplementation(const nByte* data, unsigned int size)
    : data_(data), size_(data ? size : 0) {}

template <class F>
bool DeSerializerImplementation::attempt(Object& value, F&& read) {
    const int start = position_;
    Object scratch;
    if (read(scratch) != Read::ok) {
        position_ = start;
        return false;
    }
    value = std::move(scratch);
    return true;
}

bool DeSerializerImplementation::pop(Object& value) {
    if (!has(1)) return false;
    return attempt(value, [&](Object& out) { return readTyped(out, 1); });
}

nByte DeSerializerImplementation::popByte() { return has(1) ? *next(1) : 0; }

short DeSerializerImplementation::popShort() { return has(2) ? static_cast<short>(beU16(next(2))) : 0; }

Object DeSerializerImplementation::popByteObject() {
    const nByte b = popByte();
    return Object(&b, TypeCode::BYTE, 0, true);
}

bool DeSerializerImplementation::popType(nByte type, Object& value) {
    return attempt(value, [&](Object& out) { return readValue(type, out, 1); });
}

bool DeSerializerImplementation::popObject(Object& value) {
    return attempt(value, [&](Object& out) { return readTyped(out, 1); });
}

bool DeSerializerImplementation::popArray(Object& value) {
    return attempt(value, [&](Object& out) { return popArray(out, 1); });
}

bool DeSerializerImplementation::popObjectArray(Object& value) {
    return attempt(value, [&](Object& out) { return popObjectArray(out, 1); });
}

DeSerializerImplementation::Read DeSerializerImplementation::readTyped(Object& out, int depth) {
    if (!has(1)) return Read::refused;
    return readValue(*next(1), out, depth);
}

DeSerializerImplementation::Read DeSerializerImplementation::readValue(nByte type, Object& out, int depth) {
    switch (type) {
        case TypeCode::EG_NULL: out.release(); return Read::ok;
        case TypeCode::BYTE:
        case TypeCode::BOOLEAN:
        case TypeCode::SHORT:
        case TypeCode::INTEGER:
        case TypeCode::LONG:
        case TypeCode::FLOAT:
        case TypeCode::DOUBLE: {
            const size_t width = scalarWidth(type);
            if (!has(static_cast<unsigned int>(width))) return Read::refused;
            alignas(8) unsigned char cell[8];
            decodeScalar(type, next(static_cast<unsigned int>(width)), cell);
            out.set(cell, type, 0, 0, 1, nullptr, true);
            return Read::ok;
        }
        case TypeCode::STRING: {
            const char* bytes;
            unsigned int length;
            if (!readTextBytes(bytes, length)) return Read::refused;
            RelayString* text = MemoryManagement::allocate<RelayString>(bytes, length);
            if (!text) return Read::refused;
            out.set(text, TypeCode::STRING, 0, 0, 1, nullptr, false);
            return Read::ok;
        }
        case TypeCode::HASHTABLE: return readHashtable(out, depth);
        case TypeCode::DICTIONARY: return readDictionary(out, depth);
        case TypeCode::CUSTOM: return readCustom(out);
        case TypeCode::BYTE_ARRAY: return readByteArray(out);
        case TypeCode::ARRAY: return popArray(out, depth);
        case TypeCode::OBJECT: return popObjectArray(out, depth);
        default: return Read::unknown;
    }
}

bool DeSerializerImplementation::readTextBytes(const char*& bytes, unsigned int& length) {
    if (!has(2)) return false;
    const short n = static_cast<short>(beU16(next(2)));
    if (n < 0 || !has(static_cast<unsigned int>(n))) return false;
    length = static_cast<unsigned int>(n);
    bytes = reinterpret_cast<const char*>(next(length));
    return true;
}

DeSerializerImplementation::Read DeSerializerImplementation::readByteArray(Object& out) {
    if (!has(4)) return Read::refused;
    const int32_t length = static_cast<int32_t>(beU32(next(4)));
    if (length < 0 || !has(static_cast<unsigned int>(length))) return Read::refused;
    const nByte* bytes = next(static_cast<unsigned int>(length));
    uint8_t* copy = nullptr;
    if (length > 0) {
        copy = MemoryManagement::allocateArray<uint8_t>(static_cast<size_t>(length));
        if (!copy) return Read::refused;
        std::memcpy(copy, bytes, static_cast<size_t>(length));
    }
    out.set(copy, TypeCode::BYTE, 0, 1, length, nullptr, false);
    return Read::ok;
}

DeSerializerImplementation::Read DeSerializerImplementation::readCustom(Object& out) {
    if (!has(3)) return Read::refused;
    const nByte code = *next(1);
    const short length = static_cast<short>(beU16(next(2)));
    if (length < 0 || !has(static_cast<unsigned int>(length))) return Read::refused;
    const nByte* bytes = next(static_cast<unsigned int>(length));
    CustomTypeRegistry& registry = CustomTypeRegistry::instance();
    out = Object();
    if (!registry.checkType(code)) return Read::ok;  // consumed, read as null
    void* instance = registry.createArray(code, 1);
    if (instance && registry.deserialize(code, bytes, static_cast<size_t>(length), instance)) {
        out.set(instance, TypeCode::CUSTOM, code, 0, 1, nullptr, false);
    } else if (instance) {
        registry.deleteArray(code, instance);
    }
    return Read::ok;
}

DeSerializerImplementation::Read DeSerializerImplementation::readHashtable(Object& out, int depth) {
    Hashtable* table = MemoryManagement::allocate<Hashtable>();
    if (!table || !readHashtableEntries(*table, depth)) {
        MemoryManagement::deallocate(table);
        return Read::refused;
    }
    out.set(table, TypeCode::HASHTABLE, 0, 0, 1, nullptr, false);
    return Read::ok;
}

bool DeSerializerImplementation::readHashtableEntries(Hashtable& table, int depth) {
    if (depth > kMaxDepth || !has(2)) return false;
    const short count = static_cast<short>(beU16(next(2)));
    // Every entry takes two bytes at least.
    if (count < 0 || count > kMaxTableEntries || !has(2u * static_cast<unsigned int>(count))) return false;
    table.ensureCapacity(static_cast<unsigned int>(count));
    for (short i = 0; i < count; ++i) {
        Object key, value;
        if (readTyped(key, depth + 1) != Read::ok || readTyped(value, depth + 1) != Read::ok) return false;
        table.put(std::move(key), std::move(value));
    }
    return true;
}

bool DeSerializerImplementation::readHeader(Header& header) {
    header.levels = 0;
    for (;;) {
        if (header.levels == static_cast<unsigned int>(kMaxDepth) || !has(2)) return false;
        nByte key = *next(1);
        if (key == 0) key = TypeCode::OBJECT;
        if (key != TypeCode::OBJECT && !isArrayElementType(key)) return false;
        unsigned int dimensions = 0;
        nByte value;
        for (;;) {
            if (!has(1)) return false;
            value = *next(1);
            if (value != TypeCode::ARRAY) break;
            if (++dimensions > static_cast<unsigned int>(kMaxDepth)) return false;
        }
        if (value == 0 || value == TypeCode::OBJECT) {
            // Any type: never written with dimensions.
            if (dimensions != 0) return false;
            value = TypeCode::OBJECT;
        } else if (!isArrayElementType(value)) {
            return false;
        }
        header.keyTypes[header.levels] = key;
        header.valueTypes[header.levels] = value;
        header.valueDimensions[header.levels] = dimensions;
        ++header.levels;
        if (value != TypeCode::DICTIONARY) return true;
    }
}

DeSerializerImplementation::Read DeSerializerImplementation::readDictionary(Object& out, int depth) {
    Header header;
    if (!readHeader(header)) return Read::refused;
    DictionaryBase* d = MemoryManagement::allocate<DictionaryBase>(header.keyTypes, header.valueTypes,
                                                                    header.valueDimensions, header.levels);
    if (!d || !readDictionaryEntries(*d, depth)) {
        MemoryManagement::deallocate(d);
        return Read::refused;
    }
    out.set(d, TypeCode::DICTIONARY, 0, 0, 1, nullptr, false);
    return Read::ok;
}

bool DeSerializerImplementation::readDictionaryEntries(DictionaryBase& d, int depth) {
    if (depth > kMaxDepth || !d.getTypeInfo() || !has(2)) return false;
    const short count = static_cast<short>(beU16(next(2)));
    if (count < 0 || count > kMaxTableEntries || !has(static_cast<unsigned int>(count))) return false;
    const nByte keyType = d.getKeyTypes()[0];
    const nByte valueType = d.getValueTypes()[0];
    const unsigned int dimensions = d.getValueDimensions()[0];
    d.ensureCapacity(static_cast<unsigned int>(count));
    for (short i = 0; i < count; ++i) {
        Object key, value;
        const Read k = keyType == TypeCode::OBJECT ? readTyped(key, depth + 1) : readValue(keyType, key, depth + 1);
        if (k != Read::ok) return false;
        if (valueType == TypeCode::OBJECT || dimensions != 0) {
            if (readTyped(value, depth + 1) != Read::ok) return false;
            // A typed value where the header fixed a shape: a null, or an
            // array of that shape.
            if (dimensions != 0 && value.getType() != TypeCode::EG_NULL &&
                (value.getType() != valueType || value.getDimensions() != dimensions))
                return false;
        } else {
            if (readValue(valueType, value, depth + 1) != Read::ok) return false;
            // An unregistered custom value reads as null, which this slot
            // cannot hold: the entry is dropped (its lookup was logged).
            if (value.getType() == TypeCode::EG_NULL) continue;
        }
        d.put(std::move(key), std::move(value));
    }
    return true;
}

DeSerializerImplementation::Read DeSerializerImplementation::popArray(Object& out, int depth) {
    Shape shape;
    void* data = nullptr;
    const Read read = readArrayBody(shape, 0, data, depth);
    if (read != Read::ok) {
        releasePartial(shape, data, 0);
        if (shape.unknownType >= 0) {
            RELAY_LOG(defaultLogger(), DebugLevel::ERRORS, L"Internal deserialization error! wrong type handle %d",
                      shape.unknownType);
        }
        return Read::refused;
    }
    if (shape.type == TypeCode::CUSTOM && !shape.customRegistered) {
        releasePartial(shape, data, 0);  // consumed, read as null
        out = Object();
        return Read::ok;
    }
    if (shape.dimensions == 1)
        out.set(data, shape.type, shape.customType, 1, shape.sizes[0], nullptr, false);
    else
        out.set(data, shape.type, shape.customType, static_cast<unsigned int>(shape.dimensions), shape.sizes[0],
                shape.sizes, false);
    return Read::ok;
}

DeSerializerImplementation::Read DeSerializerImplementation::readArrayBody(Shape& shape, int level, void*& data,
                                                                           int depth) {
    if (depth + level > kMaxDepth || !has(3)) return Read::refused;
    const short count = static_cast<short>(beU16(next(2)));
    if (count < 0) return Read::refused;
    if (level == shape.known) {
        shape.sizes[level] = count;
        ++shape.known;
    } else if (shape.sizes[level] != count) {
        return Read::refused;  // jagged
    }
    const nByte type = *next(1);
    if (type == TypeCode::ARRAY) {
        if (shape.dimensions >= 0 && level + 1 >= shape.dimensions) return Read::refused;
        // With no inner body the inner shape and element type are lost.
        if (count == 0 || !has(3u * static_cast<unsigned int>(count))) return Read::refused;
        void** inner = MemoryManagement::allocateArray<void*>(static_cast<size_t>(count));
        if (!inner) return Read::refused;
        data = inner;
        for (short i = 0; i < count; ++i) {
            const Read read = readArrayBody(shape, level + 1, inner[i], depth);
            if (read != Read::ok) return read;
        }
        return Read::ok;
    }
    nByte customType = 0;
    if (type == TypeCode::CUSTOM) {
        if (!has(1)) return Read::refused;
        customType = *next(1);
    }
    if (shape.dimensions < 0) {
        if (!isArrayElementType(type)) {
            shape.unknownType = type;
            return Read::unknown;
        }
        shape.dimensions = level + 1;
        shape.type = type;
        shape.customType = customType;
        if (type == TypeCode::CUSTOM) shape.customRegistered = CustomTypeRegistry::instance().checkType(customType);
    } else if (shape.dimensions != level + 1 || shape.type != type || shape.customType != customType) {
        return Read::refused;
    }
    if (!has(static_cast<unsigned int>(count))) return Read::refused;
    return readLeaf(shape, count, data, depth + level) ? Read::ok : Read::refused;
}

bool DeSerializerImplementation::readLeaf(Shape& shape, int count, void*& data, int depth) {
    if (count == 0) return true;
    const nByte type = shape.type;
    switch (type) {
        case TypeCode::BYTE:
        case TypeCode::BOOLEAN:
        case TypeCode::SHORT:
        case TypeCode::INTEGER:
        case TypeCode::LONG:
        case TypeCode::FLOAT:
        case TypeCode::DOUBLE: {
            const size_t width = scalarWidth(type);
            if (bytesLeft() / width < static_cast<size_t>(count)) return false;
            const nByte* p = next(static_cast<unsigned int>(width * static_cast<size_t>(count)));
            switch (type) {
                case TypeCode::BYTE: data = scalarArray<uint8_t>(type, p, count); break;
                case TypeCode::BOOLEAN: data = scalarArray<bool>(type, p, count); break;
                case TypeCode::SHORT: data = scalarArray<int16_t>(type, p, count); break;
                case TypeCode::INTEGER: data = scalarArray<int32_t>(type, p, count); break;
                case TypeCode::LONG: data = scalarArray<int64_t>(type, p, count); break;
                case TypeCode::FLOAT: data = scalarArray<float>(type, p, count); break;
                default: data = scalarArray<double>(type, p, count); break;
            }
            return data != nullptr;
        }
        case TypeCode::STRING: {
            auto* texts = MemoryManagement::allocateArray<RelayString>(static_cast<size_t>(count));
            data = texts;
            for (int i = 0; texts && i < count; ++i) {
                const char* bytes;
                unsigned int length;
                if (!readTextBytes(bytes, length)) return false;
                texts[i] = RelayString(bytes, length);
            }
            return texts != nullptr;
        }
        case TypeCode::HASHTABLE: {
            auto* tables = MemoryManagement::allocateArray<Hashtable>(static_cast<size_t>(count));
            data = tables;
            for (int i = 0; tables && i < count; ++i) {
                if (!readHashtableEntries(tables[i], depth + 1)) return false;
            }
            return tables != nullptr;
        }
        case TypeCode::DICTIONARY: {
            // The first of each run carries the header; all share one.
            Header header;
            if (!readHeader(header)) return false;
            const DictionaryBase::TypeInfo types(header.keyTypes, header.valueTypes, header.valueDimensions,
                                                 header.levels);
            if (shape.dictionaryTypes && !(*shape.dictionaryTypes == types)) return false;
            auto* dictionaries = MemoryManagement::allocateArray<DictionaryBase>(static_cast<size_t>(count));
            data = dictionaries;
            for (int i = 0; dictionaries && i < count; ++i) {
                dictionaries[i].setTypeInfo(types);
                if (!readDictionaryEntries(dictionaries[i], depth + 1)) return false;
            }
            if (dictionaries && !shape.dictionaryTypes) shape.dictionaryTypes = dictionaries[0].getTypeInfo();
            return dictionaries != nullptr;
        }
        case TypeCode::CUSTOM: {
            CustomTypeRegistry& registry = CustomTypeRegistry::instance();
            const size_t step = shape.customRegistered ? registry.instanceSize(shape.customType) : 0;
            if (shape.customRegistered) {
                data = registry.createArray(shape.customType, static_cast<size_t>(count));
                if (!data) return false;
            }
            for (int i = 0; i < count; ++i) {
                if (!has(2)) return false;
                const short length = static_cast<short>(beU16(next(2)));
                if (length < 0 || !has(static_cast<unsigned int>(length))) return false;
                const nByte* bytes = next(static_cast<unsigned int>(length));
                if (data) {
                    registry.deserialize(shape.customType, bytes, static_cast<size_t>(length),
                                         static_cast<unsigned char*>(data) + static_cast<size_t>(i) * step);
                }
            }
            return true;
        }
        default: return false;
    }
}

void DeSerializerImplementation::releasePartial(const Shape& shape, void* data, int level) {
    if (!data) return;
    if (shape.dimensions >= 0 && level == shape.dimensions - 1) {
        releaseLeaf(shape.type, shape.customType, data);
        return;
    }
    void** inner = static_cast<void**>(data);
    const size_t count = MemoryManagement::arrayCount(inner);
    for (size_t i = 0; i < count; ++i) releasePartial(shape, inner[i], level + 1);
    MemoryManagement::deallocateArray(inner);
}

DeSerializerImplementation::Read DeSerializerImplementation::popObjectArray(Object& out, int depth) {
    if (depth > kMaxDepth || !has(2)) return Read::refused;
    const short count = static_cast<short>(beU16(next(2)));
    if (count < 0 || !has(static_cast<unsigned int>(count))) return Read::refused;
    Object* elements = nullptr;
    if (count > 0) {
        elements = MemoryManagement::allocateArray<Object>(static_cast<size_t>(count));
        if (!elements) return Read::refused;
    }
    for (short i = 0; i < count; ++i) {
        if (!has(1)) {
            MemoryManagement::deallocateArray(elements);
            return Read::refused;
        }
        const nByte type = *next(1);
        const Read read = readValue(type, elements[i], depth + 1);
        if (read == Read::unknown) {
            // The element stays null and reading goes on with the next byte.
            RELAY_LOG(defaultLogger(), DebugLevel::ERRORS, L"Internal deserialization error! wrong type handle %d",
                      static_cast<int>(type));
        } else if (read != Read::ok) {
            MemoryManagement::deallocateArray(elements);
            return Read::refused;
        }
    }
    out.set(elements, TypeCode::OBJECT, 0, 1, count, nullptr, false);
    return Read::ok;
}

RelayString& DeSerializerImplementation::toString(RelayString& out, bool withTypes) const {
    DeSerializerImplementation reader(data_, size_);
    reader.position_ = position_;
    Object value;
    for (bool first = true; reader.pop(value); first = false) {
        if (!first) out += L", ";
        value.toString(out, withTypes);
    }
    position_ = -1;
    return out;
}

}  // namespace RelayKit::Common::Helpers
