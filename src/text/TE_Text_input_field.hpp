#pragma once
// A multi-line text field over an image. It holds a stored text (normally level text) and shows
// its first lines as a fixed number of display lines, which a click activates for typing.
//
// Display lines and stored text are kept together: every edit of a display line is written back
// into the stored text at once, so what the text tools read (and what goes to the clipboard) is
// what the field shows. Only the lines the field shows are split, drawn and rewritten; the rest
// of a long text is carried along untouched.
//
// Columns count characters (code points), never bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/root_parent.hpp"

namespace vexo {

class TE_Text_input_field : public root_parent {
  VEXO_ENTITY(TE_Text_input_field, root_parent)
 public:
  static constexpr std::string_view kDefaultText =
      "S2TXT_object_type=EDIT_test\r\nx=600\r\ny=400\r\nimage_xscale=2\r\nimage_yscale=0.5\r\n";
  static constexpr const char* kFont = "Impact12";
  // However tall a field is scaled (level text can say anything), it shows no more lines.
  static constexpr int kMaxDisplayLines = 1024;

  std::string my_text;                     // the stored text; lines end with CR LF
  std::vector<std::string> my_text_lines;  // the display lines, index 0 at the top
  int my_display_lines_max = 0;            // the count of display lines
  double my_x = 0, my_y = 0;               // top-left corner of the text area
  int my_cursor_x = 0;                     // caret column; may exceed the caret line's length
  int my_cursor_y = 0;                     // caret line
  bool my_active = false;                  // takes keyboard input
  double my_line_height = 0;               // height of "ABC!" in the field's font
  // The tint is the image's blend colour.

  void on_create();
  void on_begin_step() override;
  void on_global_left_release() override;
  void on_key_press(int key) override;
  void on_key_release(int key) override;
  void on_end_draw() override;

  // Rebuilds every display line from the stored text; the caret stays where it is.
  void split_text_lines();
  // Replaces the stored text and splits it.
  void set_text(std::string text);

  // Length of a display line in characters (0 for a line the field does not have).
  int line_length(int line) const;
  // The caret to the character boundary nearest the point: on the display line under it, at the
  // column whose insertion point is closest to it.
  void place_caret_at(double px, double py);


 private:
  // The text area follows the image: corner and count are worked out again whenever the
  // position, scale or image differ from those they were last worked out from.
  void fit_text_area();
  void store_display_lines();

  struct Geometry {
    double x = 0, y = 0, xscale = 0, yscale = 0;
    int sprite = -1;
    bool operator==(const Geometry&) const = default;
  };
  void work_out_text_area(const Geometry& now);

  void type_character();
  void caret_down();
  void caret_up();
  void caret_left();
  void caret_right();
  void delete_before_caret();
  void backspace();

  Geometry area_from_;
  // Where the shown lines end in my_text (the hidden rest starts there), how many lines of
  // my_text they are, and whether the last of them ends with CR LF.
  std::size_t shown_end_ = 0;
  int shown_lines_ = 0;
  bool shown_closed_ = true;
};

}  // namespace vexo
