#include "runtime/input_replay.hpp"

#include <utility>

#include "platform/random.hpp"
#include "platform/services.hpp"

namespace vexo {

InputReplay::InputReplay(InputScript script, std::int64_t begun_in) : script_(std::move(script)), begun_in_(begun_in) {
  input_.begin_frame();
  script_.feed(input_, 0);
}

void InputReplay::before_frame(Services& services, std::int64_t scene_frame) {
  if (!game_clock_) {
    game_clock_ = &services.clock();
    services.set_clock(clock_);
  }
  clock_.set_frame(frame_of(scene_frame));
  Input& live = services.input();
  player_ = live;
  input_.begin_frame();
  script_.feed(input_, frame_of(scene_frame));
  live = input_;
}

void InputReplay::room_entered(Services& services) {
  if (entered_) return;
  entered_ = true;
  game_seed_ = services.random().seed();
  // The seed the script was made with, as the program plays it without --seed.
  services.random().reseed(script_.seed().value_or(Random().seed()));
}

void InputReplay::finish(Services& services) {
  if (game_clock_) services.set_clock(*game_clock_);
  game_clock_ = nullptr;
  // The game's own seed back for the rooms after the replay.
  if (entered_) services.random().reseed(game_seed_);
  // Where the player's pointer is stays known; what they held during the replay does not.
  Input rest;
  rest.move(0, player_.x(0), player_.y(0));
  services.input() = rest;
}

}  // namespace vexo

#include "runtime/scene.hpp"

namespace vexo {

void Scene::replay_input(InputScript script) {
  stop_replay();
  replay_ = std::make_unique<InputReplay>(std::move(script), frame_);
}

void Scene::stop_replay() {
  if (!replay_) return;
  replay_->finish(services_);
  replay_.reset();
}

std::int64_t Scene::replay_frame() const { return replay_ ? replay_->frame_of(frame_) : 0; }
std::int64_t Scene::replay_length() const { return replay_ ? replay_->length() : 0; }
const Input* Scene::player_input() const { return replay_ ? &replay_->player_input() : nullptr; }

}  // namespace vexo
