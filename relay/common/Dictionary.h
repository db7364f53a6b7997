#pragma once
// The typed face of a dictionary: keys of K and values of V, with the type
// information every instance over (K, V) shares, made the first time one is
// constructed. Object as K or V means any type (0x7A); each pointer level of
// V is one value dimension; a Dictionary as V adds a nesting level.

#include <type_traits>

#include "relay/common/DictionaryBase.h"
#include "relay/common/Hashtable.h"
#include "relay/common/ValueObject.h"
#include "relay/common/ValueTraits.h"

namespace RelayKit::Common {

template <class K, class V>
class Dictionary;

namespace Helpers::DictionaryTypes {

template <class T>
struct Shape {
    using Base = T;
    static constexpr unsigned int dimensions = 0;
};
template <class T>
struct Shape<T*> {
    using Base = typename Shape<std::remove_cv_t<T>>::Base;
    static constexpr unsigned int dimensions = Shape<std::remove_cv_t<T>>::dimensions + 1;
};

template <class T>
struct Nested {
    static constexpr bool isDictionary = false;
    static constexpr unsigned int levels = 0;
};
template <class K, class V>
struct Nested<Dictionary<K, V>> {
    static constexpr bool isDictionary = true;
    static constexpr unsigned int levels = 1 + Nested<typename Shape<V>::Base>::levels;
};

template <class T>
constexpr nByte codeOf() {
    if constexpr (std::is_same_v<T, Object>)
        return TypeCode::OBJECT;
    else if constexpr (Nested<T>::isDictionary)
        return TypeCode::DICTIONARY;
    else if constexpr (std::is_same_v<T, Hashtable>)
        return TypeCode::HASHTABLE;
    else {
        static_assert(ValueTraits<T>::known && ValueTraits<T>::dimensions == 0, "no type code for this type");
        return ValueTraits<T>::type;
    }
}

template <class D>
struct Fill;
template <class K, class V>
struct Fill<Dictionary<K, V>> {
    static void at(nByte* keys, nByte* values, unsigned int* dimensions, unsigned int level) {
        static_assert(!std::is_pointer_v<K>, "keys are single values");
        using Base = typename Shape<V>::Base;
        keys[level] = codeOf<K>();
        values[level] = codeOf<Base>();
        dimensions[level] = Shape<V>::dimensions;
        if constexpr (Nested<Base>::isDictionary) Fill<Base>::at(keys, values, dimensions, level + 1);
    }
};

}  // namespace Helpers::DictionaryTypes

template <class K, class V>
class Dictionary : public DictionaryBase {
    using Element = std::remove_cv_t<std::remove_pointer_t<V>>;

public:
    static constexpr unsigned int kLevels = Helpers::DictionaryTypes::Nested<Dictionary>::levels;

    static inline nByte mpKeyTypes[kLevels] = {};
    static inline nByte mpValueTypes[kLevels] = {};
    static inline unsigned int mpValueDimensions[kLevels] = {};
    static inline bool mStaticMembersHaveBeenInitialized = false;

    Dictionary() : DictionaryBase(staticKeyTypes(), mpValueTypes, mpValueDimensions, kLevels) {
        // Arrays of dictionaries are walked as arrays of the base.
        static_assert(sizeof(Dictionary) == sizeof(DictionaryBase), "no data of its own");
    }
    Dictionary(const Dictionary& other) : DictionaryBase(other) {}
    Dictionary(Dictionary&& other) noexcept : DictionaryBase(std::move(other)) {}
    // The entries of another dictionary when its type information is this
    // instance's; else empty.
    explicit Dictionary(const DictionaryBase& other) : Dictionary() {
        if (other.getTypeInfo() && *other.getTypeInfo() == *getTypeInfo()) assign(other);
    }
    Dictionary& operator=(const Dictionary& other) {
        assign(other);
        return *this;
    }

    template <class U = V, std::enable_if_t<!std::is_pointer_v<U>, int> = 0>
    void put(const K& key, const V& value) {
        DictionaryBase::put(Helpers::toObject(key), valueObject(value));
    }
    // A one-dimensional array value.
    template <class U = V, std::enable_if_t<std::is_pointer_v<U>, int> = 0>
    void put(const K& key, const Element* values, int size) {
        static_assert(Helpers::DictionaryTypes::Shape<V>::dimensions == 1, "one dimension");
        DictionaryBase::put(Helpers::toObject(key),
                            Object(values, Helpers::DictionaryTypes::codeOf<Element>(), 0, size, true));
    }
    const Object* lookUp(const K& key) const { return DictionaryBase::lookUp(Helpers::toObject(key)); }
    bool contains(const K& key) const { return DictionaryBase::contains(Helpers::toObject(key)); }

    // Whether a dictionary carries this instance's type information.
    static bool holdsTypes(const DictionaryBase& d) {
        staticKeyTypes();
        const TypeInfo mine(mpKeyTypes, mpValueTypes, mpValueDimensions, kLevels);
        return d.getTypeInfo() && *d.getTypeInfo() == mine;
    }

private:
    static const nByte* staticKeyTypes() {
        static const bool once = [] {
            Helpers::DictionaryTypes::Fill<Dictionary>::at(mpKeyTypes, mpValueTypes, mpValueDimensions, 0);
            mStaticMembersHaveBeenInitialized = true;
            return true;
        }();
        (void)once;
        return mpKeyTypes;
    }

    static Object valueObject(const V& value) {
        if constexpr (Helpers::DictionaryTypes::Nested<V>::isDictionary)
            return Object(static_cast<const DictionaryBase*>(&value), TypeCode::DICTIONARY, 0, true);
        else
            return Helpers::toObject(value);
    }
};

template <class K, class V>
struct ValueTraits<Dictionary<K, V>> {
    static constexpr bool known = true;
    static constexpr nByte type = TypeCode::DICTIONARY;
    static constexpr unsigned int dimensions = 0;
    // A dictionary is held as its base; it reads as this instance only
    // when its type information is this instance's.
    using Stored = DictionaryBase;
    static bool matches(const Object& o) {
        return o.getData() && Dictionary<K, V>::holdsTypes(*static_cast<const DictionaryBase*>(o.getData()));
    }
};

}  // namespace RelayKit::Common
