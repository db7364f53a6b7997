#pragma once
// A growable array in pooled memory. It grows by a fixed increment (1
// unless given another), so a vector of a few entries never holds spare
// slots. An index out of range is logged by verifyIndex; a read then gives
// a default element the vector keeps apart (a write to it is lost) and
// never touches memory outside the vector.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "relay/common/Logger.h"
#include "relay/common/MemoryManagement.h"
#include "relay/common/RelayString.h"
#include "relay/common/ToString.h"

namespace RelayKit::Common {

template <class T>
class RelayVector : public Base {
public:
    using ToString::toString;

    explicit RelayVector(unsigned int capacity = 0, unsigned int increment = 1) : increment_(increment) {
        data_ = allocateSlots(capacity);
        if (data_) capacity_ = capacity;
    }
    RelayVector(const RelayVector& other) : Base() { *this = other; }
    ~RelayVector() override {
        removeAllElements();
        MemoryManagement::deallocate(static_cast<void*>(data_));
        MemoryManagement::deallocate(outOfRange_);
    }

    RelayVector& operator=(const RelayVector& other) {
        if (this == &other) return *this;
        const bool held = count_ != 0;
        removeAllElements();
        if (held || capacity_ < other.capacity_) {
            MemoryManagement::deallocate(static_cast<void*>(data_));
            capacity_ = 0;
            data_ = allocateSlots(other.capacity_);
            if (!data_) return *this;
            capacity_ = other.capacity_;
        }
        increment_ = other.increment_;
        for (unsigned int i = 0; i < other.count_; ++i) new (data_ + i) T(other.data_[i]);
        count_ = other.count_;
        return *this;
    }

    void append(const T& element) {
        if (count_ == capacity_ && !grow(capacity_ + (increment_ ? increment_ : 1))) return;
        new (data_ + count_) T(element);
        ++count_;
    }
    void append(T&& element) {
        if (count_ == capacity_ && !grow(capacity_ + (increment_ ? increment_ : 1))) return;
        new (data_ + count_) T(std::move(element));
        ++count_;
    }

    // Room for at least `capacity` elements in one step (readers that know
    // the count ahead take it at once).
    void ensureCapacity(unsigned int capacity) {
        if (capacity > capacity_) grow(capacity);
    }

    T& operator[](unsigned int index) { return at(index); }
    const T& operator[](unsigned int index) const { return at(index); }
    T& at(unsigned int index) {
        if (verifyIndex(index)) return data_[index];
        return fallback();
    }
    const T& at(unsigned int index) const {
        if (verifyIndex(index)) return data_[index];
        return fallback();
    }

    void removeAt(unsigned int index) {
        if (!verifyIndex(index)) return;
        for (unsigned int i = index; i + 1 < count_; ++i) data_[i] = std::move(data_[i + 1]);
        data_[--count_].~T();
    }

    unsigned int getSize() const { return count_; }
    unsigned int getCapacity() const { return capacity_; }
    unsigned int getIncrement() const { return increment_; }
    const T* getCArray() const { return count_ ? data_ : nullptr; }
    T* getCArray() { return count_ ? data_ : nullptr; }

    void removeAllElements() {
        for (unsigned int i = count_; i-- > 0;) data_[i].~T();
        count_ = 0;
    }

    // Whether the index is in range; logs when it is not.
    bool verifyIndex(unsigned int index) const {
        if (index < count_) return true;
        RELAY_LOG(defaultLogger(), DebugLevel::ERRORS, L"RelayVector: Index Out Of Bounds");
        return false;
    }

    RelayString& toString(RelayString& out, bool withTypes) const override {
        out += L"[";
        for (unsigned int i = 0; i < count_; ++i) {
            if (i) out += L", ";
            appendText(out, data_[i], withTypes);
        }
        out += L"]";
        return out;
    }

private:
    static T* allocateSlots(unsigned int capacity) {
        if (capacity == 0 || capacity > SIZE_MAX / sizeof(T)) return nullptr;
        return static_cast<T*>(MemoryManagement::allocate(static_cast<size_t>(capacity) * sizeof(T)));
    }

    bool grow(unsigned int capacity) {
        if (capacity <= capacity_) return false;  // the increment overflowed
        T* slots = allocateSlots(capacity);
        if (!slots) return false;
        for (unsigned int i = 0; i < count_; ++i) {
            new (slots + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        MemoryManagement::deallocate(static_cast<void*>(data_));
        data_ = slots;
        capacity_ = capacity;
        return true;
    }

    // A fresh default element on every call, so a write through one bad
    // index never shows through the next.
    T& fallback() const {
        if (!outOfRange_) {
            outOfRange_ = MemoryManagement::allocate<T>();
        } else {
            outOfRange_->~T();
            new (outOfRange_) T();
        }
        return *outOfRange_;
    }

    template <class U>
    static void appendText(RelayString& out, const U& element, bool withTypes) {
        if constexpr (std::is_base_of_v<ToString, U>) {
            element.toString(out, withTypes);
        } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<ToString, std::remove_pointer_t<U>>) {
            if (element)
                element->toString(out, withTypes);
            else
                out += L"NULL";
        } else if constexpr (requires { out += element; }) {
            out += element;
        } else {
            out += RelayString(L"?");  // an element with no text form
        }
    }

    T* data_ = nullptr;
    unsigned int count_ = 0;
    unsigned int capacity_ = 0;
    unsigned int increment_ = 1;
    mutable T* outOfRange_ = nullptr;
};

}  // namespace RelayKit::Common
