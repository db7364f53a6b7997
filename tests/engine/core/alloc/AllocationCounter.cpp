// Counts every operator new while a measurement is on. Replacing the global
// allocator weakens AddressSanitizer, so every alloc folder's tests link into an
// executable of their own around this one counter.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Present in sanitized builds only.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// KELD_ALLOC_STACKS=1 prints where each counted allocation came from.
const bool printStacks = [] {
    const char* v = std::getenv("KELD_ALLOC_STACKS");
    return v && *v == '1';
}();

void* allocate(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        if (printStacks && __sanitizer_print_stack_trace) {
            counting = false;
            __sanitizer_print_stack_trace();
            counting = true;
        }
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {
// The pointer escapes through a volatile store, so the allocation must happen.
int* volatile kept = nullptr;
}  // namespace

void allocateOnce() {
    kept = new int(1);
    delete kept;
    kept = nullptr;
}

long countAllocations(const std::function<void()>& work, int runs) {
    work();  // warm up
    allocations = 0;
    counting = true;
    for (int i = 0; i < runs; ++i) work();
    counting = false;
    return allocations.load();
}
