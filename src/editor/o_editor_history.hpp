#pragma once
// Undo and redo in the editor room. A step is the level text of the editor's placeholders as it
// stood when an edit ended; undo clears the placeholders and parses the step before, so the
// placeholders come back with their ids and every value they had. Steps share the records that
// did not change, so a long history of a large level costs little more than one copy of it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

class EditorHistory {
 public:
  static constexpr std::size_t kDepth = 256;

  // The level text the history starts from; no step to undo or redo.
  void reset(std::string_view text);
  // Records the text as a new step if it differs from the current one; the redo steps go.
  // True when a step was recorded.
  bool record(std::string_view text);
  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  // The text to restore, and it becomes the current one; "" when there is nothing to go to.
  std::string undo();
  std::string redo();
  // Takes the text as the current step without a new one (the level settling after a restore).
  void settle(std::string_view text);
  std::string current() const { return join(current_); }
  std::size_t undo_steps() const { return undo_.size(); }
  std::size_t redo_steps() const { return redo_.size(); }
  // Heap bytes the steps hold, each shared record counted once.
  std::size_t bytes() const;

 private:
  using Record = std::shared_ptr<const std::string>;
  using Step = std::vector<Record>;

  Step split(std::string_view text) const;
  static std::string join(const Step& step);
  static bool same(const Step& step, std::string_view text);

  Step current_;
  std::deque<Step> undo_;
  std::vector<Step> redo_;
};

// The editor room's history keeper: records a step after every edit that ended (a release of any
// pointer or key, or a change seen in its regular look while nothing is held), and answers
// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z. It refuses to undo or redo during play, and the return from
// play to editing is no step.
//
// It also keeps the autosave: the level as its last step stands, written to the data folder a few
// seconds after an edit, when the room ends and when the program closes. The file says whether
// that level was saved explicitly since; one that was not is offered back at the next start of
// the editor, and kept until the user restores or discards it.
class o_editor_history : public Entity {
  VEXO_ENTITY(o_editor_history, Entity)
 public:
  // Frames between looks for edits that end without a release (a clear on a timer, a load).
  static constexpr int kLookFrames = 15;
  static constexpr int kNoteFrames = 90;
  static constexpr int kUnsettledLooks = 8;
  static constexpr int kAutosaveSeconds = 3;
  static constexpr int kAwaitSeconds = 10;
  static constexpr const char* kAutosaveName = "editor_autosave.txt";

  EditorHistory history;
  bool my_was_editing = true;
  bool my_look_pending = false;
  int my_unsettled_looks = 0;
  std::int64_t my_settle_frame = -1;  // the frame the level is taken as it stands, or -1
  bool my_settle_is_step = false;     // that level is a step of its own (a restored autosave)
  int my_note_frames = 0;
  std::string my_note;
  std::int64_t my_autosave_frame = -1;  // when the waiting autosave is written, or -1
  bool my_autosave_failed = false;      // the last write failed (said once)
  std::string my_saved_text;            // the level of the last explicit save
  bool my_next_is_saved = false;        // the next step is a saved level
  std::vector<int> my_awaited_loads;    // store loads on their way
  std::int64_t my_awaited_since = 0;    // the frame the last of them was asked for
  bool my_offer_open = false;           // the restore prompt is up
  std::string my_offer;                 // the autosaved level it offers

  void on_room_start() override;
  void on_room_end() override;
  void on_begin_step() override;
  void on_end_step() override;
  void on_draw() override;
  void on_end_draw() override;

  // False (and a short note) during play or with nothing to go to.
  bool undo();
  bool redo();
  // Records the level as it is now, if it changed.
  void look();

  // Writes a waiting autosave now (the room left, the program closing).
  void flush_autosave();
  // An explicit save of this level text went through.
  void saved(std::string_view text);
  // A store load the user asked for: the level it clears and fills is one step, taken when the
  // reply came (or after kAwaitSeconds without one). A level from the store is saved there, so
  // it counts as saved.
  void await_store_level(int request);
  void store_replied(int request, bool brought_level);
  // The prompt's two answers.
  void restore_autosave();
  void discard_autosave();
  // The restore prompt is up and in front (no pause menu over it).
  bool prompt_shown();
  std::string autosave_path();


 private:
  bool editing();
  // No piece will move its id and no link will bind an end at the next frame.
  bool level_settled();
  void restore(const std::string& text);
  std::vector<int> settled_ids_;  // level_settled's scratch, kept so a look allocates nothing
  void note(std::string text);
  void edited();
  bool write_autosave();
  void close_offer();
};

// The restore prompt's buttons: restore the autosaved level, or discard it. While the prompt is
// up, they and the room keys are all that answers in the editor.
class o_editor_restore_button : public Entity {
  VEXO_ENTITY(o_editor_restore_button, Entity)
 public:
  int my_restore = 1;

  void on_left_release() override;
  void on_draw() override {}
  void on_end_draw() override;
};

// The autosave file's text: a first line saying whether the level was saved explicitly, then
// the level text. False for a text that is no autosave; a file whose first line is damaged gives
// the level lines after it, as not saved.
std::string autosave_text(std::string_view level, bool saved);
bool read_autosave(std::string_view file, std::string& level, bool& saved);
// False for a file with a damaged first line or a cut-off last line.
bool autosave_intact(std::string_view file);

// Writes the editor room's waiting autosave, if there is an editor room (the program closing).
void flush_editor_autosave(Scene& scene);

// The undo button among the editor's instruments, and the redo button beside it.
class o_editor_undo_button : public Entity {
  VEXO_ENTITY(o_editor_undo_button, Entity)
 public:
  int my_redo = 0;

  void on_left_release() override;
  void on_end_draw() override;
};

class o_editor_redo_button : public o_editor_undo_button {
  VEXO_ENTITY(o_editor_redo_button, o_editor_undo_button)
 public:
  o_editor_redo_button() { my_redo = 1; }
};

// The level text undo and redo work on: the editor's placeholders, the palette preview left out.
std::string editor_history_text(Scene& scene);

}  // namespace vexo
