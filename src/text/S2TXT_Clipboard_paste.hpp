#pragma once
#include <string>

#include "platform/colour.hpp"
#include "text/text_tool.hpp"

namespace vexo {

// Puts the clipboard's text into the linked field. A click (press and release on the tool) acts;
// a press that leaves the tool drags it instead, and dropping it on a field links it there.
class S2TXT_Clipboard_paste : public root_parent {
  VEXO_ENTITY(S2TXT_Clipboard_paste, root_parent)
 public:
  enum Drag { idle = 0, pressed = 1, dragging = 2 };

  std::string my_text = "Clipboard\r\nPaste";
  int my_color = kWhite;
  EntityId my_link2TextEdit = kNoone;
  int my_follow_mouse = idle;

  void on_create();
  void on_left_press() override;
  void on_mouse_leave() override;
  void on_left_release() override;
  void on_end_draw() override;
  virtual void click_action();
};

// Puts the linked field's stored text on the clipboard.
class S2TXT_Clipboard_copy : public S2TXT_Clipboard_paste {
  VEXO_ENTITY(S2TXT_Clipboard_copy, S2TXT_Clipboard_paste)
 public:
  S2TXT_Clipboard_copy() { my_text = "Clipboard\r\nCopy"; }
  void click_action() override;
};

}  // namespace vexo
