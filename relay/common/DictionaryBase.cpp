#include "relay/common/DictionaryBase.h"

#include <cstring>
#include <utility>

#include "relay/common/MemoryManagement.h"

namespace RelayKit::Common {

using TypeInfo = DictionaryBase::TypeInfo;

TypeInfo::TypeInfo(const nByte* keyTypes, const nByte* valueTypes, const unsigned int* valueDimensions,
                   unsigned int levels) {
    set(keyTypes, valueTypes, valueDimensions, levels);
}

TypeInfo::TypeInfo(const TypeInfo& other) : Base() {
    set(other.keyTypes_, other.valueTypes_, other.valueDimensions_, other.levels_);
}

TypeInfo& TypeInfo::operator=(const TypeInfo& other) {
    if (this != &other) set(other.keyTypes_, other.valueTypes_, other.valueDimensions_, other.levels_);
    return *this;
}

TypeInfo::~TypeInfo() { MemoryManagement::deallocate(block_); }

void TypeInfo::set(const nByte* keyTypes, const nByte* valueTypes, const unsigned int* valueDimensions,
                   unsigned int levels) {
    MemoryManagement::deallocate(block_);
    block_ = nullptr;
    keyTypes_ = valueTypes_ = nullptr;
    valueDimensions_ = nullptr;
    levels_ = 0;
    if (levels == 0 || !keyTypes || !valueTypes || !valueDimensions) return;
    if (levels <= kInlineLevels) {
        valueDimensions_ = inlineDimensions_;
        keyTypes_ = inlineKeyTypes_;
        valueTypes_ = inlineValueTypes_;
    } else {
        // The dimensions first, for their alignment.
        block_ = MemoryManagement::allocate(levels * (sizeof(unsigned int) + 2));
        if (!block_) return;
        valueDimensions_ = static_cast<unsigned int*>(block_);
        keyTypes_ = reinterpret_cast<nByte*>(valueDimensions_ + levels);
        valueTypes_ = keyTypes_ + levels;
    }
    // memmove: a level may be set from its own arrays.
    std::memmove(valueDimensions_, valueDimensions, levels * sizeof(unsigned int));
    std::memmove(keyTypes_, keyTypes, levels);
    std::memmove(valueTypes_, valueTypes, levels);
    levels_ = levels;
}

bool TypeInfo::operator==(const TypeInfo& other) const {
    return levels_ == other.levels_ &&
           (levels_ == 0 || (std::memcmp(keyTypes_, other.keyTypes_, levels_) == 0 &&
                             std::memcmp(valueTypes_, other.valueTypes_, levels_) == 0 &&
                             std::memcmp(valueDimensions_, other.valueDimensions_, levels_ * sizeof(unsigned int)) == 0));
}

void TypeInfo::textOfLevel(RelayString& out, unsigned int level) const {
    out += DictionaryBase::typeName(keyTypes_[level]);
    out += L", ";
    out += DictionaryBase::typeName(valueTypes_[level]);
    for (unsigned int i = 0; i < valueDimensions_[level]; ++i) out += L"*";
    if (valueTypes_[level] == TypeCode::DICTIONARY && level + 1 < levels_) {
        out += L"<";
        textOfLevel(out, level + 1);
        out += L">";
    }
}

RelayString& TypeInfo::toString(RelayString& out, bool) const {
    if (levels_) textOfLevel(out, 0);
    return out;
}

DictionaryBase::DictionaryBase() = default;

DictionaryBase::DictionaryBase(const nByte* keyTypes, const nByte* valueTypes, const unsigned int* valueDimensions,
                               unsigned int levels)
    : typeInfo_(keyTypes, valueTypes, valueDimensions, levels) {}

DictionaryBase::DictionaryBase(const TypeInfo& typeInfo) : typeInfo_(typeInfo) {}

DictionaryBase::DictionaryBase(const DictionaryBase& other)
    : Base(), entries_(other.entries_), typeInfo_(other.typeInfo_) {}

DictionaryBase::DictionaryBase(DictionaryBase&& other) noexcept
    : Base(), entries_(std::move(other.entries_)), typeInfo_(other.typeInfo_) {}

DictionaryBase::~DictionaryBase() = default;

const wchar_t* DictionaryBase::typeName(nByte type) {
    switch (type) {
        case TypeCode::EG_NULL: return L"NULL";
        case TypeCode::DICTIONARY: return L"Dictionary";
        case TypeCode::BYTE: return L"uchar";
        case TypeCode::CUSTOM: return L"CustomType";
        case TypeCode::DOUBLE: return L"double";
        case TypeCode::FLOAT: return L"float";
        case TypeCode::HASHTABLE: return L"Hashtable";
        case TypeCode::INTEGER: return L"int";
        case TypeCode::SHORT: return L"short";
        case TypeCode::LONG: return L"longlong";
        case TypeCode::BOOLEAN: return L"bool";
        case TypeCode::STRING: return L"RelayString";
        case TypeCode::OBJECT: return L"Object";
        default: return L"unknown type";
    }
}

RelayString DictionaryBase::typeToString() const {
    RelayString out(L"(Dictionary<");
    typeInfo_.toString(out, false);
    out += L">)";
    return out;
}

RelayString& DictionaryBase::toString(RelayString& out, bool withTypes) const {
    return entries_.toString(out, false, withTypes);
}

const nByte* DictionaryBase::getKeyTypes() const { return typeInfo_.getKeyTypes(); }

const nByte* DictionaryBase::getValueTypes() const { return typeInfo_.getValueTypes(); }

const unsigned int* DictionaryBase::getValueDimensions() const { return typeInfo_.getValueDimensions(); }

DictionaryBase& DictionaryBase::assign(const DictionaryBase& other) {
    if (this == &other) return *this;
    entries_ = other.entries_;
    typeInfo_ = other.typeInfo_;
    return *this;
}

void DictionaryBase::setTypeInfo(const TypeInfo& typeInfo) { typeInfo_ = typeInfo; }

bool DictionaryBase::operator==(const DictionaryBase& other) const { return entries_ == other.entries_; }

DictionaryBase* DictionaryBase::makeArray(unsigned int count, const DictionaryBase* from) const {
    DictionaryBase* array = MemoryManagement::allocateArray<DictionaryBase>(count);
    for (unsigned int i = 0; array && from && i < count; ++i) array[i].assign(from[i]);
    return array;
}

}  // namespace RelayKit::Common
