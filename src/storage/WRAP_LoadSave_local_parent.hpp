#pragma once
// The local-file buttons of desktop builds: save the editor's level to a file, load a file into
// it, and turn a built-in level's bodies into placeholders whose level text goes to the clipboard
// (and, for WRAP_Vexo_2_LocalFile, into a file too). On other builds they remove themselves.
#include <string>

#include "platform/colour.hpp"
#include "runtime/entity.hpp"
#include "storage/button_text.hpp"

namespace vexo {

class WRAP_LoadSave_local_parent : public Entity {
  VEXO_ENTITY(WRAP_LoadSave_local_parent, Entity)
 public:
  static constexpr const char* kFilter = "Vexo Level|*.txt";
  static constexpr int kNoteTimer = 0;

  std::string my_button_text = "Save\r\nLevel\r\nLocal";
  std::string my_text;      // a file being loaded
  std::string my_obj_text;  // the level text being saved or exported
  int my_color = kWhite;
  ButtonNote my_note;       // what became of the last save, load or export

  void on_create();
  void on_timer(int timer) override;
  void on_end_draw() override;

  // The editor's level text into a file chosen in a save dialog.
  void save_level_file();
  // A file chosen in an open dialog, parsed into the scene beside what is there.
  void load_level_file();
  // my_text parsed at the button's position and depth.
  void parse_level_text();
  // Unless placeholders exist: a placeholder over every body of the room, and their level text
  // into my_obj_text and onto the clipboard. False when refused.
  bool export_builtin_level();


 protected:
  // The save dialog, my_obj_text into the chosen file, my_obj_text emptied. True when written;
  // the note then says `what_was_saved` and the file's name.
  bool write_obj_text_to_chosen_file(const std::string& what_was_saved);
  void note(std::string text);
  // The note for a dialog that gave no path, unless the user cancelled it.
  void note_dialog_problem();
};

class WRAP_Save_local : public WRAP_LoadSave_local_parent {
  VEXO_ENTITY(WRAP_Save_local, WRAP_LoadSave_local_parent)
 public:
  void on_left_release() override { save_level_file(); }
};

class WRAP_Load_local : public WRAP_LoadSave_local_parent {
  VEXO_ENTITY(WRAP_Load_local, WRAP_LoadSave_local_parent)
 public:
  void on_create();
  void on_left_release() override { load_level_file(); }
};

class WRAP_Vexo_2_Text : public WRAP_LoadSave_local_parent {
  VEXO_ENTITY(WRAP_Vexo_2_Text, WRAP_LoadSave_local_parent)
 public:
  void on_create();
  void on_left_release() override { export_builtin_level(); }
};

// Also on a press of S: one export and one dialog per press, however long S is held.
class WRAP_Vexo_2_LocalFile : public WRAP_LoadSave_local_parent {
  VEXO_ENTITY(WRAP_Vexo_2_LocalFile, WRAP_LoadSave_local_parent)
 public:
  static constexpr int kKey = 's';
  void on_create();
  void on_left_release() override { export_to_file(); }
  void on_key_press(int key) override;
  void export_to_file();
};

}  // namespace vexo
