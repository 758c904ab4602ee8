#pragma once
// The text tools: buttons that move level text between the scene, the text field and the
// clipboard. Each shows a caption and a line to its partner (the linked field, or the selection
// marker). At creation a tool links to the first text field that exists; the tools that act on
// the selection use the room's first marker if one existed when they were made.
#include <string>

#include "core/root_parent.hpp"
#include "platform/colour.hpp"

namespace vexo {

class TE_Text_input_field;
class S2TXT_MultipleSelect;

// Builds entities from the linked field's stored text, at the tool's position and depth.
class S2TXT_Text2obj : public root_parent {
  VEXO_ENTITY(S2TXT_Text2obj, root_parent)
 public:
  std::string my_text;  // caption
  int my_color = kWhite;
  EntityId my_link2TextEdit = kNoone;

  void on_create();
  void on_left_press() override;
  void on_end_draw() override;
  static void fields(FieldList<S2TXT_Text2obj>& f);
};

// Writes the records of the selected record entities into the linked field, tinting it.
class S2TXT_obj2Text : public root_parent {
  VEXO_ENTITY(S2TXT_obj2Text, root_parent)
 public:
  // Red, white, blue, magenta, navy.
  static constexpr int kTints[] = {255, kWhite, 16711680, 16711935, 8388608};

  std::string my_text;
  int my_color = kWhite;
  EntityId my_link2TextEdit = kNoone;
  bool my_uses_marker = false;

  void on_create();
  void on_left_press() override;
  void on_end_draw() override;
  static void fields(FieldList<S2TXT_obj2Text>& f);
};

// Destroys every selected entity.
class S2TXT_MultipleSelect_Delete : public root_parent {
  VEXO_ENTITY(S2TXT_MultipleSelect_Delete, root_parent)
 public:
  std::string my_text;
  int my_color = kWhite;
  bool my_uses_marker = false;

  void on_create();
  void on_left_press() override;
  void on_end_draw() override;
  static void fields(FieldList<S2TXT_MultipleSelect_Delete>& f);
};

// Puts the clipboard's text into the linked field. A click (press and release on the tool) acts;
// a press that leaves the tool drags it instead, and dropping it on a field links it there.
class S2TXT_Clipboard_paste : public root_parent {
  VEXO_ENTITY(S2TXT_Clipboard_paste, root_parent)
 public:
  enum Drag { idle = 0, pressed = 1, dragging = 2 };

  std::string my_text;
  int my_color = kWhite;
  EntityId my_link2TextEdit = kNoone;
  int my_follow_mouse = idle;

  void on_create();
  void on_left_press() override;
  void on_mouse_leave() override;
  void on_left_release() override;
  void on_end_draw() override;
  virtual void click_action();
  static void fields(FieldList<S2TXT_Clipboard_paste>& f);
};

// Puts the linked field's stored text on the clipboard.
class S2TXT_Clipboard_copy : public S2TXT_Clipboard_paste {
  VEXO_ENTITY(S2TXT_Clipboard_copy, S2TXT_Clipboard_paste)
 public:
  void on_create();
  void click_action() override;
};

}  // namespace vexo
