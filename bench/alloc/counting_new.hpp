#pragma once
// Heap allocations made through operator new so far in this program (operator new is replaced
// for the whole program, in counting_new.cpp, a file of its own so the compiler never sees the
// replacement inlined beside its callers).
long allocations();
