#pragma once
// The one solved-test entity of a played room: it starts the room, checks once a second whether
// every brick is in order, counts five passing checks down to "solved" and then brings up the
// next-level button.
#include <string>
#include <string_view>

#include "platform/renderer.hpp"
#include "runtime/entity.hpp"
#include "base/point.hpp"

namespace vexo {

class Vexo_Solved_Test;

// What the solved-test does with a store reply. The store client (storage/store_client.hpp),
// which builds on play, sets it when the program starts; without it replies are dropped.
using StoreReplyHandler = void (*)(Vexo_Solved_Test& solved, const HttpReply& reply);
void set_store_reply_handler(StoreReplyHandler handler);

class Vexo_Solved_Test : public Entity {
  VEXO_ENTITY(Vexo_Solved_Test, Entity)
 public:
  static constexpr int kCheckTimer = 0;
  static constexpr int kResumeTimer = 1;  // armed by the play start
  static constexpr int kMuteKey = 'm';    // sound off and on again, wherever the keys are heard

  int my_time_needed = 5;
  int my_time = 5;
  std::string level_name = "Level";
  std::string my_running_in_modus_PL = "Play";
  std::string my_running_in_modus_ED = "Edit";
  std::string my_running_in_modus = "Play";

  void on_create();
  void on_timer(int timer) override;
  void on_room_start() override;
  void on_key_release(int key) override;
  void on_draw() override;
  void on_end_draw() override;
  // Store replies: handed to the store reply handler.
  void on_http_reply(const HttpReply& reply) override;

  // One look at the bricks.
  void solved_check();
  // A second after the play start: the rings rope up and physics runs again.
  void resume_play();
  bool playing() const { return my_running_in_modus == my_running_in_modus_PL; }
  // What the display shows: "ED", the countdown, or "solved    ".
  std::string display_text() const;
  // Beside it, what the countdown counts; "" once solved and in edit mode.
  std::string countdown_caption() const;
  static constexpr double kDiscRadius = 22;
  static constexpr double kTitleY = 56;  // the level's title, unless pieces stand there
  static constexpr const char* kCountdownFont = "Impact20";
  // The level's name shows for this long after the room starts, fading out in its last second.
  static constexpr int kNameFrames = 180;


 private:
  // Where the caption and the title go in this room, clear of the pieces.
  void place_texts();
  std::string waiting_caption() const;
  enum class CaptionPlace { right, below, left };
  TextDraw caption_draw(const std::string& caption, CaptionPlace place) const;
  TextDraw title_draw(Point at) const;
  std::int64_t room_start_frame_ = 0;
  bool texts_placed_ = false;
  CaptionPlace caption_place_ = CaptionPlace::right;
  Point title_at_;
};

// The end of a play start, whoever armed it: every ring ropes itself to the rings it overlaps,
// then the physics pause ends.
void script_resume_play(Scene& scene);

// The level name of a room: "" for rooms that are not levels.
std::string level_name_of_room(std::string_view room_name);

}  // namespace vexo
