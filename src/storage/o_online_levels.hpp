#pragma once
// The "Online levels" room: the store's levels a screen at a time, each with its picture, its
// title, whether its maker proved it solvable and whether the player solved it. A click on a
// level fetches its text and plays it in the online play room, as a level file plays; solving it
// there marks it (by level and revision). Nothing waits on the network: every request is
// answered in a later frame, and a store that cannot be reached is said so in the room.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/entity.hpp"
#include "runtime/input_script.hpp"
#include "storage/online_levels.hpp"

namespace vexo {

class TE_Text_input_field;

// The room that plays a store level: outside the room order, added after it.
inline constexpr const char* kOnlinePlayRoom = "L_Online_Level";
inline constexpr const char* kOnlineLevelsRoom = "L__REM_Online";

class o_online_levels : public Entity {
  VEXO_ENTITY(o_online_levels, Entity)
 public:
  static constexpr int kColumns = 4, kRows = 3, kPerScreen = kColumns * kRows;
  // A picture the store is still drawing is asked for again this often, up to kPictureTries times.
  static constexpr int kPictureTimer = 0, kPictureSeconds = 2, kPictureTries = 10;

  int my_page = 1;     // the store's page
  int my_screen = 0;   // which screen of that page's levels
  bool my_proven_only = false;  // asks the store for the proven levels alone
  std::string my_search;        // part of a level's name the store looks for; "" for all
  std::string my_sort;          // the store's order: "" (recently saved first), "slot" or "name"
  int my_shown = 0;    // levels on this screen
  std::string my_status;  // what the room tells the player ("" when the list is shown)

  void on_create();
  void on_destroy();
  void on_global_left_release() override;
  void on_key_release(int key) override;
  void on_http_reply(const HttpReply& reply) override;
  void on_timer(int timer) override;
  void on_draw() override;

  // The levels of the page that the filter lets through (the store filters; a store that does
  // not know the filter is filtered here, a page at a time).
  std::vector<const OnlineLevel*> listed() const;
  int screens() const;
  // Actions, as the clicks and keys do them.
  void next_screen();
  void previous_screen();
  void toggle_proven();
  void next_order();  // recently saved, by slot, by name, and round again
  // Looks for what the room's text field holds (its first line); "" lists every level.
  void search_field();
  void ask_again();
  // Plays the level; with `watch`, its maker's solution plays it first (as "Show solution" does).
  void play(const OnlineLevel& level, bool watch = false);
  bool solved(const OnlineLevel& level) const { return solved_.count(online_solved_key(level)) > 0; }


 private:
  struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool has(double px, double py) const { return px >= x1 && px < x2 && py >= y1 && py < y2; }
  };
  Box tile_box(int k) const;
  Box button_box(int which) const;
  TE_Text_input_field* field();
  int send(const std::string& url);
  void request_list();
  void request_pictures();
  void draw_button(int which, const std::string& label, bool enabled);

  OnlinePage page_;
  bool have_page_ = false;
  int list_request_ = 0, text_request_ = 0, solution_request_ = 0;
  std::string text_url_;
  std::optional<InputScript> solution_;  // the maker's solution to play, once it came
  std::string text_level_;  // the key of the level being fetched
  std::string text_title_;
  std::map<int, std::string> picture_requests_;
  static constexpr int kNoPicture = -1, kPictureComing = -2;
  std::map<std::string, int> pictures_;  // picture path: image number, or one of the two above
  std::map<std::string, int> picture_tries_;
  std::set<std::string> solved_;
  bool going_ = false;
};

// In the online play room: marks the level solved once the countdown ends (not while its maker's
// solution plays), in place of the next-level button (there is no next store level), and says so.
class o_online_level : public Entity {
  VEXO_ENTITY(o_online_level, Entity)
 public:
  bool my_recorded = false;
  std::string my_note;

  void on_step() override;
  void on_end_draw() override;

};

}  // namespace vexo
