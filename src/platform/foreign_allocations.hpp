#pragma once
// Graphics and sound drivers keep some of the memory they take while starting until the process
// ends, and unload before the leak checker looks, so it cannot tell their leaks from ours. While
// one of these lives, the leak checker ignores what this thread allocates; wrap driver start-up
// in it and nothing else.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXO_LEAK_CHECKED 1
#endif

#ifdef VEXO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace vexo {

class ForeignAllocations {
 public:
#ifdef VEXO_LEAK_CHECKED
  ForeignAllocations() { __lsan_disable(); }
  ~ForeignAllocations() { __lsan_enable(); }
#else
  // User-provided, so a scope holding one is not reported as an unused variable.
  ForeignAllocations() {}
  ~ForeignAllocations() {}
#endif
  ForeignAllocations(const ForeignAllocations&) = delete;
  ForeignAllocations& operator=(const ForeignAllocations&) = delete;
};

}  // namespace vexo
