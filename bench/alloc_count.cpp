// The program's one replacement of operator new, counting. It lives in a source of its own so
// that no caller sees its body: inlined next to the standard delete, GCC would take the pair
// for a mismatch.
#include "alloc_count.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

long bench_allocations() { return g_allocations.load(std::memory_order_relaxed); }
