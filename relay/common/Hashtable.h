#pragma once
// Typed keys and values of any type in two parallel vectors, in insertion
// order. Keys are unique under Object equality; a null key is never stored.
// Small tables walk their keys; from kIndexFrom entries on an open-addressed
// index of the keys' hashes keeps look-up and insertion constant on average,
// so a table received from a peer costs time in proportion to its size.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "relay/common/Object.h"
#include "relay/common/RelayVector.h"
#include "relay/common/ValueObject.h"
#include "relay/common/ValueToObject.h"

namespace RelayKit::Common {

namespace Helpers {
// An Object as it stands, a text as a string, anything else through
// ValueObject: the key 255 given as unsigned char is a 0x62 value.
template <class T>
Object toObject(const T& value) {
    if constexpr (std::is_base_of_v<Object, T>)
        return Object(value);
    else
        return ValueToObject::get(value);
}
inline Object toObject(const wchar_t* text) { return ValueToObject::get(text); }
inline Object toObject(const char* text) { return ValueToObject::get(text); }
}  // namespace Helpers

class Hashtable : public Base {
public:
    using ToString::toString;

    static constexpr unsigned int kIndexFrom = 16;

    Hashtable();
    Hashtable(const Hashtable& other);
    Hashtable(Hashtable&& other) noexcept;
    ~Hashtable() override;
    Hashtable& operator=(const Hashtable& other);
    Hashtable& operator=(Hashtable&& other) noexcept;

    // A null key is ignored; an equal key keeps its place and takes the new
    // key and value.
    void put(const Object& key, const Object& value);
    void put(Object&& key, Object&& value);
    template <class K, class V>
        requires(!std::is_base_of_v<Object, K> || !std::is_base_of_v<Object, V>)
    void put(const K& key, const V& value) {
        put(Helpers::toObject(key), Helpers::toObject(value));
    }
    // A one-dimensional array value.
    template <class K, class V>
    void put(const K& key, const V* values, int size) {
        put(Helpers::toObject(key), Object(ValueObject<const V*>(values, size)));
    }

    // Puts every entry of the other, in its order.
    void merge(const Hashtable& other);

    // The value stored under an equal key, or null.
    const Object* lookUp(const Object& key) const;
    template <class K>
    const Object* lookUp(const K& key) const {
        return lookUp(Helpers::toObject(key));
    }
    bool contains(const Object& key) const { return lookUp(key) != nullptr; }
    template <class K>
    bool contains(const K& key) const {
        return lookUp(Helpers::toObject(key)) != nullptr;
    }

    unsigned int getSize() const { return keys_.getSize(); }
    const RelayVector<Object>& keys() const { return keys_; }
    const RelayVector<Object>& values() const { return values_; }
    // The value of entry `index`, bounds-checked like RelayVector.
    const Object& operator[](unsigned int index) const { return values_[index]; }
    // Room for `entries` entries at once.
    void ensureCapacity(unsigned int entries);

    // The same entries, in any order.
    bool operator==(const Hashtable& other) const;
    // Alike for equal tables, whatever their order.
    size_t hash() const;
    bool operator!=(const Hashtable& other) const { return !(*this == other); }

    // "{key=value, ...}", both with type prefixes when asked.
    RelayString& toString(RelayString& out, bool withTypes) const override;
    // With the keys always bare.
    RelayString& toString(RelayString& out, bool keyTypes, bool valueTypes) const;

private:
    int indexOf(const Object& key, size_t hash) const;
    void append(Object&& key, Object&& value, size_t hash);
    void buildIndex(size_t slots);
    void clearIndex();

    RelayVector<Object> keys_;
    RelayVector<Object> values_;
    // Empty below kIndexFrom entries; else the keys' hashes and a slot
    // table (a power of two, at most half full) of entry index + 1.
    std::vector<size_t> hashes_;
    std::vector<uint32_t> slots_;
};

template <>
struct ValueTraits<Hashtable> {
    static constexpr bool known = true;
    static constexpr nByte type = TypeCode::HASHTABLE;
    static constexpr unsigned int dimensions = 0;
};

}  // namespace RelayKit::Common
