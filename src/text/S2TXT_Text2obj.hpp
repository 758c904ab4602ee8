#pragma once
#include <string>

#include "platform/colour.hpp"
#include "text/text_tool.hpp"

namespace vexo {

// Builds entities from the linked field's stored text, at the tool's position and depth.
class S2TXT_Text2obj : public root_parent {
  VEXO_ENTITY(S2TXT_Text2obj, root_parent)
 public:
  std::string my_text = "Text\r\n2 obj";  // caption
  int my_color = kWhite;
  EntityId my_link2TextEdit = kNoone;

  void on_create();
  void on_left_press() override;
  void on_end_draw() override;
};

}  // namespace vexo
