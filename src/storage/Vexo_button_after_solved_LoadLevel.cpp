/*
 * Draws a button that shows only once the room's solved test has counted down to zero, and on
 * release loads the level named in my_level. The release tries the data folder first and parses
 * the file into the solved test; a name that is not plain, or has no file, goes to the store as a
 * request instead. Either way the button then removes itself and the button_nextlevel entities.
 */
#include "storage/Vexo_button_after_solved_LoadLevel.hpp"

#include "core/type_numbers.hpp"
#include "editor/play_start.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/readable_text.hpp"
#include "runtime/scene.hpp"
#include "storage/store_client.hpp"

namespace vexo {

// Its keys stay off its records (no tags): a level text from a store never names the file it loads.
constexpr Key<Vexo_button_after_solved_LoadLevel> kAfterSolvedKeys[] = {
    {.member = VEXO_MEMBER(my_text), .key = "my_text"},
    {.member = VEXO_MEMBER(my_level), .key = "lvl"},
};

VEXO_RECORD_TYPE(Vexo_button_after_solved_LoadLevel, kAfterSolvedKeys)

bool plain_file_name(std::string_view name) {
  // The length 3 is given because the set ends in a NUL, which a plain C string would drop.
  // "00.txt" passes, "a/00.txt" does not.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool Vexo_button_after_solved_LoadLevel::level_solved() const {
  const auto* solved = scene().first<Vexo_Solved_Test>();
  return solved && solved->my_time == 0;
}

void Vexo_button_after_solved_LoadLevel::on_draw() {
  // Hidden until solved, though a release over it works at any time.
  if (level_solved()) draw_self();
}

void Vexo_button_after_solved_LoadLevel::on_end_draw() {
  if (!level_solved()) return;
  draw_shadowed_text(services().renderer(), {.text = my_text, .font = "Impact12", .x = x, .y = y, .colour = kWhite},
                     1, 1);
  // A negative number means there is no such sprite, and the button keeps the one it has.
  if (const int inv = services().sprites().number("spr_button_inv"); inv >= 0) sprite_index = inv;
}

void Vexo_button_after_solved_LoadLevel::on_left_release() {
  Scene& s = scene();
  Files& files = services().files();
  const std::string path = files.file_area() + my_level;
  // The name is checked before the disk is asked about the path. A file that exists but cannot be
  // read is only logged; the store is not tried in its place.
  if (plain_file_name(my_level) && files.exists(path)) {
    std::string text;
    if (!files.read_text(path, text))
      services().log().line("cannot read level file " + path);
    else if (auto* solved = s.first<Vexo_Solved_Test>())
      solved_test_parse_level_text(*solved, std::move(text));
  } else {
    send_store_request(s, load_level_request(store_settings(), my_level));
  }
  s.for_each<button_nextlevel>([&s](button_nextlevel& b) { s.destroy(b); });
  s.destroy(*this);
}

}  // namespace vexo
