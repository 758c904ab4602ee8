/*
 * Loads and saves editor levels in numbered store slots and keeps a note at each button about how
 * its request went. A request's number is remembered when it is sent, and the later reply is
 * matched by that number. The save and load buttons take their slot from the slot button through
 * current_store_slot. A save can take two round trips: the level first, then, once the store has
 * named a revision, the play-test solution for that same text. The history keeper hears of loads
 * started by a release and of saves that went through.
 */
#include "storage/WRAP_button_LevelNo.hpp"

#include "core/type_numbers.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/o_editor_history.hpp"
#include "protocol/store_protocol.hpp"
#include "platform/colour.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/readable_text.hpp"
#include "runtime/scene.hpp"
#include "storage/store_client.hpp"

namespace vexo {

constexpr Key<WRAP_button_LevelNo> kWrapButtonLevelNoKeys[] = {
    {.member = VEXO_MEMBER(my_level_no)},
};

constexpr Key<WRAP_Save_online> kWrapSaveOnlineKeys[] = {
    {.member = VEXO_MEMBER(my_button_text)},
    {.member = VEXO_MEMBER(my_color)},
    {.member = VEXO_MEMBER(my_obj_text)},
};

constexpr Key<WRAP_Load_online> kWrapLoadOnlineKeys[] = {
    {.member = VEXO_MEMBER(my_button_text)},
    {.member = VEXO_MEMBER(my_color)},
};

VEXO_TYPE(WRAP_button_LevelNo, kWrapButtonLevelNoKeys)
VEXO_TYPE(WRAP_Save_online, kWrapSaveOnlineKeys)
VEXO_TYPE(WRAP_Load_online, kWrapLoadOnlineKeys)

int current_store_slot(Scene& scene) {
  const auto* slot = scene.first<WRAP_button_LevelNo>();
  return slot ? slot->my_level_no : 0;
}

// ---- notes of loads

void StoreLoadNote::sent(Entity& button, int sent_request, int sent_slot) {
  request = sent_request;
  slot = sent_slot;
  note.show(button, kTimer, "loading slot " + std::to_string(slot) + "...");
}

void StoreLoadNote::replied(Entity& button, const HttpReply& reply) {
  // A second load overwrites the number, so a late reply to the first no longer matches and cannot
  // change the note.
  if (reply.request != request) return;
  // Cleared before the note is shown, because timer_ran removes the note only when no request is
  // pending.
  request = kNoone;
  note.show(button, kTimer, store_load_note(reply, slot));
}

void StoreLoadNote::timer_ran(Entity& button) {
  // A timer that runs out during the load is not set again here; the note shown for the reply sets
  // it anew.
  if (request == kNoone) note.clear(button.scene());
}

// ---- slot button

int WRAP_button_LevelNo::load_slot() {
  const int request = send_store_request(scene(), load_slot_request(store_settings(), my_level_no));
  my_load.sent(*this, request, my_level_no);
  return request;
}

void WRAP_button_LevelNo::on_timer(int timer) {
  if (timer == StoreLoadNote::kTimer) my_load.timer_ran(*this);
}

// Unlike a release, this neither clears the editor nor tells the history keeper.
void WRAP_button_LevelNo::on_room_start() { load_slot(); }

void WRAP_button_LevelNo::on_left_release() {
  // The editor is cleared before the reply is known, so a failed load does not bring the old level
  // back.
  clear_editor_level(scene());
  // A release right of the button's x steps up, one on it or to the left steps down.
  my_level_no += services().input().x(0) > x ? 1 : -1;
  // The slots form a ring: with 256 of them, 0 steps down to 255 and 255 steps up to 0.
  if (my_level_no < 0) my_level_no = store::kSlots - 1;
  if (my_level_no > store::kSlots - 1) my_level_no = 0;
  const int request = load_slot();
  if (auto* keeper = scene().first<o_editor_history>()) keeper->await_store_level(request);
}

void WRAP_button_LevelNo::on_end_draw() {
  // What makes the editor's placeholders editable.
  scene().for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) { p.my_flag_editable = true; });
  draw_shadowed_text(services().renderer(),
                     {.text = std::to_string(my_level_no), .font = "font0", .x = x + 1, .y = y + 1, .colour = kWhite,
                      .halign = HAlign::center, .valign = VAlign::middle},
                     -1, -1);
}

// ---- save button

void WRAP_Save_online::on_left_release() {
  Scene& s = scene();
  const int slot = current_store_slot(s);
  my_obj_text = script_placeholders_2_text(s);
  my_request = send_store_request(s, save_slot_request(store_settings(), slot, my_obj_text));
  my_request_slot = slot;
  // A solution left from an earlier save must not follow this level.
  my_request_solution.reset();
  // The solution is looked up by the exact text being saved, so this has to come before
  // my_obj_text is moved away. One with more than kMaxSolutionFrames frames is left out, and the
  // level is saved without it.
  if (const auto* play = s.first<WRAP_Test_StartStop>())
    if (const PlayTestSolution* solution = play->solution_for(my_obj_text);
        solution && solution->frames <= store::kMaxSolutionFrames)
      my_request_solution = *solution;
  my_request_text = std::move(my_obj_text);
  my_obj_text.clear();
  my_note.show(*this, kNoteTimer, "saving to slot " + std::to_string(slot) + "...");
}

void WRAP_Save_online::on_http_reply(const HttpReply& reply) {
  if (reply.request == my_solution_request) {
    solution_replied(reply);
    return;
  }
  // Only the latest save counts: a new release replaces my_request, and the reply to the earlier
  // save is then passed over.
  if (reply.request != my_request) return;
  my_request = kNoone;
  const std::string slot = std::to_string(my_request_slot);
  // Taken out for every outcome, so a refused save leaves no text behind; the keeper gets this
  // copy, not what the editor holds by now.
  std::string level = std::move(my_request_text);
  my_request_text.clear();
  if (reply.ok) {
    saved(reply, level);
    if (auto* keeper = scene().first<o_editor_history>()) keeper->saved(level);
  } else if (reply.status == 0)
    my_note.show(*this, kNoteTimer, "store not reachable, level not saved");
  else
    my_note.show(*this, kNoteTimer,
                 "store refused the level (HTTP " + std::to_string(reply.status) + "), level not saved");
}

void WRAP_Save_online::saved(const HttpReply& reply, const std::string& level) {
  const std::string note = "saved to slot " + std::to_string(my_request_slot);
  std::optional<PlayTestSolution> solution = std::move(my_request_solution);
  // An optional that was moved from still holds a value, so the reset is what empties it.
  my_request_solution.reset();
  my_solution_request = kNoone;
  std::int64_t rev = 0;
  const std::string revision = reply.header(store::kRevisionHeader);
  // An empty header leaves rev at 0, and a character that is no digit turns it negative, where
  // later digits keep it: "12a4" goes 1, 12, -1, -6. Both fail the test for a positive revision
  // below.
  for (const char c : revision) rev = c >= '0' && c <= '9' && rev < (std::int64_t{1} << 50) ? rev * 10 + (c - '0') : -1;
  if (!solution || rev <= 0) {
    // A store that names no revision takes no solution either.
    if (solution) services().log().line("the store named no revision for the save; its solution stays here");
    my_note.show(*this, kNoteTimer, note);
    return;
  }
  my_solution_request = send_store_request(
      scene(), solution_request(store_settings(), my_request_slot, rev, level, solution->frames, solution->script));
  my_note.show(*this, kNoteTimer, note + ", sending its solution...");
}

// The level itself is already stored by now, so all three notes begin with the saved slot and
// differ only in what became of the solution.
void WRAP_Save_online::solution_replied(const HttpReply& reply) {
  my_solution_request = kNoone;
  const std::string note = "saved to slot " + std::to_string(my_request_slot);
  if (reply.ok)
    my_note.show(*this, kNoteTimer, note + " with its solution, which the store now replays");
  else if (reply.status == 0)
    my_note.show(*this, kNoteTimer, note + "; store not reachable, solution not sent");
  else
    my_note.show(*this, kNoteTimer, note + "; the store refused its solution (HTTP " + std::to_string(reply.status) + ")");
}

void WRAP_Save_online::on_timer(int timer) {
  // A note about a save still on its way stays until its reply comes.
  if (timer == kNoteTimer && my_request == kNoone && my_solution_request == kNoone) my_note.clear(scene());
}

void WRAP_Save_online::on_end_draw() { draw_button_caption(*this, my_button_text, my_color); }

// ---- load button

void WRAP_Load_online::on_left_release() {
  Scene& s = scene();
  // As on the slot button, the clearing comes before the request, but the slot number stays as it
  // is.
  clear_editor_level(s);
  const int slot = current_store_slot(s);
  const int request = send_store_request(s, load_slot_request(store_settings(), slot));
  my_load.sent(*this, request, slot);
  if (auto* keeper = s.first<o_editor_history>()) keeper->await_store_level(request);
}

void WRAP_Load_online::on_timer(int timer) {
  if (timer == StoreLoadNote::kTimer) my_load.timer_ran(*this);
}

void WRAP_Load_online::on_end_draw() {
  draw_button_caption(*this, my_button_text, my_color);
}

}  // namespace vexo
