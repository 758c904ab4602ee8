#pragma once
// Heap allocations made through operator new so far in this benchmark program (operator new is
// replaced once for the whole program, in alloc_count.cpp).
long bench_allocations();
