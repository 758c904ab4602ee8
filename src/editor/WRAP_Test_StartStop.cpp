/*
 * Switches the editor room between editing and playing, and runs the instruments around that
 * switch. play() takes down the level text, starts an input recorder and starts the play;
 * on_begin_step then feeds the recorder, and on_end_step turns the recording into a stored
 * solution when the solved countdown reaches zero. edit() drops an unfinished recording, destroys
 * the live pieces and brings back the placeholders, the tools and the palette's preview. The mode
 * is not a separate flag: the buttons read it from their own label text. The trash can, the copy
 * button and the first-time hint work on the same placeholders.
 */
#include "editor/WRAP_Test_StartStop.hpp"

#include "core/type_numbers.hpp"
#include "editor/Vexo_Hint.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/grid_snap.hpp"
#include "editor/o_level_file.hpp"
#include "editor/o_rgb_choose.hpp"
#include "editor/play_start.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "play/readable_text.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<WRAP_Test_StartStop> kStartStopKeys[] = {
    {.member = VEXO_MEMBER(my_text), .key = "my_text", .tag = "string"},
    {.member = VEXO_MEMBER(my_color)},
};
constexpr Key<WRAP_ShowHideTools> kShowHideKeys[] = {
    {.member = VEXO_MEMBER(my_text), .key = "my_text", .tag = "string"},
    {.member = VEXO_MEMBER(my_color)},
};

constexpr Key<WRAP_button_Copy> kWrapButtonCopyKeys[] = {
    {.member = VEXO_MEMBER(my_org_x)},
    {.member = VEXO_MEMBER(my_org_y)},
    {.member = VEXO_MEMBER(my_follow_mouse)},
};

constexpr Key<o_editor_first_hint> kOEditorFirstHintKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
};

constexpr Key<o_editor_panel> kOEditorPanelKeys[] = {
    {.member = VEXO_MEMBER(my_w)},
    {.member = VEXO_MEMBER(my_h)},
    {.member = VEXO_MEMBER(my_color)},
};

VEXO_RECORD_TYPE(WRAP_Test_StartStop, kInstrumentKeys<WRAP_Test_StartStop>, kStartStopKeys)
VEXO_RECORD_TYPE(WRAP_ShowHideTools, kInstrumentKeys<WRAP_ShowHideTools>, kShowHideKeys)
VEXO_TYPE(WRAP_Trashcan)
VEXO_TYPE(WRAP_button_Copy, kWrapButtonCopyKeys)
VEXO_TYPE(o_editor_first_hint, kOEditorFirstHintKeys)
VEXO_TYPE(o_editor_panel, kOEditorPanelKeys)

namespace {

constexpr const char* kFont = "Impact12";

// The instruments hidden during play, in hiding order. Some belong to the level storage and may
// not be built into every program; a type nobody registered is skipped.
constexpr int kHiddenTypes[] = {
    type_number::WRAP_button_Copy,
    type_number::WRAP_button_LevelNo,
    type_number::WRAP_EditorButton_choose_tile,
    type_number::WRAP_Save_online,
    type_number::WRAP_Trashcan,
    type_number::o_rgb_choose,
    type_number::o_rgb_singlebutton,
    type_number::WRAP_LoadSave_local_parent,
    type_number::o_editor_undo_button,
};

void draw_label(const Entity& e, const std::string& text, int colour) {
  e.services().renderer().draw_text({.text = text, .font = kFont, .x = e.x, .y = e.y, .colour = colour,
                                     .halign = HAlign::center, .valign = VAlign::middle});
}

// A caption under an instrument that shows only its picture.
void draw_caption_below(const Entity& e, const char* text) {
  e.services().renderer().draw_text({.text = text, .font = kFont, .x = e.x, .y = e.y + e.display_height() / 2 + 2,
                                     .colour = kWhite, .halign = HAlign::center, .valign = VAlign::top});
}

WRAP_EditorButton_choose_tile* palette(Scene& s) { return s.first<WRAP_EditorButton_choose_tile>(); }

}  // namespace

void script_hide_tools(Scene& scene) {
  if (auto* button = scene.first<WRAP_ShowHideTools>()) button->hide_tools();
}

// ---- Play/Edit

void WRAP_Test_StartStop::on_left_release() {
  if (editing())
    play();
  else
    edit();
}

void WRAP_Test_StartStop::play() {
  Scene& s = scene();
  // What is played, before the preview goes; the play's input is written down from here, as
  // `vexo level play` would replay it.
  played_text_ = script_placeholders_2_text(s);
  // The recorder counts frames from kLevelFilePlayStartFrame, which is why on_end_step subtracts
  // that constant to get the length of the play.
  recorder_ = std::make_unique<InputRecorder>(kLevelFilePlayStartFrame, services().input());
  // Pause, arm every placeholder, mode "Play"; the resume a second later is this button's.
  // (The preview goes and the tools hide with it.)
  script_play_start(s, *this, kResumeTimer);
  // Read after script_play_start, so the solution's script carries the seed in force once the play
  // has been set up.
  played_seed_ = services().random().seed();
  // editing() compares against this text, so changing the label is what makes the next click call
  // edit().
  my_text = my_text_off;
}

void WRAP_Test_StartStop::on_begin_step() {
  // The recorder exists only from the start of a play-test until it is solved or broken off; at
  // other times there is nothing to write to.
  if (recorder_) recorder_->record(services().input());
}

// The countdown reached "solved" in this frame's timers: the play-test so far solves the level.
void WRAP_Test_StartStop::on_end_step() {
  if (!recorder_) return;
  const auto* solved = scene().first<Vexo_Solved_Test>();
  // The time has to be exactly 0 while the countdown is playing. edit() refills it, so a solved
  // time does not linger into the next play-test.
  if (!solved || !solved->playing() || solved->my_time != 0) return;
  // An overflowed recording is not stored, and the solution from an earlier play-test stays. The
  // recorder and the text are dropped in both cases, so one play-test yields at most one solution.
  if (!recorder_->overflowed())
    solution_ = PlayTestSolution{std::move(played_text_), recorder_->script(played_seed_),
                                 recorder_->frame() - kLevelFilePlayStartFrame};
  recorder_.reset();
  // The text may have been moved from above; clearing it gives it a definite empty value again.
  played_text_.clear();
}

// The texts must match exactly, so any edit that alters the level text gives null, and undoing
// that edit makes the solution valid again. The pointer leads into solution_, whose content the
// next solved play-test replaces.
const PlayTestSolution* WRAP_Test_StartStop::solution_for(const std::string& level_text) const {
  return solution_ && solution_->level_text == level_text ? &*solution_ : nullptr;
}

void WRAP_Test_StartStop::edit() {
  Scene& s = scene();
  // A play-test ended before it solved the level proves nothing; an earlier one still stands.
  recorder_.reset();
  played_text_.clear();
  s.set_gravity(kGravityX, kGravityY);
  auto* solved = s.first<Vexo_Solved_Test>();
  // Refills the countdown, so the next play needs the full time again.
  if (solved) solved->my_time = solved->my_time_needed;
  // Placeholders such as the background deactivate themselves when play starts; this brings them
  // back with their settings intact, as the level is not rebuilt from text.
  s.activate_type(WRAP_platzhalter_obj_parent::static_type());
  for (const TypeInfo* family : {&Vexo_parent_blocking::static_type(), &Vexo_Solid_square::static_type(),
                                 &vexo_tiles_emptyparent::static_type(), &Vexo_Hint::static_type()})
    s.for_each(*family, [&s](Entity& e) { s.destroy(e); });
  if (solved) solved->my_running_in_modus = solved->my_running_in_modus_ED;
  // The order matters: show_tools reactivates the palette, and only then is it asked for a new
  // preview to replace the one hide_tools dropped.
  if (auto* button = s.first<WRAP_ShowHideTools>()) button->show_tools();
  if (auto* p = palette(s)) p->make_preview();
  my_text = my_text_on;
}

void WRAP_Test_StartStop::on_record_timer(int timer) {
  // script_play_start was given this button and this timer number, so the end of the pause arrives
  // here.
  if (timer == kResumeTimer) script_resume_play(scene());
}

void WRAP_Test_StartStop::on_room_start() {
  services().renderer().set_font("Impact12");
  if (auto* solved = scene().first<Vexo_Solved_Test>()) solved->my_running_in_modus = solved->my_running_in_modus_ED;
}

// Reverses on_room_start: the font and the countdown's mode change back. Everything is activated
// first, so that what play or hide_tools switched off is not left inactive.
void WRAP_Test_StartStop::on_room_end() {
  scene().activate_all();
  services().renderer().set_font("font0");
  if (auto* solved = scene().first<Vexo_Solved_Test>()) solved->my_running_in_modus = solved->my_running_in_modus_PL;
}

void WRAP_Test_StartStop::on_end_draw() { draw_label(*this, my_text, my_color); }

// ---- show/hide

void WRAP_ShowHideTools::on_create() {
  my_list_of_hideing_obj.assign(std::begin(kHiddenTypes), std::end(kHiddenTypes));
}

// With the list empty, a later hide or show still changes the label but switches no types.
void WRAP_ShowHideTools::on_destroy() { my_list_of_hideing_obj.clear(); }
void WRAP_ShowHideTools::on_room_end() { my_list_of_hideing_obj.clear(); }

void WRAP_ShowHideTools::on_left_release() {
  if (my_text == my_hide_off)
    hide_tools();
  else
    show_tools();
}

void WRAP_ShowHideTools::hide_tools() {
  Scene& s = scene();
  my_text = my_hide_on;
  // The preview is a placeholder, and placeholder types are not in the list, so it would stay on
  // screen without its palette. It is dropped while the palette is still active.
  if (auto* p = palette(s)) p->drop_preview();
  for (int number : my_list_of_hideing_obj)
    if (const TypeInfo* type = TypeRegistry::find(number)) s.deactivate_type(*type);
}

void WRAP_ShowHideTools::show_tools() {
  Scene& s = scene();
  my_text = my_hide_off;
  for (int number : my_list_of_hideing_obj)
    if (const TypeInfo* type = TypeRegistry::find(number)) s.activate_type(*type);
}

void WRAP_ShowHideTools::on_end_draw() { draw_label(*this, my_text, my_color); }

// ---- trash can

void WRAP_Trashcan::on_create() { set_timer(kClearTimer, 1); }

void WRAP_Trashcan::on_timer(int timer) {
  if (timer == kClearTimer) clear();
}

void WRAP_Trashcan::on_right_release() { clear(); }

void WRAP_Trashcan::clear() { clear_editor_level(scene()); }

void WRAP_Trashcan::on_end_draw() { draw_caption_below(*this, "drop to delete\r\nright click:\r\nclear all"); }

// ---- copy

void WRAP_button_Copy::on_create() {
  my_org_x = x;
  my_org_y = y;
  my_follow_mouse = 0;
}

// A press arms the button only from idle and notes which pointer made it, so a second pointer
// cannot take over a drag in progress.
void WRAP_button_Copy::on_left_press() {
  if (my_follow_mouse != 0) return;
  my_follow_mouse = 1;
  my_follow_device = scene().pointer_device();
}

// Leaving the button while armed is what turns a press into a drag; a release before that counts
// as a plain click. Only the pointer that pressed can do it.
void WRAP_button_Copy::on_mouse_leave() {
  if (my_follow_mouse != 1 || scene().pointer_device() != my_follow_device) return;
  // Placeholders have a follow state of their own. Resetting it keeps a piece from being dragged
  // along with the button.
  scene().for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) { p.my_follow_mouse = 0; });
  my_follow_mouse = 2;
}

void WRAP_button_Copy::on_end_draw() {
  Scene& s = scene();
  if (my_follow_mouse == 2) {
    const Point at = snapped_pointer(s, my_follow_device);
    x = at.x;
    y = at.y;
    // Ends the following when the device holds no button any more, even if no release reached this
    // object.
    if (!services().input().any_held(my_follow_device)) my_follow_mouse = 0;
  }
  // Keeps the button's depth below that of the piece it touches: over a piece at depth 10, a
  // button at 10 or more goes to 9.
  if (auto* under = s.first_overlapping(*this, WRAP_platzhalter_obj_parent::static_type()); under && under->depth <= depth)
    depth = under->depth - 1;
  draw_caption_below(*this, "drag to copy");
}

void WRAP_button_Copy::on_left_release() {
  Scene& s = scene();
  // Dropped, it copies the piece it was dropped on (none on empty space); a plain click copies
  // the piece nearest to its home.
  WRAP_platzhalter_obj_parent* original = my_follow_mouse == 2 ? placeholder_at_drop(s, x, y)
                                                               : s.nearest<WRAP_platzhalter_obj_parent>(x, y);
  if (original) {
    // The values go into locals, and the original is remembered by id, because the creation below
    // may move entities and leave the pointer dangling. The callback therefore reads only the
    // locals.
    const double d = original->depth, angle = original->image_angle;
    const double xs = original->image_xscale, ys = original->image_yscale;
    const int blend = original->image_blend;
    const double alpha = original->image_alpha;
    const EntityId original_id = original->id();
    s.create(original->type(), original->x, original->y, [&](Entity& e) {
      e.depth = d;
      e.image_angle = angle;
      e.image_xscale = xs;
      e.image_yscale = ys;
      e.image_blend = blend;
      e.image_alpha = alpha;
    });
    // The creation may have moved things; the original is looked up again.
    if (auto* moved = s.find<WRAP_platzhalter_obj_parent>(original_id)) {
      // The new copy takes the original's place and the original steps aside to the right: a piece
      // 100 wide at x = 200 leaves the copy at 200 and goes to 300 itself. The chooser's colour
      // also goes to the original, while the copy keeps the old tint.
      moved->x = moved->x + moved->display_width();
      if (const auto* chooser = s.first<o_rgb_choose>()) moved->image_blend = script_RGBcolor_2_VexoColor(chooser->image_blend);
    }
  }
  // The button returns home and to idle on each release, also when nothing was found to copy.
  x = my_org_x;
  y = my_org_y;
  my_follow_mouse = 0;
}

// ---- first-time hint

void o_editor_first_hint::on_draw() {
  Scene& s = scene();
  const auto* solved = s.first<Vexo_Solved_Test>();
  // Without a countdown object the room counts as editing, so the hint can still appear.
  if (solved && solved->my_running_in_modus != solved->my_running_in_modus_ED) return;
  // The first piece of the level found ends the search: a level of any size costs one look.
  if (s.first_where(WRAP_platzhalter_obj_parent::static_type(),
                    [&](const Entity& p) { return !is_palette_preview(s, p.id()); }))
    return;
  draw_shadowed_text(services().renderer(),
                     {.text = my_text, .font = "Impact20", .x = x, .y = y, .colour = kWhite, .halign = HAlign::center,
                      .valign = VAlign::middle},
                     1, 1);
}

void o_editor_panel::on_draw() {
  Renderer& r = services().renderer();
  r.draw_rectangle({.x1 = x, .y1 = y, .x2 = x + my_w, .y2 = y + my_h, .colour = my_color, .alpha = 0.85});
  // Drawn second, so the translucent fill does not cover the outline.
  r.draw_rectangle({.x1 = x, .y1 = y, .x2 = x + my_w, .y2 = y + my_h, .colour = 0x8a7a6a, .outline = true});
}

}  // namespace vexo
