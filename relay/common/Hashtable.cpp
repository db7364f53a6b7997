#include "relay/common/Hashtable.h"

namespace RelayKit::Common {

Hashtable::Hashtable() : keys_(0, 1), values_(0, 1) {}

Hashtable::Hashtable(const Hashtable& other) : Base(), keys_(other.keys_), values_(other.values_) {}

Hashtable::Hashtable(Hashtable&& other) noexcept : Hashtable() { *this = std::move(other); }

Hashtable::~Hashtable() = default;

Hashtable& Hashtable::operator=(const Hashtable& other) {
    if (this != &other) {
        keys_ = other.keys_;
        values_ = other.values_;
    }
    return *this;
}

Hashtable& Hashtable::operator=(Hashtable&& other) noexcept {
    if (this != &other) {
        // Entries are moved one by one: the vectors' slots stay their own.
        keys_.removeAllElements();
        values_.removeAllElements();
        keys_.ensureCapacity(other.getSize());
        values_.ensureCapacity(other.getSize());
        for (unsigned int i = 0; i < other.getSize(); ++i) {
            keys_.append(std::move(other.keys_[i]));
            values_.append(std::move(other.values_[i]));
        }
        other.keys_.removeAllElements();
        other.values_.removeAllElements();
    }
    return *this;
}

int Hashtable::indexOf(const Object& key) const {
    const Object* keys = keys_.getCArray();
    for (unsigned int i = 0; i < keys_.getSize(); ++i) {
        if (keys[i] == key) return static_cast<int>(i);
    }
    return -1;
}

void Hashtable::put(const Object& key, const Object& value) {
    if (key.getType() == TypeCode::EG_NULL) return;
    const int at = indexOf(key);
    if (at >= 0) {
        keys_[at] = key;
        values_[at] = value;
        return;
    }
    keys_.append(key);
    values_.append(value);
}

void Hashtable::put(Object&& key, Object&& value) {
    if (key.getType() == TypeCode::EG_NULL) return;
    const int at = indexOf(key);
    if (at >= 0) {
        keys_[at] = std::move(key);
        values_[at] = std::move(value);
        return;
    }
    keys_.append(std::move(key));
    values_.append(std::move(value));
}

void Hashtable::merge(const Hashtable& other) {
    if (this == &other) return;  // every key is already here with its value
    for (unsigned int i = 0; i < other.getSize(); ++i) put(other.keys_[i], other.values_[i]);
}

const Object* Hashtable::lookUp(const Object& key) const {
    const int at = indexOf(key);
    return at >= 0 ? &values_.getCArray()[at] : nullptr;
}

void Hashtable::ensureCapacity(unsigned int entries) {
    keys_.ensureCapacity(entries);
    values_.ensureCapacity(entries);
}

bool Hashtable::operator==(const Hashtable& other) const {
    if (getSize() != other.getSize()) return false;
    for (unsigned int i = 0; i < getSize(); ++i) {
        const Object* theirs = other.lookUp(keys_[i]);
        if (!theirs || !(*theirs == values_[i])) return false;
    }
    return true;
}

RelayString& Hashtable::toString(RelayString& out, bool withTypes) const {
    return toString(out, withTypes, withTypes);
}

RelayString& Hashtable::toString(RelayString& out, bool keyTypes, bool valueTypes) const {
    out += L"{";
    for (unsigned int i = 0; i < getSize(); ++i) {
        if (i) out += L", ";
        keys_[i].toString(out, keyTypes);
        out += L"=";
        values_[i].toString(out, valueTypes);
    }
    out += L"}";
    return out;
}

}  // namespace RelayKit::Common
