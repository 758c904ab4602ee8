#include "editor/o_editor_history.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/placeholder_ids.hpp"
#include "editor/WRAP_Test_StartStop.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/readable_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_editor_history> kOEditorHistoryKeys[] = {
    {.member = VEXO_MEMBER(my_note)},
    {.member = VEXO_MEMBER(my_offer_open)},
};

VEXO_TYPE(o_editor_history, kOEditorHistoryKeys)
VEXO_TYPE(o_editor_undo_button)
VEXO_TYPE(o_editor_redo_button)
VEXO_TYPE(o_editor_restore_button)

namespace {

constexpr std::string_view kTypeLine = "S2TXT_object_type=";

// Frames after a restore or the return from play before the level text is taken as it stands:
// the ids settle one frame after creation and loaded links bind their ends at their drawing.
constexpr std::int64_t kSettleFrames = 2;

// The restore prompt, in the middle of the level area.
constexpr double kPromptX = 505, kPromptY = 200;
constexpr const char* kPromptText =
    "The editor was closed with changes that were not saved.\r\nRestore the autosaved level?";

}  // namespace

// ---- the steps

EditorHistory::Step EditorHistory::split(std::string_view text) const {
  std::unordered_map<std::string_view, Record> known;
  known.reserve(current_.size());
  for (const Record& r : current_) known.emplace(*r, r);
  Step step;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = text.find(kTypeLine, start + 1);
    while (next != std::string_view::npos && text[next - 1] != '\n') next = text.find(kTypeLine, next + 1);
    if (next == std::string_view::npos) next = text.size();
    const std::string_view record = text.substr(start, next - start);
    auto it = known.find(record);
    step.push_back(it != known.end() ? it->second : std::make_shared<const std::string>(record));
    start = next;
  }
  return step;
}

std::string EditorHistory::join(const Step& step) {
  std::size_t size = 0;
  for (const Record& r : step) size += r->size();
  std::string text;
  text.reserve(size);
  for (const Record& r : step) text += *r;
  return text;
}

bool EditorHistory::same(const Step& step, std::string_view text) {
  std::size_t at = 0;
  for (const Record& r : step) {
    if (text.compare(at, r->size(), *r) != 0) return false;
    at += r->size();
  }
  return at == text.size();
}

void EditorHistory::reset(std::string_view text) {
  current_.clear();
  current_ = split(text);
  undo_.clear();
  redo_.clear();
}

bool EditorHistory::record(std::string_view text) {
  if (same(current_, text)) return false;
  Step step = split(text);
  undo_.push_back(std::move(current_));
  if (undo_.size() > kDepth) undo_.pop_front();
  current_ = std::move(step);
  redo_.clear();
  return true;
}

void EditorHistory::settle(std::string_view text) {
  if (!same(current_, text)) current_ = split(text);
}

std::string EditorHistory::undo() {
  if (undo_.empty()) return {};
  redo_.push_back(std::move(current_));
  current_ = std::move(undo_.back());
  undo_.pop_back();
  return join(current_);
}

std::string EditorHistory::redo() {
  if (redo_.empty()) return {};
  undo_.push_back(std::move(current_));
  current_ = std::move(redo_.back());
  redo_.pop_back();
  return join(current_);
}

std::size_t EditorHistory::bytes() const {
  std::unordered_map<const std::string*, std::size_t> records;
  std::size_t total = 0;
  auto count = [&](const Step& step) {
    total += step.capacity() * sizeof(Record);
    for (const Record& r : step) records.emplace(r.get(), r->capacity() + sizeof(std::string));
  };
  count(current_);
  for (const Step& s : undo_) count(s);
  for (const Step& s : redo_) count(s);
  for (const auto& [record, size] : records) total += size;
  return total;
}

std::string editor_history_text(Scene& scene) { return script_placeholders_2_text(scene); }

// ---- the autosave file

namespace {
constexpr std::string_view kAutosaveUnsaved = "vexo editor autosave: not saved\n";
constexpr std::string_view kAutosaveSaved = "vexo editor autosave: saved\n";
}  // namespace

std::string autosave_text(std::string_view level, bool saved) {
  std::string out(saved ? kAutosaveSaved : kAutosaveUnsaved);
  out += level;
  return out;
}

bool read_autosave(std::string_view file, std::string& level, bool& saved) {
  for (std::string_view head : {kAutosaveUnsaved, kAutosaveSaved})
    if (file.substr(0, head.size()) == head) {
      level = file.substr(head.size());
      saved = head == kAutosaveSaved;
      return true;
    }
  // A damaged first line: the level lines after it are still the player's work, offered back
  // as never saved. The parser skips whatever else is damaged.
  const std::size_t record = file.find("S2TXT_object_type");
  if (record == std::string_view::npos) return false;
  const std::size_t line = file.rfind('\n', record);
  level = file.substr(line == std::string_view::npos ? 0 : line + 1);
  saved = false;
  return true;
}

bool autosave_intact(std::string_view file) {
  std::string level;
  bool saved = false;
  if (file.substr(0, kAutosaveUnsaved.size()) != kAutosaveUnsaved &&
      file.substr(0, kAutosaveSaved.size()) != kAutosaveSaved)
    return false;
  read_autosave(file, level, saved);
  // The writer ends every line: one without its end was cut off.
  return level.empty() || level.ends_with("\r\n");
}

void flush_editor_autosave(Scene& scene) {
  if (auto* keeper = scene.first<o_editor_history>()) keeper->flush_autosave();
}

// ---- the keeper

void o_editor_history::on_room_start() {
  Scene& s = scene();
  history.reset(editor_history_text(s));
  my_saved_text = history.current();
  my_was_editing = editing();
  my_settle_frame = -1;
  my_autosave_frame = -1;
  // An autosave of a level never saved explicitly is offered back; anything else is no news.
  std::string file, level;
  bool saved = true;
  Files& files = services().files();
  const std::string path = autosave_path();
  if (!files.exists(path) || !files.read_text(path, file)) return;
  if (!autosave_intact(file)) {
    const bool copied = keep_damaged_copy(files, path, file);
    services().log().problem("the editor autosave " + path + " is damaged" +
                             (copied ? "; the damaged file is kept as " + path + ".bad" : ""));
  }
  if (!read_autosave(file, level, saved)) {
    services().log().line("ignoring " + path + ": not an editor autosave");
    return;
  }
  if (saved || level == history.current()) return;
  my_offer = std::move(level);
  my_offer_open = true;
  for (int restore : {1, 0}) {
    auto& button = s.create<o_editor_restore_button>(kPromptX + (restore ? -90 : 90), kPromptY + 50);
    button.my_restore = restore;
    button.depth = -10000;
  }
  // Until it is answered nothing of the level takes input: an edit made meanwhile could neither
  // be autosaved (the file holds what is offered) nor survive "Restore it". The room keys (the
  // pause menu, the room steps) and a menu opened over it still answer; no piece does, not even
  // one the store's level brings meanwhile.
  s.ask_modal(*this, [](const Entity& e, bool made_since) {
    return e.is_a<o_editor_restore_button>() || e.is_a<Vexo_Solved_Test>() || (made_since && !e.is_a<root_parent>());
  });
}

void o_editor_history::on_room_end() { flush_autosave(); }

std::string o_editor_history::autosave_path() { return services().files().file_area() + kAutosaveName; }

bool o_editor_history::editing() {
  const auto* button = scene().first<WRAP_Test_StartStop>();
  return !button || button->editing();
}

void o_editor_history::on_begin_step() {
  if (my_offer_open) return;  // no undo behind the prompt either
  const Input& in = services().input();
  for (int dev = 0; dev < kPointerDevices && !my_look_pending; ++dev)
    for (Button b : {Button::left, Button::right, Button::middle})
      if (in.released(dev, b)) my_look_pending = true;
  if (!in.keys_released().empty()) my_look_pending = true;

  const bool ctrl = in.key_held(key::lctrl) || in.key_held(key::rctrl);
  if (!ctrl) return;
  const bool shift = in.key_held(key::lshift) || in.key_held(key::rshift);
  if (in.key_pressed('z') && !shift) undo();
  else if (in.key_pressed('y') || (in.key_pressed('z') && shift)) redo();
}

void o_editor_history::on_end_step() {
  Scene& s = scene();
  if (my_note_frames > 0) --my_note_frames;
  if (my_autosave_frame >= 0 && s.frame() >= my_autosave_frame && !my_offer_open) write_autosave();
  if (!my_awaited_loads.empty() && s.frame() - my_awaited_since > kAwaitSeconds * s.room_speed())
    my_awaited_loads.clear();  // a store that never answers holds no step back
  if (!editing()) {
    my_was_editing = false;
    return;
  }
  if (!my_was_editing) {
    // Back from play: the level is as it was, and that is no step.
    my_was_editing = true;
    my_settle_frame = s.frame() + kSettleFrames;
  }
  if (my_settle_frame >= 0) {
    if (s.frame() < my_settle_frame) return;
    const std::string text = editor_history_text(s);
    if (my_settle_is_step ? history.record(text) : history.current() != text) edited();
    history.settle(text);
    my_settle_frame = -1;
    my_settle_is_step = false;
    my_look_pending = false;
    return;
  }
  const Input& in = services().input();
  for (int dev = 0; dev < kPointerDevices; ++dev)
    if (in.any_held(dev)) return;  // an edit in progress; its release brings the look
  if (my_look_pending || s.frame() % kLookFrames == 0) look();
}

void o_editor_history::look() {
  if (!my_awaited_loads.empty()) {
    my_look_pending = true;
    return;
  }
  // Pieces made this frame (a load, a copy) take their ids a frame later, moving past the ones
  // they clash with, and loaded links bind their ends at their drawing; a step taken before that
  // would restore the clash or lose the ends. A clash that outlasts a few looks is the level's own.
  if (!level_settled() && ++my_unsettled_looks < kUnsettledLooks) {
    my_look_pending = true;
    return;
  }
  my_unsettled_looks = 0;
  my_look_pending = false;
  if (history.record(editor_history_text(scene()))) edited();
  if (my_next_is_saved) {
    my_saved_text = history.current();
    my_next_is_saved = false;
  }
}

void o_editor_history::await_store_level(int request) {
  my_awaited_loads.push_back(request);
  my_awaited_since = scene().frame();
}

void o_editor_history::store_replied(int request, bool brought_level) {
  const auto it = std::find(my_awaited_loads.begin(), my_awaited_loads.end(), request);
  if (it != my_awaited_loads.end()) my_awaited_loads.erase(it);
  if (brought_level) my_next_is_saved = true;
  my_look_pending = true;
}

bool o_editor_history::level_settled() {
  Scene& s = scene();
  std::vector<int>& ids = settled_ids_;
  ids.clear();
  s.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) { ids.push_back(p.my_id); });
  std::sort(ids.begin(), ids.end());
  bool settled = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  // A loaded link names its ends by id and binds them at its next drawing; until then it writes
  // "0" for them. The census is taken only for a link with an end still to bind.
  PlaceholderIds* holders = nullptr;
  s.for_each<WRAP_link>([&](WRAP_link& link) {
    for (const std::string* search : {&link.my_link1_search4id, &link.my_link2_search4id}) {
      if (*search == "0") continue;
      if (!holders) holders = &PlaceholderIds::of(s);
      if (holders->holder_of(*search) != kNoone) settled = false;
    }
  });
  return settled;
}

void o_editor_history::edited() { my_autosave_frame = scene().frame() + kAutosaveSeconds * scene().room_speed(); }

bool o_editor_history::undo() {
  if (!editing()) {
    note("Edit first: no undo during play");
    return false;
  }
  if (!my_awaited_loads.empty()) {
    note("Wait for the level from the store");
    return false;
  }
  look();  // an edit not yet seen is the step undo takes back
  if (!history.can_undo()) {
    note("Nothing to undo");
    return false;
  }
  restore(history.undo());
  edited();
  return true;
}

bool o_editor_history::redo() {
  if (!editing()) {
    note("Edit first: no redo during play");
    return false;
  }
  if (!my_awaited_loads.empty()) {
    note("Wait for the level from the store");
    return false;
  }
  look();
  if (!history.can_redo()) {
    note("Nothing to redo");
    return false;
  }
  restore(history.redo());
  edited();
  return true;
}

void o_editor_history::restore(const std::string& text) {
  Scene& s = scene();
  std::vector<EntityId> pieces;
  s.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (!is_palette_preview(s, p.id())) pieces.push_back(p.id());
  });
  destroy_entities(s, pieces);
  if (auto* solved = s.first<Vexo_Solved_Test>())
    parse_level_text(*solved, text, LevelTextPath::standard);
  else
    parse_level_text(*this, text, LevelTextPath::standard);
  // The palette's preview may hold an id a restored piece had (it took the lowest free one when
  // it was made): it gives way when the pieces take their ids (allocate_id), so each keeps its own.
  my_settle_frame = s.frame() + kSettleFrames;
}

void o_editor_history::flush_autosave() {
  if (my_offer_open) return;  // the offered autosave stays until the user answers
  // An edit that ended this very frame has had no look yet; one during play is no edit.
  if (editing() && my_settle_frame < 0) look();
  if (my_autosave_frame >= 0) write_autosave();
}

bool o_editor_history::write_autosave() {
  const std::string level = history.current();
  const std::string path = autosave_path();
  // The platform writes a new file and renames it over the old one: a failed write or a crash
  // leaves the previous autosave whole.
  Files& files = services().files();
  if (!files.write_text(path, autosave_text(level, level == my_saved_text))) {
    // Said once until a write goes through again, not at every retry.
    if (!my_autosave_failed) {
      const std::string why = files.write_problem(path);
      services().log().problem("cannot write the editor autosave " + path + (why.empty() ? "" : ": " + why));
      note("The autosave cannot be written" + (why.empty() ? std::string() : ": " + why));
    }
    my_autosave_failed = true;
    my_autosave_frame = scene().frame() + kAutosaveSeconds * scene().room_speed();
    return false;
  }
  my_autosave_failed = false;
  my_autosave_frame = -1;
  return true;
}

void o_editor_history::saved(std::string_view text) {
  my_saved_text = text;
  if (!my_offer_open && text == history.current()) write_autosave();
}

void o_editor_history::restore_autosave() {
  if (!my_offer_open) return;
  const std::string level = std::move(my_offer);
  close_offer();
  if (!editing()) scene().first<WRAP_Test_StartStop>()->edit();
  restore(level);
  my_settle_is_step = true;  // undo takes the restore back
}

void o_editor_history::discard_autosave() {
  if (!my_offer_open) return;
  close_offer();
  // The file now holds the level as it stands: nothing left to offer, unless edited meanwhile.
  look();
  write_autosave();
}

void o_editor_history::close_offer() {
  my_offer_open = false;
  my_offer.clear();
  Scene& s = scene();
  s.end_modal(*this);
  s.for_each<o_editor_restore_button>([&s](o_editor_restore_button& b) { s.destroy(b); });
}

void o_editor_history::note(std::string text) {
  my_note = std::move(text);
  my_note_frames = kNoteFrames;
}

bool o_editor_history::prompt_shown() {
  // A pause menu opened over the prompt stands in front of it until it closes.
  return my_offer_open && !scene().exists<MENU_mainbutton>();
}

void o_editor_history::on_draw() {
  Renderer& r = services().renderer();
  if (my_note_frames > 0)
    r.draw_text({.text = my_note, .font = "Impact12", .x = x, .y = y, .colour = kWhite, .halign = HAlign::center,
                 .valign = VAlign::middle});
}

void o_editor_history::on_end_draw() {
  // The prompt is drawn after everything behind it, captions too, over the room dimmed as
  // nothing there answers; on a panel of its own, its white letters with a dark rim.
  if (prompt_shown()) {
    Renderer& r = services().renderer();
    draw_dimmed_room(r, scene().room_width(), scene().room_height(), 0.35);
    r.draw_rectangle({.x1 = kPromptX - 250, .y1 = kPromptY - 40, .x2 = kPromptX + 250, .y2 = kPromptY + 85,
                      .colour = 0x2a2018, .alpha = 0.92});
    r.draw_rectangle({.x1 = kPromptX - 250, .y1 = kPromptY - 40, .x2 = kPromptX + 250, .y2 = kPromptY + 85,
                      .colour = 0x8a7a6a, .outline = true});
    draw_readable_text(r, {.text = kPromptText, .font = "Impact12", .x = kPromptX, .y = kPromptY, .colour = kWhite,
                           .halign = HAlign::center, .valign = VAlign::middle});
  }
}

// ---- the buttons

void o_editor_undo_button::on_left_release() {
  auto* keeper = scene().first<o_editor_history>();
  if (!keeper) return;
  if (my_redo)
    keeper->redo();
  else
    keeper->undo();
}

void o_editor_undo_button::on_end_draw() {
  services().renderer().draw_text({.text = my_redo ? "redo" : "undo", .font = "Impact12", .x = x,
                                   .y = y + display_height() / 2 + 2, .colour = kWhite, .halign = HAlign::center,
                                   .valign = VAlign::top});
}

void o_editor_restore_button::on_left_release() {
  auto* keeper = scene().first<o_editor_history>();
  if (!keeper || !keeper->prompt_shown()) return;
  if (my_restore)
    keeper->restore_autosave();
  else
    keeper->discard_autosave();
}

void o_editor_restore_button::on_end_draw() {
  // Drawn with the prompt, after it: in the drawing pass it would lie under the prompt's panel.
  auto* keeper = scene().first<o_editor_history>();
  if (!keeper || !keeper->prompt_shown()) return;
  draw_self();
  services().renderer().draw_text({.text = my_restore ? "Restore it" : "Discard it", .font = "Impact12", .x = x,
                                   .y = y, .colour = kWhite, .halign = HAlign::center, .valign = VAlign::middle});
}

}  // namespace vexo
