#pragma once
// Record types that exist only in the tests: a small placeholder-like family with the short
// image keys, a caption and a flag, a type that lists keys twice, one that lists keys no level
// knows, and one that is not in the initial registry.
#include <string>

#include "core/WRAP_parent.hpp"

namespace vexo::test {

// Keys x, y, ia, al, ib, xs, ys, mid: the shape of a placeholder record.
class test_rec_base : public WRAP_parent {
  VEXO_ENTITY(test_rec_base, WRAP_parent)
 public:
  int my_id = 0;
};

// Adds "txt" (a caption, long form "my_text") and "flag"; counts the sets of "txt".
class test_rec_hint : public test_rec_base {
  VEXO_ENTITY(test_rec_hint, test_rec_base)
 public:
  std::string my_text = "default caption";
  bool my_flag = false;
  int my_text_sets = 0;
};

// Lists the hint's two keys a second time and has no handler of its own.
class test_rec_text : public test_rec_hint {
  VEXO_ENTITY(test_rec_text, test_rec_hint)
};

// Lists root keys, "id", "mid" (handled by test_rec_base, nearer the root) and "ghost" (known
// by no level); knows "image_angle", "mid" and "secret" itself but does not list "secret".
class test_rec_chain : public test_rec_base {
  VEXO_ENTITY(test_rec_chain, test_rec_base)
 public:
  bool my_saw_angle = false;
  bool my_saw_mid = false;
  bool my_saw_secret = false;
};

// Starts its key list anew with "x", then its own count: one row that is a field of dumps and
// room files, a key of level text and a member that copies carry.
class test_rec_anew : public test_rec_hint {
  VEXO_ENTITY(test_rec_anew, test_rec_hint)
 public:
  int my_count = 4;
};

// Directly under the root, never in the initial registry.
class test_rec_late : public root_parent {
  VEXO_ENTITY(test_rec_late, root_parent)
};

// Adds the test types' names to the scene's registry (after the initial fill).
void register_test_records(Scene& scene);

}  // namespace vexo::test
