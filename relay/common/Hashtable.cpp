#include "relay/common/Hashtable.h"

namespace RelayKit::Common {

Hashtable::Hashtable() : keys_(0, 1), values_(0, 1) {}

Hashtable::Hashtable(const Hashtable& other)
    : Base(), keys_(other.keys_), values_(other.values_), hashes_(other.hashes_), slots_(other.slots_) {}

Hashtable::Hashtable(Hashtable&& other) noexcept : Hashtable() { *this = std::move(other); }

Hashtable::~Hashtable() = default;

Hashtable& Hashtable::operator=(const Hashtable& other) {
    if (this != &other) {
        keys_ = other.keys_;
        values_ = other.values_;
        hashes_ = other.hashes_;
        slots_ = other.slots_;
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
        hashes_ = std::move(other.hashes_);
        slots_ = std::move(other.slots_);
        other.keys_.removeAllElements();
        other.values_.removeAllElements();
        other.clearIndex();
    }
    return *this;
}

void Hashtable::clearIndex() {
    hashes_.clear();
    slots_.clear();
}

void Hashtable::buildIndex(size_t slots) {
    if (hashes_.size() != keys_.getSize()) {
        hashes_.resize(keys_.getSize());
        for (unsigned int i = 0; i < keys_.getSize(); ++i) hashes_[i] = keys_[i].hash();
    }
    slots_.assign(slots, 0);
    const size_t mask = slots - 1;
    for (size_t entry = 0; entry < hashes_.size(); ++entry) {
        size_t at = hashes_[entry] & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = static_cast<uint32_t>(entry + 1);
    }
}

int Hashtable::indexOf(const Object& key, size_t hash) const {
    const Object* keys = keys_.getCArray();
    if (slots_.empty()) {
        for (unsigned int i = 0; i < keys_.getSize(); ++i) {
            if (keys[i] == key) return static_cast<int>(i);
        }
        return -1;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots_[at];
        if (slot == 0) return -1;
        if (hashes_[slot - 1] == hash && keys[slot - 1] == key) return static_cast<int>(slot - 1);
    }
}

void Hashtable::append(Object&& key, Object&& value, size_t hash) {
    // The vectors grow by one at a time on their own: doubled here, a
    // table built by puts is not copied whole at every insertion.
    if (keys_.getSize() == keys_.getCapacity() && keys_.getSize() >= kIndexFrom)
        ensureCapacity(2 * keys_.getSize());
    keys_.append(std::move(key));
    values_.append(std::move(value));
    const size_t size = keys_.getSize();
    if (slots_.empty()) {
        if (size >= kIndexFrom) buildIndex(4 * kIndexFrom);
        return;
    }
    hashes_.push_back(hash);
    if (2 * size > slots_.size()) {
        buildIndex(2 * slots_.size());
        return;
    }
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<uint32_t>(size);
}

void Hashtable::put(const Object& key, const Object& value) {
    if (key.getType() == TypeCode::EG_NULL) return;
    put(Object(key), Object(value));
}

void Hashtable::put(Object&& key, Object&& value) {
    if (key.getType() == TypeCode::EG_NULL) return;
    const size_t hash = slots_.empty() ? 0 : key.hash();
    const int at = indexOf(key, hash);
    if (at >= 0) {
        keys_[at] = std::move(key);
        values_[at] = std::move(value);
        return;
    }
    append(std::move(key), std::move(value), hash);
}

void Hashtable::merge(const Hashtable& other) {
    if (this == &other) return;  // every key is already here with its value
    for (unsigned int i = 0; i < other.getSize(); ++i) put(other.keys_[i], other.values_[i]);
}

const Object* Hashtable::lookUp(const Object& key) const {
    if (key.getType() == TypeCode::EG_NULL) return nullptr;
    const int at = indexOf(key, slots_.empty() ? 0 : key.hash());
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

size_t Hashtable::hash() const {
    // A sum over the entries: the order does not count.
    size_t h = getSize();
    for (unsigned int i = 0; i < getSize(); ++i) {
        const size_t k = keys_[i].hash();
        h += (k ^ (k >> 29)) * 0x9E3779B97F4A7C15ull + values_[i].hash();
    }
    return h;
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
