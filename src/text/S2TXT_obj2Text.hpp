#pragma once
#include <string>

#include "platform/colour.hpp"
#include "text/text_tool.hpp"

namespace vexo {

// Writes the records of the selected record entities into the linked field, tinting it.
class S2TXT_obj2Text : public root_parent {
  VEXO_ENTITY(S2TXT_obj2Text, root_parent)
 public:
  // Red, white, blue, magenta, navy.
  static constexpr int kTints[] = {255, kWhite, 16711680, 16711935, 8388608};

  std::string my_text = "change\r\n2 Text";
  int my_color = kWhite;
  EntityId my_link2TextEdit = kNoone;
  bool my_uses_marker = false;

  void on_create();
  void on_left_press() override;
  void on_end_draw() override;
};

}  // namespace vexo
