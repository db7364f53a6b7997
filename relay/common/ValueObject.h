#pragma once
// The typed face of an Object: a ValueObject<T> holds a T or is null. Built
// from another Object it copies that one only when type code and
// dimensions are T's, so a missing or mistyped parameter reads as T's
// default, never as a conversion. Pointer types stand for one-dimensional
// arrays.

#include <type_traits>

#include "relay/common/MemoryManagement.h"
#include "relay/common/Object.h"
#include "relay/common/ValueTraits.h"

namespace RelayKit::Common {

namespace Helpers {
// What an Object holds for a T: T itself, unless its traits name another
// (a dictionary is held as its base).
template <class Traits, class Element>
struct StoredOf {
    using type = Element;
};
template <class Traits, class Element>
    requires requires { typename Traits::Stored; }
struct StoredOf<Traits, Element> {
    using type = typename Traits::Stored;
};
}  // namespace Helpers

template <class T>
class ValueObject : public Object {
    using Traits = ValueTraits<T>;
    static_assert(Traits::known, "no type code for this type");
    using Element = std::remove_cv_t<std::remove_pointer_t<T>>;
    using Stored = typename Helpers::StoredOf<Traits, Element>::type;
    static constexpr bool kArray = std::is_pointer_v<T>;

public:
    ValueObject() = default;
    ValueObject(const ValueObject& other) : Object(other) {}
    ValueObject(const Object& other) { copyIfFits(&other); }
    ValueObject(const Object* other) { copyIfFits(other); }

    template <class U = T, std::enable_if_t<!std::is_pointer_v<U>, int> = 0>
    ValueObject(const T& value) : Object(&value, Traits::type, 0, true) {}

    template <class U = T, std::enable_if_t<std::is_pointer_v<U>, int> = 0>
    ValueObject(T elements, int size) : Object(elements, Traits::type, 0, size, true) {}

    // Copies only a value of T's type code and dimensions; anything else
    // leaves this one unchanged.
    Object& assign(const Object& other) override {
        if (fits(other)) Object::assign(other);
        return *this;
    }
    Object& operator=(const Object& other) override { return assign(other); }
    ValueObject& operator=(const ValueObject& other) {
        assign(other);
        return *this;
    }

    // Scalars: the value, or T's default. Arrays: a new copy of the
    // elements (release with MemoryManagement::deallocateArray), or null.
    T getValueCopy() const {
        if constexpr (kArray) {
            if (!fits(*this)) return nullptr;
            const int n = getSize();
            Element* copy = MemoryManagement::allocateArray<Element>(static_cast<size_t>(n));
            const auto* from = static_cast<const Element*>(getData());
            for (int i = 0; copy && i < n; ++i) copy[i] = from[i];
            return copy;
        } else {
            if (!fits(*this)) return T();
            if constexpr (std::is_same_v<Stored, Element>)
                return *static_cast<const T*>(getData());
            else
                return T(*static_cast<const Stored*>(getData()));
        }
    }

    // The held value (the first element of an array), or null.
    const Stored* getValueAddress() const { return fits(*this) ? static_cast<const Stored*>(getData()) : nullptr; }

private:
    static bool fits(const Object& o) {
        if (o.getType() != Traits::type || o.getDimensions() != Traits::dimensions) return false;
        if constexpr (requires { Traits::matches(o); })
            return Traits::matches(o);
        else
            return true;
    }
    void copyIfFits(const Object* other) {
        if (other && fits(*other)) Object::assign(*other);
    }
};

}  // namespace RelayKit::Common
