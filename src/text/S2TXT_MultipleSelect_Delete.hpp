/*
 * Holds a caption, a colour and a flag; a left press destroys the marker's unfiltered list, so
 * selected entities that are not record entities go too.
 */
#pragma once
#include <string>

#include "platform/colour.hpp"
#include "text/text_tool.hpp"

namespace vexo {

// Destroys every selected entity.
class S2TXT_MultipleSelect_Delete : public root_parent {
  VEXO_ENTITY(S2TXT_MultipleSelect_Delete, root_parent)
 public:
  std::string my_text = "Delete\r\nSelection";
  int my_color = kWhite;
  bool my_uses_marker = false;

  void on_create();
  void on_left_press() override;
  void on_end_draw() override;
};

}  // namespace vexo
