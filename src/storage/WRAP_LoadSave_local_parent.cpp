#include "storage/WRAP_LoadSave_local_parent.hpp"

#include <climits>

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/catalogue.hpp"
#include "editor/o_editor_history.hpp"
#include "platform/clipboard.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<WRAP_LoadSave_local_parent> kWrapLoadSaveLocalParentKeys[] = {
    {.member = VEXO_MEMBER(my_button_text)},
    {.member = VEXO_MEMBER(my_text)},
    {.member = VEXO_MEMBER(my_obj_text)},
    {.member = VEXO_MEMBER(my_color)},
};

VEXO_TYPE(WRAP_LoadSave_local_parent, kWrapLoadSaveLocalParentKeys)
VEXO_TYPE(WRAP_Save_local)
VEXO_TYPE(WRAP_Load_local)
VEXO_TYPE(WRAP_Vexo_2_Text)
VEXO_TYPE(WRAP_Vexo_2_LocalFile)

namespace {

// The bodies an export turns into placeholders, family by family in this order.
constexpr int kExportFamilies[] = {type_number::Vexo_parent_blocking, type_number::Vexo_Solid_square,
                                   type_number::vexo_tiles_emptyparent};

// The placeholder type a body names in my_WRAP_type; null when that is no placeholder of the
// catalogue that spawns a body. The family roots name the placeholder base (103), which plays as
// nothing and is not known to a fresh room's parser: exported, its record would be skipped and
// the body lost all the same.
const TypeInfo* placeholder_type_of(const Entity& body) {
  std::int64_t number = 0;
  if (!whole_field(body, "my_WRAP_type", number) || number < INT_MIN || number > INT_MAX) return nullptr;
  const CatalogueRow* row = catalogue_row(static_cast<int>(number));
  if (!row || row->live_type < 0) return nullptr;
  const TypeInfo* type = TypeRegistry::find(row->number);
  return type && type->is_a(WRAP_platzhalter_obj_parent::static_type()) ? type : nullptr;
}

std::string file_name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void WRAP_LoadSave_local_parent::on_create() {
  // The buttons serve a desktop's pointer and file dialogs.
  if (!services().files().is_desktop_build()) {
    scene().destroy(*this);
    return;
  }
  my_button_text = "Save\r\nLevel\r\nLocal";
  my_text.clear();
  my_obj_text.clear();
  my_color = kWhite;
}

void WRAP_Load_local::on_create() { my_button_text = "Load\r\nLevel\r\nLocal"; }
// The two exports say what they do, and the file export its key, instead of the save caption.
void WRAP_Vexo_2_Text::on_create() { my_button_text = "Export\r\nto\r\nClipboard"; }
void WRAP_Vexo_2_LocalFile::on_create() { my_button_text = "Export\r\nto File\r\n(key S)"; }

void WRAP_LoadSave_local_parent::on_timer(int timer) {
  if (timer == kNoteTimer) my_note.clear(scene());
}

void WRAP_LoadSave_local_parent::on_end_draw() { draw_button_caption(*this, my_button_text, my_color); }

void WRAP_LoadSave_local_parent::note(std::string text) { my_note.show(*this, kNoteTimer, std::move(text)); }

void WRAP_LoadSave_local_parent::note_dialog_problem() {
  if (std::string problem = services().files().dialog_problem(); !problem.empty()) note(std::move(problem));
}

void WRAP_LoadSave_local_parent::save_level_file() {
  my_obj_text = script_placeholders_2_text(scene());
  const std::string level = my_obj_text;
  if (write_obj_text_to_chosen_file("saved " + pieces(count_level_records(level))))
    if (auto* keeper = scene().first<o_editor_history>()) keeper->saved(level);
}

bool WRAP_LoadSave_local_parent::write_obj_text_to_chosen_file(const std::string& what_was_saved) {
  bool written = false;
  Files& files = services().files();
  if (const auto path = files.save_dialog(kFilter, "*.txt"); path && !path->empty()) {
    // The file is replaced whole or not at all: a failed write leaves the old level in it.
    if (files.write_text(*path, my_obj_text)) {
      written = true;
      note(what_was_saved + " to " + file_name_of(*path));
    } else {
      note("could not write " + file_name_of(*path) + ", level not saved");
      services().log().line("cannot write level file " + *path);
    }
  } else {
    note_dialog_problem();
  }
  my_obj_text.clear();
  return written;
}

void WRAP_LoadSave_local_parent::load_level_file() {
  my_text.clear();
  Files& files = services().files();
  const auto path = files.open_dialog(kFilter);
  if (!path || path->empty()) {
    note_dialog_problem();
    return;
  }
  const std::string name = file_name_of(*path);
  if (!files.exists(*path)) {
    note(name + " does not exist, nothing loaded");
    return;
  }
  if (!files.read_text(*path, my_text)) {
    services().log().line("cannot read level file " + *path);
    note("could not read " + name + ", nothing loaded");
    my_text.clear();
    return;
  }
  const int records = count_level_records(my_text);
  parse_level_text();
  my_text.clear();
  note(records ? "loaded " + pieces(records) + " from " + name : name + " holds no level, nothing loaded");
}

void WRAP_LoadSave_local_parent::parse_level_text() {
  vexo::parse_level_text(*this, my_text, LevelTextPath::standard);
}

bool WRAP_LoadSave_local_parent::export_builtin_level() {
  Scene& s = scene();
  // The palette's preview is no part of the level: an editor room with a palette can export too.
  bool level_empty = true;
  s.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (!is_palette_preview(s, p.id())) level_empty = false;
  });
  if (!level_empty) {
    note("nothing exported: the level already holds pieces");
    return false;
  }
  for (int family : kExportFamilies) {
    const TypeInfo* root = TypeRegistry::find(family);
    if (!root) continue;
    s.for_each(*root, [&s](Entity& body) {
      const TypeInfo* type = placeholder_type_of(body);
      if (!type) return;
      const double depth = body.depth;
      Entity& p = s.create(*type, body.x, body.y, [depth](Entity& e) { e.depth = depth; });
      p.image_angle = body.image_angle.get();
      p.image_xscale = body.image_xscale.get();
      p.image_yscale = body.image_yscale.get();
      p.image_blend = body.image_blend;
      p.image_alpha = body.image_alpha;
    });
  }
  my_obj_text = script_placeholders_2_text(s);
  services().clipboard().set_text(my_obj_text);
  const int records = count_level_records(my_obj_text);
  note(records ? pieces(records) + " copied to the clipboard as level text"
               : "no bodies to export here: the clipboard is now empty");
  return true;
}

void WRAP_Vexo_2_LocalFile::on_key_press(int key) {
  // An S typed into a text is a letter.
  if (key == kKey && !services().input().text_focus()) export_to_file();
}

void WRAP_Vexo_2_LocalFile::export_to_file() {
  // A refused export still saves (an empty level), as it always has; the note says so.
  const bool exported = export_builtin_level();
  const int records = count_level_records(my_obj_text);
  write_obj_text_to_chosen_file(exported ? "saved " + pieces(records) : "nothing exported, an empty level saved");
}

}  // namespace vexo
