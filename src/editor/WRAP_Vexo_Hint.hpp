#pragma once
// Hint and text placeholders: captions a level carries. In play each becomes a live label that
// shows its caption by its show flags. They keep the id they are given (no allocate_id), draw
// their caption themselves and cycle their show mode on a right click instead of making tools.
#include <string>
#include <string_view>

#include "core/type_numbers.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "platform/colour.hpp"

namespace vexo {

class WRAP_Vexo_Hint : public WRAP_platzhalter_obj_parent {
  VEXO_ENTITY(WRAP_Vexo_Hint, WRAP_platzhalter_obj_parent)
 public:
  static constexpr int kGreen = 32768;

  WRAP_Vexo_Hint();

  int my_type = type_number::WRAP_Vexo_Hint;  // or WRAP_Vexo_Text
  int my_text_color = kWhite;
  bool my_showif_permanent = true;
  bool my_showif_clicked = true;
  bool my_showif_never = false;
  bool my_showif_mouseover = true;
  double my_font_size = 16;
  // Its caption is being typed: a click on a placed label starts it, Escape or a click elsewhere
  // ends it. Meanwhile the label has the keyboard (typed characters, Backspace, Enter).
  bool my_typing = false;
  // While typing starts, the whole caption is selected: the first character typed replaces it,
  // Backspace clears it, Enter keeps it and opens a new line.
  bool my_caption_selected = false;

  void on_begin_step() override;
  void on_left_press() override;
  void on_left_release() override;
  void on_global_left_release() override;
  void on_middle_release() override;
  void on_left_held() override;
  void on_right_release() override;
  void on_key_press(int key) override;
  void on_key_release(int key) override;
  void on_record_timer(int timer) override;
  void on_end_draw() override;
  void spawn_live_body() override;

  bool is_text() const { return my_type == type_number::WRAP_Vexo_Text; }


 private:
  bool pointer_over() const;
  bool fits_typed(std::string_view more) const;
  void type_character();
  void draw_typing_caret(const char* font);
  // A hint lying on a text placeholder hides itself and turns the text green.
  void hide_on_nearby_text();
};

class WRAP_Vexo_Text : public WRAP_Vexo_Hint {
  VEXO_ENTITY(WRAP_Vexo_Text, WRAP_Vexo_Hint)
 public:
  WRAP_Vexo_Text();
};

// The font a hint's size selects: in the editor only 0 and 12 differ from "font0"; in play 20
// and 24 select the larger faces too.
const char* hint_font(double font_size, bool in_play);

}  // namespace vexo
