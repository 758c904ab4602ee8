#pragma once
// Level text: one record per entity, each a run of CR LF terminated key=value lines opened by
// a type line "S2TXT_object_type=NAME". The writer turns one record entity into its record; the
// parser turns a text back into entities through the type registry and the record protocol.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/root_parent.hpp"

namespace vexo {

class Scene;

// The record of one entity: its type line, then one key line per listed key, in list order.
// An entity whose type number is not registered yet gets a type line whose name ("?" and its
// type name) can never be a registered one.
std::string script_obj_2_text(root_parent& e);
void append_obj_2_text(std::string& out, root_parent& e);
// The records of the entities of ids that are live record entities, in that order.
std::string level_text_of(Scene& scene, const std::vector<EntityId>& ids);

// What the parser appends to the text before reading it. The stop rule (a CR completes a line
// only while more than two characters remain from it on) makes the standard terminator drop an
// unterminated last line, and the text-to-objects one read it.
enum class LevelTextPath {
  standard,         // CR LF: the store, local files, the after-solved button
  text_to_objects,  // CR LF TAB TAB: the text field's text-to-objects tool
};

// Where the parser's entities start: the hosting entity's position and depth.
struct LevelTextHost {
  double x = 0, y = 0, depth = 0;
};

// At most this many records of one text become entities: each costs a placeholder, a live entity
// and a frame's work for both, and a 16 MiB text could name half a million. The editor plays
// 10,000 placeholders within a few frames' time (bench/editor_load_bench.cpp).
inline constexpr std::size_t kMaxLevelRecords = 10000;

// The log line of a text cut at the cap.
std::string level_text_cut_message();

// Caps on the text values (captions, names) a level carries, in characters (code points). A
// label keeps its caption drawn in a texture for as long as it lives, and a caption over
// something that moves is drawn again every frame, so text is memory and drawing time. 1,000
// characters fill most of a room in the smallest font; 5,000 in all are five such labels, or a
// hundred hints of a long sentence each. The game's own levels carry at most 70 in all.
inline constexpr std::size_t kMaxTextChars = 1000;
inline constexpr std::size_t kMaxLevelTextChars = 5000;

// Keeps the text values of one level text within the caps, value by value in reading order: a
// value is cut to kMaxTextChars, and once kMaxLevelTextChars are used up the rest are cut to
// what is left (nothing, in the end).
class LevelTextBudget {
 public:
  // Each record's keys count apart: a key that a record gives twice (a text's caption keys) is
  // counted once, the second value replacing the first.
  void start_record() { charged_.clear(); }
  // The part of `value` the game keeps.
  std::string_view take(std::string_view key, std::string_view value);
  static std::size_t chars(std::string_view s);
  std::size_t cut_long() const { return cut_long_; }
  std::size_t cut_total() const { return cut_total_; }
  std::size_t used() const { return used_; }
  // The log line for what was cut; "" when nothing was.
  std::string message() const;

 private:
  std::size_t used_ = 0, cut_long_ = 0, cut_total_ = 0;
  struct Charged {
    std::string key;
    std::size_t kept;  // characters
    bool cut;
  };
  std::vector<Charged> charged_;  // this record's text keys
};

// Creates one entity per record of a registered record type and sets each listed key of the
// record through set_edit_variable. A record whose type is unknown creates nothing and its key
// lines set nothing; a line that holds "S2TXT_object_type" but does not start with
// "S2TXT_object_type=" creates what it names, if anything, and else leaves the record around it
// going on. Reading stops at the type line of the record past the
// kMaxLevelRecords-th created one; level_text_cut_message() is logged then. Returns the ids of the
// created entities in creation order. Runs in time linear in the text's length.
std::vector<EntityId> parse_level_text(Scene& scene, std::string_view text, LevelTextPath path, const LevelTextHost& host);
std::vector<EntityId> parse_level_text(const Entity& host, std::string_view text, LevelTextPath path);

// The lines the parser reads from the text on the path, in order, without their line ends.
std::vector<std::string> level_text_lines(std::string_view text, LevelTextPath path);
// The same lines, each with the offset of its first character in the text.
void for_each_level_text_line(std::string_view text, LevelTextPath path,
                              const std::function<void(std::string_view line, std::size_t offset)>& f);

}  // namespace vexo
