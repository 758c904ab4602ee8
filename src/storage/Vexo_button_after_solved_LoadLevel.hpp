#pragma once
// The after-solved button of a play room: once the level is solved it offers the next user level,
// "00.txt" from the program's data folder when that file is there, else the level of that name
// from the after-solved store.
#include <string>
#include <string_view>

#include "core/root_parent.hpp"

namespace vexo {

class Vexo_button_after_solved_LoadLevel : public root_parent {
  VEXO_ENTITY(Vexo_button_after_solved_LoadLevel, root_parent)
 public:
  std::string my_text = "Goto Level 00";
  std::string my_level = "00.txt";

  void on_draw() override;
  void on_end_draw() override;
  void on_left_release() override;

  // Solved: a solved-test entity exists and its countdown is over.
  bool level_solved() const;
};

// A name that stays inside the folder it is looked up in: not empty, no folder separators, not
// "." or "..", no NUL.
bool plain_file_name(std::string_view name);

}  // namespace vexo
