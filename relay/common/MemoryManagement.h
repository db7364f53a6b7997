#pragma once
// Every object, string and buffer of the relay client is allocated here. A
// block is led by two 64-bit words, the requested byte count and the
// allocator that served it; blocks of up to 32,768 bytes with that header
// come from the pools, larger ones from the system. Arrays of objects carry
// their element count in one more word ahead of the first element.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "relay/common/AllocatorInterface.h"

namespace RelayKit::Common::MemoryManagement {

constexpr size_t kHeaderSize = 16;
constexpr size_t kPoolLimit = 32768;  // header included

// Null for 0 bytes or when out of memory.
void* allocate(size_t bytes);
// Nothing for null.
void deallocate(void* block);
// Grows or shrinks a block, keeping its bytes up to the smaller size; null
// (the block kept) when out of memory, null (the block released) for 0.
void* reallocate(void* block, size_t bytes);
// What served a block, and the bytes it asked for.
AllocatorInterface* allocatorOf(const void* block);
size_t requestedSize(const void* block);

template <class T, class... Args>
T* allocate(Args&&... args) {
    void* p = allocate(sizeof(T));
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void deallocate(T* object) {
    if (!object) return;
    object->~T();
    deallocate(static_cast<void*>(const_cast<std::remove_cv_t<T>*>(object)));
}

// The count word of an array made by allocateArray.
inline size_t arrayCount(const void* elements) {
    return elements ? static_cast<size_t>(reinterpret_cast<const uint64_t*>(elements)[-1]) : 0;
}

// `count` value-initialised elements, built first to last; null when out of
// memory. A count of 0 still gives a valid (empty) array.
template <class T>
T* allocateArray(size_t count) {
    if (count > (SIZE_MAX - kHeaderSize - sizeof(uint64_t)) / sizeof(T)) return nullptr;
    auto* raw = static_cast<unsigned char*>(allocate(sizeof(uint64_t) + count * sizeof(T)));
    if (!raw) return nullptr;
    *reinterpret_cast<uint64_t*>(raw) = count;
    T* elements = reinterpret_cast<T*>(raw + sizeof(uint64_t));
    for (size_t i = 0; i < count; ++i) new (elements + i) T();
    return elements;
}

// Destroys last to first, then releases.
template <class T>
void deallocateArray(T* elements) {
    if (!elements) return;
    for (size_t i = arrayCount(elements); i-- > 0;) elements[i].~T();
    deallocate(reinterpret_cast<unsigned char*>(const_cast<std::remove_cv_t<T>*>(elements)) - sizeof(uint64_t));
}

}  // namespace RelayKit::Common::MemoryManagement
