#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free; the compiler cannot see that and warns about a
// mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The no-throw form too (the standard library's temporary buffers use it), so every
// allocation that reaches the replaced deletes came from malloc, also under the sanitizer.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

long allocations::count() { return g_allocations.load(std::memory_order_relaxed); }
